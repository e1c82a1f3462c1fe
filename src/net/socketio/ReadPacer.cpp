/*
 * Decides from the history of quick reads whether to hold a read back. ReadEnded records when the
 * socket was emptied; WaitBeforeRead counts arrivals close behind that moment, and BeginWait and
 * Look then time the wait.
 */
#include "net/socketio/ReadPacer.h"

#include <algorithm>

namespace socketio {

bool ReadPacer::WaitBeforeRead(std::int64_t nowNs) {
    if (_wrote) return false;
    if (_backlog) {
        _backlog = false;
        return false;
    }
    const bool quick = _drainedAt >= 0 && nowNs - _drainedAt < _t.streamGapNs;
    if (!quick) {
        _quickReads = 0;
        _settled = false;
        return false;
    }
    // The stream is dated from the drain before its first quick arrival, which BeginWait measures
    // settleNs against.
    if (_quickReads++ == 0) _streamStart = _drainedAt;
    return _quickReads >= _t.streak;
}

int ReadPacer::BeginWait(std::int64_t nowNs, std::int64_t waitingBytes) {
    _waitStart = nowNs;
    _waitingFor = waitingBytes;
    _settled = nowNs - _streamStart >= _t.settleNs;
    return _settled ? MsUntilDeadline(nowNs) : _t.checkMs;
}

int ReadPacer::Look(std::int64_t nowNs, std::int64_t waitingBytes) {
    if (_wrote) return 0;
    const int left = MsUntilDeadline(nowNs);
    if (left <= 0) return 0;
    if (_settled) return left;
    if (waitingBytes <= _waitingFor) return 0;
    _waitingFor = waitingBytes;
    return std::min(_t.checkMs, left);
}

void ReadPacer::ReadEnded(std::int64_t nowNs, bool drained) {
    _backlog = !drained;
    if (drained) _drainedAt = nowNs;
}

int ReadPacer::MsUntilDeadline(std::int64_t nowNs) const {
    const std::int64_t left = _t.coalesceNs - (nowNs - _waitStart);
    if (left <= 0) return 0;
    // Rounds up, so time left never becomes 0, which means read now: 5.5 ms gives 6.
    return static_cast<int>((left + 999999) / 1000000);
}

} // namespace socketio
