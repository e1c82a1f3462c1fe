#include "app/CommandLine.h"

#include <QRegularExpression>
#include <QSize>
#include <cstdio>
#include <cstring>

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
                QStringLiteral("L,T,R,B")) {
    _parser.setApplicationDescription(QStringLiteral("Whovote: the party game of who would vote for whom."));
    _parser.addHelpOption();
    _parser.addVersionOption();
    _parser.addOption(_headless);
    _parser.addOption(_automation);
    _parser.addOption(_screenshot);
    _parser.addOption(_screen);
    _parser.addOption(_safeArea);
}

bool CommandLine::PrepareEnvironment(int argc, char** argv) {
    bool headless = false;
    bool informational = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--headless") || !std::strcmp(a, "--screenshot") || !std::strncmp(a, "--screenshot=", 13))
            headless = true;
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h") || !std::strcmp(a, "--version") || !std::strcmp(a, "-v"))
            informational = true;
    }
    if (headless || informational) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
#if defined(Q_OS_LINUX)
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
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{2,5})\\s*[xX]\\s*(\\d{2,5})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
    // A phone screen, not a typo: 100 to 8000 pixels a side.
    if (w < 100 || h < 100 || w > 8000 || h > 8000) return std::nullopt;
    return QSize(w, h);
}

std::optional<QMarginsF> CommandLine::ParseSafeArea(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || v[i] < 0 || v[i] > 4000) return std::nullopt;
    }
    return QMarginsF(v[0], v[1], v[2], v[3]);
}

std::optional<CommandLineOptions> CommandLine::Parse(const QStringList& arguments) {
    _parser.process(arguments); // --help, --version and unknown options end the process here
    CommandLineOptions o;
    o.headless = _parser.isSet(_headless);
    o.automation = _parser.isSet(_automation);
    if (_parser.isSet(_screenshot)) {
        o.screenshotPath = _parser.value(_screenshot);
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
    return o;
}
