target_sources(whovote_play PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Register.cpp)
