# Question timer (shared by every question screen), anonymous question and its result.
target_sources(whovote_play PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Register.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timer/BusTimer.h
  ${CMAKE_CURRENT_LIST_DIR}/timer/BusTimer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnonymousLook.h
  ${CMAKE_CURRENT_LIST_DIR}/AnonymousLook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuestionCard.h
  ${CMAKE_CURRENT_LIST_DIR}/QuestionCard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerVoteSystemAnonymous.h
  ${CMAKE_CURRENT_LIST_DIR}/PlayerVoteSystemAnonymous.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnonymousShowGhostLoading.h
  ${CMAKE_CURRENT_LIST_DIR}/AnonymousShowGhostLoading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WhoCompletedVoting.h
  ${CMAKE_CURRENT_LIST_DIR}/WhoCompletedVoting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnonymousResultPlayerItem.h
  ${CMAKE_CURRENT_LIST_DIR}/AnonymousResultPlayerItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnonymousShowGhostResult.h
  ${CMAKE_CURRENT_LIST_DIR}/AnonymousShowGhostResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScrollCue.h
  ${CMAKE_CURRENT_LIST_DIR}/ScrollCue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnonymousResult.h
  ${CMAKE_CURRENT_LIST_DIR}/AnonymousResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnonymousGameMode.h
  ${CMAKE_CURRENT_LIST_DIR}/AnonymousGameMode.cpp
)
# The player pills and pictures (PlayerPillData, OnlyPlayerProfile).
target_link_libraries(whovote_play PUBLIC whovote_setup)
