// The caller's cost of a preference write: one Set, and the burst of Sets the start-up makes,
// each followed by the event-loop turn the UI thread would run next. The files live in a
// temporary folder on the machine's real disk (WHOVOTE_BENCH_DIR to choose another), so a sync
// costs what it costs there.

#include "platform/qt/QtPreferences.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>

#include <memory>
#include <string>

namespace {

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "prefs_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

std::unique_ptr<QTemporaryDir> Folder() {
    const QByteArray where = qgetenv("WHOVOTE_BENCH_DIR");
    return where.isEmpty() ? std::make_unique<QTemporaryDir>()
                           : std::make_unique<QTemporaryDir>(QString::fromLocal8Bit(where) + "/prefs-XXXXXX");
}

// A profile's usual contents, so each rewrite is the size the game's file is.
void Fill(platform::QtPreferences& prefs) {
    prefs.SetString("PREF_PLAYER_NAME", "Åse the Bold");
    prefs.SetString("PREF_PLAYER_PFP_URL", "https://example.org/uploads/profile/0123456789abcdef.jpg");
    prefs.SetString("PREF_LANG_APP", "de");
    prefs.SetString("PREF_PUSH_TOKEN", std::string(64, 't'));
    prefs.SetInt("PREF_VIBRATION_ALLOWED", 1);
    prefs.SetInt("PREF_SOUND", 1);
    prefs.Save();
}

// Each iteration makes its Sets, then lets the event loop finish the turn (which hands them to
// the writer). Sets arriving faster than the disk writes go out together: `writes` per turn.
void SetsThenTurn(benchmark::State& state, const std::function<void(platform::QtPreferences&, int)>& set) {
    App();
    auto dir = Folder();
    platform::QtPreferences prefs((dir->path() + "/preferences.ini").toStdString());
    Fill(prefs);
    int n = 0;
    for (auto _ : state) {
        set(prefs, n++);
        QCoreApplication::processEvents();
    }
    prefs.Save();
    state.counters["writes"] = benchmark::Counter(prefs.Writes(), benchmark::Counter::kAvgIterations);
}

// One Set as a screen makes it (the PIN typed, a toggle), then the rest of the turn.
void BM_SetThenTurn(benchmark::State& state) {
    SetsThenTurn(state, [](platform::QtPreferences& prefs, int n) {
        prefs.SetString("PREF_GAME_PIN", std::to_string(100000 + (n % 900000)));
    });
}
BENCHMARK(BM_SetThenTurn)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the start-up writes in one go: vibration allowed, language, push token.
void BM_StartupBurstThenTurn(benchmark::State& state) {
    SetsThenTurn(state, [](platform::QtPreferences& prefs, int n) {
        prefs.SetInt("PREF_VIBRATION_ALLOWED", 1);
        prefs.SetString("PREF_LANG_APP", (n & 1) ? "de" : "fi");
        prefs.SetString("PREF_PUSH_TOKEN", std::string(64, char('a' + n % 26)));
    });
}
BENCHMARK(BM_StartupBurstThenTurn)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A read, for scale.
void BM_Get(benchmark::State& state) {
    App();
    auto dir = Folder();
    platform::QtPreferences prefs((dir->path() + "/preferences.ini").toStdString());
    Fill(prefs);
    for (auto _ : state) benchmark::DoNotOptimize(prefs.GetString("PREF_PLAYER_NAME"));
}
BENCHMARK(BM_Get)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
