#pragma once

#include "engine/tween/TweenCore.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

// A timeline of tweens and callbacks. Each item starts at its insert time; items that share a
// start run together. Playing forward, everything that happens between two frames happens in
// time order: running items reach each moment, then that moment's callbacks fire, then the
// items that begin there start (so they read start values the callbacks may have set).
class SequenceCore final : public TweenCore {
public:
    SequenceCore();

    // Each answers false (and changes nothing) for a tween that is already playing, killed or
    // in another sequence.
    bool Append(const std::shared_ptr<TweenCore>& tween);
    bool Join(const std::shared_ptr<TweenCore>& tween);
    bool Insert(double time, const std::shared_ptr<TweenCore>& tween);
    void AppendInterval(double seconds);
    void PrependInterval(double seconds);
    void AppendCallback(std::function<void()> callback);
    void InsertCallback(double time, std::function<void()> callback);

    // Kills the items aimed at `targetKey`, answering how many.
    int KillItemsOf(const void* targetKey, bool complete);

    // Its callbacks may reach for the elements its tweens animate: when one of those is
    // destroyed, the whole sequence ends.
    bool TargetAlive() const override;

protected:
    double LoopDuration() const override { return _duration; }
    void Apply(int loopIndex, double eased, double progress) override;
    void OnLoopChanged(int fromLoop, int toLoop) override;

private:
    struct Item {
        double start = 0;
        std::shared_ptr<TweenCore> tween;     // or
        std::function<void()> callback;
        double lastLocal = -1;                // -1: not reached in this pass
    };
    bool Accept(const std::shared_ptr<TweenCore>& tween) const;
    void AddTween(double start, const std::shared_ptr<TweenCore>& tween);
    void Render(double position);
    void RewindAll();
    void GotoItem(Item& item, double local);

    std::vector<Item> _items;
    double _duration = 0;
    double _lastInsert = 0;
    double _lastPosition = -1;
};

} // namespace engine
