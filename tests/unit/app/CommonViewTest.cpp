/*
 * Exercises the view that holds the shared overlays: the info popup, the sliding common popup, the
 * two loading wheels and the host banners. A fixture builds an engine with a manual wall clock,
 * creates the view under the engine's root and runs one frame. The tests then call the view's show
 * and hide methods, move time with Advance, press buttons and read the elements that GetParts
 * hands out. Expected texts come from a fake translation table, so a looked-up text can be told
 * from its key. Each test gets a new engine, but the screen state is static and has to be reset
 * after it.
 */
#include "QtTestApp.h"
#include "app/popups/CommonView.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/core/Screen.h"
#include "platform/fakes/FakeLocalization.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Element;

// The raw view pointer is not owned here: it hangs under the engine's root and must not be used
// once TearDown has reset the engine.
class CommonViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt's fonts and painting need an application object, so it has to exist before the engine
        // is built.
        testsupport::EnsureQtApp();
        // Each value differs from its key, so a matching text proves that the lookup took place.
        // The last three hold {[Name]} placeholders that are filled after the lookup: HOST_WAITING
        // with the host Max reads "Waiting for Max…".
        localization.SetTable("en", {{"NoInternet", "No internet"},
                                     {"Close", "Close it"},
                                     {"Yes", "Yes!"},
                                     {"No", "No!"},
                                     {"Title A", "First title"},
                                     {"Reason A", "First reason"},
                                     {"Title B", "Second title"},
                                     {"Reason B", "Second reason"},
                                     {"Open Settings", "Settings"},
                                     {"HOST_WAITING", "Waiting for {[HostName]}…"},
                                     {"HOST_CHANGED", "{[HostName]} hosts now"},
                                     {"KICK_CONFIRM", "Remove {[PlayerName]}?"}});
        engine::EngineOptions options;
        // With a manual clock the results do not depend on how fast the machine runs the test.
        options.wallClock = std::make_unique<engine::ManualWallClock>();
        engine = std::make_unique<engine::Engine>(std::move(options));
        view = CommonView::Create(engine->Root(), &localization);
        // One frame runs before the test body, so the tests meet a view that has already been
        // through a tick and not one just created.
        engine->Tick(1.0 / 60.0);
    }
    void TearDown() override {
        // The engine goes first, so that nothing it tears down runs against a screen that was
        // already reset. The reset itself keeps one test's screen state from reaching the next.
        engine.reset();
        engine::Screen::Reset();
    }

    const CommonView::Parts& P() const { return view->GetParts(); }
    // The element must carry a Text component, since the result of the lookup is used at once.
    static QString TextOf(Element* e) { return e->GetComponent<engine::Text>()->GetText(); }
    // Presses the component directly, without any hit test, so an element lying on top does not
    // stop it. A failed ASSERT returns from this helper only: the failure is recorded and the
    // calling test goes on.
    static void Press(Element* button) { ASSERT_TRUE(button->GetComponent<engine::Button>()->Press()); }
    void Advance(double s) { engine->Advance(s); }

    platform::FakeLocalization localization;
    std::unique_ptr<engine::Engine> engine;
    CommonView* view = nullptr;
};

// ---- Info popup --------------------------------------------------------------------------

struct InfoCase {
    const char* name;
    std::string info;
    std::string button1;
    // With false the popup is given nullptr in place of a counting callback.
    bool callback1;
    // nullopt means that no second label was given. A label of blanks is a case of its own and has
    // its own row.
    std::optional<std::string> button2;
    bool callback2;
    std::optional<std::string> additional;
    // Expected:
    const char* message;
    // False for the row with a blank first label: its text is still set, but the label element is
    // hidden.
    bool label1Shown;
    const char* label1;
    bool secondShown;
    // True in just the rows with callback1. A given action decides for itself when the popup
    // closes, while a button without one closes it on the press.
    bool openAfterFirstPress;
};

