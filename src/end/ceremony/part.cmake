target_sources(whovote_end PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Register.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EndServices.h ${CMAKE_CURRENT_LIST_DIR}/EndServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShareApp.h ${CMAKE_CURRENT_LIST_DIR}/ShareApp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EndColumn.h ${CMAKE_CURRENT_LIST_DIR}/EndColumn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CeremonyView.h ${CMAKE_CURRENT_LIST_DIR}/CeremonyView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameOverView.h ${CMAKE_CURRENT_LIST_DIR}/GameOverView.cpp)
# The honourable mentions are player pictures of the setup layer's widgets.
target_link_libraries(whovote_end PUBLIC whovote_setup)
