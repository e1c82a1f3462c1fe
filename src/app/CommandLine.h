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
    QString profile = QStringLiteral("default"); // an independent player: own preferences, id, cache
    QString apiUrl;    // non-empty: the REST base for this run (over environment and settings file)
    QString socketUrl; // non-empty: the socket server for this run
    // Non-empty: the app language for this run. Nothing is stored: the stored language stays
    // as it was, and the game reads this one until the player picks a language in the game.
    QString language;
    // Non-empty: a room's link (whovote://join/PIN?server=… or http://server/join/PIN) as it
    // was given. The App checks it: a good one points this run at its server and takes the
    // player into the room, a bad one is explained in a popup.
    QString joinLink;
    // For this run only, over the stored settings until the player flips the toggle in the game.
    bool mute = false;
    bool reducedMotion = false;
    // Debug (hidden from --help, see src/app/README.md): a screen to show and popups to raise
    // once the start-up screen is up, to look at them in a screenshot.
    QString debugShow;
    QStringList debugPopups;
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
    // A profile name is a folder name: letters, digits, "-" and "_", 1 to 64 of them.
    static bool IsValidProfile(const QString& text);
    // A language code as the game stores it: two or three lower-case letters.
    static bool IsValidLanguageCode(const QString& text);
    // An absolute address with a host and one of the given schemes.
    static bool IsValidAddress(const QString& text, const QStringList& schemes);

private:
    QCommandLineParser _parser;
    QCommandLineOption _headless;
    QCommandLineOption _automation;
    QCommandLineOption _screenshot;
    QCommandLineOption _screen;
    QCommandLineOption _safeArea;
    QCommandLineOption _profile;
    QCommandLineOption _apiUrl;
    QCommandLineOption _socketUrl;
    QCommandLineOption _lang;
    QCommandLineOption _join;
    QCommandLineOption _mute;
    QCommandLineOption _reducedMotion;
    QCommandLineOption _debugShow;
    QCommandLineOption _debugPopup;
};