// The second button needs both a label that is not blank and an action. "No" without an action and
// "  " with one both end in a single button. All rows share one view, so a row also fails if
// something of the row before it is left over.
TEST_F(CommonViewTest, InfoPopupButtonsAndTexts) {
    const InfoCase cases[] = {
        {"one button, no action", "NoInternet", "Close", false, std::nullopt, false, std::nullopt,
         "No internet", true, "Close it", false, false},
        {"first action leaves the popup to it", "NoInternet", "Close", true, std::nullopt, false, std::nullopt,
         "No internet", true, "Close it", false, true},
        {"second label without action: one button", "Do you want to exit", "Yes", true, std::string("No"), false,
         std::nullopt, "Do you want to exit", true, "Yes!", false, true},
        {"second action without label: one button", "NoInternet", "Yes", false, std::string("  "), true, std::nullopt,
         "No internet", true, "Yes!", false, false},
        {"two buttons", "Do you want to exit", "Yes", true, std::string("No"), true, std::nullopt,
         "Do you want to exit", true, "Yes!", true, true},
        {"blank first label: hidden, button still closes", "NoInternet", " \t", false, std::nullopt, false,
         std::nullopt, "No internet", false, " \t", false, false},
        {"additional text is appended as given", "NoInternet", "Close", false, std::nullopt, false,
         std::string(" Close"), "No internet Close", true, "Close it", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so every row counts from zero. The callbacks hold references
        // to these two, so they may be pressed only within the same pass.
        int first = 0, second = 0;
        view->ShowInfoPopup(c.info, c.button1, c.callback1 ? CommonView::Callback([&] { ++first; }) : nullptr,
                            c.button2, c.callback2 ? CommonView::Callback([&] { ++second; }) : nullptr, c.additional);
        EXPECT_TRUE(view->IsInfoPopupVisible());
        // "Do you want to exit" is not in the table and is expected back unchanged. In the last
        // row the message is translated first and the additional text joined after it: "No
        // internet" and " Close" give "No internet Close".
        EXPECT_EQ(TextOf(P().txtInformation), QString::fromUtf8(c.message));
        EXPECT_EQ(P().txtBtn1->ActiveSelf(), c.label1Shown);
        EXPECT_EQ(TextOf(P().txtBtn1), QString::fromUtf8(c.label1));
        EXPECT_EQ(P().objNegativeButtonParent->ActiveSelf(), c.secondShown);
        // Holds for the blank label too: only the label is hidden, so the popup can still be
        // closed.
        EXPECT_TRUE(P().objPositiveButtonParent->ActiveSelf());
        if (c.secondShown) {
            EXPECT_EQ(TextOf(P().txtBtn2), "No!");
            // The second button comes first, while the popup is known to be open. Its action only
            // counts, so the popup has to stay open for the press on the first button below.
            Press(P().btnInfoNegative);
            EXPECT_EQ(second, 1);
            EXPECT_TRUE(view->IsInfoPopupVisible()) << "the second action hides the popup itself";
        }
        Press(P().btnInfoPositive);
        EXPECT_EQ(first, c.callback1 ? 1 : 0);
        EXPECT_EQ(view->IsInfoPopupVisible(), c.openAfterFirstPress);
        // Rows with a first action leave the popup open, so it is closed here before the next row.
        // For the others this hides a popup that is already hidden.
        view->HideInfoPopup();
    }
}

TEST_F(CommonViewTest, ANewInfoPopupReplacesTextsAndHandlers) {
    std::vector<std::string> pressed;
    // This popup is not answered before the next one replaces it, so neither "yes A" nor "no A"
    // may reach the log.
    view->ShowInfoPopup("Do you want to exit", "Yes", [&] { pressed.push_back("yes A"); }, std::string("No"),
                        [&] { pressed.push_back("no A"); });
    view->ShowInfoPopup("NoInternet", "Close", [&] { pressed.push_back("close B"); });
    EXPECT_EQ(TextOf(P().txtInformation), "No internet");
    EXPECT_FALSE(P().objNegativeButtonParent->ActiveSelf());
    Press(P().btnInfoPositive);
    EXPECT_EQ(pressed, std::vector<std::string>{"close B"});

    // Without an action the earlier one is gone too: the press only closes.
    view->ShowInfoPopup("NoInternet", "Close");
    Press(P().btnInfoPositive);
    EXPECT_EQ(pressed, std::vector<std::string>{"close B"});
    EXPECT_FALSE(view->IsInfoPopupVisible());

    // The second button comes back after two popups that had none, and it must run the new
    // handler, not the "no A" of the first popup.
    view->ShowInfoPopup("Do you want to exit", "Yes", [&] {}, std::string("No"), [&] { pressed.push_back("no C"); });
    Press(P().btnInfoNegative);
    EXPECT_EQ(pressed, (std::vector<std::string>{"close B", "no C"}));
}

// Neither string is in the table, so ready-made text can be passed where a key is expected.
TEST_F(CommonViewTest, AMissingKeyShowsTheKey) {
    view->ShowInfoPopup("Server said: room 7 is full", "Retry");
    EXPECT_EQ(TextOf(P().txtInformation), "Server said: room 7 is full");
    EXPECT_EQ(TextOf(P().txtBtn1), "Retry");
}

// ---- Common popup ------------------------------------------------------------------------

TEST_F(CommonViewTest, CommonPopupSlidesInFromAboveAndShowsItsPartsOnArrival) {
    view->ShowCommonPopup("Title A", "Reason A");
    Element* card = P().imgPaintSpill;
    EXPECT_TRUE(view->IsCommonPopupVisible());
    EXPECT_EQ(card->AnchorMin(), (engine::Vector2{0, 0}));
    EXPECT_EQ(card->AnchorMax(), (engine::Vector2{1, 0}));
    EXPECT_EQ(card->Pivot(), (engine::Vector2{0.5, 0}));
    // Anchor and pivot are at the bottom, so a y equal to the screen height puts the card's lower
    // edge on the screen's upper edge: the card starts just out of sight.
    EXPECT_DOUBLE_EQ(card->AnchoredPosition().y, engine::Screen::Height());
    // The texts are set at once, shown on arrival.
    EXPECT_EQ(TextOf(P().txtErrorMessage), "First title");
    EXPECT_EQ(TextOf(P().txtErrorReason), "First reason");
    for (Element* e : {P().imgFaintedFace, P().txtErrorMessage, P().txtErrorReason, P().btnClose, P().btnGeneral})
        EXPECT_FALSE(e->ActiveSelf()) << e->Name().toStdString();

    // The slide takes 0.35 s, so at 0.2 s the card is strictly between its start and its resting
    // place. Another 0.15 s completes it, and the extra 1e-6 keeps rounding in the sum from
    // leaving it a hair short.
    Advance(0.2);
    EXPECT_GT(card->AnchoredPosition().y, CommonView::COMMON_POPUP_SHOWN_Y);
    EXPECT_LT(card->AnchoredPosition().y, engine::Screen::Height());
    EXPECT_FALSE(view->IsCommonPopupFullyShown());
    Advance(0.15 + 1e-6);
    EXPECT_DOUBLE_EQ(card->AnchoredPosition().y, CommonView::COMMON_POPUP_SHOWN_Y);
    EXPECT_TRUE(view->IsCommonPopupFullyShown());
    for (Element* e : {P().imgFaintedFace, P().txtErrorMessage, P().txtErrorReason, P().btnClose})
        EXPECT_TRUE(e->ActiveSelf()) << e->Name().toStdString();
    // No button text was given, so the close button is the one that appears.
    EXPECT_FALSE(P().btnGeneral->ActiveSelf());
}

TEST_F(CommonViewTest, CommonPopupWithAButtonTextShowsTheActionInsteadOfClose) {
    int pressed = 0;
    view->ShowCommonPopup("Title A", "Reason A", std::string("Open Settings"), [&] { ++pressed; });
    Advance(CommonView::COMMON_POPUP_SHOW_SECONDS);
    EXPECT_FALSE(P().btnClose->ActiveSelf());
    EXPECT_TRUE(P().btnGeneral->ActiveSelf());
    EXPECT_EQ(TextOf(P().txtGeneralButton), "Settings");
    Press(P().btnGeneral);
    EXPECT_EQ(pressed, 1);
    // Pressing the action button does not close the card. That is left to the action, which here
    // only counts.
    EXPECT_TRUE(view->IsCommonPopupFullyShown());
}

TEST_F(CommonViewTest, ASecondCommonPopupIsIgnoredOnceShownAndRestartsTheSlideBefore) {
    view->ShowCommonPopup("Title A", "Reason A");
    Advance(0.2);
    // This call comes 0.2 s into the first slide, before the card is fully shown, so it takes over
    // the texts and the button and sends the card back to the top.
    view->ShowCommonPopup("Title B", "Reason B", std::string("Open Settings"), [] {});
    EXPECT_DOUBLE_EQ(P().imgPaintSpill->AnchoredPosition().y, engine::Screen::Height());
    EXPECT_EQ(TextOf(P().txtErrorMessage), "Second title");
    // The first slide would have ended here; the restarted one has not.
    Advance(0.2);
    // By now 0.4 s have passed since the first call, more than a whole slide, but only 0.2 s since
    // the second.
    EXPECT_FALSE(view->IsCommonPopupFullyShown());
    Advance(0.15 + 1e-6);
    EXPECT_TRUE(view->IsCommonPopupFullyShown());
    EXPECT_TRUE(P().btnGeneral->ActiveSelf());

    // Once the card has arrived, another call changes neither the texts nor the position.
    view->ShowCommonPopup("Title A", "Reason A");
    EXPECT_EQ(TextOf(P().txtErrorMessage), "Second title");
    EXPECT_EQ(TextOf(P().txtErrorReason), "Second reason");
    EXPECT_DOUBLE_EQ(P().imgPaintSpill->AnchoredPosition().y, CommonView::COMMON_POPUP_SHOWN_Y);
}

TEST_F(CommonViewTest, CloseButtonLiftsTheCardToTheTopAndHidesEverything) {
    view->ShowCommonPopup("Title A", "Reason A");
    Advance(CommonView::COMMON_POPUP_SHOW_SECONDS);
    Press(P().btnClose);
    Element* card = P().imgPaintSpill;
    // Closing moves anchors and pivot from the bottom edge to the top one, so y is now measured
    // from the top of the screen and 0 is the end of the lift.
    EXPECT_EQ(card->AnchorMin(), (engine::Vector2{0, 1}));
    EXPECT_EQ(card->AnchorMax(), (engine::Vector2{1, 1}));
    EXPECT_EQ(card->Pivot(), (engine::Vector2{0.5, 1}));
    // The trigger is set when the lift ends, not when the button is pressed.
    EXPECT_FALSE(view->Animator().IsTriggerSet(CommonView::CLOSE_POPUP_TRIGGER));

    // Half of the 0.5 s lift: the card still hangs below the top edge, so y is negative, and it
    // still counts as visible.
    Advance(0.25);
    EXPECT_TRUE(view->IsCommonPopupVisible());
    EXPECT_LT(card->AnchoredPosition().y, 0);
    Advance(0.25 + 1e-6);
    EXPECT_DOUBLE_EQ(card->AnchoredPosition().y, 0);
    EXPECT_FALSE(view->IsCommonPopupVisible());
    for (Element* e : {P().imgFaintedFace, P().txtErrorMessage, P().txtErrorReason, P().btnClose})
        EXPECT_FALSE(e->ActiveSelf()) << e->Name().toStdString();
    EXPECT_TRUE(view->Animator().IsTriggerSet(CommonView::CLOSE_POPUP_TRIGGER));

    // The next popup resets the trigger and slides in again.
    view->ShowCommonPopup("Title B", "Reason B");
    EXPECT_FALSE(view->Animator().IsTriggerSet(CommonView::CLOSE_POPUP_TRIGGER));
    Advance(CommonView::COMMON_POPUP_SHOW_SECONDS);
    EXPECT_TRUE(view->IsCommonPopupFullyShown());
    EXPECT_EQ(TextOf(P().txtErrorMessage), "Second title");
}

// ---- Wheels ------------------------------------------------------------------------------

double Angle(double degrees) {
    // fmod keeps the sign of its first argument, so -510 gives -150, which the next line turns
    // into 210. Angles that are whole turns apart thus compare as equal.
    double a = std::fmod(degrees, 360.0);
    return a < 0 ? a + 360.0 : a;
}

// Lets one test body run over both wheels: show and hide act on the view, while panel and wheel
// pick the matching elements from its parts.
struct WheelCase {
    const char* name;
    std::function<void(CommonView&)> show;
    std::function<void(CommonView&)> hide;
    std::function<Element*(const CommonView::Parts&)> panel;
    std::function<Element*(const CommonView::Parts&)> wheel;
};

// A popup raised while the loader runs is answered by a real tap: the loader, which takes every
// tap, lies under it.
TEST_F(CommonViewTest, APopupOverTheLoaderTakesTheTap) {
    struct Case {
        const char* name;
        bool infoPopup;
    };
    for (const Case c : {Case{"info popup", true}, Case{"error card", false}}) {
        SCOPED_TRACE(c.name);
        int pressed = 0;
        // The loader is raised first, so the popup has to come out above something that is already
        // there.
        view->ShowLoader();
        Element* button = nullptr;
        if (c.infoPopup) {
            view->ShowInfoPopup("NoInternet", "Close", [&] { ++pressed; });
            button = P().btnInfoPositive;
        } else {
            view->ShowCommonPopup("Title A", "Reason A", std::string("Open Settings"), [&] { ++pressed; });
            // The card's button is inactive until the slide has ended, so a tap any earlier would
            // not find it.
            Advance(CommonView::COMMON_POPUP_SHOW_SECONDS + 0.05);
            button = P().btnGeneral;
        }
        Advance(1.0);
        // The tap is aimed at the button's place on the screen, so the layout has to be up to date
        // before that point is computed.
        engine->UpdateLayout();
        ASSERT_TRUE(P().LoaderPanel->ActiveSelf());
        // Goes through the input system instead of Button::Press, so a loader lying on top would
        // take the tap and the count would stay at 0.
        engine->Input().Click(engine->ScreenPointOf(button));
        Advance(0.1);
        EXPECT_EQ(pressed, 1);
        view->HideInfoPopup();
        view->HideCommonPopup();
        view->HideLoader();
        // Longer than the half-second lift of the card, so the next pass does not begin in the
        // middle of an animation.
        Advance(1.0);
    }
}

TEST_F(CommonViewTest, WheelsTurnAFullTurnEveryOneAndAHalfSecondsAndStopWhereTheyAre) {
    const WheelCase cases[] = {
        {"loader", [](CommonView& v) { v.ShowLoader(); }, [](CommonView& v) { v.HideLoader(); },
         [](const CommonView::Parts& p) { return p.LoaderPanel; }, [](const CommonView::Parts& p) { return p.imgLoader; }},
        {"result arrived", [](CommonView& v) { v.ShowResultArrived(); }, [](CommonView& v) { v.HideResultArrived(); },
         [](const CommonView::Parts& p) { return p.resultArrivedPanel; },
         [](const CommonView::Parts& p) { return p.rectLoadingImage; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Element* panel = c.panel(P());
        Element* wheel = c.wheel(P());
        // A start other than 0 shows that the wheel turns on from where it stands and does not
        // jump to a fixed angle first.
        wheel->SetRotationZ(30);
        c.show(*view);
        EXPECT_TRUE(panel->ActiveSelf());
        Advance(0.75); // half a turn, clockwise
        EXPECT_NEAR(wheel->RotationZ(), 30 - 180, 1e-3);
        Advance(1.5); // another full turn: the loop starts over from where it began
        // Both sides are folded, because after a full loop the raw angle may have started over or
        // run on: -150 and -510 both come out as 210.
        EXPECT_NEAR(Angle(wheel->RotationZ()), Angle(30 - 180), 1e-3);
        // A quarter of the 1.5 s turn, so 90 degrees more: 30 - 270 is -240, which folds to 120.
        Advance(0.375);
        EXPECT_NEAR(Angle(wheel->RotationZ()), Angle(30 - 270), 1e-3);

        c.hide(*view);
        EXPECT_FALSE(panel->ActiveSelf());
        // The wheel was stopped in the middle of a turn, so an animation that was completed
        // instead of killed would move it to the end of its loop.
        const double stopped = wheel->RotationZ();
        Advance(1.0);
        EXPECT_DOUBLE_EQ(wheel->RotationZ(), stopped) << "killed, not completed";
        EXPECT_FALSE(engine->TweenManager().IsTweening(wheel));

        // Shown again it turns on from there.
        c.show(*view);
        Advance(0.375);
        EXPECT_NEAR(Angle(wheel->RotationZ()), Angle(stopped - 90), 1e-3);
        // The wheel is still turning here. If a second animation ran beside the first, the next
        // 0.375 s would add 180 degrees and not 90.
        c.show(*view); // a second show does not double the speed
        Advance(0.375);
        EXPECT_NEAR(Angle(wheel->RotationZ()), Angle(stopped - 180), 1e-3);
        c.hide(*view);
    }
}

TEST_F(CommonViewTest, TheHostNotesNameThePlayerAndTakeNoPresses) {
    view->ShowHostWaiting("Zoë 🎉");
    EXPECT_TRUE(view->IsHostWaitingVisible());
    EXPECT_EQ(TextOf(P().txtHostWaiting), QStringLiteral("Waiting for Zoë 🎉…"));
    view->ShowHostWaiting("Max"); // a new host away: the text follows
    EXPECT_EQ(TextOf(P().txtHostWaiting), QStringLiteral("Waiting for Max…"));
    // Whatever lies under the banner stays pressable.
    const QPointF centre = engine->ScreenPointOf(P().rectHostWaiting);
    // A null result means that nothing at this point takes input, the banner included.
    EXPECT_EQ(engine->Input().Raycast(centre), nullptr);
    view->HideHostWaiting();
    EXPECT_FALSE(view->IsHostWaitingVisible());

    view->ShowHostChanged("Ann");
    EXPECT_TRUE(view->IsHostNoticeVisible());
    EXPECT_EQ(TextOf(P().txtHostNotice), QStringLiteral("Ann hosts now"));
    EXPECT_EQ(engine->Input().Raycast(engine->ScreenPointOf(P().rectHostNotice)), nullptr);
    Advance(CommonView::HOST_NOTICE_SECONDS - 0.1);
    EXPECT_TRUE(view->IsHostNoticeVisible());
    // A second notice starts its time again.
    view->ShowHostChanged("Bo");
    // Almost twice the notice's time has now passed since Ann's notice. Had the first timer been
    // left running, it would have hidden Bo's.
    Advance(CommonView::HOST_NOTICE_SECONDS - 0.1);
    EXPECT_EQ(TextOf(P().txtHostNotice), QStringLiteral("Bo hosts now"));
    EXPECT_TRUE(view->IsHostNoticeVisible());
    // Carries the second notice from 0.1 s before its end to 0.1 s after it.
    Advance(0.2);
    EXPECT_FALSE(view->IsHostNoticeVisible());
}

TEST_F(CommonViewTest, InfoPopupFillsThePlaceholdersOfItsMessage) {
    bool yes = false;
    // This form takes name and value pairs after the message key: the translated "Remove
    // {[PlayerName]}?" becomes "Remove Bea?".
    view->ShowInfoPopup("KICK_CONFIRM", {{"PlayerName", "Bea"}}, "Yes", [&] { yes = true; }, std::string("No"),
                        [this] { view->HideInfoPopup(); });
    EXPECT_EQ(TextOf(P().txtInformation), QStringLiteral("Remove Bea?"));
    EXPECT_EQ(TextOf(P().txtBtn1), QStringLiteral("Yes!"));
    EXPECT_EQ(TextOf(P().txtBtn2), QStringLiteral("No!"));
    Press(P().btnInfoPositive);
    EXPECT_TRUE(yes);
}

TEST_F(CommonViewTest, HidingWhatIsNotShownIsHarmless) {
    view->HideLoader();
    view->HideResultArrived();
    view->HideInfoPopup();
    // Gives anything that the hide calls might have started time to show itself before the checks.
    Advance(0.1);
    EXPECT_FALSE(view->IsLoaderVisible());
    EXPECT_FALSE(view->IsResultArrivedVisible());
    EXPECT_FALSE(view->IsInfoPopupVisible());
    EXPECT_FALSE(engine->TweenManager().IsTweening(P().imgLoader));
}

TEST_F(CommonViewTest, TheOverlaysAreIndependent) {
    view->ShowLoader();
    view->ShowResultArrived();
    view->ShowInfoPopup("NoInternet", "Close");
    view->ShowCommonPopup("Title A", "Reason A");
    // Longer than the card's 0.35 s slide, so the common popup can be checked as fully shown.
    Advance(0.5);
    EXPECT_TRUE(view->IsLoaderVisible());
    EXPECT_TRUE(view->IsResultArrivedVisible());
    EXPECT_TRUE(view->IsInfoPopupVisible());
    EXPECT_TRUE(view->IsCommonPopupFullyShown());
    view->HideLoader();
    EXPECT_TRUE(view->IsResultArrivedVisible());
    EXPECT_TRUE(view->IsInfoPopupVisible());
    EXPECT_TRUE(view->IsCommonPopupVisible());
    view->HideInfoPopup();
    EXPECT_TRUE(view->IsResultArrivedVisible());
    EXPECT_TRUE(view->IsCommonPopupVisible());
}

} // namespace

namespace {

// What lies behind a popup must not show through its card: over a black screen the card's
// inside is the card's own white.
TEST_F(CommonViewTest, PopupCardsHideWhatLiesBehindThem) {
    Element* behind = engine->Root()->AddChild(QStringLiteral("rectBehind"));
    behind->Stretch();
    behind->AddComponent<engine::Image>()->SetColor(Qt::black);
    // Siblings are drawn in order, so as the first child the black sheet lies behind the view.
    // Left as the last one it would cover the card.
    behind->SetAsFirstSibling();
    view->ShowInfoPopup("NoInternet", "Close");
    Advance(1.0);
    const QImage image = engine->RenderToImage();
    const engine::Rect card = P().rectInfoCard->WorldRect();
    // The sample points lie 40 units in from the left edge, which is clear of the centred texts
    // only if the card is wide enough.
    ASSERT_GT(card.width, 200);
    // Inside the card's left edge, clear of its corners and of the centred texts.
    for (double dy : {-0.1, 0.0, 0.1}) {
        // The three samples lie at 40, 50 and 60 percent of the card's height.
        const double x = card.x + 40, y = card.y + card.height * (0.5 + dy);
        // World coordinates start at the centre of the screen with y pointing up, image pixels at
        // the top left with y pointing down. In an image 400 pixels high, a world y of 50 is row
        // 150.
        const QPoint pixel(int(image.width() / 2.0 + x), int(image.height() / 2.0 - y));
        SCOPED_TRACE(dy);
        EXPECT_EQ(QColor(image.pixel(pixel)), QColor(Qt::white));
    }
}

} // namespace
