# The application frame: navigation, overlays, the composition root and the command line,
# on the fake platform with the hand-ticked clock.
whovote_add_test(app_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AppFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/ViewManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LazyViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommonViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetworkCheckerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowPlacementTest.cpp
  LIBS whovote_app whovote_platform_fakes whovote_test_support)
