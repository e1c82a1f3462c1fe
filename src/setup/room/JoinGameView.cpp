/*
 * Runs the room PIN screen in two modes chosen by createPin: a host watches the generated PIN
 * being revealed and moves to the lobby, a joiner enters a PIN that is sent once complete. Build
 * creates the elements once; OnEnable resets them, parks the parts off screen and starts the
 * entry, whose tweens lead to AfterInputFieldComes, where the modes part. The host goes on through
 * PinReveal. The joiner's text passes through ValidatePin, and the server's answer arrives in
 * OnWrongPinEnter or OnCorrectPinEnter. OnDisable drops the socket subscriptions, the feedback and
 * the tweens.
 */
#include "setup/room/JoinGameView.h"

#include "app/App.h"
#include "app/core/AppConstants.h"
#include "app/core/CustomLog.h"
#include "app/core/PreferenceHelper.h"
#include "app/language/LocalizedText.h"
#include "app/navigation/ViewManager.h"
#include "device/UtilFunctions.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/InputField.h"
#include "engine/components/Text.h"
#include "engine/core/Waits.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "net/protocol/SocketPayloads.h"
#include "platform/ISound.h"
#include "setup/entry/widgets/PlayerPillData.h"
#include "setup/room/PinFieldDisplay.h"
#include "setup/room/RoomQrCode.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

using namespace engine;
using design::UiKit;

namespace {

constexpr const char* TERM_MIN_PLAYERS = "MIN_PLAYERS";
constexpr const char* TERM_TITLE_HOST = "PIN_TITLE_HOST";
constexpr const char* TERM_TITLE_JOIN = "PIN_TITLE_JOIN";
constexpr const char* TERM_GAME_PIN = "GAME_PIN";
constexpr const char* TERM_HINT = "PIN_HINT";

// Angles at which the heading and the field start their entry; the opposite signs make them swing
// in from opposite sides. Both end at 0.
constexpr double GAME_PIN_TILT = -15;
constexpr double FIELD_ENTRY_TILT = 15;
constexpr double ELASTIC_PERIOD = 1;
constexpr double PART_ELASTIC_AMPLITUDE = 4;
constexpr double BAR_ELASTIC_AMPLITUDE = 0.25;
// Four full turns, 4 * 360, run within LOADER_SINGLE_SECONDS.
constexpr double LOADER_SINGLE_TURN = 1440;
constexpr double SHAKE_STRENGTH = 100;
constexpr int SHAKE_VIBRATO = 10;
constexpr double SHAKE_RANDOMNESS = 90;
// Tweens of the PIN feedback carry this id, so a new feedback replaces a running one without
// touching the entry tweens.
const QString FEEDBACK_TWEEN_ID = QStringLiteral("JoinGameView.feedback");

// The look, in the column's units.
constexpr double TITLE_WIDTH = 900;
constexpr double TITLE_HEIGHT = 170;
constexpr double PILL_Y = -560;
constexpr double LOGO_SIZE = 440;
constexpr double LOGO_Y = -580;
constexpr double GAME_PIN_WIDTH = 900;
constexpr double GAME_PIN_HEIGHT = 300;
constexpr double LOCK_BADGE_SIZE = 136;
constexpr double LOADER_SIZE = 200;
constexpr double LINE_HEIGHT = 90;
// Measured to the line's centre, 90 below the field's lower edge. As a line is 90 high, 45 stay
// free between the field and the line's top.
constexpr double FIRST_LINE_Y = JoinGameView::FIELD_Y - PinFieldDisplay::FIELD_HEIGHT / 2 - 90;
// The host's QR code of the room under the minimum-players line.
constexpr double QR_SIZE = 520;
// The block is the square code plus its caption. Its centre is placed so that 30 stay free under
// the first line, which is where a host's minimum-players line sits because the hint is hidden.
constexpr double QR_Y = FIRST_LINE_Y - LINE_HEIGHT / 2 - 30 - (QR_SIZE + RoomQrCode::CAPTION_HEIGHT) / 2;

Element* AddSprite(Element* parent, const QString& name, const char* sprite, double size) {
    Element* e = parent->AddChild(name);
    e->SetSizeDelta({size, size});
    auto* image = e->AddComponent<Image>();
    image->SetSprite(Sprite::Load(QString::fromLatin1(sprite)));
    image->SetPreserveAspect(true);
    // The loaders lie over the PIN field and would otherwise take the presses meant for it.
    image->SetRaycastTarget(false);
    return e;
}

Element* AddLine(Element* parent, const QString& name, double y) {
    Element* line = UiKit::Label(parent, name, QString(), design::type::body, roomlook::WithAlpha(design::inkOnDark, 0.85));
    // The anchors span the column's width at its bottom, so the negative width in the size delta
    // leaves one design::margin free on each side, and `y` counts up from the column's bottom.
    line->SetAnchors({0, 0}, {1, 0});
    line->SetSizeDelta({-2 * design::margin, LINE_HEIGHT});
    line->SetAnchoredPosition({0, y});
    auto* text = line->GetComponent<Text>();
    text->SetWrap(false);
    text->SetMinFontSize(design::type::caption);
    text->SetRaycastTarget(false);
    return line;
}

// Null while the component has no engine, so callers test the result, and look it up again inside
// a tween's callback, which runs later.
Tweens* TweenManagerOf(const Component* component) {
    Engine* engine = component->GetEngine();
    return engine ? &engine->TweenManager() : nullptr;
}

// The own roster entry; the preferences stand in if the roster lost it.
PlayerDataClass OwnEntry() {
    // Without a DataManager this falls through to the preferences too, and the entry then has an
    // empty ID.
    DataManager* data = DataManager::Instance;
    if (data)
        if (PlayerPtr own = data->GetPlayerByID(data->GetCurrentPlayerID())) return *own;
    CustomLog::LogWarning(JoinGameView::TAG, "own player is not in the roster; using the stored name and picture");
    const PreferenceHelper& prefs = PreferenceHelper::GetInstance();
    return PlayerDataClass(data ? data->GetCurrentPlayerID() : std::string(), prefs.GetPlayerName(),
                           prefs.GetPlayerPFPURL());
}

} // namespace

