# Player entry, level and theme choice, and the player widgets other screens reuse.
target_sources(whovote_setup PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Register.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnterPlayerView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageCropper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LevelSelectorView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThemeSelectorView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelectorKit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/PlayerPillData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/OnlyPlayerProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/CustomGridLayout.cpp
)
