// The automation driver on a hand-built screen with the hand-ticked clock: what a request does
// to the screen through the input path (clicks, covered elements, typing into a field with its
// limits, keys) and how waits hold the requests behind them. The end-to-end tests cover the
// same commands on the real client; these reach what no screen of the game has yet (a field).

#include "QtTestApp.h"
#include "automation/AutomationDriver.h"
#include "automation/PickQueue.h"
#include "engine/Engine.h"
#include "engine/components/CanvasGroup.h"
#include "engine/components/Image.h"
#include "engine/components/RectMask.h"
#include "engine/components/ScrollRect.h"
#include "engine/core/Screen.h"
#include "engine/design/UiKit.h"
#include "engine/render/Fonts.h"
#include "platform/fakes/FakeMediaPicker.h"

#include <QCoreApplication>
#include <limits>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using automation::AutomationDriver;
using engine::Element;
using json = nlohmann::json;

namespace {

// Stands in for the app's side of the driver. Tests set view and popup directly, and the driver
// reads them through its pointer whenever it asks, so a change counts from the next request or
// frame that looks.
class FakeProbe : public automation::IAppProbe {
public:
    json State() const override { return {{"view", view}}; }
    std::optional<std::string> VisibleView() const override { return view; }
    std::optional<Popup> ShownPopup() const override { return popup; }
    std::string view = "FormView";
    std::optional<Popup> popup;
};

// Each test gets a fresh engine, screen and driver. Requests go in as JSON lines through Submit,
// and each answer line is parsed and appended to answers, in the order the driver writes them.
class AutomationDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        engine::Fonts::RegisterAll();
        // The counter is reset here and not only by its initializer, because the click test calls
        // SetUp again on the same fixture object.
        goClicks = 0;
        engine::Screen::Reset();
        engine = std::make_unique<engine::Engine>();
        BuildScreen();
        // Runs the first frames of the new screen before a driver exists, so they are neither
        // counted in its stats nor seen by a wait.
        engine->Advance(0.1);
        automation::DriverServices s;
        // The services are raw pointers into this fixture, so the engine, probe and pick queue
        // must outlive the driver.
        s.engine = engine.get();
        s.probe = &probe;
        s.picks = &picks;
        s.quit = [this](int status) { quitStatus = status; };
        driver = std::make_unique<AutomationDriver>(s, [this](const std::string& line) { answers.push_back(json::parse(line)); });
    }
    void TearDown() override {
        // The driver goes first because it still points at the engine.
        driver.reset();
        engine.reset();
    }

    // FormView: a name field (limit 8, names), a Go button with a label, a masked scroll area
    // whose button sits outside its mask, and an overlay (hidden) that covers everything.
    void BuildScreen() {
        // Place() takes the anchor, the offset from it with y pointing up, and the size. The field
        // thus sits 600 above the centre and the Go button on the centre, which is what the arrow
        // keys and the rect in the find test rely on.
        Element* view = engine->Root()->AddChild(QStringLiteral("FormView"));
        view->Stretch();
        design::UiKit::Background(view);
        nameField = design::UiKit::MakeInputField(view, QStringLiteral("inputName"), QStringLiteral("Your name"));
        nameField->Place({0.5, 0.5}, {0, 600}, {900, 160});
        field = nameField->GetComponent<engine::InputField>();
        field->SetCharacterLimit(8);
        field->SetContentType(engine::InputField::ContentType::Name);
        field->OnSubmit.AddListener([this](const QString& text) { submitted = text; });
        Element* go = design::UiKit::MakeButton(view, QStringLiteral("btnGo"), QStringLiteral("Go"));
        go->Place({0.5, 0.5}, {0, 0}, {600, 168});
        goButton = go->GetComponent<engine::Button>();
        goButton->OnClick.AddListener([this] { ++goClicks; });
        Element* scroll = view->AddChild(QStringLiteral("rectScroll"));
        scroll->Place({0.5, 0.5}, {0, -600}, {600, 200});
        scroll->AddComponent<engine::RectMask>();
        Element* hidden = design::UiKit::MakeButton(scroll, QStringLiteral("btnScrolledAway"), QStringLiteral("Away"));
        // The mask reaches 100 below its centre, while this button's top edge is at -900 + 75 =
        // -825, so no part of it shows. Tests address it as FormView/btnScrolledAway, without
        // naming rectScroll in between.
        hidden->Place({0.5, 0.5}, {0, -900}, {400, 150});
        overlay = engine->Root()->AddChild(QStringLiteral("OverlayView"));
        overlay->Stretch();
        Element* dim = overlay->AddChild(QStringLiteral("imgDim"));
        dim->Stretch();
        dim->AddComponent<engine::Image>()->SetColor(QColor(0, 0, 0, 120)); // takes every press
        // The overlay starts hidden; a test that wants the presses blocked switches it on.
        overlay->SetActive(false);
    }

    // Sends one request and answers the last answer written.
    json Send(const json& request) {
        // The count shows that the request was answered within Submit, exactly once. A wait or a
        // drag that needs frames must go through driver->Submit directly, as it would fail here.
        const size_t before = answers.size();
        driver->Submit(request.dump());
        EXPECT_EQ(answers.size(), before + 1) << request.dump();
        return answers.empty() ? json() : answers.back();
    }
    // A missing "ok" counts as false here and as true in Refused(), so an answer without the field
    // fails in both helpers.
    json Ok(const json& request) {
        json a = Send(request);
        EXPECT_TRUE(a.value("ok", false)) << request.dump() << " -> " << a.dump();
        return a.value("result", json());
    }
    std::string Refused(const json& request) {
        json a = Send(request);
        EXPECT_FALSE(a.value("ok", true)) << request.dump() << " -> " << a.dump();
        return a.value("error", std::string());
    }

    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<AutomationDriver> driver;
    FakeProbe probe;
    platform::FakeMediaPicker picker;
    // Declared after picker, whose address it takes: members are built in order of declaration.
    automation::PickQueue picks{&picker};
    std::vector<json> answers;
    // These point into the current screen. BuildScreen fills them again on each SetUp, so a copy
    // taken before a rebuild must not be used after it.
    Element* nameField = nullptr;
    Element* overlay = nullptr;
    engine::InputField* field = nullptr;
    engine::Button* goButton = nullptr;
    int goClicks = 0;
    QString submitted;
    // Left empty until quit is called, so "has not quit" can be told from "quit with status 0".
    std::optional<int> quitStatus;
};

