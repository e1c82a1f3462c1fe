// Runs the game headless against a live server until the start-up sequence ends, then saves a
// screenshot of where it ended: the player-entry screen or the update popup. The game's own
// command line options (--api-url, --screen, --safe-area, --lang, --profile) are passed through;
// WHOVOTE_SHOT_OUT names the PNG and WHOVOTE_SHOT_EXPECT says where it must end ("enter" or
// "update"); WHOVOTE_SHOT_LANGUAGE_POPUP=1 opens the language popup once there. Exit code 0 when it got there and the file was written.
#include "app/App.h"
#include "app/language/LanguageSelectorPopupView.h"
#include "app/CommandLine.h"
#include "app/navigation/ViewManager.h"
#include "app/popups/CommonView.h"
#include "engine/components/Text.h"
#include "engine/core/Element.h"
#include "platform/ILocalization.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

bool ReachedPlayerEntry(App& app) { return app.GetViewManager().CurrentViewName() == QStringLiteral("EnterPlayerView"); }

bool ShowsUpdatePopup(App& app) {
    CommonView& popups = app.GetCommonView();
    if (!popups.IsInfoPopupVisible() || !popups.GetParts().txtInformation) return false;
    const auto* text = popups.GetParts().txtInformation->GetComponent<engine::Text>();
    const platform::ILocalization* localization = app.GetPlatform().localization;
    const QString expected = QString::fromStdString(localization ? localization->Translate("Update Available")
                                                                 : std::string("Update Available"));
    return text && text->GetText() == expected;
}

} // namespace

int main(int argc, char** argv) {
    if (!CommandLine::PrepareEnvironment(argc, argv)) return 1;
    QGuiApplication qtApp(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Whovote"));
    QGuiApplication::setApplicationVersion(QStringLiteral(WHOVOTE_VERSION));

    const QString out = qEnvironmentVariable("WHOVOTE_SHOT_OUT");
    const bool openLanguagePopup = qEnvironmentVariableIntValue("WHOVOTE_SHOT_LANGUAGE_POPUP") == 1;
    const QString expect = qEnvironmentVariable("WHOVOTE_SHOT_EXPECT", QStringLiteral("enter"));
    const int timeoutMs = qEnvironmentVariableIntValue("WHOVOTE_SHOT_TIMEOUT_MS") > 0
                              ? qEnvironmentVariableIntValue("WHOVOTE_SHOT_TIMEOUT_MS")
                              : 30000;
    if (out.isEmpty() || (expect != QStringLiteral("enter") && expect != QStringLiteral("update"))) {
        std::fprintf(stderr, "startup_screenshot: set WHOVOTE_SHOT_OUT and WHOVOTE_SHOT_EXPECT=enter|update\n");
        return 2;
    }

    CommandLine commandLine;
    QStringList arguments = QGuiApplication::arguments();
    if (!arguments.contains(QStringLiteral("--headless"))) arguments << QStringLiteral("--headless");
    const auto options = commandLine.Parse(arguments);
    if (!options) return 2;

    App app(*options);
    app.Start();

    int code = 1;
    QElapsedTimer clock;
    clock.start();
    qint64 reachedAt = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool reached = expect == QStringLiteral("enter") ? ReachedPlayerEntry(app) : ShowsUpdatePopup(app);
        if (reached && reachedAt < 0) {
            reachedAt = clock.elapsed();
            std::fprintf(stderr, "startup_screenshot: reached \"%s\" after %lld ms\n", qPrintable(expect),
                         static_cast<long long>(reachedAt));
            if (openLanguagePopup && LanguageSelectorPopupView::Instance)
                LanguageSelectorPopupView::Instance->LanguagePopupVisible(true);
        }
        // Let the arrival animations finish before the picture is taken.
        if (reachedAt >= 0 && clock.elapsed() - reachedAt > 1500) {
            code = app.SaveScreenshot(out, 0.0) ? 0 : 1;
            QGuiApplication::quit();
        } else if (reachedAt < 0 && clock.elapsed() > timeoutMs) {
            std::fprintf(stderr, "startup_screenshot: \"%s\" not reached in %d ms (current view %s, popup %s)\n",
                         qPrintable(expect), timeoutMs, qPrintable(app.GetViewManager().CurrentViewName()),
                         app.GetCommonView().IsInfoPopupVisible() ? "shown" : "none");
            app.SaveScreenshot(out, 0.0);
            QGuiApplication::quit();
        }
    });
    poll.start(50);
    QGuiApplication::exec();
    return code;
}