JoinGameView* JoinGameView::Create(Element* canvas) {
    Element* root = canvas->AddChild(QStringLiteral("JoinGameView"));
    root->Stretch();
    // Stays hidden until Build is through: OnEnable dereferences the PIN field, the QR code and
    // other parts that Build creates.
    root->SetActive(false);
    auto* view = root->AddComponent<JoinGameView>();
    view->Build();
    return view;
}

// The PIN has to be set before PinReveal's two loader waits are over, as it is read then. Its
// length is not checked here; PinReveal logs a warning about a wrong one and shows it all the
// same.
void JoinGameView::SetGeneratedPin(const std::string& pin) {
    _generatedPin = pin;
    PreferenceHelper::GetInstance().SetGamePin(pin);
}

// ---------------------------------------------------------------------------------------------
// Building

void JoinGameView::Build() {
    // Positions anchored at y 1 count from the column's top, with negative values going down;
    // those anchored at 0 count up from its bottom. The title and heading use the first, the
    // field, lines and QR code the second, which decides their off-screen positions in the entry
    // and exit.
    Element* root = GetElement();
    rectScreen = root->AddChild(QStringLiteral("rectScreen"));
    rectScreen->Stretch();
    // The overlay's own background; it takes the presses meant for the screen underneath.
    UiKit::Background(rectScreen)->GetComponent<Image>()->SetRaycastTarget(true);
    rectColumn = roomlook::MakeColumn(rectScreen, QStringLiteral("rectColumn"));

    rectTextTitle = UiKit::Title(rectColumn, QStringLiteral("rectTextTitle"), QString());
    rectTextTitle->Place({0.5, 1}, {0, TITLE_Y}, {TITLE_WIDTH, TITLE_HEIGHT});
    rectTextTitle->SetPivot({0.5, 0.5});
    rectTextTitle->GetComponent<Text>()->SetWrap(false);
    rectTextTitle->GetComponent<Text>()->SetRaycastTarget(false);

    rectBtnBack = roomlook::MakeIconButton(rectColumn, QStringLiteral("rectBtnBack"), "ui/icon-back");
    rectBtnBack->SetAnchor({0, 1});
    // _bindings holds what is subscribed once here. Unlike _subscriptions it is not cleared in
    // OnDisable, so the button and the field stay wired for later showings.
    _bindings += rectBtnBack->GetComponent<Button>()->OnClick.Subscribe([this] { OnCloseButtonClick(); });

    _playerPill = PlayerPillData::Create(rectColumn, QStringLiteral("rectPlayerPill"));
    rectPlayerPill = _playerPill->GetElement();
    rectPlayerPill->SetAnchor({0, 1});
    // With the pivot on the left edge, that edge stays at PILL_X whatever the scale, and the
    // scaled width leaves the same PILL_X free on the right.
    rectPlayerPill->SetPivot({0, 0.5});
    rectPlayerPill->SetAnchoredPosition({PILL_X, PILL_Y});
    // Scaled evenly to sit centred in the column at its x.
    rectPlayerPill->SetScale((roomlook::COLUMN_WIDTH - 2 * PILL_X) / PlayerPillData::WIDTH);
    rectPlayerPill->SetActive(false);
    // The joiner's screen has no pill: the game's logo fills the space above the heading.
    imgLogo = AddSprite(rectColumn, QStringLiteral("imgLogo"), "ui/logo", LOGO_SIZE);
    imgLogo->SetAnchor({0.5, 1});
    imgLogo->SetAnchoredPosition({0, LOGO_Y});

    rectGamePin = rectColumn->AddChild(QStringLiteral("rectGamePin"));
    rectGamePin->Place({0.5, 1}, {0, GAME_PIN_Y}, {GAME_PIN_WIDTH, GAME_PIN_HEIGHT});
    rectGamePin->SetPivot({0.5, 0.5});
    Element* badge = AddSprite(rectGamePin, QStringLiteral("imgLockBadge"), "ui/lock-badge", LOCK_BADGE_SIZE);
    // Puts the badge against the block's top edge: 300 / 2 - 136 / 2 = 82 for its centre. The
    // heading below gets the remaining 164 less two design::unit.
    badge->SetAnchoredPosition({0, GAME_PIN_HEIGHT / 2 - LOCK_BADGE_SIZE / 2});
    Element* heading = UiKit::Title(rectGamePin, QStringLiteral("txtGamePin"), QString());
    heading->SetAnchors({0, 0}, {1, 0});
    heading->SetPivot({0.5, 0});
    heading->SetSizeDelta({0, GAME_PIN_HEIGHT - LOCK_BADGE_SIZE - 2 * design::unit});
    heading->GetComponent<Text>()->SetWrap(false);
    heading->GetComponent<Text>()->SetRaycastTarget(false);
    LocalizedText::Attach(heading, TERM_GAME_PIN);

    _pinField = PinFieldDisplay::Build(rectColumn, QStringLiteral("inputFieldGamePin"));
    inputFieldGamePin = _pinField->GetElement();
    inputFieldGamePin->SetAnchor({0.5, 0});
    inputFieldGamePin->SetAnchoredPosition({0, FIELD_Y});
    imgPlaceStrips = _pinField->Stripes();
    InputField* field = _pinField->Field();
    // Room PINs are letters and digits; the server reads them in capitals.
    field->SetContentType(InputField::ContentType::Alphanumeric);
    field->SetCharacterLimit(PIN_LENGTH);
    // Turns a typed k7 into K7 before ValidatePin reads the text.
    field->onValidateInput = [](const QString&, int, QChar c) { return c.toUpper(); };
    field->SetShouldHideSoftKeyboard(true);
    // Each character typed is checked, so the sixth sends at once.
    _bindings += field->OnValueChanged.Subscribe([this](const QString&) { ValidatePin(); });
    _bindings += field->OnSelect.Subscribe([this](const QString&) { ShowKeyboard(); });

    rectLoaderFull = AddSprite(inputFieldGamePin, QStringLiteral("rectLoaderFull"), "ui/loader-full", LOADER_SIZE);
    rectLoaderFull->SetActive(false);
    rectLoaderSingle = AddSprite(inputFieldGamePin, QStringLiteral("rectLoaderSingle"), "ui/loader-single", LOADER_SIZE);
    rectLoaderSingle->SetActive(false);

    txtHint = AddLine(rectColumn, QStringLiteral("txtHint"), FIRST_LINE_Y);
    LocalizedText::Attach(txtHint, TERM_HINT);
    // This is the joiner's place, one line under the hint. OnEnable moves it up to FIRST_LINE_Y
    // for a host.
    txtMinPlayers = AddLine(rectColumn, QStringLiteral("txtMinPlayers"), FIRST_LINE_Y - LINE_HEIGHT);

    _qrCode = RoomQrCode::Create(rectColumn, QStringLiteral("rectQrCode"), QR_SIZE);
    rectQrCode = _qrCode->GetElement();
    rectQrCode->SetAnchor({0.5, 0});
    rectQrCode->SetAnchoredPosition({0, QR_Y});
}

