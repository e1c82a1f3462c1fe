#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <optional>

// What the command line asked for. Add a field here and its option in CommandLine.
struct CommandLineOptions {
    bool headless = false;
    bool automation = false; // requests on stdin, answers on stdout (src/automation)
    QString screenshotPath; // non-empty: render the current screen to this PNG and exit
    int screenWidth = 1284;
    int screenHeight = 2778;
    QMarginsF safeArea; // left, top, right, bottom
};

// Parses the command line with QCommandLineParser. `--help` and `--version` print and exit
// from Parse; a bad value prints what is wrong and answers nothing (exit code 2).
class CommandLine {
public:
    CommandLine();

    // Before QGuiApplication exists: a headless run (or a screenshot) must pick the offscreen
    // platform, and a windowed run without a display should say so rather than abort.
    // Answers false when the app cannot start (the message is printed).
    static bool PrepareEnvironment(int argc, char** argv);

    std::optional<CommandLineOptions> Parse(const QStringList& arguments);
    QCommandLineParser& Parser() { return _parser; }

    // Parsing helpers, shared with tests: "1080x1920" and "0,96,0,64".
    static std::optional<QSize> ParseScreenSize(const QString& text);
    static std::optional<QMarginsF> ParseSafeArea(const QString& text);

private:
    QCommandLineParser _parser;
    QCommandLineOption _headless;
    QCommandLineOption _automation;
    QCommandLineOption _screenshot;
    QCommandLineOption _screen;
    QCommandLineOption _safeArea;
};
