/*
 * Builds and runs the screen where a player sets a name and picture, then creates or joins a room.
 * Build makes the widgets once; OnEnable prepares each visit, starts the entry animations and
 * subscribes the taps. Continue leads through OnPlayerInputSubmit to the choice phase, which lasts
 * while rectJoinButton is active, or straight to joining when a room link is pending. A picture
 * goes from the picker through decoding, CropStep and OnCropped to the upload. _profileImagePath
 * ties these steps together: it holds a local path after a pick and the server's address once an
 * upload succeeds.
 */
#include "setup/entry/EnterPlayerView.h"

#include "app/App.h"
#include "app/core/AppConstants.h"
#include "app/core/CustomLog.h"
#include "app/core/PreferenceHelper.h"
#include "app/language/LocalizedText.h"
#include "app/navigation/ViewManager.h"
#include "app/popups/CommonView.h"
#include "device/Extensions.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/InputField.h"
#include "engine/components/Text.h"
#include "engine/design/UiKit.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "net/rest/ApiController.h"
#include "net/rest/ApiModels.h"
#include "platform/IDevice.h"
#include "platform/IImages.h"
#include "platform/IMediaPicker.h"
#include "platform/IReachability.h"
#include "setup/entry/ImageCropper.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

using namespace engine;

namespace {
// Null when there is no App, so callers test the result before they reach for a service, and then
// test the service itself.
const platform::Platform* Services() {
    App* app = App::Instance();
    return app ? &app->GetPlatform() : nullptr;
}

// The popups and the navigator are singletons of the app frame; a screen built without them
// (a bare test) just skips those steps.
CommonView* Popups() { return CommonView::Instance; }
ViewManager* Navigator() { return ViewManager::Instance; }

// The label starts without text: its words come from the translation key. minSize is the lower
// bound for the font size, which leaves room for longer translations.
Element* MakeText(Element* parent, const QString& name, const char* key, double size, double minSize) {
    Element* e = design::UiKit::Label(parent, name, QString(), size, design::inkOnDark, FontRole::Display, true);
    e->GetComponent<Text>()->SetMinFontSize(minSize);
    LocalizedText::Attach(e, key);
    return e;
}

// A full-width element of the safe frame: horizontal margins, fixed height, hung from the top
// or stood on the bottom.
void PlaceRow(Element* e, bool fromTop, double height) {
    // Both anchors sit on the same edge and span the full width, so the size delta's x is a
    // difference from the parent's width, while y is the real height. The pivot is on that edge
    // too: from the top a negative y moves the row down, from the bottom a positive y lifts it. A
    // top row of height 520 at y -1260 covers 1260 to 1780 below the edge.
    e->SetAnchors({0, fromTop ? 1.0 : 0.0}, {1, fromTop ? 1.0 : 0.0});
    e->SetPivot({0.5, fromTop ? 1.0 : 0.0});
    e->SetSizeDelta({-2 * design::margin, height});
}
} // namespace

EnterPlayerView* EnterPlayerView::Create(Element* canvas) {
    Element* root = canvas->AddChild(QStringLiteral("EnterPlayerView"));
    root->Stretch();
    // Inactive until Build is through, because OnEnable uses widgets that exist only after it.
    root->SetActive(false);
    auto* view = root->AddComponent<EnterPlayerView>();
    view->Build();
    return view;
}

// Instance is cleared only if it still points here; a newer view may have taken it over, and the
// end of an older one must not take that away.
EnterPlayerView::~EnterPlayerView() {
    if (Instance == this) Instance = nullptr;
}

void EnterPlayerView::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// ---- Building ------------------------------------------------------------------------------

