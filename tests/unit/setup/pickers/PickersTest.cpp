#include "QtTestApp.h"
#include "device/OnboardingView.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/core/Screen.h"
#include "platform/fakes/FakeLocalization.h"
#include "setup/pickers/MoodOfTheDayView.h"
#include "setup/pickers/OnboardingScreen.h"
#include "setup/pickers/PickOneQuestionView.h"
#include "state/ports/INavigation.h"

#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace {

using engine::Element;
using engine::Vector2;

// Counts requests for the player entry screen, the place where the question step's Continue leads.
// The other overrides are empty because the interface requires them.
class RecordingNavigation : public INavigation {
public:
    void ShowSplashView() override {}
    void ShowEnterPlayerView() override { ++enterPlayer; }
    void ShowJoinGameView(const std::optional<std::string>&) override {}
    void ShowLobbyView() override {}
    void ShowLevelSelectorView() override {}
    void ShowThemeSelectorView() override {}
    void ShowAnonymousMode() override {}
    void ShowExposedMode() override {}
    void ShowBattleMode() override {}
    void ShowCeremonyView() override {}
    void ShowGameOverView() override {}
    int enterPlayer = 0;
};

class PickersTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        // This is the one text the tests compare: the question on the card at index 1.
        localization.SetTable("en", {{"SAMPLE_QUESTION_2", "Who is most likely to become famous?"}});
        engine::EngineOptions options;
        options.wallClock = std::make_unique<engine::ManualWallClock>();
        engine = std::make_unique<engine::Engine>(std::move(options));
        PickerServices services;
        // Each call is stored as (visible, animated), so a test can check the latest request with
        // back().
        services.languageSelectorVisible = [this](bool value, bool animate) { language.push_back({value, animate}); };
        services.navigation = &navigation;
        services.localization = &localization;
        screen = OnboardingScreen::Create(engine->Root(), services);
        engine->Tick(1.0 / 60);
    }
    // The engine goes first, while the navigation, the localization and the recorded list that its
    // screens refer to are still alive. Screen keeps static state, which is reset so that the next
    // test does not inherit it.
    void TearDown() override {
        engine.reset();
        engine::Screen::Reset();
    }

    void Open() {
        screen.onboarding->GetElement()->SetActive(true);
        engine->Tick(1.0 / 60);
    }
    // ASSERT_TRUE needs a function returning void, and a failure here leaves just this helper: the
    // test is marked as failed but its next lines still run.
    static void Press(Element* button) { ASSERT_TRUE(button->GetComponent<engine::Button>()->Press()); }
    static bool Interactable(Element* button) { return button->GetComponent<engine::Button>()->IsInteractable(); }
    // Returns without a tick after the last press, so the cards are still at the start of their
    // slide. Tests that need them at rest must advance the engine themselves.
    void ToQuestionStep() {
        Open();
        Press(screen.mood->moodButtons[2]);
        Press(screen.mood->btnContinue);
    }

    platform::FakeLocalization localization;
    std::unique_ptr<engine::Engine> engine;
    RecordingNavigation navigation;
    std::vector<std::pair<bool, bool>> language;
    OnboardingScreen screen;
};

TEST_F(PickersTest, OpeningShowsTheMoodStepWithContinueDisabled) {
    Open();
    EXPECT_TRUE(screen.mood->GetElement()->ActiveSelf());
    EXPECT_FALSE(screen.question->GetElement()->ActiveSelf());
    EXPECT_TRUE(screen.mood->moodsParent->ActiveSelf());
    EXPECT_FALSE(screen.mood->selectedMood->ActiveSelf());
    EXPECT_FALSE(Interactable(screen.mood->btnContinue));
    // A disabled button refuses the press and reports false, and the mood step stays open.
    EXPECT_FALSE(screen.mood->btnContinue->GetComponent<engine::Button>()->Press());
    EXPECT_TRUE(screen.mood->GetElement()->ActiveSelf());
    // Shown without animation.
    ASSERT_FALSE(language.empty());
    EXPECT_EQ(language.back(), std::make_pair(true, false));
}

TEST_F(PickersTest, AMoodPressedIsShownEnlargedAndEnablesContinue) {
    Open();
    Element* mood = screen.mood->moodButtons[3];
    // An uneven pivot, unlikely to be a default, makes it visible that the enlarged picture takes
    // over the pivot of the pressed mood.
    mood->SetPivot({0.25, 0.75});
    Press(mood);
    EXPECT_FALSE(screen.mood->moodsParent->ActiveSelf());
    EXPECT_TRUE(screen.mood->selectedMood->ActiveSelf());
    EXPECT_EQ(screen.mood->selectedMood->GetComponent<engine::Image>()->GetSprite(),
              mood->GetComponent<engine::Image>()->GetSprite());
    EXPECT_EQ(screen.mood->selectedMood->Pivot().x, 0.25);
    EXPECT_EQ(screen.mood->selectedMood->Pivot().y, 0.75);
    EXPECT_TRUE(Interactable(screen.mood->btnContinue));
    EXPECT_TRUE(screen.mood->btnContinue->ActiveSelf());
}