TEST_F(AutomationDriverTest, ClickPressesThroughTheInputPathOrSaysWhyNot) {
    Ok({{"id", 1}, {"cmd", "click"}, {"path", "FormView/btnGo"}});
    EXPECT_EQ(goClicks, 1);
    // The label takes no press itself: the press falls through to its button.
    const json viaLabel = Ok({{"id", 2}, {"cmd", "click"}, {"path", "FormView/btnGo/txtLabel"}});
    EXPECT_EQ(goClicks, 2);
    // "hit" names the element that took the press, which need not be the one the path asked for.
    EXPECT_EQ(viaLabel["hit"], "FormView/btnGo");

    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* path;
        const char* error;
    };
    // The lambdas capture the fixture and not the button, so they read goButton when they run,
    // after SetUp has replaced it. The scrolled-away case needs no arranging, as BuildScreen
    // already puts its button outside the mask.
    const Case cases[] = {
        {"covered by an overlay", [this] { overlay->SetActive(true); }, "FormView/btnGo", "covered at its centre by \"OverlayView/imgDim\""},
        {"inactive", [this] { goButton->GetElement()->SetActive(false); }, "FormView/btnGo", "is not active"},
        {"faded out", [this] { goButton->GetElement()->AddComponent<engine::CanvasGroup>()->SetAlpha(0); }, "FormView/btnGo", "is not visible"},
        {"scrolled out of its mask", [] {}, "FormView/btnScrolledAway", "is not visible"},
        {"off the screen", [this] { goButton->GetElement()->SetAnchoredPosition({5000, 0}); }, "FormView/btnGo", "is not visible"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new screen; otherwise the overlay or the zero alpha of one case
        // would decide the error of the next. SetUp also puts goClicks back to 0, which the last
        // check of the loop needs.
        TearDown();
        SetUp();
        c.arrange();
        // Lets a few frames pass so that the click meets the arranged screen as it has settled.
        engine->Advance(0.05);
        const std::string error = Refused({{"id", 3}, {"cmd", "click"}, {"path", c.path}});
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(goClicks, 0);
    }
}

