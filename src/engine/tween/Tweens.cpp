/*
 * Creates tweens for elements, components and free values, keeps the top-level ones in _tweens and
 * moves them on once per Update. A factory builds a core around getter and setter callbacks,
 * registers it and returns a weak handle, so the list is what keeps a running tween alive. Tweens
 * taken into a sequence are skipped everywhere here and dropped at the next Purge, because the
 * sequence then drives them. Callbacks may create or kill tweens in the middle of a pass, so the
 * kill methods walk a copy of the list, and Purge waits until Update is through.
 */
#include "engine/tween/Tweens.h"

#include "engine/components/CanvasGroup.h"
#include "engine/components/Graphic.h"
#include "engine/components/Slider.h"
#include "engine/core/Element.h"
#include "engine/core/FrameClock.h"
#include "engine/tween/PathTween.h"
#include "engine/tween/PropertyTween.h"
#include "engine/tween/SequenceCore.h"
#include "engine/tween/TweenMath.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

// A no-op tween that only waits: DelayedCall.
class DelayTween final : public TweenCore {
protected:
    // There is no value to set; the base class does the waiting and fires onComplete.
    void Apply(int, double, double) override {}
};

// Wraps the accessors around a weak reference, since the tween can outlast its target. Once the
// target is gone, reads give a default T and writes are dropped.
template <class T, class Target>
std::shared_ptr<PropertyTween<T>> MakeProperty(Target* target, std::function<T(Target*)> get,
                                               std::function<void(Target*, const T&)> set, T to, double duration) {
    WeakRef<Target> weak(target);
    auto tween = std::make_shared<PropertyTween<T>>(
        [weak, get]() -> T {
            Target* t = weak.Get();
            return t ? get(t) : T{};
        },
        [weak, set](const T& v) {
            if (Target* t = weak.Get()) set(t, v);
        },
        to, duration);
    return tween;
}

} // namespace

// One generator serves the shakes made here. Each keeps a pointer to it and draws from it on
// starting, so this object must still exist then.
Tweens::Tweens(const FrameClock& clock) : _clock(clock), _random(QRandomGenerator::securelySeeded()) {}

Tweens::~Tweens() { KillAllSilently(); }

Tween Tweens::Register(std::shared_ptr<TweenCore> core, const Object* target) {
    // Without a target the core keeps whatever it already carries.
    if (target) core->SetTarget(target);
    // Update compares this stamp with the current frame to give a new tween a first step of zero.
    core->createdFrame = _clock.FrameCount();
    _tweens.push_back(core);
    return Tween(core);
}

// For tweens that move something. The reduced-motion setting is copied into the core before it is
// listed; a reduced core reports a loop duration of 0, so a 2 s move with a 0.5 s delay lands at
// 0.5 s.
Tween Tweens::RegisterMotion(std::shared_ptr<TweenCore> core, const Object* target) {
    core->SetMotion(true);
    core->SetReduced(_reducedMotion);
    return Register(std::move(core), target);
}

Tween Tweens::Add(std::shared_ptr<TweenCore> core) {
    // A null core gives an empty handle, on which setters do nothing.
    if (!core) return {};
    core->createdFrame = _clock.FrameCount();
    _tweens.push_back(core);
    return Tween(core);
}

// ---- Element properties --------------------------------------------------------------------

Tween Tweens::AnchorPos(Element* e, Vector2 to, double d) {
    // The template arguments are spelled out, here and in the calls below, because a std::function
    // parameter's type cannot be deduced from a lambda.
    return RegisterMotion(MakeProperty<Vector2, Element>(
                        e, [](Element* t) { return t->AnchoredPosition(); },
                        [](Element* t, const Vector2& v) { t->SetAnchoredPosition(v); }, to, d),
                    e);
}

Tween Tweens::AnchorPosX(Element* e, double to, double d) {
    return RegisterMotion(MakeProperty<double, Element>(
                        e, [](Element* t) { return t->AnchoredPosition().x; },
                        [](Element* t, const double& v) { t->SetAnchoredPositionX(v); }, to, d),
                    e);
}

