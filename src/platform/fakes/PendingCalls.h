#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <tuple>

namespace platform {

// Continuations a fake holds until the test answers them, oldest first. With an automatic
// answer set, RunPending answers every held call with it (the real services never answer from
// inside the call that started them, so neither do the fakes).
template <class... Args>
class PendingCalls {
public:
    using Callback = std::function<void(Args...)>;

    void Add(Callback callback) { _pending.push_back(std::move(callback)); }
    std::size_t Count() const { return _pending.size(); }
    bool Empty() const { return _pending.empty(); }

    // Answers the oldest held call; false when none is held.
    bool Answer(Args... args) {
        if (_pending.empty()) return false;
        Callback callback = std::move(_pending.front());
        _pending.pop_front();
        if (callback) callback(args...);
        return true;
    }

    void SetAutoAnswer(Args... args) { _auto = std::make_tuple(args...); }
    void ClearAutoAnswer() { _auto.reset(); }

    // Answers what is held with the automatic answer; calls made by those callbacks wait for
    // the next run. Returns how many were answered.
    std::size_t RunPending() {
        if (!_auto) return 0;
        std::size_t n = _pending.size();
        for (std::size_t i = 0; i < n; ++i) std::apply([this](auto&&... a) { Answer(a...); }, *_auto);
        return n;
    }

private:
    std::deque<Callback> _pending;
    std::optional<std::tuple<std::decay_t<Args>...>> _auto;
};

} // namespace platform