void EnterPlayerView::Build() {
    // Set here as well as in OnEnable, so the view can be reached through Instance while it is
    // still hidden.
    Instance = this;
    Element* root = GetElement();
    design::UiKit::Background(root);
    spriteProfileImagePlaceholder = Sprite::Load(QStringLiteral("ui/avatar-placeholder"));

    // Everything sits in the safe area; the table's positions are measured from its edges.
    Element* safe = design::UiKit::SafeFrame(root, QStringLiteral("rectSafe"), 0);

    rectLogo = safe->AddChild(QStringLiteral("rectLogo"));
    rectLogo->SetAnchor({0, 1});
    rectLogo->SetPivot({0, 1});
    rectLogo->SetSizeDelta({176, 176});
    rectLogo->SetAnchoredPosition({design::margin, -40});
    rectLogo->AddComponent<Image>()->SetSprite(Sprite::Load(QStringLiteral("ui/logo")));
    rectLogo->GetComponent<Image>()->SetRaycastTarget(false);

    // The picture: the own avatar with a camera badge; a tap asks for a picture.
    rectUploadImage = safe->AddChild(QStringLiteral("rectUploadImage"));
    rectUploadImage->SetAnchor({0.5, 1});
    rectUploadImage->SetPivot({0.5, 1});
    rectUploadImage->SetSizeDelta({PICTURE_SIZE + 40, PICTURE_SIZE + 40});
    rectUploadImage->SetAnchoredPosition({0, UPLOAD_IMAGE_Y});
    // An invisible circle takes the taps for the whole picture. It is 40 wider than the avatar, 20
    // on each side, and the avatar and badge images have their raycast target off so that they do
    // not get in the way.
    auto* hit = rectUploadImage->AddComponent<Image>();
    hit->SetShape(ImageShape::Circle);
    hit->SetColor(QColor(0, 0, 0, 0));
    design::UiKit::StyleButton(rectUploadImage->AddComponent<Button>());
    Element* avatar = design::UiKit::MakeAvatar(rectUploadImage, QStringLiteral("imgPlayerProfile"), PICTURE_SIZE, true);
    imgPlayerProfile = avatar->GetComponent<Image>();
    imgPlayerProfile->SetRaycastTarget(false);
    Element* badge = rectUploadImage->AddChild(QStringLiteral("imgCameraBadge"));
    badge->SetSizeDelta({176, 176});
    badge->SetAnchoredPosition({PICTURE_SIZE * 0.34, -PICTURE_SIZE * 0.34});
    auto* badgeImg = badge->AddComponent<Image>();
    badgeImg->SetShape(ImageShape::Circle);
    badgeImg->SetColor(design::primary);
    badgeImg->SetOutline(design::avatarRing, design::inkOnDark);
    badgeImg->SetRaycastTarget(false);
    Element* icon = badge->AddChild(QStringLiteral("imgCameraIcon"));
    icon->SetSizeDelta({96, 96});
    icon->AddComponent<Image>()->SetSprite(Sprite::Load(QStringLiteral("ui/icon-camera")));
    icon->GetComponent<Image>()->SetRaycastTarget(false);
    txtPhotoHint = design::UiKit::Label(rectUploadImage, QStringLiteral("txtPhotoHint"), QString(), design::type::caption,
                                        design::inkOnDark);
    txtPhotoHint->SetAnchors({0, 0}, {1, 0});
    txtPhotoHint->SetPivot({0.5, 1});
    txtPhotoHint->SetSizeDelta({400, 64});
    txtPhotoHint->SetAnchoredPosition({0, -8});
    txtPhotoHint->GetComponent<Text>()->SetWrap(false);
    txtPhotoHint->GetComponent<Text>()->SetMinFontSize(design::type::caption * 0.75);
    LocalizedText::Attach(txtPhotoHint, "PHOTO_HINT");

    txtInformation = MakeText(safe, QStringLiteral("txtInformation"), "ENTER_PLAYER_INFO", design::type::question, 44);
    PlaceRow(txtInformation, true, 520);
    txtInformation->SetAnchoredPosition({0, -1260});

    txtJoinGame = MakeText(safe, QStringLiteral("txtJoinGame"), "ENTER_PLAYER_JOIN_GAME", design::type::question, 44);
    PlaceRow(txtJoinGame, true, 440);
    txtJoinGame->SetAnchoredPosition({0, -820});

    rectInputName = safe->AddChild(QStringLiteral("rectInputName"));
    PlaceRow(rectInputName, true, 152);
    rectInputName->SetAnchoredPosition({0, INPUT_NAME_Y});
    Element* field = design::UiKit::MakeInputField(rectInputName, QStringLiteral("inputPlayerName"), QString());
    field->Stretch();
    inputPlayerName = field->GetComponent<InputField>();
    // Typing stops at the longest valid name (UTF-16 units, as the check counts); a longer stored
    // name still shows and is refused by Continue.
    inputPlayerName->SetCharacterLimit(AppConstants::MAX_NAME_LENGTH);
    field->Find(u"txtText")->GetComponent<Text>()->SetAlignment(TextAnchor::MiddleCenter);
    field->Find(u"txtText")->GetComponent<Text>()->SetMinFontSize(design::type::caption);
    field->Find(u"txtPlaceholder")->GetComponent<Text>()->SetAlignment(TextAnchor::MiddleCenter);
    LocalizedText::Attach(field->Find(u"txtPlaceholder"), "NAME_PLACEHOLDER");

    rectContinueBtn = design::UiKit::MakeButton(safe, QStringLiteral("rectContinueBtn"), QString());
    PlaceRow(rectContinueBtn, false, design::buttonHeight);
    rectContinueBtn->SetAnchoredPosition({0, CONTINUE_Y});
    LocalizedText::Attach(rectContinueBtn->Find(u"txtLabel"), "Continue");

    rectJoinButton = design::UiKit::MakeButton(safe, QStringLiteral("rectJoinButton"), QString(), design::SecondaryButton());
    PlaceRow(rectJoinButton, false, design::buttonHeight);
    rectJoinButton->SetAnchoredPosition({0, JOIN_Y});
    LocalizedText::Attach(rectJoinButton->Find(u"txtLabel"), "BTN_JOIN");

    txtOR = MakeText(safe, QStringLiteral("txtOR"), "ENTER_PLAYER_OR", design::type::body, design::type::caption);
    // The label fills exactly the gap between the two buttons, which both stand on the bottom
    // edge. If CREATE_Y were 100, the button height 150 and JOIN_Y 400, it would start at 250 and
    // be 150 high, ending where the join button begins.
    PlaceRow(txtOR, false, JOIN_Y - CREATE_Y - design::buttonHeight);
    txtOR->SetAnchoredPosition({0, CREATE_Y + design::buttonHeight});

    rectCreateButton = design::UiKit::MakeButton(safe, QStringLiteral("rectCreateButton"), QString());
    PlaceRow(rectCreateButton, false, design::buttonHeight);
    rectCreateButton->SetAnchoredPosition({0, CREATE_Y});
    LocalizedText::Attach(rectCreateButton->Find(u"txtLabel"), "BTN_CREATE");

    BuildUploadPopup(root);
    _cropper = ImageCropper::Create(root);

    // These belong to later steps: LogoStep shows the logo and the information text, TextsStep and
    // PlayChoiceAnimations the join and create parts, and a tap on the picture the popup.
    for (Element* e : {rectLogo, txtInformation, txtJoinGame, txtOR, rectJoinButton, rectCreateButton, uploadPopup})
        e->SetActive(false);
}

