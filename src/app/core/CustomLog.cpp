/*
 * Joins tag and message into one line and hands it to the replaceable sink, or to Qt's message
 * functions when none is set.
 */
#include "app/core/CustomLog.h"

#include <QtGlobal>
#include <utility>

namespace customlog {
namespace {
// An empty function means the platform log, so passing one to SetSink restores the default.
Sink& CurrentSink() {
    static Sink sink;
    return sink;
}
} // namespace

Sink SetSink(Sink sink) { return std::exchange(CurrentSink(), std::move(sink)); }

std::string Compose(std::string_view tag, std::string_view message) {
    std::string line;
    line.reserve(tag.size() + message.size() + 1);
    line.append(tag);
    if (!tag.empty() && tag.back() != ' ') line.push_back(' ');
    line.append(message);
    return line;
}

void Write(LogSeverity severity, std::string_view tag, std::string_view message) {
    const std::string line = Compose(tag, message);
    if (const Sink& sink = CurrentSink()) {
        sink(severity, line);
        return;
    }
    // The "%s" format keeps a percent sign in the message from being read as a placeholder.
    switch (severity) {
    case LogSeverity::Info: qInfo("%s", line.c_str()); break;
    case LogSeverity::Warning: qWarning("%s", line.c_str()); break;
    case LogSeverity::Error: qCritical("%s", line.c_str()); break;
    }
}

} // namespace customlog
