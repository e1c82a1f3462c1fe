# The game controller and the ports through which the state layer reaches the screens above it.
target_sources(whovote_state PRIVATE
  GameState.h GameManager.h GameManager.cpp
  ports/INavigation.h ports/IPopups.h ports/IGameAnalytics.h ports/IQuestionTimer.h ports/ISocketEmitter.h)
target_link_libraries(whovote_state PUBLIC whovote_engine)
