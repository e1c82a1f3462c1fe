/*
 * Cuts a byte stream into lines as the event loop reports the descriptor readable. Each wake-up
 * reads one chunk; an unfinished line waits in the buffer until a later chunk brings its newline
 * or Finish hands it over. When that remainder outgrows the limit it is dropped, and bytes are
 * skipped up to the next newline.
 */
#include "automation/StdinLineReader.h"

#include <QLoggingCategory>
#include <cerrno>
#include <cstring>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStdin, "whovote.automation.stdin")

namespace automation {

StdinLineReader::StdinLineReader(int fd, size_t maxLineBytes, Callbacks callbacks)
    : _fd(fd), _maxLineBytes(maxLineBytes), _callbacks(std::move(callbacks)) {
    _notifier = std::make_unique<QSocketNotifier>(_fd, QSocketNotifier::Read);
    QObject::connect(_notifier.get(), &QSocketNotifier::activated, [this] { ReadAvailable(); });
}

StdinLineReader::~StdinLineReader() = default;

void StdinLineReader::ReadAvailable() {
    if (!_open) return;
    char chunk[64 * 1024];
    // The notifier said the descriptor is readable, so one read does not block.
    const ssize_t n = ::read(_fd, chunk, sizeof chunk);
    // Nothing was read, but the input has not ended either; the notifier will fire again.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        if (n < 0) qCWarning(lcStdin) << "reading standard input failed:" << std::strerror(errno);
        Finish();
        return;
    }
    size_t start = 0;
    for (size_t i = 0; i < size_t(n); ++i) {
        if (chunk[i] != '\n') continue;
        // This newline ends the dropped line: its tail is skipped and normal reading resumes after
        // it.
        if (_discarding) {
            _discarding = false;
        } else {
            _buffer.append(chunk + start, i - start);
            std::string line;
            // Leaves the buffer empty before the callback runs, ready for the next line.
            line.swap(_buffer);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (_callbacks.line) _callbacks.line(std::move(line));
            if (!_open) return;
        }
        start = i + 1;
    }
    if (!_discarding) {
        _buffer.append(chunk + start, size_t(n) - start);
        if (_buffer.size() > _maxLineBytes) {
            qCWarning(lcStdin) << "dropping a request line longer than" << _maxLineBytes << "bytes";
            _buffer.clear();
            // clear() alone would keep the large allocation.
            _buffer.shrink_to_fit();
            _discarding = true;
            if (_callbacks.overlong) _callbacks.overlong();
        }
    }
}

void StdinLineReader::Finish() {
    if (!_open) return;
    // Set before the callbacks, so a repeated call returns early and the end is reported once.
    _open = false;
    // Disabled, not deleted: this runs inside the notifier's own signal.
    _notifier->setEnabled(false);
    // A last line without its newline still counts.
    if (!_buffer.empty() && !_discarding && _callbacks.line) {
        std::string line;
        line.swap(_buffer);
        _callbacks.line(std::move(line));
    }
    if (_callbacks.end) _callbacks.end();
}

} // namespace automation
