#include "app/App.h"

#include "app/DebugScenes.h"
#include "app/GameAnalyticsHook.h"
#include "app/WindowPlacement.h"
#include "app/LanguageOverridePreferences.h"
#include "app/access/ComfortSettings.h"
#include "app/access/GameAccessibility.h"
#include "app/access/SoundGate.h"
#include "app/language/LanguageSelectorPopupView.h"
#include "app/core/CustomLog.h"
#include "app/core/JoinLink.h"
#include "app/core/PreferenceHelper.h"
#include "app/navigation/ViewManager.h"
#include "app/navigation/ViewRegistry.h"
#include "app/placeholders/PlaceholderJoinGameView.h"
#include "app/placeholders/PlaceholderScreen.h"
#include "app/popups/AppPopups.h"
#include "app/popups/CommonView.h"
#include "app/popups/NetworkChecker.h"
#include "app/splash/SplashView.h"
#include "app/splash/StartupServices.h"
#include "engine/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/render/EngineWindow.h"
#include "engine/render/Fonts.h"
#include "engine/core/Assets.h"
#include "platform/qt/QtPlatform.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {
constexpr const char* TAG = "[App]";

using Lang = PlaceholderScreen::LanguageRequest;

// A screen that is not built yet, under its real root name.
engine::Element* Placeholder(engine::Element* canvas, const char* className, const char* role, const char* icon,
                             std::optional<GameState> state, Lang language, int color) {
    PlaceholderScreen::Look look;
    look.className = QString::fromLatin1(className);
    look.role = QString::fromLatin1(role);
    look.icon = icon;
    look.gameState = state;
    look.language = language;
    look.colorIndex = color;
    return PlaceholderScreen::Create(canvas, look)->GetElement();
}
} // namespace

App::App(const CommandLineOptions& options, AppEnvironment environment) : _options(options) {
    // The font list loads while the rest is built; the first text drawn waits for it if need be.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) _fontLoad = engine::Fonts::LoadInBackground();
    engine::EngineOptions eo;
    eo.screenWidth = options.screenWidth;
    eo.screenHeight = options.screenHeight;
    eo.safeArea = options.safeArea;
    eo.wallClock = std::move(environment.wallClock);
    _engine = std::make_unique<engine::Engine>(std::move(eo));
    _instance = this;

    BuildPlatform(environment);
    BindPreferences();
    BuildComfort();
    ResolveSettings(environment);
    BuildState();
    BuildViews();
    WireServices(environment);
}

App::~App() {
    if (_fontLoad.joinable()) _fontLoad.join();
    _later.reset();
    if (_driver) _driver->Stop();
    _driver.reset();
    // Where the player left the window, for the profile's next start.
    if (_window && _window->isVisible()) WindowPlacement::Save(WindowFile(), _window->geometry());
    _window.reset();
    // Components first (they reach the store, the overlays and the preferences), then the
    // store, then the services they all used.
    _engine.reset();
    GameAccessibility::Uninstall();
    _dataManager.reset();
    PreferenceHelper::GetInstance().SetStore(nullptr);
    PreferenceHelper::SetSystemLanguageSource(nullptr);
    _languageOverride.reset();
    _soundGate.reset();
    _comfort.reset();
    _qtPlatform.reset();
    if (_instance == this) _instance = nullptr;
}

IPopups& App::GetPopups() { return *_popups; }

void App::SetGameAnalytics(IGameAnalytics* tracker) { _analytics->SetTarget(tracker); }

// ---- Composition -----------------------------------------------------------------------------

void App::BuildPlatform(AppEnvironment& environment) {
    if (environment.platform) {
        _platform = *environment.platform;
    } else {
        platform::QtPlatformOptions qo;
        qo.profile = _options.profile.toStdString();
        qo.screenWidth = _options.screenWidth;
        qo.screenHeight = _options.screenHeight;
        // The safe area as a rectangle with its origin at the bottom-left.
        const QMarginsF& s = _options.safeArea;
        qo.safeArea = platform::PixelRect{float(s.left()), float(s.bottom()),
                                          float(_options.screenWidth - s.left() - s.right()),
                                          float(_options.screenHeight - s.top() - s.bottom())};
        qo.automation = _options.automation;
        _qtPlatform = platform::MakeQtPlatform(std::move(qo));
        _platform = _qtPlatform->Bundle();
    }
    if (!_platform.IsComplete()) CustomLog::LogWarning(TAG, "platform bundle is missing services");
}