void EnterPlayerView::BuildUploadPopup(Element* root) {
    uploadPopup = root->AddChild(QStringLiteral("uploadPopup"));
    uploadPopup->Stretch();
    // The dim closes the popup; the card keeps its own taps.
    Element* dim = uploadPopup->AddChild(QStringLiteral("imgUploadDim"));
    dim->Stretch();
    dim->AddComponent<Image>()->SetColor(QColor(0, 0, 0, 140));
    dim->AddComponent<Button>();

    Element* frame = design::UiKit::SafeFrame(uploadPopup, QStringLiteral("rectUploadFrame"));
    Element* card = design::UiKit::MakeCard(frame, QStringLiteral("rectUploadCard"), design::Popup());
    card->SetAnchors({0, 0}, {1, 0});
    card->SetPivot({0.5, 0});
    card->SetSizeDelta({0, 720});
    card->AddComponent<Button>(); // swallows taps so they do not reach the dim

    Element* title = design::UiKit::Label(card, QStringLiteral("txtUploadTitle"), QString(), design::type::button,
                                          design::ink, FontRole::Display, true);
    title->SetAnchors({0, 1}, {1, 1});
    title->SetPivot({0.5, 1});
    title->SetSizeDelta({-2 * design::margin, 160});
    title->SetAnchoredPosition({0, -48});
    title->GetComponent<Text>()->SetMinFontSize(design::type::body * 0.8);
    LocalizedText::Attach(title, "UPLOAD_TITLE");

    // Makes one button with an icon at its left. The label is made 2 * 48 + 2 * 120 = 336
    // narrower, 168 on each side when centred, which clears an icon that starts 48 from the edge
    // and is 88 wide, ending at 136. The icon takes the label's colour, so it follows the button
    // style.
    auto choice = [card](const QString& name, const char* key, const char* icon, const design::ButtonStyle& style,
                         double y) {
        Element* b = design::UiKit::MakeButton(card, name, QString(), style);
        b->SetSizeDelta({-2 * design::margin, design::buttonHeight});
        b->SetAnchoredPosition({0, y});
        Element* label = b->Find(u"txtLabel");
        label->SetSizeDelta({-2 * 48.0 - 2 * 120.0, -2 * 16.0});
        LocalizedText::Attach(label, key);
        Element* img = b->AddChild(QStringLiteral("imgIcon"));
        img->SetAnchor({0, 0.5});
        img->SetSizeDelta({88, 88});
        img->SetAnchoredPosition({48 + 44, 0});
        auto* i = img->AddComponent<Image>();
        i->SetSprite(Sprite::Load(QString::fromLatin1(icon)));
        i->SetColor(style.label);
        i->SetRaycastTarget(false);
        return b;
    };
    btnUploadGallery = choice(QStringLiteral("btnUploadGallery"), "BTN_GALLERY", "ui/icon-gallery",
                              design::PrimaryButton(), 40);
    btnUploadCamera = choice(QStringLiteral("btnUploadCamera"), "BTN_CAMERA", "ui/icon-camera",
                             design::SecondaryButton(), -40 - design::buttonHeight - 24);
    // Both buttons are centred on the card's middle band, under the title.
    btnUploadGallery->SetAnchoredPosition({0, 40 - 60});
    btnUploadCamera->SetAnchoredPosition({0, 40 - 60 - design::buttonHeight - 32});
}

