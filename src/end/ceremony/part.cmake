target_sources(whovote_end PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Register.cpp)
