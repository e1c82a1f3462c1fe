/*
 * Draws the animated start-up screen and runs the start-up sequence behind it: connection, push
 * service, push token, device registration, version check, then the player-entry screen. Each step
 * starts the next from its own answer, and a failed step offers a retry popup that re-enters at a
 * chosen step. Answers can arrive after the screen was hidden, restarted or destroyed, so each
 * request captures a life token and the current _generation and drops its answer when either no
 * longer holds. Init, OnDisable and OnDestroy raise _generation. The services have to be set
 * before Build, which already reads some of them.
 */
#include "app/splash/SplashView.h"

#include "app/core/CustomLog.h"
#include "app/core/PreferenceHelper.h"
#include "app/language/LocalizedText.h"
#include "app/navigation/ILanguageSelector.h"
#include "device/Extensions.h"
#include "device/PushNotificationManager.h"
#include "engine/Engine.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/core/Waits.h"
#include "engine/design/UiKit.h"
#include "net/rest/ApiController.h"
#include "net/rest/ApiModels.h"
#include "platform/IDevice.h"
#include "platform/IPush.h"
#include "platform/IReachability.h"
#include "platform/IStorePage.h"
#include "state/GameManager.h"
#include "state/ports/INavigation.h"
#include "state/ports/IPopups.h"

using namespace engine;
using design::UiKit;

namespace {

// The same key that NetworkChecker translates itself; here it is handed to the popups as it
// stands.
constexpr const char* TEXT_NO_INTERNET = "NoInternet";
constexpr const char* TEXT_WENT_WRONG = "Something went wrong!";
constexpr const char* TEXT_UPDATE_AVAILABLE = "Update Available";
constexpr const char* BUTTON_RETRY = "Retry";
constexpr const char* BUTTON_UPDATE = "Update";
constexpr const char* BUTTON_CLOSE = "Close";

// The look: a logo in a soft glow, the wordmark, a line and the loader wheel under it, a little
// confetti around the logo, the version at the bottom.
constexpr double LOGO_SIZE = 560;
// Heights are measured from the middle of the screen, upwards positive. The logo's centre at 330
// with a size of 560 spans 50 to 610, and the title, 190 high around -70, begins at 25 just below
// it.
constexpr double LOGO_Y = 330;
constexpr double GLOW_SIZE = 1000;
constexpr double TITLE_Y = -70;
constexpr double TITLE_HEIGHT = 190;
constexpr double LOADING_Y = -235;
constexpr double LOADING_HEIGHT = 110;
constexpr double WHEEL_SIZE = 150;
constexpr double WHEEL_Y = -420;
constexpr double WHEEL_TURN_SECONDS = 1.5;
constexpr double CONFETTI_SIZE = 72;

// One piece of confetti: its place relative to the screen's centre and its tilt in degrees.
struct ConfettiSpot {
    const char* sprite;
    Vector2 at;
    double rotation;
    double drift; // seconds of one float up or down
};
// PlayEntryAnimation pairs these entries with _confetti by index, so Build must create one piece
// per entry, in this order.
const ConfettiSpot CONFETTI[] = {
    {"ui/confetti-1", {-400, 560}, -24, 2.1}, {"ui/confetti-2", {380, 620}, 0, 1.7},
    {"ui/confetti-3", {-470, 210}, 18, 2.4},  {"ui/confetti-4", {450, 260}, -12, 1.9},
    {"ui/confetti-5", {-300, 760}, 8, 2.2},   {"ui/confetti-6", {280, 800}, 30, 2.0},
};

QColor WithAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// Adds a square, centred picture that keeps its proportions and takes no touches, so decoration
// does not get in the way of input.
Element* AddSprite(Element* parent, const QString& name, const char* sprite, double size, Vector2 at) {
    Element* e = parent->AddChild(name);
    e->Place({0.5, 0.5}, at, {size, size});
    auto* image = e->AddComponent<Image>();
    image->SetSprite(Sprite::Load(QString::fromLatin1(sprite)));
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    return e;
}

} // namespace

SplashView* SplashView::Create(Element* canvas) { return Create(canvas, Services{}); }

SplashView* SplashView::Create(Element* canvas, const Services& services) {
    Element* root = canvas->AddChild(QStringLiteral("SplashView"));
    root->Stretch();
    // The view starts hidden; the sequence does not begin until something activates the root.
    root->SetActive(false);
    auto* view = root->AddComponent<SplashView>();
    // Build reads the localization and the device's version, so the services go in first.
    view->_services = services;
    view->Build();
    Instance = view;
    return view;
}