TEST_F(AutomationDriverTest, KeysAloneReachTheFieldAndTheButtonsAndSayWhereTheFocusIs) {
    // Tab to the field, type with no path, Tab on to Go, press it with Enter and with Space.
    json r = Ok({{"id", 1}, {"cmd", "key"}, {"name", "Tab"}});
    EXPECT_EQ(r["path"], "FormView/inputName");
    EXPECT_EQ(r["focused"], true);
    r = Ok({{"id", 2}, {"cmd", "type"}, {"text", "ann"}});
    // With no path the text goes to the field that has the focus, and the Name content type
    // capitalises the first letter.
    EXPECT_EQ(r["text"], "Ann");
    // Key names work in either case: "Tab" above, "tab" here.
    r = Ok({{"id", 3}, {"cmd", "key"}, {"name", "tab"}});
    EXPECT_EQ(r["path"], "FormView/btnGo");
    // "focused" tells whether an input field is being edited, so it is false on a button even
    // though "path" names that button as the current one.
    EXPECT_EQ(r["focused"], false);
    Ok({{"id", 4}, {"cmd", "key"}, {"name", "Enter"}});
    Ok({{"id", 5}, {"cmd", "key"}, {"name", "Space"}});
    EXPECT_EQ(goClicks, 2);
    // The button in the scroll area is scrolled out of its mask: Tab wraps past it.
    r = Ok({{"id", 6}, {"cmd", "key"}, {"name", "Tab"}});
    EXPECT_EQ(r["path"], "FormView/inputName");
    // Going backwards from the first stop wraps to the last visible one, which is Go and again not
    // the masked button.
    r = Ok({{"id", 7}, {"cmd", "key"}, {"name", "Shift+Tab"}});
    EXPECT_EQ(r["path"], "FormView/btnGo");
    r = Ok({{"id", 8}, {"cmd", "key"}, {"name", "Up"}});
    // The arrows go by position on the screen: the field lies 600 above Go.
    EXPECT_EQ(r["path"], "FormView/inputName");
    // None of the moves, nor the Enter and Space meant for the button, left anything in the field.
    EXPECT_EQ(field->GetText(), QStringLiteral("Ann"));

    // Nothing to go to under a popup that takes every press: answered, nothing taken.
    field->DeactivateInputField();
    overlay->SetActive(true);
    r = Ok({{"id", 9}, {"cmd", "key"}, {"name", "Down"}});
    // A known key with nowhere to go is still a success, with "taken" false. Typing without a
    // focused field and an unknown key name, both below, are errors.
    EXPECT_EQ(r["taken"], false) << r.dump();
    EXPECT_NE(Refused({{"id", 10}, {"cmd", "type"}, {"text", "x"}}).find("No input field has the focus"), std::string::npos);
    // The refusal of an unknown key lists names that do work, Shift+Tab among them.
    EXPECT_NE(Refused({{"id", 11}, {"cmd", "key"}, {"name", "PageDown"}}).find("Shift+Tab"), std::string::npos);
}