Tween Tweens::AnchorPosY(Element* e, double to, double d) {
    return RegisterMotion(MakeProperty<double, Element>(
                        e, [](Element* t) { return t->AnchoredPosition().y; },
                        [](Element* t, const double& v) { t->SetAnchoredPositionY(v); }, to, d),
                    e);
}

Tween Tweens::SizeDelta(Element* e, Vector2 to, double d) {
    return RegisterMotion(MakeProperty<Vector2, Element>(
                        e, [](Element* t) { return t->SizeDelta(); },
                        [](Element* t, const Vector2& v) { t->SetSizeDelta(v); }, to, d),
                    e);
}

Tween Tweens::Size(Element* e, Vector2 to, double d) {
    return RegisterMotion(MakeProperty<Vector2, Element>(
                        e, [](Element* t) { return t->Size(); }, [](Element* t, const Vector2& v) { t->SetSize(v); },
                        to, d),
                    e);
}

Tween Tweens::Height(Element* e, double to, double d) {
    return RegisterMotion(MakeProperty<double, Element>(
                        e, [](Element* t) { return t->Height(); }, [](Element* t, const double& v) { t->SetHeight(v); },
                        to, d),
                    e);
}

Tween Tweens::Width(Element* e, double to, double d) {
    return RegisterMotion(MakeProperty<double, Element>(
                        e, [](Element* t) { return t->Width(); }, [](Element* t, const double& v) { t->SetWidth(v); },
                        to, d),
                    e);
}

Tween Tweens::Scale(Element* e, double uniform, double d) { return Scale(e, Vector2{uniform, uniform}, d); }

Tween Tweens::Scale(Element* e, Vector2 to, double d) {
    return RegisterMotion(MakeProperty<Vector2, Element>(
                        e, [](Element* t) { return t->Scale(); }, [](Element* t, const Vector2& v) { t->SetScale(v); },
                        to, d),
                    e);
}

// Fast takes the shorter way round, FastBeyond360 goes to z as given, so 0 to 720 makes two full
// turns, and Relative marks the tween as relative.
Tween Tweens::Rotate(Element* e, double z, double d, RotateMode mode) {
    auto tween = MakeProperty<double, Element>(
        e, [](Element* t) { return t->RotationZ(); }, [](Element* t, const double& v) { t->SetRotationZ(v); }, z, d);
    switch (mode) {
    case RotateMode::Fast:
        // From 350 to 10 the shortest turn is 20, so the end becomes 370 and the element does not
        // swing back through 340 degrees.
        tween->SetEndAdjust([](const double& start, const double& end) { return start + tweenmath::ShortestDelta(start, end); });
        break;
    case RotateMode::FastBeyond360: break;
    case RotateMode::Relative: tween->SetRelative(true); break;
    }
    return RegisterMotion(tween, e);
}

Tween Tweens::Move(Element* e, Vector2 world, double d) {
    return RegisterMotion(MakeProperty<Vector2, Element>(
                        e, [](Element* t) { return t->Position(); },
                        [](Element* t, const Vector2& v) { t->SetPosition(v); }, world, d),
                    e);
}

Tween Tweens::Path(Element* e, std::vector<Vector2> points, double d, int subdivisions, bool includeStart) {
    return RegisterMotion(std::make_shared<PathTween>(e, std::move(points), d, subdivisions, includeStart), e);
}

Tween Tweens::ShakeAnchorPos(Element* e, double d, double strength, int vibrato, double randomness, bool snapping,
                             bool fadeOut) {
    WeakRef<Element> weak(e);
    // Filled by position, so the order must match the fields of ShakeTween::Options.
    ShakeTween::Options options{strength, vibrato, randomness, snapping, fadeOut};
    auto tween = std::make_shared<ShakeTween>(
        [weak] {
            Element* t = weak.Get();
            return t ? t->AnchoredPosition() : Vector2{};
        },
        [weak](const Vector2& v) {
            if (Element* t = weak.Get()) t->SetAnchoredPosition(v);
        },
        d, options, &_random);
    // With reduced motion the shake has no duration: its only value is the last offset, zero,
    // which leaves the element at its start.
    return RegisterMotion(tween, e);
}

