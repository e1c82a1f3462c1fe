/*
 * Passes each building call on to the sequence core, which is held weakly: once the core is gone
 * the calls do nothing. Each returns the handle itself so that calls can be chained, which means a
 * tween the core refuses is not reported to the caller.
 */
#include "engine/tween/Sequence.h"

namespace engine {

Sequence& Sequence::Append(const Tween& tween) {
    if (auto s = _sequence.lock()) s->Append(tween.Core());
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (auto s = _sequence.lock()) s->Join(tween.Core());
    return *this;
}

Sequence& Sequence::Insert(double time, const Tween& tween) {
    if (auto s = _sequence.lock()) s->Insert(time, tween.Core());
    return *this;
}

Sequence& Sequence::AppendInterval(double seconds) {
    if (auto s = _sequence.lock()) s->AppendInterval(seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(double seconds) {
    if (auto s = _sequence.lock()) s->PrependInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // The callback is moved only if the core still exists; otherwise it is dropped unused.
    if (auto s = _sequence.lock()) s->AppendCallback(std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(double time, std::function<void()> callback) {
    if (auto s = _sequence.lock()) s->InsertCallback(time, std::move(callback));
    return *this;
}

} // namespace engine