TEST_F(AutomationDriverTest, TypeFocusesLikeATapThenSendsOneCharacterAtATime) {
    // The limit and the content type apply to each character: 8 at most, words capitalised,
    // digits refused.
    json r = Ok({{"id", 1}, {"cmd", "type"}, {"path", "FormView/inputName"}, {"text", "ann b9ob smith"}});
    // Traced: "ann " gives "Ann ", then "b" becomes "B", "9" is dropped, and "ob " brings the text
    // to 8 characters. All of "smith" meets the limit. Characters the field refuses do not make
    // the request fail.
    EXPECT_EQ(r["text"], "Ann Bob ");
    EXPECT_TRUE(field->IsFocused());
    EXPECT_EQ(field->GetText(), QStringLiteral("Ann Bob "));

    // Typing again goes to the end, wherever the caret was left.
    field->SetCaretPosition(0);
    Ok({{"id", 2}, {"cmd", "key"}, {"name", "Backspace"}}); // at the start: nothing to remove
    EXPECT_EQ(field->GetText(), QStringLiteral("Ann Bob "));
    field->SetCaretPosition(0);
    r = Ok({{"id", 3}, {"cmd", "type"}, {"path", "FormView/inputName"}, {"text", "x"}});
    // The unchanged text alone doesn't show where the caret is. The Backspace that follows does:
    // it removes the trailing space, which it could not do from position 0.
    EXPECT_EQ(r["text"], "Ann Bob ");  // full: the limit holds
    r = Ok({{"id", 4}, {"cmd", "key"}, {"name", "backspace"}});
    EXPECT_EQ(r["text"], "Ann Bob");
    r = Ok({{"id", 5}, {"cmd", "type"}, {"path", "FormView/inputName"}, {"text", "y"}});
    // The Backspace left 7 characters, so there is room for one more, and "y" stays small because
    // it continues a word.
    EXPECT_EQ(r["text"], "Ann Boby");

    // Enter submits and ends the edit; then no field has the focus.
    r = Ok({{"id", 6}, {"cmd", "key"}, {"name", "Enter"}});
    // Enter leaves the text in the field and hands it to OnSubmit; only the edit ends.
    EXPECT_EQ(r["focused"], false);
    EXPECT_EQ(submitted, QStringLiteral("Ann Boby"));
    EXPECT_NE(Refused({{"id", 7}, {"cmd", "key"}, {"name", "Backspace"}}).find("No input field has the focus"), std::string::npos);

    // Empty text only focuses.
    r = Ok({{"id", 8}, {"cmd", "type"}, {"path", "FormView"}, {"text", ""}});
    // The path names the view and not the field, and the edit still starts. "sent" counts the
    // characters passed on, here none.
    EXPECT_EQ(r["focused"], true);
    EXPECT_EQ(r["sent"], 0);
    EXPECT_EQ(field->GetText(), QStringLiteral("Ann Boby"));

    // A field that is not interactable does not take the focus, and nothing is typed.
    field->DeactivateInputField();
    // The field was deactivated first, since a focus left over from the previous request could
    // make this one look as if it had succeeded.
    field->SetInteractable(false);
    const std::string error = Refused({{"id", 9}, {"cmd", "type"}, {"path", "FormView/inputName"}, {"text", "z"}});
    EXPECT_NE(error.find("did not take the focus"), std::string::npos) << error;
    EXPECT_EQ(field->GetText(), QStringLiteral("Ann Boby"));
}

TEST_F(AutomationDriverTest, FindReportsTheFieldTextAndPlaceholder) {
    json r = Ok({{"id", 1}, {"cmd", "find"}, {"path", "FormView/inputName"}});
    EXPECT_EQ(r["text"], "");
    EXPECT_EQ(r["placeholder"], "Your name");
    EXPECT_EQ(r["visible"], true);
    // For an input field that is shown and enabled both flags hold; the masked button at the end
    // of this test is active and yet neither visible nor interactable.
    EXPECT_EQ(r["interactable"], true);
    // Placed 600 up from the centre of a 1284 × 2778 screen, 900 × 160.
    EXPECT_EQ(r["rect"], json::array({192, 2778 / 2 - 600 - 80, 900, 160}));
    Ok({{"id", 2}, {"cmd", "type"}, {"path", "FormView/inputName"}, {"text", "zoe"}});
    r = Ok({{"id", 3}, {"cmd", "find"}, {"path", "FormView/inputName"}});
    EXPECT_EQ(r["text"], "Zoe");
    r = Ok({{"id", 4}, {"cmd", "find"}, {"path", "FormView/btnScrolledAway"}});
    EXPECT_EQ(r["active"], true);
    EXPECT_EQ(r["visible"], false);
    EXPECT_EQ(r["interactable"], false);
}

TEST_F(AutomationDriverTest, APathIntoAViewBuiltOnDemandBuildsItAndAnswersItHidden) {
    int built = 0;
    // The builder is asked for a root by the first step of the path. It returns true once it has
    // added that root, and false for a name it doesn't know.
    engine->SetRootBuilder([&](QStringView name) {
        if (name != u"LateView") return false;
        ++built;
        Element* late = engine->Root()->AddChild(QStringLiteral("LateView"));
        // Building must not show the view: find may look into it, but the click below is refused.
        late->SetActive(false);
        design::UiKit::MakeButton(late, QStringLiteral("btnLate"), QStringLiteral("Late"));
        return true;
    });
    json r = Ok({{"id", 1}, {"cmd", "find"}, {"path", "LateView/btnLate"}});
    EXPECT_EQ(r["active"], false);
    EXPECT_EQ(r["visible"], false);
    EXPECT_EQ(Refused({{"id", 2}, {"cmd", "click"}, {"path", "LateView/btnLate"}}).empty(), false);
    Ok({{"id", 3}, {"cmd", "find"}, {"path", "LateView"}});
    // Three requests went into LateView and the builder ran once, because afterwards the view is
    // found in the tree like any other.
    EXPECT_EQ(built, 1);
    // A path the builder does not know is the usual error, naming the step.
    EXPECT_NE(Refused({{"id", 4}, {"cmd", "find"}, {"path", "NoView/btnLate"}}).find("NoView"), std::string::npos);
}

