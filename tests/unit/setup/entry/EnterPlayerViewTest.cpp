/*
 * Drives the player-entry screen of a whole App on the fake platform: the name check, the picture
 * upload, the step from typing to choosing Create or Join, and the popups on the way. A test
 * typically fills the preferences with Store, calls Build to boot the App and show the screen,
 * then acts through the view's handlers or simulated input and reads back view, popup, roster and
 * preference state. Store has to come before Build for the screen to open with its values. The
 * fakes outlive an App, so tests that build several reset the App between rounds and put changed
 * permissions and reachability back.
 */
#include "ScreensFixture.h"

#include "engine/components/Image.h"
#include "engine/components/InputField.h"
#include "setup/entry/EnterPlayerView.h"
#include "setup/entry/ImageCropper.h"

#include <QFile>

using namespace engine;

namespace {
// The element must carry a Button, since the component is used without a null check.
bool Interactable(Element* e) { return e->GetComponent<Button>()->Interactable(); }
} // namespace

class EnterPlayerViewTest : public ScreensTest {
protected:
    // Read from the static on every call instead of being kept, because several tests destroy the
    // App and build another within one test body.
    EnterPlayerView* View() { return EnterPlayerView::Instance; }
    void Store(const std::string& name, const std::string& url) {
        // Runs before Build has made an App, so the helper is pointed here at the same fake store
        // that the two writes below fill.
        PreferenceHelper::GetInstance().SetStore(&fake.preferences);
        fake.preferences.SetString(PreferenceHelper::PREF_PLAYER_NAME, name);
        fake.preferences.SetString(PreferenceHelper::PREF_PLAYER_PFP_URL, url);
    }
    // Sets the text directly, without focus or key events; the tests about typing itself go
    // through the engine's Input instead.
    void TypeName(const QString& name) { View()->inputPlayerName->SetText(name); }
    // Continue pressed and the choice-phase animations played out.
    void PressContinue() {
        // Calls the handler rather than clicking, so it runs even while the button is disabled or
        // hidden. The tests for refused names and for a second Continue depend on that.
        View()->OnPlayerInputSubmit();
        Advance(1.0);
    }
};

TEST_F(EnterPlayerViewTest, FirstStartLeavesNameEmptyAndContinueDisabled) {
    // No Store call comes first, and the fixture with its fakes is new for each test, so the
    // preferences are empty as on a first start.
    Build();
    ASSERT_EQ(Views().CurrentViewName(), QString("EnterPlayerView"));
    EXPECT_TRUE(View()->inputPlayerName->GetText().isEmpty());
    EXPECT_TRUE(View()->rectContinueBtn->ActiveSelf());
    EXPECT_FALSE(Interactable(View()->rectContinueBtn));
    EXPECT_TRUE(View()->rectLogo->ActiveSelf());
    EXPECT_TRUE(View()->txtInformation->ActiveSelf());
    EXPECT_FALSE(View()->rectJoinButton->ActiveSelf());
    // Build has already advanced one second, so the elements are compared at rest. The tolerance
    // allows for rounding in animated positions.
    EXPECT_NEAR(View()->rectUploadImage->AnchoredPosition().y, EnterPlayerView::UPLOAD_IMAGE_Y, 1e-6);
    EXPECT_NEAR(View()->rectInputName->AnchoredPosition().y, EnterPlayerView::INPUT_NAME_Y, 1e-6);
    EXPECT_NEAR(View()->rectContinueBtn->AnchoredPosition().y, EnterPlayerView::CONTINUE_Y, 1e-6);
}

TEST_F(EnterPlayerViewTest, StoredNameAndPictureAreFilledInAndTheAvatarLoads) {
    Store("Lotta", "https://pics.test/lotta.png");
    Build();
    EXPECT_EQ(View()->inputPlayerName->GetText(), QString("Lotta"));
    EXPECT_EQ(View()->ProfileImagePath(), "https://pics.test/lotta.png");
    EXPECT_TRUE(Interactable(View()->rectContinueBtn));
    // Opening the screen is enough to request the stored picture; nothing has been clicked by now.
    EXPECT_FALSE(RequestsTo("pics.test/lotta.png").empty());
}