// ---- Life ----------------------------------------------------------------------------------

void EnterPlayerView::OnEnable() {
    Instance = this;
    if (GameManager::Instance) GameManager::Instance->SetGameState(GameState::Menu);
    if (DataManager::Instance) DataManager::Instance->SetRoomPin("");
    // PlayEntryAnimations shows it again, at the start of its slide.
    rectContinueBtn->SetActive(false);
    // Undoes the lock that OnPlayerInputSubmit puts on the field when the choice phase begins.
    inputPlayerName->SetInteractable(true);

    // The name and picture typed on an earlier visit stay; only a gap is filled from the
    // stored ones.
    if (inputPlayerName->GetText().isEmpty() || _profileImagePath.empty()) {
        const std::string name = PreferenceHelper::GetInstance().GetPlayerName();
        _profileImagePath = PreferenceHelper::GetInstance().GetPlayerPFPURL();
        // Continue stays off until both parts are there. OnInputFieldDeselect and OnCropped switch
        // it on again once the name is valid and a picture is set.
        if (name.empty() || _profileImagePath.empty()) SetContinueInteractable(false);
        inputPlayerName->SetTextWithoutNotify(QString::fromStdString(name));
        Extensions::LoadAvatar(imgPlayerProfile, _profileImagePath, OwnPlayerID(), nullptr);
    }
    txtPhotoHint->SetActive(_profileImagePath.empty());
    uploadPopup->SetActive(false);
    // On a return from the choice phase this also hides the join and create widgets that were left
    // active.
    StartRoutine(LogoStep());
    if (ViewManager* nav = Navigator()) nav->LanguageSelectorVisible(true, true);
    PlayEntryAnimations();
    // Coming back to this screen ends the current connection; AddPlayerAndConnectToSocket opens a
    // new one when the player creates or joins.
    if (SocketHandlerManager::Instance) SocketHandlerManager::Instance->DisconnectRootAndCloseSocket();

    // All handlers go into one list that OnDisable clears, so a second visit does not run a
    // handler twice for one tap.
    _subscriptions += rectContinueBtn->GetComponent<Button>()->OnClick.Subscribe([this] { OnPlayerInputSubmit(); });
    _subscriptions += inputPlayerName->OnDeselect.Subscribe([this](const QString&) { OnInputFieldDeselect(); });
    _subscriptions += rectUploadImage->GetComponent<Button>()->OnClick.Subscribe([this] { OnUploadImageClick(); });
    _subscriptions += btnUploadGallery->GetComponent<Button>()->OnClick.Subscribe([this] { OnUploadGalleryClick(); });
    _subscriptions += btnUploadCamera->GetComponent<Button>()->OnClick.Subscribe([this] { OnUploadCameraClick(); });
    _subscriptions += uploadPopup->Find(u"imgUploadDim")->GetComponent<Button>()->OnClick.Subscribe(
        [this] { UploadImagePopupVisible(false); });
    _subscriptions += rectJoinButton->GetComponent<Button>()->OnClick.Subscribe([this] { OnJoinButtonClick(); });
    _subscriptions += rectCreateButton->GetComponent<Button>()->OnClick.Subscribe([this] { OnCreateButtonClicked(); });

    // A room's link: a bad one is explained once; a good one goes on by itself when the player
    // already has a name and picture, else when Continue is pressed.
    if (App* app = App::Instance()) {
        // A problem with the link is looked at first, so in that case no automatic join starts,
        // even if a pin is pending.
        const std::string problem = app->TakeJoinLinkProblem();
        if (!problem.empty()) {
            if (CommonView* popups = Popups()) popups->ShowInfoPopup(problem, "Close");
        } else if (!app->PendingJoinPin().empty() && IsValidName(inputPlayerName->GetText()) &&
                   !_profileImagePath.empty()) {
            StartRoutine(JoinFromLink());
        }
    }
}

Routine EnterPlayerView::JoinFromLink() {
    // Waits as long as the entry animations last, then takes the same way as a press on Continue.
    // The name and picture are checked again there, since the player can edit them during the
    // wait.
    co_await WaitForSeconds(ENTRY_SECONDS);
    OnPlayerInputSubmit();
}

void EnterPlayerView::OnDisable() {
    _subscriptions.Clear();
    ++_visit;
    if (Engine* engine = GetEngine()) {
        // A tween left over from this visit would otherwise go on moving a widget that the next
        // visit places afresh. The join button's tween matters most, as its completion brings in
        // the create button.
        for (Element* e : {rectUploadImage, rectInputName, rectContinueBtn, rectJoinButton, rectCreateButton})
            engine->TweenManager().Kill(e);
    }
}

