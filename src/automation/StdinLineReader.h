#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

namespace automation {

// Reads lines from a file descriptor (standard input) on the UI thread without ever blocking
// it: a socket notifier says when bytes are there and each wake-up reads once. A line longer
// than the limit is dropped as it streams in and reported once, so a runaway writer cannot
// fill the memory. End of input (or a read error) is reported once.
class StdinLineReader {
public:
    struct Callbacks {
        std::function<void(std::string line)> line;
        std::function<void()> overlong;
        std::function<void()> end;
    };

    StdinLineReader(int fd, size_t maxLineBytes, Callbacks callbacks);
    ~StdinLineReader();

    bool IsOpen() const { return _open; }

private:
    void ReadAvailable();
    void Finish();

    int _fd;
    size_t _maxLineBytes;
    Callbacks _callbacks;
    std::unique_ptr<QSocketNotifier> _notifier;
    std::string _buffer;
    bool _discarding = false;
    bool _open = true;
};

} // namespace automation