// ---------------------------------------------------------------------------------------------
// Life

void JoinGameView::OnEnable() {
    if (GameManager* game = GameManager::Instance) game->SetGameState(GameState::Menu);
    // Both answers are heard while the screen is enabled. OnDisable clears them, so a hidden
    // screen does not react and a reopened one does not react twice.
    _subscriptions += SocketHandlerManager::OnRoomNotFound.Subscribe([this] { OnWrongPinEnter(); });
    _subscriptions += SocketHandlerManager::OnJoinBattle.Subscribe([this] { OnCorrectPinEnter(); });

    roomlook::FitColumn(rectColumn);
    PlaceOffScreen();

    DataManager* data = DataManager::Instance;
    const bool host = data && data->IsHost();
    // A host gets the number from the current game; a joiner, or a host without a GameManager,
    // gets the constant.
    const int minPlayers = host && GameManager::Instance ? GameManager::Instance->GetMinPlayers() : AppConstants::MIN_PLAYER;
    LocalizedText::AttachPlural(txtMinPlayers, TERM_MIN_PLAYERS, minPlayers, {{"MinPlayer", std::to_string(minPlayers)}});

    InputField* field = _pinField->Field();
    // Undoes what an earlier visit left, since a correct PIN leaves the field coloured, tilted and
    // filled. If emptying the text reaches ValidatePin, it returns there on the length.
    SetPinColors(colorNormalPinText, colorNormalInputFieldBG, colorNormalPlaceStripes);
    inputFieldGamePin->SetRotationZ(0);
    field->SetInteractable(true);
    field->SetText(QString());
    // A host's field is a display that PinReveal fills from code.
    if (createPin) field->SetInteractable(false);
    _pinField->Refresh();
    // Until the entry has recorded it, home is where the entry ends.
    _originalPosition = {0, FIELD_Y};

    rectGamePin->SetActive(true);
    inputFieldGamePin->SetActive(true);
    rectLoaderFull->SetActive(false);
    rectLoaderSingle->SetActive(false);
    rectPlayerPill->SetActive(false);
    imgPlaceStrips->SetActive(true);
    if (ViewManager* views = ViewManager::Instance) views->LanguageSelectorVisible(false, false);

    LocalizedText::Attach(rectTextTitle, createPin ? TERM_TITLE_HOST : TERM_TITLE_JOIN);
    txtHint->SetActive(!createPin);
    imgLogo->SetActive(!createPin);
    imgLogo->SetScale(0.0);
    txtMinPlayers->SetAnchoredPositionY(createPin ? FIRST_LINE_Y : FIRST_LINE_Y - LINE_HEIGHT);
    // The host's code comes with the PIN, in the reveal.
    _qrCode->ShowRoom(std::string());
    rectQrCode->SetActive(createPin);
    rectQrCode->SetAnchoredPosition({0, QR_Y});

    PlayEntry();
    // Keys typed while the field is still coming in are the PIN's, not the screen's underneath.
    if (!createPin) StartRoutine(FocusField());
    if (!createPin && App::Instance() && !App::Instance()->PendingJoinPin().empty()) StartRoutine(JoinFromLink());
}

