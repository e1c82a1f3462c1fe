target_sources(whovote_setup PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Register.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PickerServices.h ${CMAKE_CURRENT_LIST_DIR}/PickerServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MoodOfTheDayView.h ${CMAKE_CURRENT_LIST_DIR}/MoodOfTheDayView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PickOneQuestionView.h ${CMAKE_CURRENT_LIST_DIR}/PickOneQuestionView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OnboardingScreen.h ${CMAKE_CURRENT_LIST_DIR}/OnboardingScreen.cpp)
