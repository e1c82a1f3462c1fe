/*
 * Turns the program's arguments into a CommandLineOptions, or into one message on standard error
 * and no result. It works in two steps: PrepareEnvironment scans the raw argv and may set
 * QT_QPA_PLATFORM, which Qt reads while its GUI application object is built, so that call has to
 * come first; Parse then runs Qt's parser and checks the values one after another, stopping at the
 * first bad one. The checkers between them hold the accepted formats and print nothing, which
 * leaves the wording of the messages to Parse. The option objects built in the constructor are
 * also the keys with which Parse asks what was given.
 */
#include "app/CommandLine.h"

#include "app/DebugScenes.h"

#include <QRegularExpression>
#include <QSize>
#include <QUrl>
#include <tuple>
#include <cstdio>
#include <cstring>

// An option with a third argument, the value's name, takes a value; the others are plain switches.
// None is given a default here, so Parse asks isSet before it overwrites a field.
CommandLine::CommandLine()
    : _headless(QStringLiteral("headless"), QStringLiteral("Run without a window (offscreen).")),
      _automation(QStringLiteral("automation"),
                  QStringLiteral("Read automation requests (JSON lines) from standard input and answer on standard output.")),
      _screenshot(QStringLiteral("screenshot"),
                  QStringLiteral("Render the current screen at the virtual size to FILE (PNG) and exit."),
                  QStringLiteral("FILE")),
      _screen(QStringLiteral("screen"), QStringLiteral("Virtual phone screen size in pixels (default 1284x2778)."),
              QStringLiteral("WxH")),
      _safeArea(QStringLiteral("safe-area"), QStringLiteral("Safe-area insets in pixels (default 0,0,0,0)."),
                QStringLiteral("L,T,R,B")),
      _profile(QStringLiteral("profile"),
               QStringLiteral("Play as an independent player with its own preferences, device id and cache (default: default)."),
               QStringLiteral("NAME")),
      _apiUrl(QStringLiteral("api-url"), QStringLiteral("REST server base address for this run, e.g. http://127.0.0.1:3000/api/v1."),
              QStringLiteral("URL")),
      _socketUrl(QStringLiteral("socket-url"), QStringLiteral("Game socket server address for this run, e.g. http://127.0.0.1:3000."),
                 QStringLiteral("URL")),
      _lang(QStringLiteral("lang"),
            QStringLiteral("App language for this run (da, de, en, ...); the stored language is left as it is."),
            QStringLiteral("CODE")),
      _join(QStringLiteral("join"),
            QStringLiteral("Join the room of this link (whovote://join/PIN?server=URL or http://SERVER/join/PIN): "
                           "this run uses the link's server and goes from player entry straight into the room."),
            QStringLiteral("LINK")),
      _mute(QStringLiteral("mute"), QStringLiteral("No sound for this run; the stored sound setting is left as it is.")),
      _reducedMotion(QStringLiteral("reduced-motion"),
                     QStringLiteral("Reduced motion for this run; the stored setting is left as it is.")),
      _debugShow(QStringLiteral("show"), QStringLiteral("Debug: show this screen after start-up."), QStringLiteral("VIEW")),
      _debugPopup(QStringLiteral("popup"), QStringLiteral("Debug: raise this popup after start-up (repeatable)."),
                  QStringLiteral("STATE")) {
    // The help text lists the options in the order they are added here.
    _parser.setApplicationDescription(QStringLiteral("Whovote: the party game of who would vote for whom."));
    _parser.addHelpOption();
    _parser.addVersionOption();
    _parser.addOption(_headless);
    _parser.addOption(_automation);
    _parser.addOption(_screenshot);
    _parser.addOption(_screen);
    _parser.addOption(_safeArea);
    _parser.addOption(_profile);
    _parser.addOption(_apiUrl);
    _parser.addOption(_socketUrl);
    _parser.addOption(_lang);
    _parser.addOption(_join);
    // What the desktop passes when a whovote: link is opened (the desktop entry's "%u").
    _parser.addPositionalArgument(QStringLiteral("link"), QStringLiteral("A room's link, as --join takes it."),
                                  QStringLiteral("[LINK]"));
    _parser.addOption(_mute);
    _parser.addOption(_reducedMotion);
    // The parser keeps its own copy of an option, so the flags must be set before addOption; set
    // afterwards they would not reach the help text. Hidden options are still parsed as usual.
    _debugShow.setFlags(QCommandLineOption::HiddenFromHelp);
    _debugPopup.setFlags(QCommandLineOption::HiddenFromHelp);
    _parser.addOption(_debugShow);
    _parser.addOption(_debugPopup);
}