Routine JoinGameView::JoinFromLink() {
    // A join sent before the server has acknowledged the connection would be dropped; the
    // loader shows until it has.
    while (!SocketHandlerManager::Instance || SocketHandlerManager::Instance->CurrentSID().empty())
        co_await NextFrame();
    App* app = App::Instance();
    if (!app) co_return;
    const std::string pin = app->TakePendingJoinPin();
    // OnEnable saw a pending PIN, but it may have been taken during the wait, so it is checked
    // again.
    if (pin.empty()) co_return;
    CustomLog::Log(TAG, "Joining room " + pin + " from its link");
    // As if typed: the sixth character sends the join.
    _pinField->Field()->SetText(QString::fromStdString(pin));
    _pinField->Refresh();
}

// Focuses the field one frame after the screen opens; AfterInputFieldComes does so again once the
// field has landed.
Routine JoinGameView::FocusField() {
    co_await NextFrame();
    _pinField->Field()->ActivateInputField();
}

void JoinGameView::OnDisable() {
    _subscriptions.Clear();
    _feedback.Reset();
    StopAnimations();
    if (InputField* field = _pinField->Field()) field->DeactivateInputField();
}

// Lists the elements this view tweens, and the pill's inner child besides. An element given a new
// tween belongs here too, or that tween can go on after the screen is hidden and run its callback.
void JoinGameView::StopAnimations() {
    Tweens* tweens = TweenManagerOf(this);
    if (!tweens) return;
    for (Element* e : {rectScreen, rectTextTitle, imgLogo, rectGamePin, inputFieldGamePin, rectBtnBack, rectPlayerPill,
                       rectLoaderSingle, rectQrCode})
        tweens->Kill(e);
    if (_playerPill && _playerPill->rectTransformChild) tweens->Kill(_playerPill->rectTransformChild);
}

