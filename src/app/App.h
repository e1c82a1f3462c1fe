#pragma once

#include "app/CommandLine.h"
#include "app/core/AppSettings.h"
#include "app/navigation/LazyView.h"
#include "engine/core/IWallClock.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "platform/Platform.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
class Element;
class Engine;
class EngineWindow;
class FrameDriver;
class IWallClock;
} // namespace engine
namespace platform { class QtPlatform; }

class AppPopups;
class ComfortSettings;
class CommonView;
class DataManager;
class GameAnalyticsHook;
class GameManager;
class IGameAnalytics;
class IPopups;
class LanguageOverridePreferences;
class NetworkChecker;
class SoundGate;
class ViewManager;

// What a test (or the automation driver) swaps when it builds an App. Everything left empty is
// the real thing.
struct AppEnvironment {
    // Services to use instead of the Qt ones, not owned (a FakePlatform's Bundle()).
    std::optional<platform::Platform> platform;
    // The wall clock; tests pass an engine::ManualWallClock that moves with the frames.
    std::unique_ptr<engine::IWallClock> wallClock;
    // Builds the socket connection (tests: one over a scripted engine).
    SocketHandlerManager::ManagerFactory socketManagerFactory;
    // The WHOVOTE_... variables the settings read; none: the process environment.
    std::optional<std::map<std::string, std::string>> environment;
};

// The running game and its composition root: the platform services, preferences, settings,
// the game state, the socket connection, the views and the overlays, wired to each other. One at
// a time; Instance() is it, cleared when it goes, so a test can build a fresh App.
//
// The views are declared in BuildViews(), in drawing order; a screen that is not written yet is a
// placeholder with the real view's root name. Replacing one is one line there. Only the start-up
// screen (and the overlays) are built at once; every other view is built, hidden, the first time
// it is used (shown, or found by path), or after the first frame, one per event-loop turn.
class App {
public:
    explicit App(const CommandLineOptions& options, AppEnvironment environment = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App* Instance() { return _instance; }

    // ---- What the app is made of --------------------------------------------------------------
    engine::Engine& GetEngine() { return *_engine; }
    const CommandLineOptions& Options() const { return _options; }
    bool IsHeadless() const { return _options.headless; }
    // The services in use (Qt or injected); preferences as the game sees them.
    const platform::Platform& GetPlatform() const { return _platform; }
    // The Qt services when the App built them (automation hooks); null with injected services.
    platform::QtPlatform* GetQtPlatform() const { return _qtPlatform.get(); }
    const AppSettings& Settings() const { return _settings; }
    DataManager& GetDataManager() { return *_dataManager; }
    GameManager& GetGameManager() { return *_gameManager; }
    SocketHandlerManager& GetSocketHandlerManager() { return *_socketHandlerManager; }
    ViewManager& GetViewManager() { return *_viewManager; }
    CommonView& GetCommonView() { return *_commonView; }
    NetworkChecker& GetNetworkChecker() { return *_networkChecker; }
    // Sound and reduced motion, as stored and as this run's options set them.
    ComfortSettings& GetComfortSettings() { return *_comfort; }
    // The overlays as the game state sees them.
    IPopups& GetPopups();

    // Plugs in the analytics tracker for the game events (enter, complete, exit); null unplugs.
    // Until one is plugged in the events are logged and dropped.
    void SetGameAnalytics(IGameAnalytics* tracker);

    // ---- A room's link (--join) -------------------------------------------------------------
    // The room a checked link sent the player to, until the PIN screen takes it; empty: none.
    const std::string& PendingJoinPin() const { return _pendingJoinPin; }
    std::string TakePendingJoinPin() { return std::exchange(_pendingJoinPin, {}); }
    // The translation key that explains why the link was refused, handed out once; empty: none.
    std::string TakeJoinLinkProblem() { return std::exchange(_joinLinkProblem, {}); }

    // ---- Running --------------------------------------------------------------------------------
    // Runs the first frame (every component starts, the start-up screen shows) and applies the
    // debug --show/--popup requests. Start and SaveScreenshot call it; safe to call again.
    void Boot();
    // Shows the window (unless headless) and starts ticking in real time.
    void Start();
    // Lets the current screen settle for `settleSeconds` of hand-ticked frames, then writes it
    // at the virtual size as a PNG. Answers false (with a message) when the file cannot be
    // written.
    bool SaveScreenshot(const QString& path, double settleSeconds = 2.0);

    // Builds up to `count` of the views that are still waiting to be built, in drawing order;
    // answers how many it built (0: all are built).
    int BuildPendingViews(int count = 1);

    // The app's mark at the usual icon sizes (window, task bar).
    static QIcon AppIcon();

private:
    void BuildPlatform(AppEnvironment& environment);
    void BindPreferences();
    void BuildComfort();
    void ResolveSettings(const AppEnvironment& environment);
    void BuildState();
    void BuildViews();
    void WireServices(AppEnvironment& environment);
    // Moves a view built late to its place in the drawing order.
    void PlaceLateView(const char* className, int firstNewChild);
    // What waits until the first frame is drawn: the window icon, the font check, the
    // platform's deferred services, then the views not built yet, one per event-loop turn.
    void AfterFirstFrame();
    void BuildViewsLater();
    // The profile's window.ini (the window's last place and size); empty without a device.
    QString WindowFile() const;

    static inline App* _instance = nullptr;

    CommandLineOptions _options;
    std::unique_ptr<platform::QtPlatform> _qtPlatform;
    platform::Platform _platform;
    std::unique_ptr<LanguageOverridePreferences> _languageOverride;
    std::unique_ptr<ComfortSettings> _comfort;
    std::unique_ptr<SoundGate> _soundGate;
    AppSettings _settings;
    std::unique_ptr<DataManager> _dataManager;
    std::unique_ptr<AppPopups> _popups;
    std::unique_ptr<GameAnalyticsHook> _analytics;
    std::unique_ptr<engine::Engine> _engine;
    std::unique_ptr<engine::EngineWindow> _window;
    std::unique_ptr<engine::FrameDriver> _driver;
    std::unique_ptr<QObject> _later; // the context of the work after the first frame
    std::thread _fontLoad;           // the system's font list, read while the app is built

    // Components live on elements of the engine's canvas and go with it.
    GameManager* _gameManager = nullptr;
    SocketHandlerManager* _socketHandlerManager = nullptr;
    ViewManager* _viewManager = nullptr;
    CommonView* _commonView = nullptr;
    NetworkChecker* _networkChecker = nullptr;
    bool _booted = false;
    // The views built on demand, in drawing order, and the first element drawn after them all.
    std::vector<std::pair<const char*, LazyView>> _lazyViews;
    engine::Element* _lateViewsEnd = nullptr;
    std::string _pendingJoinPin;
    std::string _joinLinkProblem;
};
