#include "app/App.h"
#include "app/CommandLine.h"

#include <QApplication>
#include <cstdio>
#include <memory>

#ifdef WHOVOTE_HAS_AUTOMATION
#include "automation/StdioAutomation.h"
#endif

int main(int argc, char** argv) {
    if (!CommandLine::PrepareEnvironment(argc, argv)) return 1;
    // A QApplication, not a QGuiApplication: the desktop gallery picker is a file dialog.
    QApplication qtApp(argc, argv);
    // The name the per-profile folders (QStandardPaths) are made from.
    QApplication::setApplicationName(QStringLiteral("whovote"));
    QApplication::setApplicationDisplayName(QStringLiteral("Whovote"));
    QApplication::setApplicationVersion(QStringLiteral(WHOVOTE_VERSION));

    CommandLine commandLine;
    const auto options = commandLine.Parse(QApplication::arguments());
    if (!options) return 2;

    App app(*options);
    if (!options->screenshotPath.isEmpty()) return app.SaveScreenshot(options->screenshotPath) ? 0 : 1;
#ifndef WHOVOTE_HAS_AUTOMATION
    if (options->automation) {
        std::fputs("whovote: this build has no automation driver (src/automation)\n", stderr);
        return 2;
    }
#endif
    app.Start();
#ifdef WHOVOTE_HAS_AUTOMATION
    // Declared after the app, so it goes first: it holds references into the app.
    std::unique_ptr<automation::StdioAutomation> automation;
    if (options->automation) automation = automation::StdioAutomation::Start(app);
#endif
    return QApplication::exec();
}