SplashView::~SplashView() {
    // The same guard as in OnDestroy: a newer view that has taken over Instance is left alone.
    if (Instance == this) Instance = nullptr;
}

void SplashView::Awake() { Instance = this; }

void SplashView::OnDestroy() {
    // Makes the answers still under way stale, so their callbacks return without touching the
    // view.
    ++_generation;
    _subscriptions.Clear();
    if (Instance == this) Instance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Building

void SplashView::Build() {
    Element* root = GetElement();
    imgBackground = UiKit::Background(root);

    // Two discs of 7% opacity lie on one another. Where the inner one, 1000 * 0.72 = 720 wide,
    // covers the outer, they add up to about 13.5%, which gives the glow a brighter core.
    rectGlow = root->AddChild(QStringLiteral("rectGlow"));
    rectGlow->Place({0.5, 0.5}, {0, LOGO_Y}, {GLOW_SIZE, GLOW_SIZE});
    auto* glow = rectGlow->AddComponent<Image>();
    glow->SetShape(ImageShape::Circle);
    glow->SetColor(WithAlpha(design::inkOnDark, 0.07));
    glow->SetRaycastTarget(false);
    Element* innerGlow = rectGlow->AddChild(QStringLiteral("imgInnerGlow"));
    innerGlow->Place({0.5, 0.5}, {0, 0}, {GLOW_SIZE * 0.72, GLOW_SIZE * 0.72});
    auto* inner = innerGlow->AddComponent<Image>();
    inner->SetShape(ImageShape::Circle);
    inner->SetColor(WithAlpha(design::inkOnDark, 0.07));
    inner->SetRaycastTarget(false);

    int i = 0;
    for (const ConfettiSpot& spot : CONFETTI) {
        // The counter is raised before use, so the names run from imgConfetti1 to imgConfetti6.
        Element* piece = AddSprite(root, QStringLiteral("imgConfetti%1").arg(++i), spot.sprite, CONFETTI_SIZE, spot.at);
        piece->SetRotationZ(spot.rotation);
        _confetti.push_back(piece);
    }

    rectLogo = AddSprite(root, QStringLiteral("rectLogo"), "ui/logo", LOGO_SIZE, {0, LOGO_Y});

    rectTextTitle = UiKit::Label(root, QStringLiteral("rectTextTitle"), QStringLiteral("Whovote"),
                                 design::type::title * 1.5, design::inkOnDark, FontRole::Display, true);
    rectTextTitle->SetAnchors({0, 0.5}, {1, 0.5});
    rectTextTitle->SetSizeDelta({-2 * design::margin, TITLE_HEIGHT});
    rectTextTitle->SetAnchoredPosition({0, TITLE_Y});
    rectTextTitle->GetComponent<Text>()->SetWrap(false);
    rectTextTitle->GetComponent<Text>()->SetRaycastTarget(false);

    txtLoading = UiKit::Label(root, QStringLiteral("txtLoading"), QString(), design::type::body,
                              WithAlpha(design::inkOnDark, 0.85));
    txtLoading->SetAnchors({0, 0.5}, {1, 0.5});
    txtLoading->SetSizeDelta({-2 * design::margin, LOADING_HEIGHT});
    txtLoading->SetAnchoredPosition({0, LOADING_Y});
    txtLoading->GetComponent<Text>()->SetMinFontSize(design::type::caption);
    txtLoading->GetComponent<Text>()->SetRaycastTarget(false);
    // The label is created blank and gets its text through this key.
    LocalizedText::Attach(txtLoading, "SPLASH_LOADING", {}, _services.localization);

    imgLoader = AddSprite(root, QStringLiteral("imgLoader"), "ui/loader-wheel", WHEEL_SIZE, {0, WHEEL_Y});

    Element* frame = UiKit::SafeFrame(root, QStringLiteral("rectSafeFrame"));
    // The device reports the installed version; the version built into the program stands in when
    // there is no device service.
    const std::string version = _services.device ? _services.device->AppVersion() : std::string(WHOVOTE_VERSION);
    txtVersion = UiKit::Label(frame, QStringLiteral("txtVersion"), QStringLiteral("v") + QString::fromStdString(version),
                              design::type::caption, WithAlpha(design::inkOnDark, 0.55));
    txtVersion->SetAnchors({0, 0}, {1, 0});
    txtVersion->SetPivot({0.5, 0});
    txtVersion->SetSizeDelta({0, 60});
    txtVersion->GetComponent<Text>()->SetRaycastTarget(false);

    // Placed at design time for developers; the game never shows it.
    inAppDebugConsole = root->AddChild(QStringLiteral("inAppDebugConsole"));
    // Takes the bottom 30% of the screen. Build leaves it active, and Start switches it off.
    inAppDebugConsole->SetAnchors({0, 0}, {1, 0.3});
    inAppDebugConsole->SetSizeDelta({0, 0});
    inAppDebugConsole->AddComponent<Image>()->SetColor(WithAlpha(design::ink, 0.85));
    Element* console = UiKit::Label(inAppDebugConsole, QStringLiteral("txtConsole"), QString(), design::type::caption,
                                    design::inkOnDark);
    console->Stretch();
    console->SetSizeDelta({-2 * design::margin, -2 * design::margin});
    console->GetComponent<Text>()->SetAlignment(TextAnchor::LowerLeft);
}

// ---------------------------------------------------------------------------------------------
// Life

void SplashView::Start() {
    // The first time the splash is visible.
    _started = true;
    // The Menu state also keeps NetworkChecker quiet, since it raises its popup only in the Game
    // state. Connection trouble during start-up is reported by this view's own retry popups.
    if (GameManager* game = Game()) game->SetGameState(GameState::Menu);
    inAppDebugConsole->SetActive(false);
    // Hidden for the whole sequence; the player-entry screen shows it again.
    if (_services.languageSelector) _services.languageSelector->LanguageSelectorVisible(false);
    Init();
}

void SplashView::OnEnable() {
    // On the first showing _started is still false, so only the animation plays here and Start
    // launches the sequence. Without that flag Init would run twice.
    PlayEntryAnimation();
    // Shown again after it was hidden mid-way: the sequence starts over rather than sitting
    // still, since its routine stopped and its answers were dropped when it was hidden.
    if (_started) Init();
}

void SplashView::OnDisable() {
    // Answers requested before hiding no longer match and are dropped. Showing the view again
    // begins a new run through OnEnable.
    ++_generation;
    _runningRoutine.Reset();
    StopAnimations();
}

GameManager* SplashView::Game() const { return _services.game ? _services.game : GameManager::Instance; }

// ---------------------------------------------------------------------------------------------
// Animation

void SplashView::PlayEntryAnimation() {
    Engine* engine = GetEngine();
    if (!engine) return;
    Tweens& tw = engine->TweenManager();
    // Playing the entry again without this would stack a second set of endless loops on the first.
    StopAnimations();

    // A killed tween can leave the logo at any scale between, so it is put back to full size
    // first.
    rectLogo->SetScale(1.0);
    tw.Scale(rectLogo, 1.0, design::motion::pop).From(Vector2(0.4, 0.4)).SetEase(Ease::OutBack);
    // The slow breathing between 1.0 and 1.035 waits until the pop is over, because both tweens
    // drive the logo's scale and would otherwise fight over it.
    tw.Scale(rectLogo, 1.035, 1.4)
        .SetDelay(design::motion::pop)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo)
        .SetTarget(rectLogo);

    auto* glow = rectGlow->GetComponent<Image>();
    tw.Fade(glow, glow->Alpha(), design::motion::fade * 2).From(0.0);
    tw.Scale(rectGlow, 1.06, 1.8).From(Vector2(0.96, 0.96)).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);

    auto* title = rectTextTitle->GetComponent<Text>();
    // The title rises 70 units, from -140 to its resting place at -70, while it fades in.
    tw.AnchorPosY(rectTextTitle, TITLE_Y, design::motion::slide).From(TITLE_Y - 70).SetDelay(0.12);
    tw.Fade(title, 1.0, design::motion::slide).From(0.0).SetDelay(0.12);

    auto* loading = txtLoading->GetComponent<Text>();
    tw.Fade(loading, 0.85, design::motion::fade).From(0.0).SetDelay(0.3);

    auto* wheel = imgLoader->GetComponent<Image>();
    tw.Fade(wheel, 1.0, design::motion::fade).From(0.0).SetDelay(0.35);
    // The turn is relative to the current angle, so it starts from upright. Linear easing and full
    // turns of 360 degrees join without a visible jerk.
    imgLoader->SetRotationZ(0);
    tw.Rotate(imgLoader, -360, WHEEL_TURN_SECONDS, RotateMode::Relative)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);

    for (size_t i = 0; i < _confetti.size(); ++i) {
        Element* piece = _confetti[i];
        const ConfettiSpot& spot = CONFETTI[i];
        // The float below goes from the piece's current height, and a float killed midway leaves
        // the piece off its spot. Without this reset the pieces would start from a shifted place
        // after the view is shown again.
        piece->SetAnchoredPosition(spot.at);
        // The pops follow one another 0.06 s apart: the first piece starts at 0.2 s, the sixth at
        // 0.2 + 0.06 * 5 = 0.5 s.
        tw.Scale(piece, 1.0, design::motion::pop).From(Vector2(0, 0)).SetEase(Ease::OutBack).SetDelay(0.2 + 0.06 * i);
        // Each piece drifts 26 units up and back, the first from 560 to 586 in 2.1 s. The
        // differing drift times keep the pieces from moving in step.
        tw.AnchorPosY(piece, spot.at.y + 26, spot.drift)
            .SetDelay(0.55)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
    }
}

