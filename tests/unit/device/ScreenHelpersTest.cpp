// Safe area, vibration, button haptics and the onboarding view's set-up.
#include "DeviceFixture.h"

#include "device/OnboardingView.h"
#include "device/SafeAreaManager.h"
#include "device/UtilFunctions.h"
#include "device/VibrateOnClick.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "state/GameManager.h"

// The safe rectangle is measured from the bottom, so its y is the bottom inset and the height is 1
// minus y over the screen height: 80 of 2400 leaves 0.96666664 in 32-bit float. Insets at the top
// and the sides change nothing, and a screen height of 0 gives the full viewport instead of a
// division by zero.
TEST(SafeAreaViewport, HeightLosesTheBottomInsetIn32BitFloat) {
    struct Case {
        const char* name;
        platform::PixelRect safe;
        int screenHeight;
        float height;
    };
    const Case cases[] = {
        {"no insets", {0, 0, 1284, 2778}, 2778, 1.0f},
        {"top inset only", {0, 0, 1284, 2650}, 2778, 1.0f},
        {"80 of 2400", {0, 80, 1080, 2320}, 2400, 0.96666664f},
        {"short phone 0,96,0,64", {0, 64, 1080, 1760}, 1920, 1.0f - 64.0f / 1920.0f},
        {"tall phone home bar", {0, 102, 1284, 2532}, 2778, 1.0f - 102.0f / 2778.0f},
        {"side insets do not matter", {132, 0, 1020, 2778}, 2778, 1.0f},
        {"no screen height", {0, 80, 1080, 2320}, 0, 1.0f},
    };
    for (const Case& c : cases) {
        const engine::Rect vp = SafeAreaManager::ComputeViewport(c.safe, c.screenHeight);
        EXPECT_EQ(vp.x, 0) << c.name;
        EXPECT_EQ(vp.y, 0) << c.name << ": anchored at the bottom";
        EXPECT_EQ(vp.width, 1) << c.name;
        EXPECT_EQ(static_cast<float>(vp.height), c.height) << c.name;
        // Widening a float to double is exact, so this holds only if the height was rounded to
        // float on the way. A result worked out in double, 0.9666666667 for 80 of 2400, would pass
        // the line above and fail here.
        EXPECT_EQ(vp.height, static_cast<double>(c.height)) << c.name << ": computed in float";
    }
    EXPECT_EQ(static_cast<float>(SafeAreaManager::ComputeViewport({0, 80, 1080, 2320}, 2400).height), 0.96666664f);
}

TEST_F(DeviceTest, TheSafeAreaShrinksTheCameraAndTheRestOfTheScreenIsBlack) {
    // The engine and the fake device must describe the same screen: a top margin of 96 and a
    // bottom margin of 64 leave 1920 - 96 - 64 = 1760 for the safe height, starting 64 above the
    // bottom.
    engine->ConfigureScreen(1080, 1920, QMarginsF(0, 96, 0, 64));
    fake.device.screenWidth = 1080;
    fake.device.screenHeight = 1920;
    fake.device.safeArea = {0, 64, 1080, 1760};
    // Red beforehand, so that black afterwards shows that the component set it.
    engine->MainCamera().SetBackgroundColor(Qt::red);

    Root()->AddChild("SafeAreaManager")->AddComponent<SafeAreaManager>(&fake.device); // acts at once (Awake)
    EXPECT_EQ(engine->MainCamera().BackgroundColor(), QColor(Qt::black));
    const engine::Rect px = engine->MainCamera().PixelViewport(1080, 1920);
    EXPECT_NEAR(px.y, 0, 1e-9);
    // 1920 - 64 = 1856. The 96 at the top is not taken off.
    EXPECT_NEAR(px.height, 1856, 1e-3);
    // The canvas follows at once: views built next measure the final size.
    EXPECT_NEAR(Root()->Height(), engine::Engine::REFERENCE_HEIGHT, 1e-6);
    // The canvas keeps its reference height, and its width follows the shape of the smaller
    // viewport, not that of the screen.
    EXPECT_NEAR(Root()->Width(), 1080 * engine::Engine::REFERENCE_HEIGHT / px.height, 1e-3);

    engine::Element* bg = Root()->AddChild("imgBackground");
    bg->Stretch();
    bg->AddComponent<engine::Image>()->SetColor(Qt::white);
    const QImage shot = engine->RenderToImage();
    // Image rows count from the top. The viewport starts at the bottom and is 1856 high, so rows 0
    // to 63 lie outside it: row 10 is black and row 70 is already white.
    EXPECT_EQ(QColor(shot.pixel(540, 10)), QColor(Qt::black)) << "the top band outside the viewport";
    EXPECT_EQ(QColor(shot.pixel(540, 70)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(540, 1915)), QColor(Qt::white)) << "the viewport reaches the bottom";
}

