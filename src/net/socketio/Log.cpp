/*
 * Defines the Qt logging category and the default sink, which converts a UTF-8 message to QString
 * and writes it at the matching Qt level, with noquote() keeping added quotation marks out.
 */
#include "net/socketio/Log.h"

#include <QString>

Q_LOGGING_CATEGORY(lcSocketIo, "whovote.socketio", QtInfoMsg)

namespace socketio {

LogSink DefaultLogSink() {
    return [](LogLevel level, std::string_view message) {
        const QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
        switch (level) {
        case LogLevel::Debug: qCDebug(lcSocketIo).noquote() << text; break;
        case LogLevel::Info: qCInfo(lcSocketIo).noquote() << text; break;
        case LogLevel::Warning: qCWarning(lcSocketIo).noquote() << text; break;
        }
    };
}

} // namespace socketio
