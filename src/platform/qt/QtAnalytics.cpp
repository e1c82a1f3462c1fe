/*
 * Records analytics events as JSON lines in a file, with the disk work on a writer thread. Send
 * formats a line, adds it to the pending text under the mutex and wakes Run, which takes all that
 * has gathered and passes it to Append with the lock released. Run then publishes its progress,
 * which WaitWritten and the destructor wait for. The state is held by shared_ptr on both sides, so
 * a detached writer can outlive the object.
 */
#include "platform/qt/QtAnalytics.h"

#include "platform/qt/PlatformLog.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>

namespace platform {

// The fields from pending on are touched only under the mutex; path is const and needs no lock.
struct QtAnalytics::Shared {
    explicit Shared(std::string p) : path(std::move(p)) {}
    const std::string path;
    std::mutex mutex;
    std::condition_variable wake; // the writer: lines to append, or stop
    std::condition_variable done; // the waiters: an append finished, or the writer ended
    std::string pending;          // whole lines, in the order they were sent
    std::uint64_t sent = 0;
    // Events an append was tried for, successful or not; it never passes sent.
    std::uint64_t handled = 0;
    bool failed = false;
    bool stop = false;
    bool ended = false;
};

QtAnalytics::QtAnalytics(std::string dataFolder)
    : _path(std::move(dataFolder) + "/" + FILE_NAME), _shared(std::make_shared<Shared>(_path)), _thread(&Run, _shared) {}

QtAnalytics::~QtAnalytics() {
    std::unique_lock lock(_shared->mutex);
    // Stopping does not discard lines: Run leaves only once pending is empty, and the two seconds
    // bound the wait for that.
    _shared->stop = true;
    _shared->wake.notify_all();
    if (_shared->done.wait_for(lock, std::chrono::seconds(2), [&] { return _shared->ended; })) {
        lock.unlock();
        _thread.join();
        return;
    }
    lock.unlock();
    // It holds its own share of the state; the file it is about to replace stays whole.
    qCWarning(lcAnalytics) << "the analytics writer is still busy with" << QString::fromStdString(_path)
                           << "; it finishes on its own";
    _thread.detach();
}

std::string QtAnalytics::ToJsonLine(const AnalyticsEvent& event, const std::string& isoTime) {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [key, value] : event.values) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            values[key] = *text;
        } else {
            // Below 9.0e15 a double holds whole numbers exactly and the cast fits: 2.5 stays 2.5,
            // and 1e16 stays a floating-point number.
            const double number = std::get<double>(value);
            // Whole numbers are written as integers ("3", not "3.0"); NaN and infinity as null.
            if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.0e15)
                values[key] = static_cast<long long>(number);
            else if (std::isfinite(number))
                values[key] = number;
            else
                values[key] = nullptr;
        }
    }
    nlohmann::ordered_json line = {{"time", isoTime}, {"event", event.name}, {"values", values}};
    // An indent of -1 keeps the record on one line; invalid UTF-8 is replaced, where the default
    // handler would throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void QtAnalytics::Send(const AnalyticsEvent& event) {
    std::string line =
        ToJsonLine(event, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()) + "\n";
    {
        std::lock_guard lock(_shared->mutex);
        _shared->pending += line;
        ++_shared->sent;
    }
    _shared->wake.notify_one();
    qCDebug(lcAnalytics) << "event" << QString::fromStdString(event.name);
}

bool QtAnalytics::WaitWritten(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_shared->mutex);
    // Fixed at the start, so events sent during the wait do not prolong it: with 5 sent, handled
    // reaching 5 is enough.
    const std::uint64_t target = _shared->sent;
    return _shared->done.wait_for(lock, timeout, [&] { return _shared->handled >= target; }) && !_shared->failed;
}

void QtAnalytics::Run(std::shared_ptr<Shared> shared) {
    for (;;) {
        std::string lines;
        std::uint64_t upTo = 0;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stop || !shared->pending.empty(); });
            // Empty here means stop was set, since the wait ends for nothing else.
            if (shared->pending.empty()) break;
            lines.swap(shared->pending);
            // Read under the same lock as the swap, so it covers exactly the lines taken.
            upTo = shared->sent;
        }
        const bool ok = Append(shared->path, lines);
        {
            std::lock_guard lock(shared->mutex);
            shared->handled = upTo;
            shared->failed = !ok;
        }
        shared->done.notify_all();
    }
    std::lock_guard lock(shared->mutex);
    shared->ended = true;
    shared->done.notify_all();
}

bool QtAnalytics::Append(const std::string& file, const std::string& lines) {
    const QString path = QString::fromStdString(file);
    QByteArray existing;
    {
        QFile in(path);
        if (in.exists() && in.size() > MAX_FILE_BYTES) {
            // QFile::rename does not overwrite, so the previous rotated file goes first. existing
            // stays empty and the new file starts with these lines alone.
            QFile::remove(path + ".1");
            if (!QFile::rename(path, path + ".1")) qCWarning(lcAnalytics) << "cannot rotate" << path;
        } else if (in.open(QIODevice::ReadOnly)) {
            existing = in.readAll();
            // Ends a partial last line, which would otherwise run into the first new record.
            if (!existing.isEmpty() && !existing.endsWith('\n')) existing += '\n';
        }
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(existing) != existing.size() ||
        out.write(lines.data(), qint64(lines.size())) != qint64(lines.size()) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !out.commit()) {
        // Each event has exactly one newline, as JSON escapes those inside text, so this counts
        // events.
        const auto count = std::count(lines.begin(), lines.end(), '\n');
        qCWarning(lcAnalytics) << "could not record" << count << (count == 1 ? "event" : "events") << "in" << path;
        return false;
    }
    return true;
}

} // namespace platform