void SplashView::StopAnimations() {
    Engine* engine = GetEngine();
    if (!engine) return;
    // Hiding does not stop tweens; the endless ones must not run on behind other screens.
    Tweens& tw = engine->TweenManager();
    // Tweens are killed by target, and fades run on the Image or Text component while moves and
    // scales run on the element. Both kinds have to be listed, and so does the target of any tween
    // added to PlayEntryAnimation.
    for (Element* e : {rectLogo, rectGlow, rectTextTitle, imgLoader}) tw.Kill(e);
    tw.Kill(rectGlow->GetComponent<Image>());
    tw.Kill(rectTextTitle->GetComponent<Text>());
    tw.Kill(txtLoading->GetComponent<Text>());
    tw.Kill(imgLoader->GetComponent<Image>());
    for (Element* piece : _confetti) tw.Kill(piece);
}

// ---------------------------------------------------------------------------------------------
// The start-up sequence

bool SplashView::IsInternetReachable() const {
    // A missing reachability service counts as offline, so the sequence then ends at the
    // no-internet popup.
    return _services.reachability && _services.reachability->IsInternetReachable();
}

bool SplashView::IsPushInitialized() const {
    // An injected check replaces the push manager's own flag.
    return _services.isPushInitialized ? _services.isPushInitialized() : PushNotificationManager::IsPushInitialized();
}

