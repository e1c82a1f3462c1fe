#pragma once

#include <cstdint>

namespace socketio {

// When to read a socket that may bring a stream of small frames. Pure code, no Qt: the caller
// passes the time (any monotonic clock, in ns) and the bytes waiting, and arms its own timer.
//
// Read at once, a stream of frames costs a wakeup, a syscall and a TCP acknowledgement for a
// frame or two per read, and on a fast link every frame the server writes while we keep up goes
// out as a segment of its own: the server's cost per event then doubles. A stream is data that
// came again and again (`streak` times in a row) within `streamGapNs` of a read that emptied the
// socket, while we sent nothing. Its reads wait up to `coalesceNs` (half a frame at 60 Hz), so
// that one read takes hundreds of frames:
//  - At first a wait ends early, at the first look (every `checkMs`) that finds no new bytes:
//    the end of a burst is not held back.
//  - Once the stream has lasted `settleNs` (longer than any burst of a game), a pause in the
//    bytes is the server's TCP waiting for our acknowledgement, not the end of the stream:
//    reading then would only make it send each frame alone again. The waits run their whole
//    length, and the server meanwhile puts its frames into large segments.
// Anything we send (an ack, an emit, a pong) ends a wait at once and ends the stream, so that
// the answer is read when it comes. A read that did not empty the socket is followed by the
// next one at once, and the stream goes on.
class ReadPacer {
public:
    struct Timing {
        std::int64_t streamGapNs = 200 * 1000;
        int streak = 4;
        std::int64_t coalesceNs = 8 * 1000 * 1000;
        std::int64_t settleNs = 16 * 1000 * 1000;
        int checkMs = 1;
    };

    ReadPacer() = default;
    explicit ReadPacer(const Timing& t) : _t(t) {}

    // Bytes wait on the socket. True: wait, and call BeginWait; false: read now.
    bool WaitBeforeRead(std::int64_t nowNs);
    // The wait starts with `waitingBytes` on the socket. Returns the ms until the next look.
    int BeginWait(std::int64_t nowNs, std::int64_t waitingBytes);
    // A look during the wait. Returns the ms until the next one, or 0: read now.
    int Look(std::int64_t nowNs, std::int64_t waitingBytes);
    // We sent something: the wait ends, and so does the stream.
    void Wrote() {
        _wrote = true;
        _quickReads = 0;
        _settled = false;
    }
    // A read starts (what its frames make us send counts for the next one) and ends;
    // drained: it emptied the socket.
    void ReadStarts() { _wrote = false; }
    void ReadEnded(std::int64_t nowNs, bool drained);

private:
    int MsUntilDeadline(std::int64_t nowNs) const;

    Timing _t;
    bool _wrote = false;
    bool _backlog = false;         // the last read stopped with bytes left
    std::int64_t _drainedAt = -1;  // the last read that emptied the socket ended then
    int _quickReads = 0;
    std::int64_t _streamStart = 0;
    std::int64_t _waitStart = 0;
    std::int64_t _waitingFor = 0;
    bool _settled = false;         // this wait runs its whole length whatever the bytes do
};

} // namespace socketio
