target_sources(whovote_setup PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Register.cpp)