// PlayEntry first slides the whole screen in and starts the parts' own tweens afterwards. Parked
// here, the parts do not show at their resting places during that slide.
void JoinGameView::PlaceOffScreen() {
    inputFieldGamePin->SetAnchoredPosition({0, -inputFieldGamePin->Height()});
    rectGamePin->SetAnchoredPosition({0, rectGamePin->Height()});
    rectBtnBack->SetAnchoredPosition({-rectBtnBack->Width(), rectBtnBack->Height()});
    rectTextTitle->SetAnchoredPosition({rectTextTitle->AnchoredPosition().x, rectTextTitle->Height()});
    rectScreen->SetAnchoredPositionX(0);
}

void JoinGameView::PlayEntry() {
    Tweens* tweens = TweenManagerOf(this);
    if (!tweens) return;
    // The screen starts two canvas widths to the right: a canvas 1440 wide gives 2880.
    const double from = 2 * GetEngine()->CanvasSize().x;
    // The entry is a chain of callbacks: the screen's slide, then the heading and the field
    // together, then AfterInputFieldComes. Without an engine none of it runs.
    tweens->AnchorPosX(rectScreen, 0, SCREEN_SLIDE_SECONDS).From(from).SetEase(Ease::Linear).OnComplete([this] {
        Tweens* tw = TweenManagerOf(this);
        if (!tw) return;
        tw->AnchorPosY(rectGamePin, GAME_PIN_Y, PART_ENTRY_SECONDS)
            .From(rectGamePin->Height())
            .SetEase(Ease::OutElastic, PART_ELASTIC_AMPLITUDE, ELASTIC_PERIOD);
        tw->Rotate(rectGamePin, 0, GAME_PIN_TILT_SECONDS).From(GAME_PIN_TILT);
        tw->AnchorPosY(inputFieldGamePin, FIELD_Y, PART_ENTRY_SECONDS)
            .From(-inputFieldGamePin->Height())
            .SetEase(Ease::OutElastic, PART_ELASTIC_AMPLITUDE, ELASTIC_PERIOD)
            .OnComplete([this] { AfterInputFieldComes(); });
        // The turn lasts as long as the field's rise, so the position recorded at its end is the
        // settled one. OnWrongPinEnter puts the field back there.
        tw->Rotate(inputFieldGamePin, 0, PART_ENTRY_SECONDS).From(FIELD_ENTRY_TILT).OnComplete([this] {
            _originalPosition = inputFieldGamePin->AnchoredPosition();
        });
    });
}