void App::BindPreferences() {
    platform::IPreferences* store = _platform.preferences;
    if (store && !_options.language.isEmpty()) {
        _languageOverride = std::make_unique<LanguageOverridePreferences>(*store, PreferenceHelper::PREF_LANG_APP,
                                                                           _options.language.toStdString());
        store = _languageOverride.get();
        // The game reads its preferences through the override from here on.
        _platform.preferences = store;
        CustomLog::Log(TAG, "App language for this run: " + _options.language.toStdString());
    }
    PreferenceHelper::GetInstance().SetStore(store);
    if (platform::IDevice* device = _platform.device)
        PreferenceHelper::SetSystemLanguageSource([device] { return device->SystemLanguage(); });

    if (platform::ILocalization* localization = _platform.localization) {
        const std::string language = PreferenceHelper::GetInstance().GetLanguage();
        if (!localization->SetCurrentLanguage(language))
            CustomLog::LogWarning(TAG, "No translations for \"" + language + "\"; texts stay in " +
                                           localization->CurrentLanguage());
    }
}

void App::BuildComfort() {
    _comfort = std::make_unique<ComfortSettings>(_engine->TweenManager(),
                                                 ComfortSettings::Overrides{_options.mute, _options.reducedMotion});
    // Every sound of the game is played through the gate from here on.
    _soundGate = std::make_unique<SoundGate>(_platform.sound, *_comfort);
    _platform.sound = _soundGate.get();
    GameAccessibility::Install(*_engine, _platform.localization);
}

void App::ResolveSettings(const AppEnvironment& environment) {
    AppSettings::Sources sources;
    if (!_options.apiUrl.isEmpty()) sources.commandLine["api-url"] = _options.apiUrl.toStdString();
    if (!_options.socketUrl.isEmpty()) sources.commandLine["socket-url"] = _options.socketUrl.toStdString();
    if (!_options.joinLink.isEmpty()) {
        const JoinLink::Parsed link = JoinLink::Parse(_options.joinLink.toStdString());
        if (!link.ok()) {
            _joinLinkProblem = JoinLink::ProblemText(link.problem);
            CustomLog::LogWarning(TAG, std::string("Join link refused (") + _joinLinkProblem + "); the servers stay as set");
        } else {
            _pendingJoinPin = link.pin;
            // The link's server is the one this room lives on: it goes over every other source.
            if (!link.socketUrl.empty()) {
                sources.commandLine["socket-url"] = link.socketUrl;
                sources.commandLine["api-url"] = link.apiUrl;
            }
            CustomLog::Log(TAG, "Join link to room " + link.pin +
                                    (link.socketUrl.empty() ? std::string() : " on " + link.socketUrl));
        }
    }
    sources.environment = environment.environment ? *environment.environment : AppSettings::ProcessEnvironment();
    if (_platform.device) sources.settingsFile = _platform.device->ConfigPath() + "/settings.ini";
    _settings = AppSettings::Resolve(sources);
    AppSettings::SetCurrent(_settings);
    CustomLog::Log(TAG, "REST " + _settings.apiUrl + ", socket " + _settings.socketUrl + _settings.socketPath);
}

void App::BuildState() {
    DataManager::Options options;
    options.share = _platform.share;
    _dataManager = std::make_unique<DataManager>(*_platform.device, options);
    _dataManager->SetScreenCapture([this] { return _engine->RenderToImage(); });

    // The long-lived components sit on elements of their own, ahead of every screen.
    engine::Element* canvas = _engine->Root();
    engine::Element* managers = canvas->AddChild(QStringLiteral("Managers"));
    managers->Stretch();
    _gameManager = managers->AddChild(QStringLiteral("GameManager"))->AddComponent<GameManager>();
    _socketHandlerManager =
        managers->AddChild(QStringLiteral("SocketHandlerManager"))->AddComponent<SocketHandlerManager>();
    _viewManager = managers->AddChild(QStringLiteral("ViewManager"))->AddComponent<ViewManager>();
    // Device services; the safe area fits the camera before any view measures the canvas.
    StartupServices::Install(managers, _platform);
}