// The connection is looked at when the failure is reported, not when the request was sent, so a
// drop in between gives the no-internet text.
const char* SplashView::NoAnswerText() const { return IsInternetReachable() ? TEXT_WENT_WRONG : TEXT_NO_INTERNET; }

void SplashView::ShowRetryPopup(const std::string& text, std::function<void()> retry) {
    // Without popups there is no way to ask the player, so the sequence stops here with just a log
    // entry.
    if (!_services.popups) {
        CustomLog::LogError(TAG, "No popups to offer a retry for: " + text);
        return;
    }
    // The popup belongs to another object and may outlive this view. The token must be tested
    // before any member is touched.
    std::weak_ptr<void> alive = LifeToken();
    _services.popups->ShowInfoPopup(text, BUTTON_RETRY, [this, alive, retry = std::move(retry)] {
        if (alive.expired()) return;
        // Hide first, then retry: a retry can fail at once and open the next popup, as
        // GetTokenAsync does without a push service, and hiding afterwards would take that one
        // away.
        if (_services.popups) _services.popups->HideInfoPopup();
        retry();
    });
}

void SplashView::Init() {
    // At most one routine runs at a time, so a retry or a new showing replaces the old run.
    if (_runningRoutine.IsRunning()) StopRoutine(_runningRoutine);
    _runningRoutine.Reset();
    // Raised before the new run, so that its requests capture the new number. If an old request
    // holds 3 and this makes it 4, its late answer is ignored.
    ++_generation;
    _runningRoutine = StartRoutine(StartupRoutine());
}

