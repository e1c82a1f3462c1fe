// The frame cost of each screen: the real App (platform, state, views, overlays) built
// headless, one screen shown with the debug --show path, its entry animation settled, then
// frames ticked at 60 Hz by hand (the clock automation and tests use) and each one painted
// into a phone-sized image as a window would. Two figures per screen: the tick alone
// (behaviours, routines, tweens, layout) and the tick with the paint.
//
// The REST and socket addresses point at a closed port: no screen here waits on a server, and
// the start-up screen's own sequence shows its "Something went wrong!" popup, as it would.

#include "app/App.h"
#include "app/DebugScenes.h"
#include "engine/Engine.h"

#ifdef WHOVOTE_HAS_SETUP_VIEWS
#include "setup/SetupViews.h"
#endif
#ifdef WHOVOTE_HAS_PLAY_VIEWS
#include "play/PlayViews.h"
#endif
#ifdef WHOVOTE_HAS_END_VIEWS
#include "end/EndViews.h"
#endif

#include <QGuiApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr double FRAME = 1.0 / 60.0;

std::unique_ptr<App> MakeApp(const QString& view) {
    CommandLineOptions o;
    o.headless = true;
    o.profile = QStringLiteral("bench");
    o.apiUrl = QStringLiteral("http://127.0.0.1:9/api/v1");
    o.socketUrl = QStringLiteral("http://127.0.0.1:9");
    o.language = QStringLiteral("en");
    if (view != QStringLiteral("SplashView")) o.debugShow = view;
    auto app = std::make_unique<App>(o);
    app->Boot();
    app->GetEngine().Advance(2.0, FRAME); // entry animations done
    return app;
}

void Frame(benchmark::State& state, const QString& view, bool paint) {
    auto app = MakeApp(view);
    engine::Engine& engine = app->GetEngine();
    QImage target(1284, 2778, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        engine.Tick(FRAME);
        if (paint) {
            QPainter p(&target);
            engine.Render(p, QRectF(0, 0, target.width(), target.height()));
        }
        benchmark::ClobberMemory();
    }
}

void RegisterScreens() {
#ifdef WHOVOTE_HAS_SETUP_VIEWS
    RegisterSetupViews();
#endif
#ifdef WHOVOTE_HAS_PLAY_VIEWS
    RegisterPlayViews();
#endif
#ifdef WHOVOTE_HAS_END_VIEWS
    RegisterEndViews();
#endif
}

} // namespace

int main(int argc, char** argv) {
    // Folders of a throw-away profile, before Qt reads them.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(home.path()).filePath(QStringLiteral("cache")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication qtApp(qtArgc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("whovote-bench"));
    RegisterScreens();

    for (const QString& view : DebugScenes::ViewNames()) {
        const std::string name = view.toStdString();
        benchmark::RegisterBenchmark(("tick/" + name).c_str(), [view](benchmark::State& s) { Frame(s, view, false); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("tick+paint/" + name).c_str(), [view](benchmark::State& s) { Frame(s, view, true); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
