#include "app/App.h"
#include "app/CommandLine.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
    if (!CommandLine::PrepareEnvironment(argc, argv)) return 1;
    QGuiApplication qtApp(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Whovote"));
    QGuiApplication::setApplicationVersion(QStringLiteral(WHOVOTE_VERSION));

    CommandLine commandLine;
    const auto options = commandLine.Parse(QGuiApplication::arguments());
    if (!options) return 2;

    App app(*options);
    if (!options->screenshotPath.isEmpty()) return app.SaveScreenshot(options->screenshotPath) ? 0 : 1;
    app.Start();
    return QGuiApplication::exec();
}