void App::BuildViews() {
    engine::Element* canvas = _engine->Root();
    ViewManager::Views v;
    v.mainCanvas = canvas;

    // One line per screen, in drawing order. A screen layer puts its real view in by registering
    // a factory under the view's class name (ViewRegistry::Register, from main); until then the
    // placeholder stands in. Only the start-up screen is built now; the others when first used
    // (shown, found by path) or one by one after the first frame (BuildPendingViews).
    auto view = [this, canvas](const char* className, const char* role, const char* icon,
                               std::optional<GameState> state, Lang language, int accent) {
        LazyView lazy = LazyView::Deferred([this, canvas, className, role, icon, state, language, accent] {
            const int before = canvas->ChildCount();
            engine::Element* root = ViewRegistry::BuildOr(className, canvas, [&] {
                return Placeholder(canvas, className, role, icon, state, language, accent);
            });
            PlaceLateView(className, before);
            return root;
        });
        _lazyViews.push_back({className, lazy});
        return lazy;
    };
    v.splashView = SplashView::Create(canvas)->GetElement();
    v.enterPlayerView = view("EnterPlayerView", "Player entry", "ui/icon-camera", GameState::Menu, Lang::VisibleAnimated, 1);
    v.levelSelectorView = view("LevelSelectorView", "Level choice", "ui/icon-lightning", GameState::Menu, Lang::Hidden, 3);
    v.themeSelectorView = view("ThemeSelectorView", "Theme choice", "ui/icon-star", GameState::Menu, Lang::Leave, 4);
    v.lobbyView = view("LobbyView", "Lobby", "ui/icon-people", std::nullopt, Lang::Hidden, 5);
    v.anonymousMode = view("AnonymousGameMode", "Anonymous question", "ui/icon-eye-off", GameState::Game, Lang::Hidden, 0);
    v.exposedGameMode = view("ExposedGameMode", "Exposed question", "ui/icon-eye", GameState::Game, Lang::Hidden, 1);
    v.battleGameMode = view("BattleGameMode", "Battle question", "ui/icon-lightning", GameState::Game, Lang::Hidden, 5);
    v.ceremonyView = view("CeremonyView", "Ceremony", "ui/icon-trophy", GameState::Finish, Lang::Leave, 2);
    v.gameOverView = view("GameOverView", "Game over", "ui/icon-retry", GameState::Finish, Lang::Leave, 3);

    // The overlays: the PIN screen over the main views, the language button over both.
    v.joinGameView = ViewRegistry::BuildOr("JoinGameView", canvas,
                                           [&] { return PlaceholderJoinGameView::Create(canvas)->GetElement(); });
    v.joinGame = FindInterface<IJoinGameView>(v.joinGameView.Get());
    // Views built later go in before this, in their order.
    _lateViewsEnd = v.joinGameView.Get();
    auto* language = LanguageSelectorPopupView::Create(canvas);
    v.languageSelectorPopupView = language->GetElement();
    v.languageSelector = language;

    _viewManager->SetViews(v);
    // A path into a view not built yet ("LobbyView/btnContinue") builds it, hidden as ever.
    _engine->SetRootBuilder([this](QStringView name) {
        for (const auto& [className, lazy] : _lazyViews)
            if (!lazy.IsBuilt() && name == QLatin1String(className)) return lazy.Get() != nullptr;
        return false;
    });
}

void App::PlaceLateView(const char* className, int firstNew) {
    engine::Element* canvas = _engine->Root();
    // What the factory put on the canvas (the root, and anything it placed beside it) goes just
    // before the first element drawn after the view that exists: a later view already built, or
    // the overlays that follow every view.
    engine::Element* next = _lateViewsEnd;
    bool after = false;
    for (const auto& [name, lazy] : _lazyViews) {
        if (after) {
            if (engine::Element* built = lazy.IfBuilt()) {
                next = built;
                break;
            }
        } else if (!std::strcmp(name, className)) {
            after = true;
        }
    }
    if (!next || next->Parent() != canvas) return;
    std::vector<engine::Element*> added;
    for (int i = firstNew; i < canvas->ChildCount(); ++i) added.push_back(canvas->Child(i));
    for (engine::Element* e : added) e->SetSiblingIndex(next->SiblingIndex());
}

int App::BuildPendingViews(int count) {
    int built = 0;
    for (const auto& [className, lazy] : _lazyViews) {
        if (built >= count) break;
        if (lazy.IsBuilt()) continue;
        lazy.Get();
        ++built;
    }
    return built;
}

void App::WireServices(AppEnvironment& environment) {
    engine::Element* canvas = _engine->Root();
    // The popups go over every screen: the no-internet popup, then CommonView's overlays.
    NetworkChecker::Services watch;
    watch.reachability = _platform.reachability;
    watch.localization = _platform.localization;
    watch.gameManager = _gameManager;
    _networkChecker = NetworkChecker::Create(canvas, watch);
    _commonView = CommonView::Create(canvas, _platform.localization);

    _popups = std::make_unique<AppPopups>(_commonView, _networkChecker);
    _analytics = std::make_unique<GameAnalyticsHook>();

    ViewManager::Services views;
    views.device = _platform.device;
    views.data = _dataManager.get();
    _viewManager->SetServices(views);

    GameManager::Services game;
    game.reachability = _platform.reachability;
    game.popups = _popups.get();
    game.socket = _socketHandlerManager;
    game.navigation = _viewManager;
    game.analytics = _analytics.get();
    _gameManager->SetServices(game);

    SocketHandlerManager::Services socket;
    socket.popups = _popups.get();
    socket.navigation = _viewManager;
    socket.analytics = _analytics.get();
    socket.managerFactory = std::move(environment.socketManagerFactory);
    socket.socketUrl = _settings.socketUrl;
    socket.socketPath = _settings.socketPath;
    // The id (in the query) and the secret go out only once they are kept.
    socket.seatSecret = [device = _platform.device] {
        if (!device) return std::string();
        device->WaitKept();
        return device->SeatSecret();
    };
    _socketHandlerManager->SetServices(std::move(socket));
    StartupServices::Wire(*this);
}

