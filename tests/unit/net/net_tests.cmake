# Game records, payload encoders and the REST client.
whovote_add_test(net_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SocketModelsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SocketPayloadsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ApiModelsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ApiControllerTest.cpp
  LIBS whovote_net whovote_platform_fakes whovote_test_support)

# Over the real Qt HTTP service and a local server: real time, kept apart from the unit tests.
whovote_add_test(net_http_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ApiControllerHttpTest.cpp
  LIBS whovote_net whovote_platform whovote_platform_fakes whovote_test_support)
