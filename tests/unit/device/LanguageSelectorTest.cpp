// The language control: first start, live switching, Done with the server's answer, animations.
#include "StartupFixture.h"

#include "app/language/LanguageNames.h"
#include "app/language/LanguageSelectorPopupView.h"
#include "app/language/LocalizedText.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/components/Toggle.h"
#include "engine/core/Screen.h"

// Runs the language control against fake device, push and localization services, so each test
// decides what the player and the server do. SetUp loads texts for en, de and fi only and stores a
// push token. A test then sets the stored language if it needs one, calls StartControl, picks a
// language and presses Done. A choice reaches the preferences, the flag and the texts before Done,
// and the answer to /get_device decides whether it stays or is rolled back. The stored language is
// read at the control's first start, so it must be set before StartControl.
class LanguageSelectorTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        // Three of the offered languages get a table. The others, such as sv, can still be chosen
        // but have no texts to switch to, which the live-switching test relies on.
        fake.localization.SetTable("en", {{"LANGUAGE_TITLE", "Choose your language"}, {"BTN_DONE", "Done"},
                                          {"GREETING", "Hello {[Name]}"}});
        fake.localization.SetTable("de", {{"LANGUAGE_TITLE", "Wähle deine Sprache"}, {"BTN_DONE", "Fertig"},
                                          {"GREETING", "Hallo {[Name]}"}});
        fake.localization.SetTable("fi", {{"LANGUAGE_TITLE", "Valitse kieli"}, {"BTN_DONE", "Valmis"},
                                          {"GREETING", "Hei {[Name]}"}});
        // With a token already stored, Done sends the registration straight away. A test that
        // wants the push service asked first overwrites this value with blanks.
        PreferenceHelper::GetInstance().SetPushToken("stored-token");
    }

    // Builds the control and starts it (its first start reads the stored language).
    void StartControl() {
        LanguageSelectorPopupView::Services s;
        s.localization = &fake.localization;
        s.device = &fake.device;
        s.push = &fake.push;
        s.popups = &popups;
        view = LanguageSelectorPopupView::Create(Root(), s);
        view->LanguageSelectorVisible(true);
        // This frame lets the first start run, so the toggles are set when the helper returns. No
        // time passes in it, so no slide moves on.
        engine->Tick(0);
    }
    // Finds the row by its code, so tests do not depend on its place in the list. Needs
    // StartControl first, because view is null until then.
    engine::Toggle* ToggleOf(const std::string& code) { return view->ToggleAt(view->IndexOf(code)); }
    // Switches the toggle directly and not through a click, so it also works while the popup is
    // closed.
    void Choose(const std::string& code) { ToggleOf(code)->SetIsOn(true); }
    engine::Sprite FlagOf(const std::string& code) {
        return ToggleOf(code)->GetElement()->Find(QStringLiteral("imgFlag"))->GetComponent<engine::Image>()->GetSprite();
    }
    QString TextOf(const char* path) {
        return view->GetElement()->Find(QString::fromLatin1(path))->GetComponent<engine::Text>()->GetText();
    }
    std::string Stored() { return PreferenceHelper::GetInstance().GetLanguage(); }
    // The preference, the localization service, the toggle, the selected index and the flag are
    // compared one by one, since each could fall out of step. This suits languages with a table
    // only: after choosing sv the preference says sv while the service still says de.
    void ExpectLanguage(const std::string& code) {
        EXPECT_EQ(Stored(), code);
        EXPECT_EQ(fake.localization.CurrentLanguage(), code);
        EXPECT_TRUE(ToggleOf(code)->IsOn());
        EXPECT_EQ(view->SelectedToggleIndex(), view->IndexOf(code));
        EXPECT_TRUE(view->SelectedFlag() == FlagOf(code));
    }

    // Null until StartControl. A test that starts a second control destroys the first one through
    // its element, and this pointer then moves on to the new one.
    LanguageSelectorPopupView* view = nullptr;
};