QString App::WindowFile() const {
    const std::string folder = _platform.device ? _platform.device->ConfigPath() : std::string();
    return folder.empty() ? QString() : QString::fromStdString(folder) + QStringLiteral("/window.ini");
}

namespace {

// The logo as an icon, drawn from its SVG at the size asked for and kept by no one: the window
// system takes its sizes once (X copies them into a property of the window), and seven pixmaps
// of it held for the rest of the run were most of a megabyte. Not through the sprites' cache:
// a scaled window asks for its sizes times its scale (790 px for 256 at 3×), which would push
// the screens' art out of it. No bigger than the largest size listed.
class LogoIconEngine final : public QIconEngine {
public:
    explicit LogoIconEngine(std::shared_ptr<QSvgRenderer> logo) : _logo(std::move(logo)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        _logo->render(painter, QRectF(rect));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override { return QPixmap::fromImage(Picture(size)); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : SIDES) sizes.append(QSize(side, side));
        return sizes;
    }
    QIconEngine* clone() const override { return new LogoIconEngine(_logo); }
    QString key() const override { return QStringLiteral("whovote-logo"); }

private:
    static constexpr int SIDES[] = {16, 24, 32, 48, 64, 128, 256};
    QImage Picture(QSize size) const {
        const int side = std::min({size.width(), size.height(), SIDES[std::size(SIDES) - 1]});
        if (side <= 0) return {};
        QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        _logo->render(&p, QRectF(0, 0, side, side));
        return picture;
    }
    std::shared_ptr<QSvgRenderer> _logo;
};

} // namespace

QIcon App::AppIcon() {
    auto logo = std::make_shared<QSvgRenderer>(engine::Assets::Path(QStringLiteral("sprites/ui/logo.svg")));
    if (!logo->isValid()) {
        CustomLog::LogWarning(TAG, "the logo does not read; the window has no icon");
        return QIcon();
    }
    return QIcon(new LogoIconEngine(std::move(logo)));
}

// ---- Running ---------------------------------------------------------------------------------

void App::Boot() {
    if (_booted) return;
    _booted = true;
    // One frame: every component starts, then the navigator shows the start-up screen.
    _engine->Tick(1.0 / 60.0);
    if (!_options.debugShow.isEmpty()) DebugScenes::Show(*this, _options.debugShow);
    for (const QString& popup : _options.debugPopups) DebugScenes::Raise(*this, popup);
}

void App::Start() {
    Boot();
    _later = std::make_unique<QObject>();
    // Once the first frame is drawn (headless: ticked), on the next turn of the event loop, so
    // that frame reaches the screen first.
    auto afterFirstFrame = [this] { QTimer::singleShot(0, _later.get(), [this] { AfterFirstFrame(); }); };
    if (!_options.headless) {
        _window = std::make_unique<engine::EngineWindow>(*_engine);
        // "Whovote — alice": several players on one desktop tell their windows apart.
        if (_options.profile != QLatin1String("default"))
            _window->setTitle(QStringLiteral("Whovote \u2014 ") + _options.profile);
        WindowPlacement::Apply(*_window, double(_options.screenWidth) / _options.screenHeight, WindowFile());
        _window->SetFirstPaintCallback(afterFirstFrame);
        _window->show();
    } else {
        afterFirstFrame();
    }
    _driver = std::make_unique<engine::FrameDriver>(*_engine);
    _driver->Start();
}

void App::AfterFirstFrame() {
    // The window's mark (a logo drawn at seven sizes) and the font check only log or decorate.
    const QIcon icon = AppIcon();
    QGuiApplication::setWindowIcon(icon);
    if (_window) _window->setIcon(icon);
    if (_fontLoad.joinable()) _fontLoad.join();
    engine::Fonts::RegisterAll();
    if (_qtPlatform) _qtPlatform->StartDeferred();
    BuildViewsLater();
}

void App::BuildViewsLater() {
    // One view per turn of the event loop, so frames and input keep their pace meanwhile.
    if (BuildPendingViews(1) > 0) QTimer::singleShot(0, _later.get(), [this] { BuildViewsLater(); });
}

bool App::SaveScreenshot(const QString& path, double settleSeconds) {
    engine::Fonts::RegisterAll(); // warns when a face the screens use is missing
    Boot();
    _engine->Advance(settleSeconds);
    const QImage image = _engine->RenderToImage().convertToFormat(QImage::Format_RGB32);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "whovote: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(image) || !file.commit()) {
        std::fprintf(stderr, "whovote: cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}