// ---- Component properties ------------------------------------------------------------------

Tween Tweens::Color(Graphic* g, const QColor& to, double d) {
    // Colours, fades and slider values go through Register, not RegisterMotion, so they keep their
    // full duration under reduced motion.
    return Register(MakeProperty<QColor, Graphic>(
                        g, [](Graphic* t) { return t->Color(); }, [](Graphic* t, const QColor& v) { t->SetColor(v); },
                        to, d),
                    g);
}

Tween Tweens::Fade(Graphic* g, double alpha, double d) {
    return Register(MakeProperty<double, Graphic>(
                        g, [](Graphic* t) { return t->Alpha(); }, [](Graphic* t, const double& v) { t->SetAlpha(v); },
                        alpha, d),
                    g);
}

Tween Tweens::Fade(CanvasGroup* g, double alpha, double d) {
    return Register(MakeProperty<double, CanvasGroup>(
                        g, [](CanvasGroup* t) { return t->Alpha(); },
                        [](CanvasGroup* t, const double& v) { t->SetAlpha(v); }, alpha, d),
                    g);
}

Tween Tweens::Value(Slider* s, double to, double d) {
    return Register(MakeProperty<double, Slider>(
                        s, [](Slider* t) { return t->Value(); }, [](Slider* t, const double& v) { t->SetValue(v); },
                        to, d),
                    s);
}

// ---- Anything ------------------------------------------------------------------------------

Tween Tweens::To(const Object* target, std::function<double()> getter, std::function<void(double)> setter, double to,
                 double d) {
    WeakRef<const Object> weak(target);
    // A weak reference made from null also gives null, so without this flag the setter would not
    // run for a tween that has no target.
    const bool hasTarget = target != nullptr;
    auto tween = std::make_shared<PropertyTween<double>>(
        [getter] { return getter(); },
        [weak, hasTarget, setter](const double& v) {
            if (!hasTarget || weak.Get()) setter(v);
        },
        to, d);
    return Register(tween, target);
}

Tween Tweens::To(const Object* target, std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to,
                 double d) {
    WeakRef<const Object> weak(target);
    const bool hasTarget = target != nullptr;
    auto tween = std::make_shared<PropertyTween<Vector2>>(
        [getter] { return getter(); },
        [weak, hasTarget, setter](const Vector2& v) {
            if (!hasTarget || weak.Get()) setter(v);
        },
        to, d);
    // Not marked as motion even though it drives a Vector2, so reduced motion leaves its duration
    // alone.
    return Register(tween, target);
}

Tween Tweens::DelayedCall(double delay, std::function<void()> callback, const Object* target) {
    auto tween = std::make_shared<DelayTween>();
    // With no duration the tween completes as soon as its delay is over, even a delay of 0, which
    // still waits for an Update. Killing it drops the callback unless `complete` is set, and a
    // target that dies first ends it without the call.
    tween->SetDuration(0);
    tween->SetDelay(delay);
    tween->onComplete = std::move(callback);
    return Register(tween, target);
}

Sequence Tweens::CreateSequence(const Object* target) {
    // An empty sequence has duration 0 and would complete in its first Update, so fill it before
    // then.
    auto seq = std::make_shared<SequenceCore>();
    Register(seq, target);
    return Sequence(seq);
}

// ---- Control -------------------------------------------------------------------------------

int Tweens::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    const void* key = target;
    int n = 0;
    // Killing can run callbacks that add to or purge _tweens. The copy keeps the loop valid and
    // the cores alive, and tweens made by those callbacks are not in it, so they survive.
    const auto snapshot = _tweens;
    for (const auto& t : snapshot) {
        if (t->IsKilled() || t->IsSequenced()) continue;
        // A sequence aimed at the target itself dies whole and counts as one; otherwise just its
        // matching items are killed and counted.
        if (t->TargetKey() == key) {
            t->Kill(complete);
            ++n;
        } else if (auto* seq = dynamic_cast<SequenceCore*>(t.get())) {
            n += seq->KillItemsOf(key, complete);
        }
    }
    Purge();
    return n;
}