TEST_F(AutomationDriverTest, AWaitHoldsTheRequestsBehindItUntilAFrameShowsItsCondition) {
    overlay->SetActive(false);
    // Goes in through Submit and not Send, since no answer is due yet. The timeout is far longer
    // than the time that is ticked here, so only the condition can end the wait.
    driver->Submit(json{{"id", 1}, {"cmd", "wait"}, {"path", "OverlayView"}, {"timeout", 600}}.dump());
    driver->Submit(json{{"id", 2}, {"cmd", "click"}, {"path", "FormView/btnGo"}}.dump());
    EXPECT_TRUE(answers.empty());
    // Frames on which the condition does not hold leave both requests waiting.
    engine->Advance(0.5);
    EXPECT_TRUE(answers.empty());
    overlay->SetActive(true);
    EXPECT_TRUE(answers.empty()) << "checked on frames, not on every change";
    engine->Tick(1.0 / 60);
    // One tick answers the wait and then runs the click queued behind it. The ASSERT guards the
    // indexing that follows.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["id"], 1);
    EXPECT_TRUE(answers[0]["ok"]);
    // A wait that succeeds carries the app state inside its result; one that runs out, as at the
    // end of this test, has it at the top level of the answer.
    EXPECT_EQ(answers[0]["result"]["state"]["view"], "FormView");
    // The click behind the wait ran after it, under the overlay now shown.
    EXPECT_EQ(answers[1]["id"], 2);
    EXPECT_FALSE(answers[1]["ok"]);
    EXPECT_EQ(goClicks, 0);

    // Frames: exactly that many ticks; popups by shown text or by term key is the probe's.
    driver->Submit(json{{"id", 3}, {"cmd", "wait"}, {"frames", 3}, {"timeout", 600}}.dump());
    engine->Tick(1.0 / 60);
    engine->Tick(1.0 / 60);
    // Two of the three frames have passed, so there is still no answer; the third tick brings it.
    EXPECT_EQ(answers.size(), 2u);
    engine->Tick(1.0 / 60);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers[2]["ok"]);

    probe.popup = automation::IAppProbe::Popup{"No internet here", {"Retry"}};
    // Part of the shown text is enough: "internet" matches "No internet here". With a timeout of 0
    // the condition is judged at once, so Send can be used for a wait that holds as well as for
    // one that fails.
    EXPECT_TRUE(Send({{"id", 4}, {"cmd", "wait"}, {"popup", "internet"}, {"timeout", 0}})["ok"]);
    const json late = Send({{"id", 5}, {"cmd", "wait"}, {"view", "LobbyView"}, {"timeout", 0}});
    EXPECT_FALSE(late["ok"]);
    EXPECT_EQ(late["state"]["view"], "FormView");
}

TEST_F(AutomationDriverTest, PickPreparesAnswersForTheSourcesAsked) {
    // The test program itself serves as the file, so no fixture file is needed.
    const std::string file = QCoreApplication::applicationFilePath().toStdString(); // any existing file
    Ok({{"id", 1}, {"cmd", "pick"}, {"file", file}});
    Ok({{"id", 2}, {"cmd", "pick"}, {"cancel", true}, {"source", "camera"}});
    // An answer without a source lands in queuedAny, one with a source in queued beside that
    // source. The two lists are checked separately so that a mix-up between them shows.
    ASSERT_EQ(picker.queuedAny.size(), 1u) << "no source: one answer for whichever pick comes first";
    EXPECT_EQ(picker.queuedAny[0], std::optional<std::string>(file));
    ASSERT_EQ(picker.queued.size(), 1u);
    // A cancelled pick is an empty optional, as opposed to one holding a path.
    EXPECT_EQ(picker.queued[0], std::make_pair(platform::PickSource::Camera, std::optional<std::string>()));
    EXPECT_NE(Refused({{"id", 3}, {"cmd", "pick"}, {"cancel", true}, {"source", "scanner"}}).find("Unknown source"),
              std::string::npos);
}

TEST_F(AutomationDriverTest, EndOfInputQuitsOnceTheQueueIsAnswered) {
    driver->Submit(json{{"id", 1}, {"cmd", "wait"}, {"frames", 2}, {"timeout", 600}}.dump());
    driver->EndOfInput();
    // The end of the input only marks that nothing more will come; the wait already queued still
    // gets its two frames and its answer before quit is called.
    EXPECT_FALSE(quitStatus.has_value());
    engine->Advance(2.0 / 60);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(quitStatus, 0);
}

} // namespace

