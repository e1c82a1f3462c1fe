# Question timer (shared by every question screen), anonymous question and its result.
target_sources(whovote_play PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Register.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timer/BusTimer.h
  ${CMAKE_CURRENT_LIST_DIR}/timer/BusTimer.cpp
)