TEST_F(DeviceTest, VibrationOnlyWhenThePlayerAllowsIt) {
    UtilFunctions::VibrateDevice(); // no component yet: nothing
    auto* util = Root()->AddChild("UtilFunctions")->AddComponent<UtilFunctions>(&fake.haptics);
    ASSERT_EQ(UtilFunctions::Instance, util);

    engine::Element* btnElement = Root()->AddChild("btnContinue");
    btnElement->AddComponent<engine::Image>();
    auto* button = btnElement->AddComponent<engine::Button>();
    int clicks = 0;
    button->OnClick.AddListener([&] { ++clicks; });
    VibrateOnClick* vibrate = VibrateOnClick::AttachTo(btnElement);
    // The second call must hand back the existing component. Two of them on one button would pop
    // twice for each press.
    EXPECT_EQ(VibrateOnClick::AttachTo(btnElement), vibrate) << "once per button";
    engine->Tick(0);
    EXPECT_EQ(vibrate->btnCurrent, button);

    // A fresh store: vibration is not allowed until the navigation stores that it is.
    UtilFunctions::VibrateDevice();
    button->Press();
    EXPECT_EQ(fake.haptics.vibrations, 0);
    EXPECT_EQ(fake.haptics.pops, 0);
    EXPECT_EQ(clicks, 1) << "the button's own handler runs as before";

    PreferenceHelper::GetInstance().SetVibrationAllowed(true);
    UtilFunctions::VibrateDevice();
    button->Press();
    button->Press();
    // The two counters have separate sources: the one VibrateDevice call gives 1 vibration, and
    // the two presses give 2 pops. The preference is read at the time of each call, so a change
    // works without building anything again.
    EXPECT_EQ(fake.haptics.vibrations, 1);
    EXPECT_EQ(fake.haptics.pops, 2);
    EXPECT_EQ(clicks, 3);

    PreferenceHelper::GetInstance().SetVibrationAllowed(false);
    button->Press();
    UtilFunctions::VibrateDevice();
    EXPECT_EQ(fake.haptics.pops, 2);
    EXPECT_EQ(fake.haptics.vibrations, 1);

    util->GetElement()->Destroy();
    engine->Tick(0);
    // The static pointer must be cleared with the component, or later callers would reach a
    // destroyed object.
    EXPECT_EQ(UtilFunctions::Instance, nullptr);
}

TEST_F(DeviceTest, OnboardingSetsTheMenuStateShowsTheSelectorAndTheMoodPicker) {
    auto* game = Root()->AddChild("GameManager")->AddComponent<GameManager>();
    // Set to something other than Menu, so that the Menu found below must come from the view.
    game->SetGameState(GameState::Game);
    std::vector<std::pair<bool, bool>> selectorCalls;

    engine::Element* view = Root()->AddChild("OnboardingView");
    // Kept inactive while it is put together, because the view acts on activation and needs both
    // of its view pointers by then.
    view->SetActive(false);
    engine::Element* mood = view->AddChild("moodOfTheDayView");
    engine::Element* pick = view->AddChild("pickOneQuestionView");
    // The mood picker starts hidden and the question picker shown, the reverse of the expected
    // result, so the view has to change both.
    mood->SetActive(false);
    auto* onboarding = view->AddComponent<OnboardingView>(
        [&](bool value, bool animate) { selectorCalls.emplace_back(value, animate); });
    onboarding->moodOfTheDayView = mood;
    onboarding->pickOneQuestionView = pick;

    view->SetActive(true);
    EXPECT_EQ(game->GetGameState(), GameState::Menu);
    // Exactly one call, with true for showing and false for the animation.
    EXPECT_EQ(selectorCalls, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_TRUE(mood->ActiveSelf());
    EXPECT_FALSE(pick->ActiveSelf());
}