int Tweens::KillById(const QString& id, bool complete) {
    int n = 0;
    const auto snapshot = _tweens;
    for (const auto& t : snapshot) {
        // Items inside a sequence are not matched by their id, only the sequence by its own.
        if (t->IsKilled() || t->IsSequenced() || t->Id() != id) continue;
        t->Kill(complete);
        ++n;
    }
    Purge();
    return n;
}

int Tweens::KillAll(bool complete) {
    int n = 0;
    const auto snapshot = _tweens;
    for (const auto& t : snapshot) {
        if (t->IsKilled() || t->IsSequenced()) continue;
        t->Kill(complete);
        ++n;
    }
    Purge();
    return n;
}

void Tweens::KillAllSilently() {
    // Takes the whole list first, so that _tweens is already empty while the tweens are ended.
    auto all = std::move(_tweens);
    _tweens.clear();
    for (const auto& t : all) {
        // Kill(false) would fire this. The kill itself is still needed: handles that outlive the
        // list then read as inactive, which releases routines waiting on them.
        t->onKill = nullptr;
        t->onComplete = nullptr;
        t->Kill(false);
    }
}

bool Tweens::IsTweening(const Object* target) const {
    // The key is only compared by address. Paused and delayed tweens count, but items of a
    // sequence do not, so an element moved just by a sequence answers false.
    const void* key = target;
    for (const auto& t : _tweens)
        if (!t->IsKilled() && !t->IsSequenced() && !t->IsCompleted() && t->TargetKey() == key && t->TargetAlive()) return true;
    return false;
}

bool Tweens::IsLoopingForever(const Object* target) const {
    const void* key = target;
    // An endless tween parked in instant mode still counts, as it is neither killed nor given a
    // finite loop count.
    for (const auto& t : _tweens)
        if (!t->IsKilled() && !t->IsSequenced() && t->Loops() < 0 && t->TargetKey() == key && t->TargetAlive()) return true;
    return false;
}

int Tweens::ActiveCount() const {
    // A sequence counts as one, whatever it holds; paused, delayed and parked tweens count too.
    return int(std::count_if(_tweens.begin(), _tweens.end(),
                             [](const auto& t) { return !t->IsKilled() && !t->IsSequenced() && !t->IsCompleted(); }));
}

void Tweens::Update(double dt, double unscaledDt) {
    // Holds Purge back during the pass, so kills made by callbacks do not shift the indexes. A
    // counter rather than a flag keeps this true for a nested Update.
    ++_updating;
    const auto frame = _clock.FrameCount();
    // Tweens added by callbacks in this pass lie beyond this count and wait for the next Update.
    const size_t count = _tweens.size();
    for (size_t i = 0; i < count; ++i) {
        // Copied, not referenced: a callback that adds a tween can make the vector reallocate.
        const std::shared_ptr<TweenCore> t = _tweens[i];
        if (t->IsKilled() || t->IsSequenced()) continue;
        // Made earlier in this frame (in an Update or a routine): it starts counting now.
        const double step = t->createdFrame == frame ? 0.0 : (t->IgnoresTimeScale() ? unscaledDt : dt);
        t->Advance(step, _instant);
        // A tween that ends by itself is killed too, so onKill follows onComplete. If a callback
        // already killed it, this is skipped.
        if (!t->IsKilled() && t->IsCompleted()) t->Kill(false);
    }
    --_updating;
    Purge();
}

void Tweens::Purge() {
    if (_updating > 0) return;
    // Sequenced tweens are only let go here; their sequence holds them from then on.
    std::erase_if(_tweens, [](const std::shared_ptr<TweenCore>& t) { return t->IsKilled() || t->IsSequenced(); });
}

} // namespace engine
