/*
 * Forwards calls on a handle to the core it refers to, which the handle does not keep alive. Each
 * call locks the weak pointer first; if the core is gone, queries answer false or 0. The local
 * strong pointer also holds the core through callbacks fired by the call, even if they make its
 * owner drop it.
 */
#include "engine/tween/Tween.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSequence)

namespace engine {

// Bodies reach the locked core as `c`. The return sits outside the test, so chaining works on an
// expired handle too.
#define WITH_CORE(body)            \
    if (auto c = _core.lock()) {   \
        body;                      \
    }                              \
    return *this

Tween& Tween::SetEase(Ease ease, double a, double p) { WITH_CORE(c->SetEase(ease, a, p)); }
Tween& Tween::SetDelay(double seconds) { WITH_CORE(c->SetDelay(seconds)); }
Tween& Tween::SetLoops(int loops, LoopType type) { WITH_CORE(c->SetLoops(loops, type)); }
Tween& Tween::SetRelative(bool relative) { WITH_CORE(c->SetRelative(relative)); }
Tween& Tween::SetTarget(const Object* target) { WITH_CORE(c->SetTarget(target)); }
Tween& Tween::SetId(const QString& id) { WITH_CORE(c->SetId(id)); }
Tween& Tween::SetIgnoreTimeScale(bool ignore) { WITH_CORE(c->SetIgnoreTimeScale(ignore)); }
// SetFrom answers false by default, so a tween without an override, such as ShakeTween, ends in
// the warning and keeps its own start.
Tween& Tween::From(double value) { WITH_CORE(if (!c->SetFrom(value)) qCWarning(lcSequence) << "From(double) does not fit this tween"); }
Tween& Tween::From(Vector2 value) { WITH_CORE(if (!c->SetFrom(value)) qCWarning(lcSequence) << "From(Vector2) does not fit this tween"); }
Tween& Tween::From(const QColor& value) { WITH_CORE(if (!c->SetFrom(value)) qCWarning(lcSequence) << "From(QColor) does not fit this tween"); }
Tween& Tween::OnStart(std::function<void()> f) { WITH_CORE(c->onStart = std::move(f)); }
Tween& Tween::OnUpdate(std::function<void()> f) { WITH_CORE(c->onUpdate = std::move(f)); }
Tween& Tween::OnStepComplete(std::function<void()> f) { WITH_CORE(c->onStepComplete = std::move(f)); }
Tween& Tween::OnComplete(std::function<void()> f) { WITH_CORE(c->onComplete = std::move(f)); }
Tween& Tween::OnKill(std::function<void()> f) { WITH_CORE(c->onKill = std::move(f)); }

#undef WITH_CORE

void Tween::Kill(bool complete) {
    if (auto c = _core.lock()) c->Kill(complete);
}

void Tween::Complete() {
    if (auto c = _core.lock()) c->Kill(true);
}

void Tween::Pause() {
    if (auto c = _core.lock()) c->SetPaused(true);
}

void Tween::Play() {
    if (auto c = _core.lock()) c->SetPaused(false);
}

bool Tween::IsActive() const {
    auto c = _core.lock();
    // A completed tween inside a sequence still counts as active, since the sequence may move it
    // back and play it again.
    return c && !c->IsKilled() && !(c->IsCompleted() && !c->IsSequenced());
}

bool Tween::IsPlaying() const {
    auto c = _core.lock();
    // IsActive is false when the lock failed, so a null c is not read.
    return IsActive() && !c->IsPaused();
}

bool Tween::IsComplete() const {
    auto c = _core.lock();
    return c && c->IsCompleted();
}

double Tween::Duration() const {
    auto c = _core.lock();
    return c ? c->Duration() : 0;
}

double Tween::Elapsed() const {
    auto c = _core.lock();
    return c ? c->Elapsed() : 0;
}

} // namespace engine