TEST_F(LanguageSelectorTest, OffersElevenLanguagesEachNamedInItsOwnLanguageWithItsFlag) {
    StartControl();
    // The position in this list also serves as the toggle's index in the loop below, so the order
    // of the offered languages counts as well as their number.
    const std::vector<std::string> codes = {"da", "de", "en", "es", "fi", "fr", "it", "nb", "nl", "pt", "sv"};
    EXPECT_EQ(LanguageSelectorPopupView::OfferedLanguages(), codes);
    for (size_t i = 0; i < codes.size(); ++i) {
        engine::Toggle* toggle = view->ToggleAt(int(i));
        ASSERT_NE(toggle, nullptr);
        EXPECT_FALSE(FlagOf(codes[i]).IsNull()) << codes[i];
        const QString label =
            toggle->GetElement()->Find(QStringLiteral("txtLanguageName"))->GetComponent<engine::Text>()->GetText();
        EXPECT_EQ(label.toStdString(), LanguageNames::NativeName(codes[i])) << codes[i];
    }
    // Read from each language's own table, whatever the current language is.
    EXPECT_EQ(LanguageNames::NativeName("fi"), "Suomi");
    EXPECT_EQ(LanguageNames::NativeName("de"), "Deutsch");
    EXPECT_EQ(LanguageNames::NativeName("en"), "English");
    // A code with path characters comes back as it was given. Had it been resolved to the en
    // table, the answer would be "English".
    EXPECT_EQ(LanguageNames::NativeName("../en"), "../en") << "only plain codes name a file";
}

TEST_F(LanguageSelectorTest, TheStoredLanguageIsOnAfterTheFirstStartAndAForeignOneShowsTheDevicesLanguage) {
    PreferenceHelper::GetInstance().SetLanguage("fi");
    fake.localization.SetCurrentLanguage("fi");
    StartControl();
    EXPECT_EQ(view->CurrentLanguage(), "fi");
    ExpectLanguage("fi");
    // Counting over all eleven rows catches a second toggle left on, which a look at fi alone
    // would miss.
    int on = 0;
    for (int i = 0; i < 11; ++i) on += view->ToggleAt(i)->IsOn() ? 1 : 0;
    EXPECT_EQ(on, 1);
    // On toggles show at full alpha, the others dimmed.
    EXPECT_DOUBLE_EQ(ToggleOf("fi")->TargetGraphic()->Alpha(), 1.0);
    // 0.64 has no exact binary form, so it gets a tolerance, while 1.0 can be compared exactly.
    EXPECT_NEAR(ToggleOf("de")->TargetGraphic()->Alpha(), 0.64, 1e-3);
    view->GetElement()->Destroy();
    // The tick completes the removal before a second control is built on the same services.
    engine->Tick(0);

    // Not one of the game's languages: the device's language stands in.
    PreferenceHelper::GetInstance().SetLanguage("ru");
    StartControl();
    // Asked from the helper instead of written down, so the test is not tied to one locale.
    const std::string device = PreferenceHelper::GetSystemLanguage();
    EXPECT_EQ(view->CurrentLanguage(), device);
    on = 0;
    for (int i = 0; i < 11; ++i) on += view->ToggleAt(i)->IsOn() ? 1 : 0;
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(ToggleOf(device)->IsOn());
    // The substitute is also written back: "ru" is gone from the preferences once the control has
    // started.
    EXPECT_EQ(Stored(), device);

    // Done registers the language the control shows, not the first of the list.
    view->LanguagePopupVisible(true);
    view->OnDoneButtonClick();
    ASSERT_EQ(fake.http.Count(), 1u);
    // Searched together with its quotes, so that a short code does not match inside a longer word.
    EXPECT_NE(fake.http.At(0).Body().find("\"" + device + "\""), std::string::npos) << fake.http.At(0).Body();
}