Routine EnterPlayerView::LogoStep() {
    // Hiding rectJoinButton also ends the choice phase, because IsChoicePhase reads nothing but
    // that button's active state. Without it, Continue would do nothing on a second visit.
    for (Element* e : {txtJoinGame, txtOR, rectJoinButton, rectCreateButton}) e->SetActive(false);
    co_await WaitForSeconds(LOGO_DELAY);
    rectLogo->SetActive(true);
    txtInformation->SetActive(true);
}

Routine EnterPlayerView::TextsStep() {
    co_await WaitForSeconds(TEXTS_DELAY);
    // The information text makes way for the join text; LogoStep turns it on again at the next
    // visit.
    txtInformation->SetActive(false);
    txtJoinGame->SetActive(true);
    txtOR->SetActive(true);
}

double EnterPlayerView::CanvasHeight() const {
    Engine* engine = GetEngine();
    // Falls back to the reference height when the view has no engine.
    return engine ? engine->CanvasSize().y : Engine::REFERENCE_HEIGHT;
}

void EnterPlayerView::PlayEntryAnimations() {
    Tweens& tweens = GetEngine()->TweenManager();
    // The start lies a canvas height lower, shifted by START_OFFSET. With a canvas 2400 high it is
    // START_OFFSET - 2400, counted from the top edge for the picture and the name and from the
    // bottom edge for Continue, so one value serves all three.
    const double from = START_OFFSET - CanvasHeight();
    tweens.AnchorPosY(rectUploadImage, UPLOAD_IMAGE_Y, ENTRY_SECONDS).From(from).SetEase(Ease::OutElastic);
    tweens.AnchorPosY(rectInputName, INPUT_NAME_Y, ENTRY_SECONDS).From(from).SetEase(Ease::OutElastic);
    rectContinueBtn->SetActive(true);
    tweens.AnchorPosY(rectContinueBtn, CONTINUE_Y, ENTRY_SECONDS).From(from).SetEase(Ease::OutElastic);
}

void EnterPlayerView::PlayChoiceAnimations() {
    Tweens& tweens = GetEngine()->TweenManager();
    // No From here: the picture and the name move on from where they stand.
    tweens.AnchorPosY(rectUploadImage, UPLOAD_IMAGE_CHOICE_Y, CHOICE_SECONDS).SetEase(Ease::OutElastic);
    tweens.AnchorPosY(rectInputName, INPUT_NAME_CHOICE_Y, CHOICE_SECONDS).SetEase(Ease::OutElastic);
    // From this line on IsChoicePhase is true, so a further submit is ignored.
    rectJoinButton->SetActive(true);
    // The start is a full canvas height plus the button's own height below the bottom edge: with
    // 2400 and 150 that is -2550, out of view. The create button follows only when this slide is
    // complete.
    tweens.AnchorPosY(rectJoinButton, JOIN_Y, CHOICE_SECONDS)
        .From(-CanvasHeight() - rectJoinButton->Height())
        .SetEase(Ease::OutElastic, 1, 0.75)
        .OnComplete([this] { ShowCreateButton(); });
}

void EnterPlayerView::ShowCreateButton() {
    rectCreateButton->SetActive(true);
    GetEngine()->TweenManager()
        .AnchorPosY(rectCreateButton, CREATE_Y, CREATE_SECONDS)
        .From(-CanvasHeight() - rectCreateButton->Height())
        .SetEase(Ease::OutElastic, 1, 0.75);
}

// ---- Name and continue ---------------------------------------------------------------------

bool EnterPlayerView::IsValidName(const QString& name) {
    // QString length is in UTF-16 code units, as the limits are meant; white space around the
    // name does not count (it is not sent).
    const QString trimmed = name.trimmed();
    // Both limits are inclusive. A character outside the basic plane, such as many emoji, takes
    // two units, so it uses up two of the allowed length.
    return trimmed.size() >= AppConstants::MIN_NAME_LENGTH && trimmed.size() <= AppConstants::MAX_NAME_LENGTH;
}

QString EnterPlayerView::EnteredName() const { return inputPlayerName->GetText().trimmed(); }

// Only a blank name brings up the popup; a name of the wrong length just gives false. The callers
// stop on false either way.
bool EnterPlayerView::CheckName() {
    // The same blank test as everywhere: nothing but white space is no name.
    if (EnteredName().isEmpty()) {
        if (CommonView* popups = Popups())
            popups->ShowCommonPopup("Please Enter a Name", "Player name must not be empty");
        return false;
    }
    return IsValidName(EnteredName());
}