// Answers false when the program should not go on to create its window, with the reason already
// printed. It compares plain C strings because the parser's work comes later, so the spellings
// here have to stay in step with the options declared above.
bool CommandLine::PrepareEnvironment(int argc, char** argv) {
    bool headless = false;
    bool informational = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // 13 is the length of "--screenshot=", so "--screenshot=out.png" matches by its prefix,
        // while "--screenshot out.png" matches by the exact comparison.
        if (!std::strcmp(a, "--headless") || !std::strcmp(a, "--screenshot") || !std::strncmp(a, "--screenshot=", 13))
            headless = true;
        // Help and version print text and leave, so they get the offscreen platform too and work
        // without a display.
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h") || !std::strcmp(a, "--version") || !std::strcmp(a, "-v"))
            informational = true;
    }
    if (headless || informational) {
        // A platform the user has already chosen is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
#if defined(Q_OS_LINUX)
    // A variable that is set but empty counts as missing. With QT_QPA_PLATFORM set the test is
    // skipped, since the chosen platform may need neither display variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("whovote: no display found (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                   "Run it headless instead: whovote --headless [--screenshot out.png]\n",
                   stderr);
        return false;
    }
#endif
    return true;
}

std::optional<QSize> CommandLine::ParseScreenSize(const QString& text) {
    // At most five digits a side keeps toInt far from overflow; the real range is tested below.
    // "1080 X 1920" gives 1080 by 1920, "1080x" does not match, and "99x800" matches but fails the
    // range.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{2,5})\\s*[xX]\\s*(\\d{2,5})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
    // A phone screen, not a typo: 100 to 8000 pixels a side.
    if (w < 100 || h < 100 || w > 8000 || h > 8000) return std::nullopt;
    return QSize(w, h);
}

// The order is left, top, right, bottom, as QMarginsF takes it: "0,96,0,64" gives a top of 96 and
// a bottom of 64. Fractions are accepted.
std::optional<QMarginsF> CommandLine::ParseSafeArea(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    // split keeps empty parts, so "0,,0,0" still counts four and is refused below, when the empty
    // part does not convert to a number.
    if (parts.size() != 4) return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || v[i] < 0 || v[i] > 4000) return std::nullopt;
    }
    return QMarginsF(v[0], v[1], v[2], v[3]);
}

// Dots, slashes, spaces and the empty name are refused: "alice_2" passes, "../alice" does not.
bool CommandLine::IsValidProfile(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re.match(text).hasMatch();
}

// Checks the form alone, not whether a translation exists: "xx" passes, "EN" and "en-US" do not.
bool CommandLine::IsValidLanguageCode(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[a-z]{2,3}$"));
    return re.match(text).hasMatch();
}

// The schemes must be listed in lower case. The host test catches a bare "localhost:3000", which
// QUrl reads as the scheme "localhost" with no host.
bool CommandLine::IsValidAddress(const QString& text, const QStringList& schemes) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && schemes.contains(url.scheme().toLower());
}