// Needs no App, as IsValidName is called on the class itself. Length is counted in UTF-16 units,
// as QString does, so the emoji counts two: alone it is just long enough, after 18 letters it
// makes 20 and passes, after 19 it makes 21 and fails.
TEST(EnterPlayerNameTest, ValidNamesAreTwoToTwentyUtf16Units) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // 2 UTF-16 units
    const std::pair<QString, bool> cases[] = {
        {QString(), false},
        {QString("A"), false},
        {QString("Al"), true},
        {QString(20, QChar('x')), true},
        {QString(21, QChar('x')), false},
        {emoji, true},
        {QString(18, QChar('x')) + emoji, true},
        {QString(19, QChar('x')) + emoji, false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(EnterPlayerView::IsValidName(name), valid) << name.toStdString();
}

TEST_F(EnterPlayerViewTest, NameLengthDecidesWhetherContinueEntersTheChoicePhase) {
    struct Case {
        QString name;
        bool choice;
    };
    const Case cases[] = {
        {QString("A"), false},
        {QString("Al"), true},
        {QString(20, QChar('x')), true},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), true},
    };
    // With a picture stored, only the name can hold Continue back in the cases below.
    Store("", "https://pics.test/me.png");
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // One App serves all the cases, so the screen is shown again to leave the choice phase a
        // valid name has led to. Without this the next case would start with Continue hidden.
        Views().ShowEnterPlayerView();
        Advance(1.0);
        TypeName(c.name);
        PressContinue();
        EXPECT_EQ(View()->IsChoicePhase(), c.choice);
        EXPECT_EQ(View()->rectContinueBtn->ActiveSelf(), !c.choice);
        // Holds for "A" as well: a name that is too short is refused silently, while a blank one
        // gets a popup, as the tests further down show.
        EXPECT_FALSE(Popups().IsCommonPopupVisible());
        if (c.choice) {
            EXPECT_TRUE(View()->rectCreateButton->ActiveSelf());
            EXPECT_TRUE(View()->txtJoinGame->ActiveSelf());
            EXPECT_FALSE(View()->txtInformation->ActiveSelf());
            EXPECT_NEAR(View()->rectJoinButton->AnchoredPosition().y, EnterPlayerView::JOIN_Y, 1e-6);
            EXPECT_NEAR(View()->rectCreateButton->AnchoredPosition().y, EnterPlayerView::CREATE_Y, 1e-6);
            EXPECT_NEAR(View()->rectUploadImage->AnchoredPosition().y, EnterPlayerView::UPLOAD_IMAGE_CHOICE_Y, 1e-6);
            EXPECT_NEAR(View()->rectInputName->AnchoredPosition().y, EnterPlayerView::INPUT_NAME_CHOICE_Y, 1e-6);
        }
    }
}