TEST_F(AutomationDriverTest, StatsCountFramesSinceTheResetAndOnlyARunningWaitKeepsTheClockAwake) {
    engine->Advance(0.5);
    // Infinity means the engine asks for no further frame. This is the baseline for the wait
    // below, which must change it to 0 while it runs and give it back afterwards.
    EXPECT_EQ(engine->NextFrameIn(), std::numeric_limits<double>::infinity()) << "a still screen with no wait";
    const json before = Ok({{"id", 1}, {"cmd", "stats"}, {"reset", true}});
    // Half a second at 60 frames a second is 30 ticks. The answer holds the counts from before the
    // reset that the same request asks for.
    EXPECT_GE(before["ticks"].get<int>(), 30);
    // Only the presence of the fields is checked here, as frame times depend on the machine.
    for (const char* key : {"paints", "slow", "frozen", "idlePaints"}) EXPECT_TRUE(before.contains(key)) << key;
    for (const char* key : {"p50", "p95", "p99", "max"}) EXPECT_TRUE(before["frameMs"].contains(key)) << key;

    driver->Submit(json{{"id", 2}, {"cmd", "wait"}, {"frames", 5}, {"timeout", 600}}.dump());
    EXPECT_EQ(engine->NextFrameIn(), 0) << "the wait is checked every frame";
    engine->Advance(5.0 / 60);
    ASSERT_EQ(answers.back()["id"], 2);
    // One more tick after the wait has been answered, so that the next check sees a frame with no
    // wait left, and the sixth tick since the reset.
    engine->Tick(1.0 / 60);
    EXPECT_EQ(engine->NextFrameIn(), std::numeric_limits<double>::infinity());

    const json after = Ok({{"id", 3}, {"cmd", "stats"}});
    // Five ticks for the wait and one after it; the 30 from before the reset are gone.
    EXPECT_EQ(after["ticks"], 6) << "since the reset";
    EXPECT_EQ(after["paints"], 0) << "no window";
    // "reset" has to be a boolean; a string is refused, not read as true.
    EXPECT_NE(Refused({{"id", 4}, {"cmd", "stats"}, {"reset", "yes"}}), "");
}

namespace {

// A list taller than its window, for drags: 2000 units of content in a 600-unit viewport.
engine::ScrollRect* AddList(engine::Engine& engine) {
    // The list goes into the view that BuildScreen made, so call this after SetUp. On the 2778
    // high screen it spans 1389 + 1000 - 300 = 2089 to 2689, below the masked scroll area and
    // clear of the Go button.
    Element* view = engine.Root()->Find(u"FormView");
    Element* list = view->AddChild(QStringLiteral("rectList"));
    list->Place({0.5, 0.5}, {0, -1000}, {800, 600});
    list->AddComponent<engine::RectMask>();
    list->AddComponent<engine::Image>()->SetColor(QColor(0, 0, 0, 40)); // takes the press
    Element* content = list->AddChild(QStringLiteral("rectListContent"));
    // Anchored along the top edge with its pivot there, the content takes the width of the list
    // and hangs 2000 down from its top. With 600 in view, 1400 remain to scroll.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5, 1});
    content->SetSizeDelta({0, 2000});
    auto* scroll = list->AddComponent<engine::ScrollRect>();
    scroll->SetContent(content);
    // The list is its own viewport, so the mask, the surface that takes the press and the scroll
    // window are one rect.
    scroll->SetViewport(list);
    scroll->SetVertical(true);
    scroll->SetHorizontal(false);
    // Without inertia the list stops with the finger, so positions read after a drag don't depend
    // on how many frames follow.
    scroll->SetInertia(false);
    return scroll;
}

} // namespace