TEST_F(LanguageSelectorTest, ATogglePressSwitchesTheTextsAndTheStoredLanguageAtOnce) {
    StartControl();
    engine::Element* greeting = Root()->AddChild("txtGreeting");
    greeting->AddComponent<engine::Text>();
    // The parameter fills the mark of the same name: "Hello {[Name]}" becomes "Hello Ana". The key
    // and the parameter have to be kept, because the later switch to German gives "Hallo Ana"
    // without a second call.
    LocalizedText::Attach(greeting, "GREETING", {{"Name", "Ana"}}, &fake.localization);
    EXPECT_EQ(greeting->GetComponent<engine::Text>()->GetText(), QStringLiteral("Hello Ana"));
    EXPECT_EQ(TextOf("txtLanguageTitle"), QStringLiteral("Choose your language"));

    view->LanguagePopupVisible(true);
    // The popup slides in, so a row's screen point is right for a click only once it is at rest.
    // The slide test finds it there after 0.55 s, which 0.6 s covers.
    engine->Advance(0.6);
    // A click on the German row, through the same input a player uses.
    engine->Input().Click(engine->ScreenPointOf(ToggleOf("de")->GetElement()));
    ExpectLanguage("de");
    EXPECT_EQ(greeting->GetComponent<engine::Text>()->GetText(), QStringLiteral("Hallo Ana"));
    EXPECT_EQ(TextOf("txtLanguageTitle"), QStringLiteral("Wähle deine Sprache"));
    EXPECT_EQ(TextOf("btnDone/txtLabel"), QStringLiteral("Fertig"));
    EXPECT_EQ(fake.http.Count(), 0u) << "nothing is sent before Done";
    EXPECT_TRUE(view->IsPopupOpen());

    // A language without a table changes the flag and the preference, not the texts.
    Choose("sv");
    EXPECT_EQ(Stored(), "sv");
    EXPECT_TRUE(view->SelectedFlag() == FlagOf("sv"));
    // The service stays on the last language that had a table, so from here the preference and the
    // shown texts differ on purpose.
    EXPECT_EQ(fake.localization.CurrentLanguage(), "de");
    EXPECT_EQ(greeting->GetComponent<engine::Text>()->GetText(), QStringLiteral("Hallo Ana"));
}

TEST_F(LanguageSelectorTest, DoneWithA200KeepsTheNewLanguage) {
    StartControl();
    view->LanguagePopupVisible(true);
    engine->Advance(0.6);
    Choose("fi");
    view->OnDoneButtonClick();
    EXPECT_TRUE(popups.loader);
    ASSERT_EQ(RequestsTo("/get_device").size(), 1u);
    const auto body = Body(RequestsTo("/get_device")[0]);
    // The whole body is compared with an ordered object, so a missing or extra key fails, and so
    // does another key order.
    EXPECT_EQ(body, (nlohmann::ordered_json{{"device_id", fake.device.deviceId},
                                            {"device_type", "android"},
                                            {"lang", "fi"},
                                            {"push_token", "stored-token"},
                                            {"version", "0.1.0"}}));
    view->OnDoneButtonClick();
    EXPECT_EQ(fake.http.Count(), 1u) << "one registration at a time";

    Answer("/get_device", 200, R"({"status":200})");
    EXPECT_FALSE(popups.loader);
    // The open state ends with the answer itself, while the popup's element stays active until its
    // slide is over. That is why the element is checked only after a further 0.6 s.
    EXPECT_FALSE(view->IsPopupOpen());
    ExpectLanguage("fi");
    engine->Advance(0.6);
    EXPECT_FALSE(view->Popup()->ActiveSelf()) << "closed and hidden after its slide";
}

TEST_F(LanguageSelectorTest, DoneWithA500ReturnsToTheLanguageStoredWhenTheControlStarted) {
    PreferenceHelper::GetInstance().SetLanguage("en");
    StartControl();
    Choose("de");
    ExpectLanguage("de");
    view->OnDoneButtonClick();
    Answer("/get_device", 500, R"({"status":500,"message":"Could not store the device"})");
    EXPECT_FALSE(popups.loader);
    EXPECT_FALSE(view->IsPopupOpen());
    // The rollback covers everything a choice had changed, not just the preference. The next line
    // makes sure de went off again, so two toggles do not stay on.
    ExpectLanguage("en");
    EXPECT_FALSE(ToggleOf("de")->IsOn());

    // No answer at all rolls back the same way.
    Choose("fi");
    view->OnDoneButtonClick();
    // A timeout brings no status to read, so the rollback cannot depend on an error answer from
    // the server.
    FailPending("/get_device", platform::HttpState::TimedOut);
    ExpectLanguage("en");
}

TEST_F(LanguageSelectorTest, ARefusalAfterAnAcceptedChangeStillReturnsToTheStartLanguage) {
    PreferenceHelper::GetInstance().SetLanguage("en");
    StartControl();
    Choose("fi");
    view->OnDoneButtonClick();
    Answer("/get_device", 200);
    // The accepted fi does not become the new point of return: en at the start, fi accepted, de
    // refused leads back to en, not to fi.
    Choose("de");
    view->OnDoneButtonClick();
    Answer("/get_device", 500);
    // The control remembers only the language of its first start.
    ExpectLanguage("en");
}