TEST_F(EnterPlayerViewTest, ContinueWithoutNameOrPictureShowsItsPopup) {
    struct Case {
        const char* what;
        std::string name, url;
        const char* title;
    };
    // Each case leaves out exactly one of the two things Continue asks for, so the title shows
    // which check refused.
    const Case cases[] = {
        {"no name", "", "https://pics.test/me.png", "Please Enter a Name"},
        {"no picture", "Bo", "", "Please add profile image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.name, c.url);
        Build();
        PressContinue();
        EXPECT_TRUE(Popups().IsCommonPopupVisible());
        EXPECT_EQ(CommonTitle(), QString(c.title));
        EXPECT_FALSE(View()->IsChoicePhase());
        // Build assigns a new App over the old one, which constructs the new before destroying the
        // old. Resetting first keeps the two from being alive together on the same fakes and
        // static state.
        app.reset();
    }
}

// Only white space is no name, wherever it is tested; the name around white space is what goes
// to the room.
TEST_F(EnterPlayerViewTest, BlankNamesAreRefusedAndWhiteSpaceAroundANameIsDropped) {
    struct Case {
        QString typed;
        bool popup, choice;
        std::string sent;
    };
    // The name is trimmed before it is measured: "  A  " is five units as typed but one after
    // trimming, so it counts as too short, not as blank, and gets no popup. The no-break space and
    // the ideographic space count as white space too.
    const Case cases[] = {
        {QStringLiteral("   "), true, false, ""},
        {QStringLiteral(" \u00A0\u3000 "), true, false, ""},
        {QStringLiteral("  A  "), false, false, ""},
        {QStringLiteral("  Bo  "), false, true, "Bo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Store("", "https://pics.test/me.png");
        Build();
        TypeName(c.typed);
        PressContinue();
        EXPECT_EQ(Popups().IsCommonPopupVisible(), c.popup);
        if (c.popup) { EXPECT_EQ(CommonTitle(), QString("Please Enter a Name")); }
        ASSERT_EQ(View()->IsChoicePhase(), c.choice);
        if (c.choice) {
            // Click answers false when the element is missing or inactive, so this also checks
            // that Create can be reached on screen and not just that its handler works.
            ASSERT_TRUE(Click("EnterPlayerView/rectCreateButton"));
            auto own = Data().GetPlayerByID(Data().GetCurrentPlayerID());
            ASSERT_TRUE(own);
            // The roster and the stored preference must both hold the trimmed name, "Bo" for the
            // typed "  Bo  ".
            EXPECT_EQ(own->playerName, c.sent);
            EXPECT_EQ(PreferenceHelper::GetInstance().GetPlayerName(), c.sent);
        }
        app.reset();
    }
}

// After Continue the name is settled: the field takes no more typing, and Create and Join test
// the name as Continue does, so an emptied field never reaches the room.
TEST_F(EnterPlayerViewTest, TheNameIsSettledAtContinueAndCreateAndJoinTestItToo) {
    for (const bool create : {true, false}) {
        SCOPED_TRACE(create ? "create" : "join");
        Store("Bo", "https://pics.test/me.png");
        Build();
        PressContinue();
        ASSERT_TRUE(View()->IsChoicePhase());
        EXPECT_FALSE(View()->inputPlayerName->Interactable());
        // Click succeeds on any active element, interactable or not, so it passes here although
        // the field is locked. What proves the lock is that the Backspace and the "x" sent next
        // leave "Bo" unchanged.
        ASSERT_TRUE(Click("EnterPlayerView/inputPlayerName"));
        app->GetEngine().Input().Key({KeyInput::Key::Backspace, QString()});
        app->GetEngine().Input().TypeText(QStringLiteral("x"));
        EXPECT_EQ(View()->inputPlayerName->GetText(), QString("Bo"));

        // Emptied from elsewhere all the same: refused like at Continue.
        View()->inputPlayerName->SetText(QStringLiteral("  "));
        // The phase was entered with a valid name, so only a check inside Create and Join
        // themselves can refuse here.
        create ? View()->OnCreateButtonClicked() : View()->OnJoinButtonClick();
        Advance(0.2);
        // No player in the roster means the refusal came before anything was added, so there is
        // nothing to undo.
        EXPECT_EQ(Data().GetPlayerCount(), 0);
        EXPECT_TRUE(Popups().IsCommonPopupVisible());
        EXPECT_EQ(Views().CurrentViewName(), QString("EnterPlayerView"));

        // Back on the screen later, the field takes typing again.
        Views().ShowEnterPlayerView();
        Advance(1.0);
        EXPECT_TRUE(View()->inputPlayerName->Interactable());
        app.reset();
    }
}

TEST_F(EnterPlayerViewTest, SecondContinueInTheChoicePhaseDoesNothing) {
    Store("Bo", "https://pics.test/me.png");
    Build();
    // A planted host id shows whether Continue did its work: the first press clears it to an empty
    // string.
    Data().SetHostID("someone");
    PressContinue();
    ASSERT_TRUE(View()->IsChoicePhase());
    EXPECT_EQ(Data().GetHostID(), "");
    // Planted again so that a second run of the handler would be seen; in the choice phase the
    // value has to survive the press.
    Data().SetHostID("someone");
    PressContinue();
    EXPECT_EQ(Data().GetHostID(), "someone");
    EXPECT_FALSE(View()->rectContinueBtn->ActiveSelf());
}

TEST_F(EnterPlayerViewTest, CreateAndJoinWithoutInternetOnlyShowNoInternet) {
    for (bool create : {true, false}) {
        SCOPED_TRACE(create ? "create" : "join");
        Store("Bo", "https://pics.test/me.png");
        Build();
        PressContinue();
        // The connection goes away only after Continue has succeeded, so the check being tested is
        // the one made by Create and Join.
        fake.reachability.SetSystemReachable(false);
        create ? View()->OnCreateButtonClicked() : View()->OnJoinButtonClick();
        Advance(0.5);
        EXPECT_TRUE(Popups().IsInfoPopupVisible());
        EXPECT_EQ(InfoText(), QString("NoInternet"));
        EXPECT_EQ(Views().CurrentViewName(), QString("EnterPlayerView"));
        // The refusal must leave nothing half done: no player in the roster and no loader covering
        // the screen.
        EXPECT_EQ(Data().GetPlayerCount(), 0);
        EXPECT_FALSE(Popups().IsLoaderVisible());
        app.reset();
        // The fake belongs to the fixture and not to the App, so the lost connection would
        // otherwise carry over into the next round.
        fake.reachability.SetSystemReachable(true);
    }
}

TEST_F(EnterPlayerViewTest, CreateAddsThePlayerOpensTheLevelChoiceAndKeepsTheLoader) {
    Store("", "https://pics.test/me.png");
    Build();
    // Ten letters, a hyphen and nine letters make 20 units, the longest valid name, so the
    // comparisons below would also notice a name cut short on its way.
    TypeName("Maximilian-Alexander");
    PressContinue();
    View()->OnCreateButtonClicked();
    Advance(0.1);
    EXPECT_EQ(Views().CurrentViewName(), QString("LevelSelectorView"));
    // The loader is expected to be still up after the level choice has opened, so code that takes
    // it down together with the entry screen would break this.
    EXPECT_TRUE(Popups().IsLoaderVisible());
    EXPECT_EQ(PreferenceHelper::GetInstance().GetPlayerName(), "Maximilian-Alexander");
    auto own = Data().GetPlayerByID(Data().GetCurrentPlayerID());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->playerName, "Maximilian-Alexander");
    EXPECT_EQ(own->playerProfileImageURL, "https://pics.test/me.png");

    // Back on the entry screen from the room: roster emptied, name kept, entry phase again.
    Views().ShowEnterPlayerView();
    Advance(1.0);
    EXPECT_EQ(Data().GetPlayerCount(), 0);
    EXPECT_EQ(View()->inputPlayerName->GetText(), QString("Maximilian-Alexander"));
    EXPECT_FALSE(View()->IsChoicePhase());
    EXPECT_EQ(Game().GetGameState(), GameState::Menu);
}

TEST_F(EnterPlayerViewTest, JoinOpensThePinScreenInJoiningMode) {
    Store("Bo", "https://pics.test/me.png");
    Build();
    PressContinue();
    ASSERT_TRUE(Click("EnterPlayerView/rectJoinButton"));
    Advance(0.1);
    EXPECT_TRUE(Views().IsJoinGameViewVisible());
    // The own player is already in the roster when the PIN screen opens, before any PIN has been
    // typed.
    EXPECT_TRUE(Data().GetPlayerByID(Data().GetCurrentPlayerID()));
}

TEST_F(EnterPlayerViewTest, RefusedPermissionOffersTheSettings) {
    struct Case {
        const char* what;
        platform::PermissionKind kind;
        bool camera;
        const char* title;
    };
    const Case cases[] = {
        {"gallery", platform::PermissionKind::Photos, false, "Need file and media permission"},
        {"camera", platform::PermissionKind::Camera, true, "Need Camera Permission"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        fake.permissions.SetAnswer(c.kind, platform::Permission::Denied);
        View()->OnUploadImageClick();
        EXPECT_TRUE(View()->uploadPopup->ActiveSelf());
        c.camera ? View()->OnUploadCameraClick() : View()->OnUploadGalleryClick();
        Advance(1.0);
        // The upload popup has to be gone before the permission popup is judged, as the refusal
        // replaces one with the other.
        EXPECT_FALSE(View()->uploadPopup->ActiveSelf());
        ASSERT_TRUE(Popups().IsCommonPopupVisible());
        EXPECT_EQ(CommonTitle(), QString(c.title));
        // The counter runs on across both rounds because the fake is shared, so the press is
        // measured against its value just before and not against zero.
        const int opened = fake.picker.settingsOpened;
        Popups().GetParts().btnGeneral->GetComponent<Button>()->Press();
        EXPECT_EQ(fake.picker.settingsOpened, opened + 1);
        app.reset();
        fake.permissions.SetAnswer(c.kind, platform::Permission::Granted);
    }
}

TEST_F(EnterPlayerViewTest, BusyCameraDoesNothing) {
    Build();
    fake.picker.cameraBusy = true;
    View()->OnUploadImageClick();
    View()->OnUploadCameraClick();
    EXPECT_TRUE(fake.picker.picks.empty());
    // The popup stays open, so the gallery can still be chosen; a refused permission closes it
    // instead.
    EXPECT_TRUE(View()->uploadPopup->ActiveSelf());
}

// Adds the shared way from a picked file to a pending upload, for tests that differ in how the
// upload ends.
class EnterPlayerUploadTest : public EnterPlayerViewTest {
protected:
    // Picks `path` from the gallery and confirms the crop; answers the index of the upload.
    std::size_t PickAndCrop(const std::string& path) {
        View()->OnUploadGalleryClick();
        // The fake holds the picker's request until it is answered, so the click has to come first
        // and the file arrives only here.
        fake.picker.galleryPending.Answer(std::optional<std::string>(path));
        Advance(0.1);
        EXPECT_TRUE(View()->Cropper()->IsOpen());
        View()->Cropper()->Confirm();
        const auto uploads = RequestsTo("/upload_image");
        EXPECT_FALSE(uploads.empty());
        // RequestsTo lists the oldest first, so back() is the upload just started. The 0 is a
        // fallback for when the expectation above has already failed; an ASSERT cannot be used in
        // a function that returns a value.
        return uploads.empty() ? 0 : uploads.back();
    }
};

TEST_F(EnterPlayerUploadTest, ConfirmedCropUploadsAndA200StoresTheAddress) {
    Store("Bo", "");
    Build();
    const std::string path = PictureFile();
    const std::size_t upload = PickAndCrop(path);
    // The local path stands in as the profile image while the upload is still running, and that is
    // enough to enable Continue although no address was stored.
    EXPECT_EQ(View()->ProfileImagePath(), path);
    EXPECT_TRUE(Popups().IsLoaderVisible());
    EXPECT_TRUE(Interactable(View()->rectContinueBtn));

    const auto& form = fake.http.At(upload).form.parts;
    ASSERT_GE(form.size(), 3u);
    EXPECT_EQ(form[0].name, "image");
    // The data of the image part is compared with the path as text, not with the bytes of the
    // picture.
    EXPECT_EQ(std::string(form[0].data.begin(), form[0].data.end()), path);
    EXPECT_EQ(form[1].name, "device_id");
    EXPECT_EQ(std::string(form[1].data.begin(), form[1].data.end()), fake.device.DeviceUniqueIdentifier());

    fake.http.Respond(upload, 200, R"({"status":200,"message":"ok","data":"https://pics.test/new.png"})");
    Advance(0.1);
    EXPECT_FALSE(Popups().IsLoaderVisible());
    // The address in the answer's "data" replaces the local path in the view and is also written
    // to the preferences, so the next start finds it.
    EXPECT_EQ(View()->ProfileImagePath(), "https://pics.test/new.png");
    EXPECT_EQ(PreferenceHelper::GetInstance().GetPlayerPFPURL(), "https://pics.test/new.png");
}

TEST_F(EnterPlayerUploadTest, AnswersOtherThan200ChangeNothing) {
    // All three answers have HTTP status 412 and differ only in the body. One that is not JSON, or
    // is empty, must end just like a proper refusal: loader gone and no popup.
    for (const char* body : {R"({"status":412,"message":"too big","data":""})", "not json", ""}) {
        SCOPED_TRACE(body);
        Store("Bo", "https://pics.test/old.png");
        Build();
        const std::string path = PictureFile();
        const std::size_t upload = PickAndCrop(path);
        fake.http.Respond(upload, 412, body);
        Advance(0.1);
        EXPECT_FALSE(Popups().IsLoaderVisible());
        EXPECT_FALSE(Popups().IsInfoPopupVisible());
        // View and preferences differ on purpose after a refusal: the stored address stays the old
        // one while the view keeps the newly picked file.
        EXPECT_EQ(PreferenceHelper::GetInstance().GetPlayerPFPURL(), "https://pics.test/old.png");
        EXPECT_EQ(View()->ProfileImagePath(), path);
        app.reset();
    }
}

TEST_F(EnterPlayerUploadTest, A200WithoutAnAddressKeepsTheLocalPicture) {
    Store("Bo", "https://pics.test/old.png");
    Build();
    const std::string path = PictureFile();
    const std::size_t upload = PickAndCrop(path);
    // The body is valid and reports success but has no "data" key. The old stored address must not
    // be overwritten with an empty one.
    fake.http.Respond(upload, 200, R"({"status":200,"message":"ok"})");
    Advance(0.1);
    EXPECT_EQ(View()->ProfileImagePath(), path);
    EXPECT_EQ(PreferenceHelper::GetInstance().GetPlayerPFPURL(), "https://pics.test/old.png");
}

TEST_F(EnterPlayerUploadTest, UnfinishedUploadShowsPlaceholderAndTheRightPopup) {
    struct Case {
        bool reachable;
        const char* text;
    };
    for (const Case& c : {Case{true, "Image was not uploaded"}, Case{false, "NoInternet"}}) {
        SCOPED_TRACE(c.text);
        Store("Bo", "");
        Build();
        const std::string path = PictureFile();
        const std::size_t upload = PickAndCrop(path);
        // Set after the upload has started and just before it fails, so the popup text has to
        // follow the connection at the moment of failure: the same timeout gives "Image was not
        // uploaded" with internet and "NoInternet" without.
        fake.reachability.SetSystemReachable(c.reachable);
        // Ends the request without any HTTP answer. Unlike the 412 answers above, this one does
        // raise a popup.
        fake.http.Fail(upload, platform::HttpState::TimedOut);
        Advance(0.5);
        EXPECT_FALSE(Popups().IsLoaderVisible());
        ASSERT_TRUE(Popups().IsInfoPopupVisible());
        EXPECT_EQ(InfoText(), QString(c.text));
        EXPECT_EQ(View()->ProfileImagePath(), path);
        EXPECT_EQ(PreferenceHelper::GetInstance().GetPlayerPFPURL(), "");
        app.reset();
        fake.reachability.SetSystemReachable(true);
    }
}

TEST_F(EnterPlayerUploadTest, CancelledCropGoesBackToTheUploadedPicture) {
    Store("Bo", "https://pics.test/old.png");
    Build();
    // Done step by step because PickAndCrop would confirm the crop, and here it has to be left
    // open for Cancel.
    View()->OnUploadGalleryClick();
    fake.picker.galleryPending.Answer(std::optional<std::string>(PictureFile()));
    Advance(0.1);
    ASSERT_TRUE(View()->Cropper()->IsOpen());
    const std::size_t before = RequestsTo("pics.test/old.png").size();
    View()->Cropper()->Cancel();
    EXPECT_EQ(View()->ProfileImagePath(), "https://pics.test/old.png");
    // Cancelling must not send anything: the upload starts at Confirm and not at the pick.
    EXPECT_TRUE(RequestsTo("/upload_image").empty());
    // Reloaded (fetched again, or taken from the picture table when it is there already).
    EXPECT_GE(RequestsTo("pics.test/old.png").size(), before);
}

TEST_F(EnterPlayerUploadTest, PickOfAMissingFileIsRefused) {
    Store("Bo", "");
    Build();
    View()->OnUploadGalleryClick();
    // Nothing writes this name into the test's temporary directory, so the picker hands over a
    // path with no file behind it.
    fake.picker.galleryPending.Answer(std::optional<std::string>(dir.filePath("none.png").toStdString()));
    Advance(0.1);
    EXPECT_FALSE(View()->Cropper()->IsOpen());
    EXPECT_EQ(View()->ProfileImagePath(), "");
}

// Every refused picture, from the gallery or the camera, tells the player why in a popup
// that closes with "Close".
TEST_F(EnterPlayerUploadTest, EveryRefusedPictureSaysSo) {
    auto write = [this](const char* name, const QByteArray& bytes) {
        // The file is closed when f goes out of scope on return, so the bytes are on disk before a
        // case uses the path.
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name).toStdString();
    };
    struct Case {
        const char* what;
        std::string path;
        bool camera;
    };
    // The last two files have a picture's ending but plain text inside, so a check of the name or
    // of the file's existence would not be enough to refuse them.
    const Case cases[] = {
        {"missing file", dir.filePath("none.png").toStdString(), false},
        {"empty file", write("empty.png", QByteArray()), false},
        {"text named .png", write("text.png", QByteArray("just some words")), false},
        {"text from the camera", write("shot.jpg", QByteArray("not a photo")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store("Bo", "");
        Build();
        if (c.camera) {
            View()->OnUploadCameraClick();
            fake.picker.cameraPending.Answer(std::optional<std::string>(c.path));
        } else {
            View()->OnUploadGalleryClick();
            fake.picker.galleryPending.Answer(std::optional<std::string>(c.path));
        }
        Advance(0.1);
        EXPECT_FALSE(View()->Cropper()->IsOpen());
        EXPECT_EQ(View()->ProfileImagePath(), "");
        ASSERT_TRUE(Popups().IsInfoPopupVisible());
        EXPECT_EQ(InfoText(), QString("PICTURE_REFUSED"));
        ASSERT_TRUE(Click("CommonView/btnInfoPositive"));
        EXPECT_FALSE(Popups().IsInfoPopupVisible());
        app.reset();
    }
}

TEST_F(EnterPlayerViewTest, TypingStopsAtTwentyAndLosingFocusEnablesContinue) {
    Store("", "https://pics.test/me.png");
    Build();
    // The picture is stored but the name is empty, so Continue starts disabled and can only become
    // enabled through the typing below.
    ASSERT_FALSE(Interactable(View()->rectContinueBtn));
    Engine& engine = app->GetEngine();
    // A real click gives the field focus, so the text passes through its input handling, where the
    // limit is expected to apply.
    engine.Input().Click(engine.ScreenPointOf(Find("EnterPlayerView/inputPlayerName")));
    engine.Input().TypeText(QString(25, QChar('y')));
    // Of the 25 characters sent the first 20 are kept and the other five dropped; the text is cut,
    // not refused as a whole.
    EXPECT_EQ(View()->inputPlayerName->GetText().size(), 20);
    // Enter ends the editing, and one frame runs before the button is read.
    engine.Input().Key(KeyInput::Named(KeyInput::Key::Enter));
    engine.Tick(1.0 / 60);
    EXPECT_TRUE(Interactable(View()->rectContinueBtn));
}