// Brings the title and the back button down from above the column's top in both modes. A joiner's
// entry then ends with the logo and the focus, while a host's goes on with the pill and the
// reveal.
void JoinGameView::AfterInputFieldComes() {
    Tweens* tweens = TweenManagerOf(this);
    if (!tweens) return;
    const double titleHeight = rectTextTitle->Height();
    tweens->AnchorPosY(rectTextTitle, TITLE_Y, TOP_BAR_SECONDS)
        .From(titleHeight)
        .SetEase(Ease::OutElastic, BAR_ELASTIC_AMPLITUDE, ELASTIC_PERIOD);
    tweens->AnchorPos(rectBtnBack, BACK_POSITION, TOP_BAR_SECONDS)
        .From(Vector2{0, titleHeight})
        .SetEase(Ease::OutElastic, BAR_ELASTIC_AMPLITUDE, ELASTIC_PERIOD);

    if (!createPin) {
        tweens->Scale(imgLogo, 1.0, design::motion::pop).SetEase(Ease::OutBack);
        // The player types now; on the desktop the keys go to the field at once.
        _pinField->Field()->ActivateInputField();
        return;
    }

    const PlayerDataClass own = OwnEntry();
    rectPlayerPill->SetActive(true);
    _playerPill->SetPlayerDetails(own.playerName, own.playerID, own.playerProfileImageURL);
    roomlook::MarkOwnAvatar(_playerPill->imgPlayerPfp ? _playerPill->imgPlayerPfp->GetElement() : nullptr, true);
    // The pivot is on the pill's left edge, so the pill has to start its whole drawn width to the
    // left to be outside the column. Width() is multiplied by the scale to get that drawn width.
    tweens->AnchorPosX(rectPlayerPill, PILL_X, PILL_SECONDS)
        .From(-rectPlayerPill->Width() * rectPlayerPill->Scale().x)
        .SetEase(Ease::OutElastic, BAR_ELASTIC_AMPLITUDE, ELASTIC_PERIOD);
    // The strips give way to the loaders; PinReveal shows them again with the PIN.
    imgPlaceStrips->SetActive(false);
    StartRoutine(PinReveal());
}