Routine SplashView::StartupRoutine() {
    // The connection is read before the wait. The popup then appears even if the network came back
    // during it, and its retry reads the connection afresh.
    if (!IsInternetReachable()) {
        CustomLog::Log(TAG, "No internet");
        co_await WaitForSecondsRealtime(NETWORK_WAIT_SECONDS);
        ShowRetryPopup(TEXT_NO_INTERNET, [this] { Init(); });
        co_return;
    }
    // The wait comes before the look at the push flag, which gives the service that time to get
    // ready.
    co_await WaitForSecondsRealtime(NETWORK_WAIT_SECONDS);
    if (IsPushInitialized()) {
        // From here on the sequence continues in callbacks, so the end of this routine is not the
        // end of the start-up.
        GetTokenAsync();
        co_await NextFrame();
        co_return;
    }
    CustomLog::Log(TAG, "Push service not ready yet");
    // The flag is not looked at again during this second.
    co_await WaitForSecondsRealtime(PUSH_WAIT_SECONDS);
    // Retrying starts over from the connection check, with both waits, rather than from the push
    // flag alone.
    ShowError();
}

void SplashView::ShowError() { ShowRetryPopup(TEXT_WENT_WRONG, [this] { Init(); }); }

void SplashView::GetTokenAsync() {
    CustomLog::Log(TAG, "Requesting the push token");
    if (!_services.push) {
        CustomLog::LogError(TAG, "No push service");
        // The retry repeats just this step; the push flag was already seen set.
        ShowRetryPopup(TEXT_WENT_WRONG, [this] { GetTokenAsync(); });
        return;
    }
    std::weak_ptr<void> alive = LifeToken();
    const unsigned generation = _generation;
    // The answer comes back later through this callback. A missing or empty token is a failure, so
    // the optional is dereferenced only after that test.
    _services.push->GetToken([this, alive, generation](std::optional<std::string> token) {
        if (alive.expired() || generation != _generation) return;
        if (Extensions::IsNullOrEmpty(token)) {
            CustomLog::LogWarning(TAG, "The push service gave no token");
            ShowRetryPopup(TEXT_WENT_WRONG, [this] { GetTokenAsync(); });
            return;
        }
        UpdateDeviceToServer(*token);
    });
}

void SplashView::UpdateDeviceToServer(const std::string& token) {
    if (!_services.device) {
        CustomLog::LogError(TAG, "No device information to register");
        // The retry goes back one step and asks for the token again before registering.
        ShowRetryPopup(TEXT_WENT_WRONG, [this] { GetTokenAsync(); });
        return;
    }
    // The language goes to the server together with the token, read from the preferences at the
    // moment of registering.
    const std::string language = PreferenceHelper::GetInstance().GetLanguage();
    CustomLog::Log(TAG, "Registering the device (lang " + language + ")");
    const auto params = ApiController::DeviceDetailsParams(*_services.device, language, token);
    std::weak_ptr<void> alive = LifeToken();
    const unsigned generation = _generation;
    // The token is captured by value: the parameter is a reference and may be gone by the time the
    // server answers.
    ApiController::GetInstance().Post(
        ApiController::END_POINT_UPDATE_DEVICE_DETAILS, params,
        [this, alive, generation, token](const platform::HttpResult& result) {
            if (alive.expired() || generation != _generation) return;
            // Only status 200 counts as registered; any other status, or no response at all, leads
            // to the retry below.
            if (result.response && result.response->status == 200) {
                // Kept only once the server has it.
                PreferenceHelper::GetInstance().SetPushToken(token);
                DoCheckVersion();
                return;
            }
            // Logs the HTTP status if the server answered, otherwise the state of the transport.
            CustomLog::LogWarning(TAG, "Registration failed: " +
                                           (result.response ? "HTTP " + std::to_string(result.response->status)
                                                            : std::string(platform::ToString(result.state))));
            // A fresh token, then a fresh registration.
            ShowRetryPopup(NoAnswerText(), [this] { GetTokenAsync(); });
        });
}

