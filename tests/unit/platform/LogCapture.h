#pragma once

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

// Collects every Qt log line while it lives (and still prints nothing), so a test can check
// what was logged — and what never is. Lines may come from any thread.
class LogCapture {
public:
    LogCapture() {
        {
            std::lock_guard lock(Mutex());
            Lines().clear();
        }
        _previous = qInstallMessageHandler(&LogCapture::Handler);
    }
    ~LogCapture() { qInstallMessageHandler(_previous); }

    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    std::size_t Count(const std::string& needle) const {
        std::lock_guard lock(Mutex());
        std::size_t n = 0;
        for (const auto& line : Lines()) n += line.find(needle) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static void Handler(QtMsgType, const QMessageLogContext& context, const QString& message) {
        std::lock_guard lock(Mutex());
        Lines().push_back(std::string(context.category ? context.category : "") + ": " + message.toStdString());
    }
    QtMessageHandler _previous = nullptr;
};