TEST_F(LanguageSelectorTest, WithoutAStoredTokenThePushServiceIsAskedFirst) {
    // Two blanks count as no token, although a value is stored.
    PreferenceHelper::GetInstance().SetPushToken("  ");
    StartControl();
    Choose("de");
    view->OnDoneButtonClick();
    EXPECT_EQ(fake.push.tokenRequests, 1);
    EXPECT_EQ(fake.http.Count(), 0u);
    // The registration goes out from within this answer. No tick lies between it and the count
    // below.
    fake.push.token.Answer(std::string("fresh-token"));
    ASSERT_EQ(fake.http.Count(), 1u);
    EXPECT_EQ(Body(&fake.http.Last())["push_token"], "fresh-token");
    Answer("/get_device", 200);

    // None obtainable: the stored value goes out unchanged.
    Choose("fi");
    view->OnDoneButtonClick();
    fake.push.token.Answer(std::nullopt);
    ASSERT_EQ(fake.http.Count(), 2u);
    // Still the two blanks: the accepted registration with "fresh-token" did not replace the
    // stored value. The control sends a token it was given but does not keep it, so the second
    // Done had to ask again.
    EXPECT_EQ(Body(&fake.http.Last())["push_token"], "  ");
    Answer("/get_device", 200);
    ExpectLanguage("fi");
}

TEST_F(LanguageSelectorTest, TheButtonOpensAndClosesThePopupWithItsSlides) {
    StartControl();
    engine::Element* popup = view->Popup();
    EXPECT_FALSE(popup->ActiveSelf());
    auto* button = view->GetElement()->Find(QStringLiteral("imgSelectedLanguage"))->GetComponent<engine::Button>();

    ASSERT_TRUE(button->Press());
    EXPECT_TRUE(view->IsPopupOpen());
    EXPECT_TRUE(popup->ActiveSelf());
    // Opening puts the popup at its closed position first and slides y from 2778 down to 0.
    // Closing runs the same way back.
    EXPECT_EQ(popup->AnchoredPosition().y, 2778);
    // Halfway, only the open range between both ends is required, so the curve of the slide may
    // change without breaking the test. At 0.25 + 0.3 = 0.55 s the end position must be exact.
    engine->Advance(0.25, 0.05);
    EXPECT_GT(popup->AnchoredPosition().y, 0);
    EXPECT_LT(popup->AnchoredPosition().y, 2778);
    engine->Advance(0.3, 0.05);
    EXPECT_EQ(popup->AnchoredPosition(), engine::Vector2(0, 0));

    ASSERT_TRUE(button->Press());
    EXPECT_FALSE(view->IsPopupOpen());
    // At 0.45 s the popup is still active and at 0.55 s it is hidden, so the end of the slide must
    // fall between the two.
    engine->Advance(0.45, 0.05);
    EXPECT_TRUE(popup->ActiveSelf()) << "hidden only when the slide is done";
    engine->Advance(0.1, 0.05);
    EXPECT_EQ(popup->AnchoredPosition(), engine::Vector2(0, 2778));
    EXPECT_FALSE(popup->ActiveSelf());

    // Not interactable (the player entry's upload popup is open): the button does nothing.
    view->LanguageSelectorInteractable(false);
    // Press returns whether the press was accepted, which is why the earlier presses are asserted
    // to be true.
    EXPECT_FALSE(button->Press());
    EXPECT_FALSE(view->IsPopupOpen());
    view->LanguageSelectorInteractable(true);
    EXPECT_TRUE(view->IsInteractable());
}

TEST_F(LanguageSelectorTest, AnimatedEnableSlidesTheButtonInFromHalfTheScreenWidth) {
    StartControl();
    view->LanguageSelectorVisible(false);
    EXPECT_FALSE(view->IsVisible());
    view->AnimatedEnable();
    EXPECT_TRUE(view->IsVisible());
    // The start position is set within the call, before a frame has run, so the button is not seen
    // at its resting place first.
    EXPECT_EQ(view->PopupButton()->AnchoredPosition().x, double(engine::Screen::Width() / 2));
    const double y = view->PopupButton()->AnchoredPosition().y;
    engine->Advance(0.25, 0.05);
    // On the way it is enough that the button has not arrived. After 0.55 s it must stand exactly
    // at -42.
    EXPECT_NE(view->PopupButton()->AnchoredPosition().x, -42);
    engine->Advance(0.3, 0.05);
    EXPECT_EQ(view->PopupButton()->AnchoredPosition().x, -42);
    EXPECT_EQ(view->PopupButton()->AnchoredPosition().y, y) << "y unchanged";
}