void SplashView::DoCheckVersion() {
    if (!_services.device) {
        CustomLog::LogError(TAG, "No device information for the version check");
        // The retry stays on this step, since the device is already registered by now.
        ShowRetryPopup(TEXT_WENT_WRONG, [this] { DoCheckVersion(); });
        return;
    }
    CustomLog::Log(TAG, "Checking version " + _services.device->AppVersion());
    std::weak_ptr<void> alive = LifeToken();
    const unsigned generation = _generation;
    ApiController::GetInstance().Post(
        ApiController::END_POINT_VERSION_CHECKER, ApiController::VersionCheckerParams(*_services.device),
        [this, alive, generation](const platform::HttpResult& result) {
            if (alive.expired() || generation != _generation) return;
            // No usable answer came at all. HTTP errors do carry a response and are handled by
            // status further down.
            if (!result.Finished() || !result.response) {
                CustomLog::LogWarning(TAG, std::string("Version check not answered: ") + platform::ToString(result.state));
                ShowRetryPopup(NoAnswerText(), [this] { DoCheckVersion(); });
                return;
            }
            // Clears an older popup before the branches below, some of which open a new one.
            // Placed after them it would hide the popup they had just shown.
            if (_services.popups) _services.popups->HideInfoPopup();
            const int status = result.response->status;
            if (status == 200) {
                GoToNextScreen();
                return;
            }
            // 412 is the server's answer for an available update, and the body says whether it is
            // compulsory.
            if (status == 412) {
                const auto answer = ApiController::DecodeResponse<ApiModels::VersionCheckerResponse>(result);
                // An answer we cannot read is offered as an optional update: the player can go on.
                if (!answer) CustomLog::LogWarning(TAG, "Unreadable update answer: " + answer.Error());
                // Only the exact value 1 forces the update. With 0, any other number or an
                // unreadable body the player also gets the Close button.
                const bool forced = answer && answer->data.is_force_update == 1;
                CustomLog::Log(TAG, forced ? "Update required" : "Update available");
                if (!_services.popups) return;
                std::weak_ptr<void> alive2 = LifeToken();
                // The update action opens the store without hiding the popup itself, so the
                // start-up does not move on by this button.
                auto update = [this, alive2] {
                    if (!alive2.expired()) OpenStorePage();
                };
                // The forced popup has a single button and so offers no path to GoToNextScreen;
                // the optional one goes on through Close.
                if (forced) {
                    _services.popups->ShowInfoPopup(TEXT_UPDATE_AVAILABLE, BUTTON_UPDATE, update);
                } else {
                    _services.popups->ShowInfoPopup(TEXT_UPDATE_AVAILABLE, BUTTON_UPDATE, update,
                                                    std::string(BUTTON_CLOSE), [this, alive2] {
                                                        if (alive2.expired()) return;
                                                        if (_services.popups) _services.popups->HideInfoPopup();
                                                        GoToNextScreen();
                                                    });
                }
                return;
            }
            // Any other status is a failure, and the server's own message is preferred for the
            // popup. An undecodable body leaves the message empty and falls into the branch below.
            const auto error = ApiController::DecodeResponse<ApiModels::ErrorResponse>(result);
            std::string message = error ? error->message : std::string();
            if (Extensions::IsNullOrEmpty(message)) {
                // Nothing to show from the server: say what we know instead of an empty popup.
                CustomLog::LogWarning(TAG, "Version check HTTP " + std::to_string(status) + " without a message" +
                                               (error ? std::string() : ": " + error.Error()));
                message = TEXT_WENT_WRONG;
            } else {
                CustomLog::LogWarning(TAG, "Version check HTTP " + std::to_string(status) + ": " + message);
            }
            // Asks for the version again without repeating the token and registration steps.
            ShowRetryPopup(message, [this] { DoCheckVersion(); });
        });
}

void SplashView::GoToNextScreen() {
    CustomLog::Log(TAG, "Start-up done");
    // This leaves hiding the splash to others. With no navigation the view stays where it is and
    // the log says why.
    if (_services.navigation) _services.navigation->ShowEnterPlayerView();
    else CustomLog::LogError(TAG, "No navigation to leave the start-up screen");
}

std::string SplashView::StorePageUrl() const {
    // Anything that is not known to be Android gets the iOS address, including the case of no
    // device service.
    const bool android = _services.device && _services.device->Platform() == platform::RuntimePlatform::Android;
    return android ? _services.androidStoreUrl : _services.iosStoreUrl;
}

void SplashView::OpenStorePage() {
    const std::string url = StorePageUrl();
    // A missing store service and a failed opening end the same way, in a log entry; the null test
    // comes first so that the call is skipped.
    if (!_services.store || !_services.store->OpenStorePage(url))
        CustomLog::LogWarning(TAG, "Store page could not be opened");
}