// There is no separate flag for the phase: PlayChoiceAnimations starts it by showing this button
// and LogoStep ends it by hiding it.
bool EnterPlayerView::IsChoicePhase() const { return rectJoinButton->ActiveSelf(); }

void EnterPlayerView::SetContinueInteractable(bool value) {
    rectContinueBtn->GetComponent<Button>()->SetInteractable(value);
}

void EnterPlayerView::OnInputFieldDeselect() {
    // This only switches Continue on. If the name is made too short afterwards the button stays
    // on, and OnPlayerInputSubmit does the refusing.
    if (!_profileImagePath.empty() && IsValidName(inputPlayerName->GetText())) SetContinueInteractable(true);
}

void EnterPlayerView::OnPlayerInputSubmit() {
    // The order decides which message a player sees: a missing name is reported before a missing
    // picture. CheckName is called here for its popup.
    if (EnteredName().isEmpty()) {
        CheckName();
        return;
    }
    if (_profileImagePath.empty()) {
        if (CommonView* popups = Popups())
            popups->ShowCommonPopup("Please add profile image", "Profile image must not be empty");
        return;
    }
    // A blank name has returned above, so CheckName can fail here only on the length. The phase
    // test keeps a second submit from starting the animations again.
    if (IsChoicePhase() || !CheckName()) return;

    if (DataManager::Instance) DataManager::Instance->SetHostID("");
    // Sent by a room's link: no choice to make, straight to that room.
    if (App* app = App::Instance(); app && !app->PendingJoinPin().empty()) {
        // Continue is not hidden on this way. If OnJoinButtonClick stops because there is no
        // internet, the player can press it again.
        OnJoinButtonClick();
        return;
    }
    StartRoutine(TextsStep());
    rectContinueBtn->SetActive(false);
    // The name Continue accepted is the name that goes to the room.
    inputPlayerName->DeactivateInputField();
    // The field now shows what will be sent: "  Ann " becomes "Ann". It stays locked until the
    // next OnEnable, so the name cannot change between this check and the choice.
    inputPlayerName->SetTextWithoutNotify(EnteredName());
    inputPlayerName->SetInteractable(false);
    PlayChoiceAnimations();
}

// ---- Create and join -----------------------------------------------------------------------

bool EnterPlayerView::IsInternetReachable() const {
    const platform::Platform* p = Services();
    // Without a platform or a reachability service the answer is no, and creating and joining are
    // then refused with the popup.
    return p && p->reachability && p->reachability->IsInternetReachable();
}

std::string EnterPlayerView::OwnPlayerID() const {
    return DataManager::Instance ? DataManager::Instance->GetCurrentPlayerID() : std::string();
}

void EnterPlayerView::OnCreateButtonClicked() {
    // Name and connection are checked before anything is stored or opened, so a refusal leaves the
    // player on this screen with nothing changed.
    if (!CheckName()) return;
    if (!IsInternetReachable()) {
        if (CommonView* popups = Popups()) popups->ShowInfoPopup("NoInternet", "Close");
        return;
    }
    AddPlayerAndConnectToSocket();
    if (ViewManager* nav = Navigator()) nav->ShowLevelSelectorView();
}

void EnterPlayerView::OnJoinButtonClick() {
    if (!CheckName()) return;
    if (!IsInternetReachable()) {
        if (CommonView* popups = Popups()) popups->ShowInfoPopup("NoInternet", "Close");
        return;
    }
    AddPlayerAndConnectToSocket();
    // No pin is handed over, even when a link brought the player here; this class only asks App
    // whether one is pending.
    if (ViewManager* nav = Navigator()) nav->ShowJoinGameView(std::nullopt);
}

// Shared by create and join. It stores the name for later visits, makes sure the own player has an
// entry, and only then creates the socket.
void EnterPlayerView::AddPlayerAndConnectToSocket() {
    const std::string name = EnteredName().toStdString();
    PreferenceHelper::GetInstance().SetPlayerName(name);
    if (DataManager* data = DataManager::Instance) {
        const std::string id = data->GetCurrentPlayerID();
        // An entry that already exists is kept, so pressing create or join again does not add the
        // player twice.
        if (!data->GetPlayerByID(id)) data->AddPlayer(id, name, _profileImagePath);
    }
    if (SocketHandlerManager::Instance) SocketHandlerManager::Instance->CreateRootSocket();
    // The socket connection hides it once connected.
    if (CommonView* popups = Popups()) popups->ShowLoader();
}

// ---- Picture -------------------------------------------------------------------------------

void EnterPlayerView::OnUploadImageClick() { UploadImagePopupVisible(true); }

