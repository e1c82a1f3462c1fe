#pragma once

#include <functional>
#include <string_view>

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSocketIo)

namespace socketio {

enum class LogLevel { Debug, Info, Warning };

// Where the client's diagnostics go. The default writes to Qt's log under the category
// "whovote.socketio" (debug lines are off unless QT_LOGGING_RULES turns them on). The client
// never passes auth payloads, query values or event payloads to it: only names and sizes.
using LogSink = std::function<void(LogLevel, std::string_view message)>;

LogSink DefaultLogSink();

} // namespace socketio
