# Exposed question and result; battle pair draw, voting and result.
target_sources(whovote_play PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Register.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exposed/ExposedVoter.h
  ${CMAKE_CURRENT_LIST_DIR}/exposed/ExposedVoter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exposed/PlayerVoteSystemExposed.h
  ${CMAKE_CURRENT_LIST_DIR}/exposed/PlayerVoteSystemExposed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exposed/ExposedWhoVotedMe.h
  ${CMAKE_CURRENT_LIST_DIR}/exposed/ExposedWhoVotedMe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exposed/ExposedGameMode.h
  ${CMAKE_CURRENT_LIST_DIR}/exposed/ExposedGameMode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw/WhoAreSelected.h
  ${CMAKE_CURRENT_LIST_DIR}/draw/WhoAreSelected.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw/SelectRandomTwoPlayer.h
  ${CMAKE_CURRENT_LIST_DIR}/draw/SelectRandomTwoPlayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/voting/Voters.h
  ${CMAKE_CURRENT_LIST_DIR}/voting/Voters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BattleGameMode.h
  ${CMAKE_CURRENT_LIST_DIR}/BattleGameMode.cpp
)
# The player widgets (grid, picture buttons) live with player entry.
target_link_libraries(whovote_play PUBLIC whovote_setup)