// Shows the full loader, then the turning one, and after both waits brings up the PIN, its
// colours, the sound and the QR code together. The tilt and shake follow, and their callback moves
// the parts out and opens the lobby.
Routine JoinGameView::PinReveal() {
    rectLoaderFull->SetActive(true);
    co_await WaitForSeconds(LOADER_FULL_SECONDS);
    rectLoaderFull->SetActive(false);
    rectLoaderSingle->SetActive(true);
    // The game's own shortest-way turn to 1440° would stand still; this one visibly spins.
    if (Tweens* tweens = TweenManagerOf(this))
        tweens->Rotate(rectLoaderSingle, LOADER_SINGLE_TURN, LOADER_SINGLE_SECONDS, RotateMode::FastBeyond360)
            .From(0.0)
            .SetEase(Ease::Linear);
    co_await WaitForSeconds(LOADER_SINGLE_SECONDS);
    rectLoaderSingle->SetActive(false);

    if (_generatedPin.size() != size_t(PIN_LENGTH))
        CustomLog::LogWarning(TAG, "the room PIN from the server is not " + std::to_string(PIN_LENGTH) + " characters");
    // Filled without raising OnValueChanged, since a host has no join to send.
    _pinField->Field()->SetTextWithoutNotify(QString::fromStdString(_generatedPin));
    _pinField->Refresh();
    imgPlaceStrips->SetActive(true);
    SetPinColors(colorValidPinText, colorValidInputFieldBG, colorValidPlaceStripes);
    PlaySound(audioClipPinReveal);
    _qrCode->ShowRoom(_generatedPin);
    if (Tweens* tweens = TweenManagerOf(this)) tweens->Scale(rectQrCode, 1.0, design::motion::pop).From(0.0).SetEase(Ease::OutBack);
    TiltAndShake(FIELD_TILT, [this] {
        Tweens* tweens = TweenManagerOf(this);
        if (!tweens) return;
        const double canvasHeight = GetEngine()->CanvasSize().y;
        // The heading's y counts from the column's top, so it needs the canvas height as well to
        // leave at the bottom: a canvas 2560 high gives -2860 for a heading of 300. The QR code
        // and the field count from the bottom and need just their own height.
        tweens->AnchorPosY(rectGamePin, -canvasHeight - rectGamePin->Height(), EXIT_SECONDS);
        tweens->AnchorPosY(rectQrCode, -rectQrCode->Height(), EXIT_SECONDS);
        // The three exits share EXIT_SECONDS, so the end of the field's tween stands for all of
        // them and the lobby opens once the parts are out.
        tweens->AnchorPosY(inputFieldGamePin, -inputFieldGamePin->Height(), EXIT_SECONDS).OnComplete([] {
            if (ViewManager* views = ViewManager::Instance) views->ShowLobbyView();
        });
    });
}

// Turns the field to `angle`, shakes it, then calls `then`, which may be empty. Both tweens carry
// the feedback id, so KillById reaches whichever is running. The field is left tilted;
// OnWrongPinEnter or the next OnEnable turns it back. Without an engine `then` is not called.
void JoinGameView::TiltAndShake(double angle, std::function<void()> then) {
    Tweens* tweens = TweenManagerOf(this);
    if (!tweens) return;
    tweens->Rotate(inputFieldGamePin, angle, FIELD_TILT_SECONDS).SetId(FEEDBACK_TWEEN_ID).OnComplete([this, then] {
        Tweens* tw = TweenManagerOf(this);
        if (!tw) return;
        tw->ShakeAnchorPos(inputFieldGamePin, SHAKE_SECONDS, SHAKE_STRENGTH, SHAKE_VIBRATO, SHAKE_RANDOMNESS, false, true)
            .SetId(FEEDBACK_TWEEN_ID)
            .OnComplete([then] {
                if (then) then();
            });
    });
}

// ---------------------------------------------------------------------------------------------
// The PIN

void JoinGameView::ValidatePin() {
    if (createPin) return;
    const QString text = _pinField->Field()->GetText();
    // Runs on each change of the text, so five characters return here and the sixth goes on to
    // send the join.
    if (text.size() != PIN_LENGTH) return;
    const std::string pin = text.toStdString();
    PreferenceHelper::GetInstance().SetGamePin(pin);
    // Stored before the server has answered; OnWrongPinEnter empties it again if there is no such
    // room, while the copy in the preferences stays.
    if (DataManager* data = DataManager::Instance) data->SetRoomPin(pin);
    const PlayerDataClass own = OwnEntry();
    if (GameManager* game = GameManager::Instance)
        game->EmitSocketEvent(EmitType::joinBattle,
                              SocketPayloads::JoinBattle(own.playerName, own.playerProfileImageURL, pin,
                                                         PreferenceHelper::GetInstance().GetLanguage()));
}