TEST_F(AutomationDriverTest, DragMovesAFingerOverTheFramesOfItsDurationAndHoldsTheRequestsBehindIt) {
    engine::ScrollRect* scroll = AddList(*engine);
    engine->Advance(0.05);
    // 1 is the top of the list and the value falls as lower rows come into view; the comparisons
    // below read that way.
    ASSERT_DOUBLE_EQ(scroll->VerticalNormalizedPosition(), 1);
    const json list = Ok({{"id", 1}, {"cmd", "find"}, {"path", "FormView/rectList"}});
    // Drag points use the same top-left coordinates as the rect from find, so the finger's path is
    // worked out from the list's own place: its middle column, and offsets from its top edge.
    const double x = list["rect"][0].get<double>() + list["rect"][2].get<double>() / 2;
    const double top = list["rect"][1].get<double>();
    // Drops the answer to find, so that the drag's answer is answers[0] below.
    answers.clear();

    // Upwards over the list: the rows below come into view, a little more each frame.
    driver->Submit(json{{"id", 2}, {"cmd", "drag"}, {"from", {x, top + 500}}, {"to", {x, top + 100}}, {"duration", 0.5}}.dump());
    driver->Submit(json{{"id", 3}, {"cmd", "click"}, {"path", "FormView/btnGo"}}.dump());
    EXPECT_TRUE(answers.empty());
    engine->Advance(0.25);
    // Half of the 0.5 duration has passed. The position must already have moved, and must move
    // further by the end, which tells a drag spread over frames from a single jump.
    const double halfway = scroll->VerticalNormalizedPosition();
    EXPECT_LT(halfway, 1);
    EXPECT_TRUE(answers.empty()) << "the drag holds the click behind it";
    EXPECT_EQ(goClicks, 0);
    // 0.25 would just complete the duration; the little extra makes sure that the last frame of
    // the drag is included.
    engine->Advance(0.3);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["id"], 2);
    EXPECT_TRUE(answers[0]["ok"]) << answers[0].dump();
    EXPECT_EQ(answers[0]["result"]["hit"], "FormView/rectList");
    EXPECT_LT(scroll->VerticalNormalizedPosition(), halfway);
    EXPECT_FALSE(engine->Input().IsPointerDown()) << "the finger is lifted at the end";
    // The click behind the drag ran once the finger was up, and the drag itself added none.
    EXPECT_EQ(goClicks, 1);

    // From an element's centre, with no duration: at once; a drag is never a click.
    const double before = scroll->VerticalNormalizedPosition();
    const json quick = Ok({{"id", 4}, {"cmd", "drag"}, {"path", "FormView/rectList"}, {"to", {x, top + 550}}, {"duration", 0}});
    // The finger starts at the list's centre, 300 below its top, and moves down to 550, which
    // pulls the upper rows back, so the value rises.
    EXPECT_GT(scroll->VerticalNormalizedPosition(), before);
    const json dragFromButton = Ok({{"id", 5}, {"cmd", "drag"}, {"path", "FormView/btnGo"}, {"to", {x, 10}}, {"duration", 0}});
    EXPECT_EQ(dragFromButton["hit"], "FormView/btnGo");
    // The press began on Go but was released near the top of the screen, so the count stays at the
    // one click from before.
    EXPECT_EQ(goClicks, 1);

    // Holds just the fields that differ; the loop adds the id and the command.
    struct Case {
        json fields;
        const char* error;
    };
    // The cases cover the start (none, two, malformed, unknown or hidden), the end (missing or off
    // the screen) and a negative duration. Each expects only a part of the message, so its other
    // wording may change.
    const Case cases[] = {
        {{{"to", {10, 10}}}, "exactly one of \"path\" or \"from\""},
        {{{"path", "FormView/btnGo"}, {"from", {10, 10}}, {"to", {10, 10}}}, "exactly one of \"path\" or \"from\""},
        {{{"from", {10, 10}}}, "\"to\" is missing"},
        {{{"from", {10}}, {"to", {10, 10}}}, "[x, y] pair"},
        {{{"from", {"a", 1}}, {"to", {10, 10}}}, "[x, y] pair"},
        {{{"from", {10, 10}}, {"to", {10, 99999}}}, "off the"},
        {{{"path", "FormView/nothing"}, {"to", {10, 10}}}, "nothing"},
        {{{"path", "FormView/btnScrolledAway"}, {"to", {10, 10}}}, "is not visible"},
        {{{"from", {10, 10}}, {"to", {10, 10}}, {"duration", -1}}, "between"},
    };
    for (const Case& c : cases) {
        json request = c.fields;
        request["id"] = 6;
        request["cmd"] = "drag";
        SCOPED_TRACE(request.dump());
        const std::string error = Refused(request);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refused drag must not leave a finger on the screen, or the press would carry over into
        // the next case.
        EXPECT_FALSE(engine->Input().IsPointerDown());
    }
}