TEST_F(PickersTest, MoodContinueOpensTheQuestionStepWithEveryCardSlidingIn) {
    ToQuestionStep();
    EXPECT_FALSE(screen.mood->GetElement()->ActiveSelf());
    EXPECT_TRUE(screen.question->GetElement()->ActiveSelf());
    // The selector is hidden on this step, again without animation.
    EXPECT_EQ(language.back(), std::make_pair(false, false));
    EXPECT_FALSE(screen.question->selectedQuestion->ActiveSelf());
    EXPECT_FALSE(Interactable(screen.question->btnContinue));

    // Cards start one full screen width plus a fixed extra to the left of their resting x of 0.
    const double from = -double(engine::Screen::Width()) - PickOneQuestionView::SLIDE_IN_EXTRA;
    std::vector<double> ys;
    for (Element* card : screen.question->rectTransformsQuestions) {
        EXPECT_TRUE(card->ActiveSelf());
        EXPECT_EQ(card->AnchoredPosition().x, from);
        ys.push_back(card->AnchoredPosition().y);
    }
    engine->Advance(0.3);
    // After 0.3 s every card has left its start, so any delay between the cards must be shorter
    // than that.
    for (Element* card : screen.question->rectTransformsQuestions) EXPECT_GT(card->AnchoredPosition().x, from);
    engine->Advance(0.4);
    for (size_t i = 0; i < ys.size(); ++i) {
        Element* card = screen.question->rectTransformsQuestions[i];
        // The comparison is exact: the slide has to set the final position itself, not just come
        // close to it.
        EXPECT_EQ(card->AnchoredPosition().x, 0);
        EXPECT_EQ(card->AnchoredPosition().y, ys[i]); // only x moves
    }
}

TEST_F(PickersTest, AChosenQuestionGlidesFromItsCardToTheMiddleAlone) {
    ToQuestionStep();
    engine->Advance(1.0);
    Element* card = screen.question->rectTransformsQuestions[1];
    const Vector2 start = card->AnchoredPosition();
    // A card already at y = 0 would have no way to go, and the checks on the glide would say
    // nothing.
    ASSERT_NE(start.y, 0);
    Press(card);
    for (Element* c : screen.question->rectTransformsQuestions) EXPECT_FALSE(c->ActiveSelf());
    Element* selected = screen.question->selectedQuestion;
    EXPECT_TRUE(selected->ActiveSelf());
    // The enlarged card takes over the y of the pressed one, so the glide seems to start from the
    // card itself.
    EXPECT_EQ(selected->AnchoredPosition().y, start.y);
    EXPECT_EQ(screen.question->selectedQuestionText->GetComponent<engine::Text>()->GetText(),
              QStringLiteral("Who is most likely to become famous?"));
    EXPECT_EQ(selected->GetComponent<engine::Image>()->GetSprite(), card->GetComponent<engine::Image>()->GetSprite());
    EXPECT_TRUE(Interactable(screen.question->btnContinue));

    // Halfway through the 0.25 s glide, the card must be nearer to the middle but not there yet.
    engine->Advance(0.125);
    EXPECT_LT(std::abs(selected->AnchoredPosition().y), std::abs(start.y));
    EXPECT_NE(selected->AnchoredPosition().y, 0);
    // The extra frame carries the time safely past the end, where rounding in the sum could
    // otherwise leave the glide just short.
    engine->Advance(0.125 + 1.0 / 60);
    EXPECT_EQ(selected->AnchoredPosition().x, 0);
    EXPECT_EQ(selected->AnchoredPosition().y, 0);

    Press(screen.question->btnContinue);
    EXPECT_EQ(navigation.enterPlayer, 1);
}

TEST_F(PickersTest, ReachingTheQuestionStepAgainResetsItAndReplaysTheSlide) {
    ToQuestionStep();
    engine->Advance(1.0);
    Press(screen.question->rectTransformsQuestions[0]);
    // Hiding and showing follow each other without a tick, so showing the step must by itself
    // clear the choice, disable Continue and put the cards back at their start.
    screen.question->PickOneQuestionViewVisible(false);
    screen.question->PickOneQuestionViewVisible(true);

    EXPECT_FALSE(screen.question->selectedQuestion->ActiveSelf());
    EXPECT_FALSE(Interactable(screen.question->btnContinue));
    const double from = -double(engine::Screen::Width()) - PickOneQuestionView::SLIDE_IN_EXTRA;
    for (Element* card : screen.question->rectTransformsQuestions) {
        EXPECT_TRUE(card->ActiveSelf());
        EXPECT_EQ(card->AnchoredPosition().x, from);
    }
    engine->Advance(0.7);
    for (Element* card : screen.question->rectTransformsQuestions) EXPECT_EQ(card->AnchoredPosition().x, 0);
}

TEST_F(PickersTest, QuestionContinueStaysDisabledUntilAQuestionIsChosen) {
    ToQuestionStep();
    engine->Advance(1.0);
    // The cards have finished sliding by now, so it is the missing choice, not a running
    // animation, that keeps the button disabled.
    EXPECT_FALSE(screen.question->btnContinue->GetComponent<engine::Button>()->Press());
    EXPECT_EQ(navigation.enterPlayer, 0);
}

} // namespace