// Build and CorrectPinFeedback hold the soft keyboard back; selecting the field lets it appear.
void JoinGameView::ShowKeyboard() { _pinField->Field()->SetShouldHideSoftKeyboard(false); }

void JoinGameView::OnCloseButtonClick() {
    // The connection is given up before player entry is shown. Either step is skipped by itself
    // when its manager does not exist.
    if (SocketHandlerManager* socket = SocketHandlerManager::Instance) socket->DisconnectRootAndCloseSocket();
    if (ViewManager* views = ViewManager::Instance) views->ShowEnterPlayerView();
}

void JoinGameView::OnWrongPinEnter() {
    // No such room: a reconnection must not ask to rejoin it.
    if (DataManager* data = DataManager::Instance) data->SetRoomPin(std::string());
    PlaySound(audioClipWrongPinEnter);
    SetPinColors(colorInValidPinText, colorInValidInputFieldBG, colorInValidPlaceStripes);
    UtilFunctions::VibrateDevice();
    // A second refusal while the first still shakes starts the feedback over.
    if (Tweens* tweens = TweenManagerOf(this)) tweens->KillById(FEEDBACK_TWEEN_ID);
    // Tilts the opposite way from a correct PIN. The field is reset after the shake, so the
    // refused PIN stays readable in the invalid colours until then.
    TiltAndShake(-FIELD_TILT, [this] {
        SetPinColors(colorNormalPinText, colorNormalInputFieldBG, colorNormalPlaceStripes);
        // Emptying the text can bring ValidatePin back in, which stops at the length of 0.
        _pinField->Field()->SetText(QString());
        // A shake cut short by a second refusal can leave the field off its place, so the position
        // is set outright.
        inputFieldGamePin->SetAnchoredPosition(_originalPosition);
        if (Tweens* tweens = TweenManagerOf(this))
            tweens->Rotate(inputFieldGamePin, 0, FIELD_TILT_SECONDS).SetId(FEEDBACK_TWEEN_ID);
    });
}

void JoinGameView::OnCorrectPinEnter() {
    const std::string pin = _pinField->Field()->GetText().toStdString();
    if (DataManager* data = DataManager::Instance) {
        data->SetRoomPin(pin);
        data->WriteDataToLog("\n----------------------------\n=====>  Joining Room with ID: " + pin +
                             "  <=====\n----------------------------\n");
    }
    // The handle is kept so that OnDisable can reset it along with the screen's other running
    // work.
    _feedback = StartRoutine(CorrectPinFeedback());
}

Routine JoinGameView::CorrectPinFeedback() {
    PlaySound(audioClipCorrectPinEnter);
    SetPinColors(colorValidPinText, colorValidInputFieldBG, colorValidPlaceStripes);
    // A refusal's shake may still be running, and its callback would empty the field and bring
    // back the normal colours over the accepted PIN.
    if (Tweens* tweens = TweenManagerOf(this)) tweens->KillById(FEEDBACK_TWEEN_ID);
    TiltAndShake(FIELD_TILT, nullptr);
    _pinField->Field()->SetShouldHideSoftKeyboard(true);
    co_await WaitForSeconds(CORRECT_PIN_WAIT);
}

void JoinGameView::SetPinColors(const QColor& text, const QColor& background, const QColor& stripes) {
    _pinField->SetColors({text, background, stripes});
}

void JoinGameView::PlaySound(const char* name) const {
    // Without an App, or on a platform with no sound, the call is silently skipped.
    App* app = App::Instance();
    if (app && app->GetPlatform().sound) app->GetPlatform().sound->PlayOneShot(name);
}