void EnterPlayerView::UploadImagePopupVisible(bool value) {
    uploadPopup->SetActive(value);
    // The language control is locked exactly as long as the popup is open, so whatever closes the
    // popup has to go through this method.
    if (ViewManager* nav = Navigator()) nav->LanguageSelectorInteractable(!value);
}

void EnterPlayerView::OnUploadGalleryClick() {
    const platform::Platform* p = Services();
    if (!p || !p->picker) {
        CustomLog::LogWarning(TAG, "no gallery picker");
        UploadImagePopupVisible(false);
        return;
    }
    // The picker can answer after this view is gone. The callback therefore tests the token before
    // it touches any member.
    std::weak_ptr<void> alive = LifeToken();
    const platform::Permission permission = p->picker->PickImageFromGallery(
        [this, alive](std::optional<std::string> path) {
            if (alive.expired() || !path) return;
            // The path is stored as soon as the crop step has been started. CropStep waits for the
            // end of the frame before it opens the cropper, so OnCropped finds the new path in
            // place and can upload under it.
            if (SetImageIfValid(*path, imgPlayerProfile)) _profileImagePath = *path;
        },
        "", "image/*");
    ShowAskFilePermissionPopupIfNeeded(permission);
    UploadImagePopupVisible(false);
}

void EnterPlayerView::OnUploadCameraClick() {
    const platform::Platform* p = Services();
    if (!p || !p->picker) {
        CustomLog::LogWarning(TAG, "no camera");
        UploadImagePopupVisible(false);
        return;
    }
    // A second tap while the camera is at work is dropped, and the popup is left as it is.
    if (p->picker->IsCameraBusy()) return;
    std::weak_ptr<void> alive = LifeToken();
    const platform::Permission permission = p->picker->TakePicture(
        [this, alive](std::optional<std::string> path) {
            if (alive.expired() || !path) return;
            if (CaptureImageIfValid(*path)) _profileImagePath = *path;
        },
        0, true, platform::PreferredCamera::Default);
    ShowAskCameraPermissionPopupIfNeeded(permission);
    UploadImagePopupVisible(false);
}

// True means only that the picture could be decoded and the crop step is running, not that the
// player has accepted a crop. On false the caller keeps the earlier path.
bool EnterPlayerView::SetImageIfValid(const std::string& path, Image* /*image*/) {
    if (path.empty()) return false;
    const platform::Platform* p = Services();
    if (!p || !p->images) return false;
    platform::DecodedImage decoded = p->images->DecodeFile(path);
    if (!decoded.Ok()) {
        CustomLog::LogWarning(TAG, "picked picture not usable: " + decoded.error);
        // The picker has closed: without a word the player would not know why nothing happened.
        if (CommonView* popups = Popups()) popups->ShowInfoPopup("PICTURE_REFUSED", "Close");
        return false;
    }
    // If the routine does not run, no cropper will open, so the new path must not be taken over.
    if (!StartRoutine(CropStep(decoded.image)).IsRunning()) return false;
    return true;
}

bool EnterPlayerView::CaptureImageIfValid(const std::string& path) {
    if (path.empty()) return false;
    // A taken picture that cannot be read is refused like a picked one: there is nothing to crop.
    return SetImageIfValid(path, imgPlayerProfile);
}

// The picture is taken by value on purpose: the coroutine keeps its own copy across the wait,
// while the decoded image in SetImageIfValid is gone by then. A reference would dangle.
Routine EnterPlayerView::CropStep(QImage picture) {
    co_await EndOfFrame{};
    ImageCropper::Settings settings;
    settings.ovalSelection = true;
    settings.autoZoom = true;
    settings.transparentBackground = true;
    // Equal limits of 1 hold the selection to a square, which fits the round avatar.
    settings.minAspectRatio = settings.maxAspectRatio = 1;
    // The language control stays drawn over the cropper; it must not take the taps meanwhile.
    if (ViewManager* nav = Navigator()) nav->LanguageSelectorInteractable(false);
    std::weak_ptr<void> alive = LifeToken();
    _cropper->Open(picture, settings, [this, alive](bool result, const QImage&, const QImage& cropped) {
        if (!alive.expired()) OnCropped(result, cropped);
    });
}

void EnterPlayerView::OnCropped(bool result, const QImage& cropped) {
    // Comes before the result is looked at, so the lock set in CropStep is lifted after a
    // cancelled crop as well.
    if (ViewManager* nav = Navigator()) nav->LanguageSelectorInteractable(true);
    if (!result) {
        if (_profileImagePath.empty()) {
            ShowPlaceholder();
        } else {
            // Back to the last uploaded picture (none stored: the picture stays as it is).
            _profileImagePath = PreferenceHelper::GetInstance().GetPlayerPFPURL();
            Extensions::LoadAvatar(imgPlayerProfile, _profileImagePath, OwnPlayerID(), nullptr);
        }
        // The path may have been replaced just above, so the hint follows the new value: it shows
        // again when no uploaded picture is stored.
        txtPhotoHint->SetActive(_profileImagePath.empty());
        return;
    }
    // The crop is shown and Continue enabled before the upload starts; neither waits for the
    // server.
    ShowPicture(cropped);
    if (IsValidName(inputPlayerName->GetText())) SetContinueInteractable(true);
    // The upload sends a fixed-size copy; ApiController encodes it as PNG.
    DoUploadProfileImage(_profileImagePath, Extensions::GetReadableTexture(cropped));
}

