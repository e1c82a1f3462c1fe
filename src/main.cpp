#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/render/RenderMemory.h"

#include <QGuiApplication>
#include <cstdio>
#include <memory>

#ifdef WHOVOTE_HAS_AUTOMATION
#include "automation/StdioAutomation.h"
#endif
#ifdef WHOVOTE_HAS_SETUP_VIEWS
#include "setup/SetupViews.h"
#endif
#ifdef WHOVOTE_HAS_PLAY_VIEWS
#include "play/PlayViews.h"
#endif
#ifdef WHOVOTE_HAS_END_VIEWS
#include "end/EndViews.h"
#endif

// Each screen layer puts its real views in place of the frame's placeholders.
static void RegisterScreens() {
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

int main(int argc, char** argv) {
    engine::RenderMemory::ConfigureAllocator();
    if (!CommandLine::PrepareEnvironment(argc, argv)) return 1;
    // The few patterns checked (command line, links, language codes) are short: the regular
    // expression compiler's JIT would only add its pages to every game.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT")) qputenv("QT_ENABLE_REGEXP_JIT", "0");
    // No QApplication: nothing here is a widget (the gallery's file dialog runs in its own
    // process), and Qt Widgets would cost its pages in every game.
    QGuiApplication qtApp(argc, argv);
    // The name the per-profile folders (QStandardPaths) are made from.
    QGuiApplication::setApplicationName(QStringLiteral("whovote"));
    // No display name: Qt would add it to every window title ("Whovote — alice — Whovote").
    QGuiApplication::setApplicationVersion(QStringLiteral(WHOVOTE_VERSION));
    // The desktop entry it was started from (its icon in the task bar on Wayland). The mark is
    // set by the App once its first frame is drawn.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.whovote.Whovote"));

    CommandLine commandLine;
    const auto options = commandLine.Parse(QGuiApplication::arguments());
    if (!options) return 2;

    RegisterScreens();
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
    return QGuiApplication::exec();
}
