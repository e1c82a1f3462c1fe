// sio-cat URL [options]: our Socket.IO client as a tool, like wscat for Socket.IO. Standard
// output carries one JSON object per line, flushed at once; logs go to standard error. Input
// lines are commands ({"emit":...}, {"reply":...}, {"disconnect":true}, {"connect":true},
// {"close":true}). Exit status: 0 after close or end of input, 1 when standard output fails,
// 2 for a usage error.

#include <cerrno>
#include <csignal>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>

#include "tools/sio-cat/SioCat.h"

namespace {

// A line longer than this is refused (and skipped up to its line break).
constexpr size_t MAX_LINE = 64 * 1024 * 1024;
// After a close the tool lingers this long so that the DISCONNECT and close frames go out.
constexpr int EXIT_GRACE_MS = 300;

// Hands back the exit status rather than exiting, so a check in main can end with `return
// Usage(...)` and the locals still unwind. The byte array from toLocal8Bit lives until the end of
// the fprintf statement, which keeps the pointer valid.
int Usage(const QString& message) {
    std::fprintf(stderr, "sio-cat: %s\n", message.toLocal8Bit().constData());
    return 2;
}

// Parses through 64 bits so that a value too large for int is refused, not wrapped: "3000000000"
// converts, then fails the INT_MAX test. Empty text and "12x" fail through `ok`. On failure `out`
// keeps its old value.
bool ParseInt(const QString& text, int min, int& out) {
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    if (!ok || v < min || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // By default a write to a closed pipe would kill the process. With the signal ignored, the
    // write fails instead, and the `write` lambda below can turn that into exit status 1.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sio-cat"));
    QCoreApplication::setApplicationVersion(QStringLiteral(WHOVOTE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Socket.IO client: JSON lines on standard input and output."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("http(s):// or ws(s):// address of the server"));
    const QCommandLineOption path(QStringLiteral("path"), QStringLiteral("Engine.IO path (default /socket.io/)."),
                                  QStringLiteral("P"), QStringLiteral("/socket.io/"));
    const QCommandLineOption transports(QStringLiteral("transports"),
                                        QStringLiteral("Transports in order of preference (default websocket,polling)."),
                                        QStringLiteral("LIST"), QStringLiteral("websocket,polling"));
    const QCommandLineOption query(QStringLiteral("query"), QStringLiteral("Query parameter k=v sent on every request; repeatable."),
                                   QStringLiteral("k=v"));
    const QCommandLineOption auth(QStringLiteral("auth"), QStringLiteral("JSON object sent with every CONNECT."),
                                  QStringLiteral("JSON"));
    const QCommandLineOption noReconnect(QStringLiteral("no-reconnect"), QStringLiteral("Do not reconnect by itself."));
    const QCommandLineOption attempts(QStringLiteral("attempts"), QStringLiteral("Reconnection attempts (default unlimited)."),
                                      QStringLiteral("N"));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("First reconnection delay (default 1000)."),
                                   QStringLiteral("MS"), QStringLiteral("1000"));
    const QCommandLineOption delayMax(QStringLiteral("delay-max"), QStringLiteral("Largest reconnection delay (default 5000)."),
                                      QStringLiteral("MS"), QStringLiteral("5000"));
    const QCommandLineOption randomization(QStringLiteral("randomization"),
                                           QStringLiteral("Randomization factor of the delay, 0 to 1 (default 0.5)."),
                                           QStringLiteral("F"), QStringLiteral("0.5"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Time-out of each attempt (default 20000)."),
                                     QStringLiteral("MS"), QStringLiteral("20000"));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Debug log lines on standard error."));
    parser.addOptions({path, transports, query, auth, noReconnect, attempts, delay, delayMax, randomization, timeout, verbose});
    // parse() is used because process() would print and exit by itself, with its own status for a
    // bad option. The price is that --help and --version have to be answered by hand here, and
    // before the URL check, so that they work without a URL.
    if (!parser.parse(QCoreApplication::arguments())) return Usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("sio-cat %s\n", WHOVOTE_VERSION);
        return 0;
    }
    if (parser.positionalArguments().size() != 1) return Usage(QStringLiteral("exactly one URL expected (see --help)"));
    if (parser.isSet(verbose)) QLoggingCategory::setFilterRules(QStringLiteral("whovote.socketio.debug=true"));

    socketio::ManagerOptions options;
    options.address = QUrl(parser.positionalArguments().first(), QUrl::StrictMode);
    const QString scheme = options.address.scheme().toLower();
    if (!options.address.isValid() || options.address.host().isEmpty() ||
        !(scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ws") ||
          scheme == QLatin1String("wss")))
        return Usage(QStringLiteral("URL must be http://, https://, ws:// or wss:// with a host"));
    options.path = parser.value(path);

    // The list replaces whatever the options start with, and the parser's default value takes the
    // same path. Order is kept, as it is the order of preference, and repeats are dropped:
    // "Polling, websocket,polling" gives polling, then websocket.
    options.transports.clear();
    for (const QString& t : parser.value(transports).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = t.trimmed().toLower();
        socketio::TransportKind kind;
        if (name == QLatin1String("websocket")) kind = socketio::TransportKind::WebSocket;
        else if (name == QLatin1String("polling")) kind = socketio::TransportKind::Polling;
        else return Usage(QStringLiteral("unknown transport \"%1\" (websocket, polling)").arg(name));
        if (std::find(options.transports.begin(), options.transports.end(), kind) == options.transports.end())
            options.transports.push_back(kind);
    }
    // Reached for a list such as ",", whose empty parts are all skipped by the split.
    if (options.transports.empty()) return Usage(QStringLiteral("--transports lists no transport"));

    for (const QString& kv : parser.values(query)) {
        const qsizetype eq = kv.indexOf(QLatin1Char('='));
        // Refuses both a missing "=" (-1) and an empty key (0). Only the first "=" separates, so
        // "a=b=c" gives key "a" with value "b=c", and "a=" gives an empty value.
        if (eq <= 0) return Usage(QStringLiteral("--query wants k=v"));
        options.query.emplace_back(kv.left(eq), kv.mid(eq + 1));
    }
    if (parser.isSet(auth)) {
        const QByteArray text = parser.value(auth).toUtf8();
        // With exceptions turned off, malformed text comes back as a discarded value, which the
        // next line turns into a usage error.
        socketio::Json j = socketio::Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
        if (j.is_discarded() || !j.is_object()) return Usage(QStringLiteral("--auth must be a JSON object"));
        options.auth = std::move(j);
    }
    options.reconnection = !parser.isSet(noReconnect);
    // This option has no default text in the parser, so it is read only when given; otherwise the
    // value already in `options` stands. The delays and the time-out do have default texts and can
    // be parsed unconditionally.
    if (parser.isSet(attempts) && !ParseInt(parser.value(attempts), 0, options.reconnectionAttempts))
        return Usage(QStringLiteral("--attempts wants a whole number >= 0"));
    if (!ParseInt(parser.value(delay), 0, options.reconnectionDelayMs)) return Usage(QStringLiteral("--delay wants milliseconds"));
    if (!ParseInt(parser.value(delayMax), 0, options.reconnectionDelayMaxMs))
        return Usage(QStringLiteral("--delay-max wants milliseconds"));
    if (!ParseInt(parser.value(timeout), 1, options.timeoutMs)) return Usage(QStringLiteral("--timeout wants milliseconds > 0"));
    bool ok = false;
    options.randomizationFactor = parser.value(randomization).toDouble(&ok);
    if (!ok || options.randomizationFactor < 0 || options.randomizationFactor > 1)
        return Usage(QStringLiteral("--randomization wants a number from 0 to 1"));

    int exitCode = 0;
    bool quitting = false;
    // Only the first call arms the timer. `exitCode` is captured by reference and read when the
    // timer fires, so a write that fails during the grace period still changes the status. The
    // flag also stops the input loop below.
    auto quit = [&] {
        if (quitting) return;
        quitting = true;
        QTimer::singleShot(EXIT_GRACE_MS, &app, [&] { QCoreApplication::exit(exitCode); });
    };
    // `write` must exist before the SioCat that receives it, yet needs to reach that object on
    // failure. The pointer closes the circle and stays null while the constructor runs.
    SioCat* catPtr = nullptr;
    auto write = [&](const std::string& line) {
        const std::string text = line + "\n";
        // The flush is needed because standard output is fully buffered when it is a pipe: a
        // reader would otherwise see events late, and a closed pipe would go unnoticed until the
        // buffer filled.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            // Nobody reads us any more: leave.
            exitCode = 1;
            // Deferred to the event loop because `write` is called from inside SioCat's own
            // methods; calling HandleEnd directly would re-enter the object halfway through one of
            // them.
            if (catPtr) QTimer::singleShot(0, &app, [&] { catPtr->HandleEnd(); });
        }
    };
    SioCat cat(std::move(options), write, quit);
    catPtr = &cat;

    std::string pending;
    bool skipping = false;  // inside an over-long line
    // Standard input is read from the event loop, so waiting for a command does not hold up the
    // timers and other events on this thread.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[65536];
        // One read per activation is enough: the notifier fires again while data remains, and
        // other events get their turn in between.
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n <= 0) {
            // At end of file the descriptor stays readable, so an enabled notifier would fire
            // without pause. Read errors other than the two above end the input the same way. A
            // last line without a line break still counts as a command, unless it is the tail of a
            // refused one.
            input.setEnabled(false);
            if (!pending.empty() && !skipping) cat.HandleLine(pending);
            pending.clear();
            cat.HandleEnd();
            return;
        }
        size_t start = 0;
        // Cuts the chunk at line breaks and carries the rest over in `pending`. With "ab" pending
        // and the chunk "c\nde", the line "abc" is handled, `start` becomes 2 and "de" waits for
        // the next read.
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            if (buf[i] != '\n') continue;
            pending.append(buf + start, i - start);
            if (!skipping) cat.HandleLine(pending);
            // The line break ends the refused line, so the next one is handled normally.
            skipping = false;
            pending.clear();
            start = i + 1;
            // The command just handled may have asked to quit; the remaining lines of this chunk
            // are then dropped.
            if (quitting) return;
        }
        pending.append(buf + start, static_cast<size_t>(n) - start);
        // Looks at the unfinished tail after each read. Once a line is refused, later reads start
        // with an empty `pending`, so one over-long line gives one error.
        if (pending.size() > MAX_LINE && !skipping) {
            write(SioCat::Line({{"type", "error"}, {"message", "input line too long"}}));
            skipping = true;
        }
        // Drops the refused line's bytes read by read, so memory does not grow with its length.
        if (skipping) pending.clear();
    });
    // The lambdas above hold references to locals of main; that works because the event loop runs
    // inside this call, while those locals are alive. The returned value is the one given to
    // exit().
    return app.exec();
}