void EnterPlayerView::ShowPlaceholder() { imgPlayerProfile->SetSprite(spriteProfileImagePlaceholder); }

void EnterPlayerView::ShowPicture(const QImage& picture) {
    // Switches on both the component and its element, so the picture appears whichever of the two
    // was off.
    imgPlayerProfile->SetEnabled(true);
    imgPlayerProfile->GetElement()->SetActive(true);
    imgPlayerProfile->SetSprite(Sprite::FromImage(picture));
    txtPhotoHint->SetActive(false);
}

void EnterPlayerView::ShowAskFilePermissionPopupIfNeeded(platform::Permission permission) {
    ShowPermissionPopup("Need file and media permission", permission);
}

void EnterPlayerView::ShowAskCameraPermissionPopupIfNeeded(platform::Permission permission) {
    ShowPermissionPopup("Need Camera Permission", permission);
}

void EnterPlayerView::ShowPermissionPopup(const char* title, platform::Permission permission) {
    // Any answer other than Granted leads to the popup.
    if (permission == platform::Permission::Granted) return;
    CommonView* popups = Popups();
    if (!popups) return;
    // The button's handler captures nothing and looks up the services and the popups again when
    // pressed, so it does not depend on this view still being alive. If the settings cannot be
    // opened, the popup stays.
    popups->ShowCommonPopup(title, "Redirecting to App Settings", std::string("Open Settings"), [] {
        const platform::Platform* p = Services();
        if (!p || !p->picker || !p->picker->CanOpenSettings()) return;
        p->picker->OpenSettings();
        if (CommonView* popups = Popups()) popups->HideCommonPopup();
    });
}

// OnCropped passes _profileImagePath itself as imagePath, and the answer's callback assigns that
// field. Use imagePath only before the request goes out, as here, and do not capture it by
// reference.
void EnterPlayerView::DoUploadProfileImage(const std::string& imagePath, const QImage& texture) {
    if (CommonView* popups = Popups()) popups->ShowLoader();
    if (DataManager::Instance) DataManager::Instance->RemovePFPFromDictionary(OwnPlayerID());

    const platform::Platform* p = Services();
    if (p && p->device) p->device->WaitKept();
    const std::string deviceId = p && p->device ? p->device->DeviceUniqueIdentifier() : std::string();
    std::weak_ptr<void> alive = LifeToken();
    ApiController::GetInstance().UploadImage(
        ApiController::END_POINT_UPLOAD_PROFILE_IMAGE, texture, ApiController::UploadImageParams(imagePath, deviceId),
        [this, alive](const platform::HttpResult& result) {
            if (alive.expired()) return;
            // Finished means that the server answered, whatever the status. The loader is hidden
            // first, so each of the returns below leaves the screen usable.
            if (result.Finished()) {
                if (CommonView* popups = Popups()) popups->HideLoader();
                if (result.Status() != 200) {
                    CustomLog::LogWarning(TAG, "upload answered " + std::to_string(result.Status()));
                    return;
                }
                auto decoded = ApiController::DecodeResponse<ApiModels::UpdoadProfile>(result);
                // A 200 without a usable address would lose the picture: keep the local one.
                if (!decoded || Extensions::IsNullOrEmpty(decoded->data)) {
                    CustomLog::LogWarning(TAG, std::string("upload answer without an address") +
                                                   (decoded ? "" : ": " + decoded.Error()));
                    return;
                }
                // Only here does the address replace the local path and get saved. The stored
                // address is thus the last upload that succeeded, which is what OnCropped goes
                // back to after a cancelled crop.
                _profileImagePath = decoded->data;
                PreferenceHelper::GetInstance().SetPlayerPFPURL(_profileImagePath);
                return;
            }
            CustomLog::LogWarning(TAG, std::string("upload did not finish: ") + platform::ToString(result.state));
            ShowPlaceholder();
            CommonView* popups = Popups();
            if (!popups) return;
            popups->HideLoader();
            // Reachability is asked only now, to tell a failed upload apart from a lost connection
            // in the message.
            if (IsInternetReachable())
                popups->ShowInfoPopup("Image was not uploaded", "Retry");
            else
                popups->ShowInfoPopup("NoInternet", "Close");
        });
}