// The first entry of the arguments is the program's name, which the parser skips. Options that are
// not given leave the defaults of CommandLineOptions in place.
std::optional<CommandLineOptions> CommandLine::Parse(const QStringList& arguments) {
    _parser.process(arguments); // --help, --version and unknown options end the process here
    CommandLineOptions o;
    o.headless = _parser.isSet(_headless);
    o.automation = _parser.isSet(_automation);
    o.mute = _parser.isSet(_mute);
    o.reducedMotion = _parser.isSet(_reducedMotion);
    if (_parser.isSet(_screenshot)) {
        o.screenshotPath = _parser.value(_screenshot);
        // Set after the --headless switch is read, so a screenshot run is headless either way,
        // matching the platform PrepareEnvironment picks for it.
        o.headless = true;
    }
    if (_parser.isSet(_screen)) {
        const auto size = ParseScreenSize(_parser.value(_screen));
        if (!size) {
            std::fprintf(stderr, "whovote: --screen wants WxH in pixels, such as 1080x1920 (got \"%s\")\n",
                         qPrintable(_parser.value(_screen)));
            return std::nullopt;
        }
        o.screenWidth = size->width();
        o.screenHeight = size->height();
    }
    if (_parser.isSet(_safeArea)) {
        const auto safe = ParseSafeArea(_parser.value(_safeArea));
        if (!safe) {
            std::fprintf(stderr, "whovote: --safe-area wants L,T,R,B in pixels, such as 0,96,0,64 (got \"%s\")\n",
                         qPrintable(_parser.value(_safeArea)));
            return std::nullopt;
        }
        o.safeArea = *safe;
    }
    if (_parser.isSet(_profile)) {
        o.profile = _parser.value(_profile);
        if (!IsValidProfile(o.profile)) {
            std::fprintf(stderr, "whovote: --profile wants letters, digits, - and _ (at most 64), such as alice (got \"%s\")\n",
                         qPrintable(o.profile));
            return std::nullopt;
        }
    }
    const QStringList web{QStringLiteral("http"), QStringLiteral("https")};
    const QStringList socket{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ws"), QStringLiteral("wss")};
    // Each row points into the result, so the loop below writes straight to its field; another
    // address option needs just a row here. The scheme lists differ: a ws address passes for
    // --socket-url and is refused for --api-url.
    const std::tuple<const QCommandLineOption*, QString*, const QStringList*, const char*> addresses[] = {
        {&_apiUrl, &o.apiUrl, &web, "--api-url wants an http(s) address, such as http://127.0.0.1:3000/api/v1"},
        {&_socketUrl, &o.socketUrl, &socket, "--socket-url wants an http(s) or ws(s) address, such as http://127.0.0.1:3000"},
    };
    for (const auto& [option, field, schemes, help] : addresses) {
        // An address that is not given is not checked, but one given as empty is, and fails.
        if (!_parser.isSet(*option)) continue;
        *field = _parser.value(*option);
        if (!IsValidAddress(*field, *schemes)) {
            std::fprintf(stderr, "whovote: %s (got \"%s\")\n", help, qPrintable(*field));
            return std::nullopt;
        }
    }
    if (_parser.isSet(_lang)) {
        o.language = _parser.value(_lang);
        if (!IsValidLanguageCode(o.language)) {
            std::fprintf(stderr, "whovote: --lang wants a language code such as en or fi (got \"%s\")\n",
                         qPrintable(o.language));
            return std::nullopt;
        }
    }
    // Checked by the App, which can explain a bad link in the game window (a link opened from
    // the desktop has no terminal to print to).
    const QStringList positional = _parser.positionalArguments();
    // Two links, or one beside --join, are refused rather than one being picked silently.
    if (positional.size() > 1 || (positional.size() == 1 && _parser.isSet(_join))) {
        std::fputs("whovote: give one room link, either with --join or on its own\n", stderr);
        return std::nullopt;
    }
    // At most one of the two sources is left after the check above, so the order of these tests
    // does not matter.
    if (_parser.isSet(_join)) o.joinLink = _parser.value(_join);
    else if (!positional.isEmpty()) o.joinLink = positional.front();
    if (_parser.isSet(_debugShow)) {
        o.debugShow = _parser.value(_debugShow);
        // An unknown name stops the start and prints the accepted ones.
        if (!DebugScenes::IsKnownView(o.debugShow)) {
            std::fprintf(stderr, "whovote: --show wants one of: %s\n", qPrintable(DebugScenes::ViewNames().join(", ")));
            return std::nullopt;
        }
    }
    // values returns every --popup in the order given, where value would return the last one;
    // without the option the list is empty and the loop does nothing.
    o.debugPopups = _parser.values(_debugPopup);
    for (const QString& popup : o.debugPopups) {
        if (!DebugScenes::IsKnownPopup(popup)) {
            std::fprintf(stderr, "whovote: --popup wants one of: %s\n", qPrintable(DebugScenes::PopupNames().join(", ")));
            return std::nullopt;
        }
    }
    return o;
}
