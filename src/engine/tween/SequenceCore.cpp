/*
 * Plays tweens and callbacks on one timeline, itself driven as a tween. Items are placed while
 * building, and tweens can be added only before play starts. Apply turns the eased progress into a
 * time, and Render brings each item there. _lastPosition and each item's lastLocal record what has
 * been passed, so a callback fires once per forward pass; RewindAll clears both for the next loop.
 */
#include "engine/tween/SequenceCore.h"

#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcSequence, "whovote.engine.tween")

namespace engine {

// Apply scales the eased value to the whole duration, so any other ease would bend the time of all
// the items.
SequenceCore::SequenceCore() { SetEase(Ease::Linear); }

bool SequenceCore::Accept(const std::shared_ptr<TweenCore>& tween) const {
    // A null tween or the sequence itself is refused without the warning.
    if (!tween || tween.get() == this) return false;
    if (tween->IsStarted() || tween->IsKilled() || tween->IsSequenced() || IsStarted()) {
        qCWarning(lcSequence) << "a tween joins a sequence only before either plays";
        return false;
    }
    return true;
}

void SequenceCore::AddTween(double start, const std::shared_ptr<TweenCore>& tween) {
    tween->_sequenced = true;
    Item item;
    item.start = start;
    item.tween = tween;
    _items.push_back(std::move(item));
    // Join reads this. After appending A (1 s) and B (2 s), B starts at 1, so a joined C starts at
    // 1 too, and the duration stays 3 unless C is longer than 2 s.
    _lastInsert = start;
    _duration = std::max(_duration, start + tween->Span());
}

bool SequenceCore::Append(const std::shared_ptr<TweenCore>& tween) {
    if (!Accept(tween)) return false;
    AddTween(_duration, tween);
    return true;
}

bool SequenceCore::Join(const std::shared_ptr<TweenCore>& tween) {
    if (!Accept(tween)) return false;
    AddTween(_lastInsert, tween);
    return true;
}

bool SequenceCore::Insert(double time, const std::shared_ptr<TweenCore>& tween) {
    if (!Accept(tween)) return false;
    AddTween(std::max(0.0, time), tween);
    return true;
}

void SequenceCore::AppendInterval(double seconds) {
    // A Join after the interval starts where the gap begins, not where it ends.
    _lastInsert = _duration;
    _duration += std::max(0.0, seconds);
}

void SequenceCore::PrependInterval(double seconds) {
    const double s = std::max(0.0, seconds);
    for (auto& item : _items) item.start += s;
    _duration += s;
}

void SequenceCore::AppendCallback(std::function<void()> callback) { InsertCallback(_duration, std::move(callback)); }

void SequenceCore::InsertCallback(double time, std::function<void()> callback) {
    const double start = std::max(0.0, time);
    Item item;
    item.start = start;
    item.callback = std::move(callback);
    _items.push_back(std::move(item));
    _lastInsert = start;
    _duration = std::max(_duration, start);
}

// Returns how many tweens were killed. A nested sequence that matches the key itself counts as
// one; otherwise its items are searched in turn.
int SequenceCore::KillItemsOf(const void* targetKey, bool complete) {
    int n = 0;
    for (auto& item : _items) {
        if (!item.tween || item.tween->IsKilled()) continue;
        if (item.tween->TargetKey() == targetKey) {
            item.tween->Kill(complete);
            ++n;
        } else if (auto* nested = dynamic_cast<SequenceCore*>(item.tween.get())) {
            n += nested->KillItemsOf(targetKey, complete);
        }
    }
    return n;
}

bool SequenceCore::TargetAlive() const {
    if (!TweenCore::TargetAlive()) return false;
    // One item whose target is gone makes the whole sequence count as dead.
    for (const auto& item : _items)
        if (item.tween && item.tween->HasTarget() && !item.tween->TargetAlive()) return false;
    return true;
}

void SequenceCore::GotoItem(Item& item, double local) {
    // Negative means not entered yet or rewound; a value that has reached the span means finished.
    item.lastLocal = local;
    item.tween->GotoPosition(local);
}

void SequenceCore::RewindAll() {
    // Later items first, so an earlier item's start value wins where two animate one property.
    for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
        if (it->tween && it->lastLocal >= 0) it->tween->GotoPosition(0);
        it->lastLocal = -1;
    }
    // Below zero, so that items and callbacks at time 0 count as not yet passed.
    _lastPosition = -1;
}

void SequenceCore::OnLoopChanged(int fromLoop, int toLoop) {
    if (fromLoop < 0) return;
    const bool yoyo = LoopKind() == LoopType::Yoyo;
    // A restarting loop rewinds everything; a yoyo loop turns around where it stands.
    if (!yoyo || (toLoop % 2) == 0) RewindAll();
}

void SequenceCore::Apply(int, double eased, double) {
    Render(eased * _duration);
}

void SequenceCore::Render(double position) {
    if (position >= _lastPosition) {
        // A long step is split at each start and end it crosses, so items run in timeline order
        // however long the frame was. With A at 0..1, B at 1..2 and a step from 0.5 to 1.7, the
        // moments are 1 and 1.7: A finishes, B is entered at 0, then B moves to 0.7.
        std::vector<double> moments;
        for (const auto& item : _items) {
            auto consider = [&](double t) {
                if (t > _lastPosition && t <= position) moments.push_back(t);
            };
            consider(item.start);
            if (item.tween) consider(item.start + item.tween->Span());
        }
        moments.push_back(position);
        std::sort(moments.begin(), moments.end());
        moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
        const double before = _lastPosition;
        for (double m : moments) {
            for (size_t i = 0; i < _items.size(); ++i) {
                Item& item = _items[i];
                if (!item.tween || item.start >= m) continue;
                const double span = item.tween->Span();
                if (item.lastLocal >= span) continue;
                GotoItem(item, std::min(m - item.start, span));
                if (IsKilled()) return;
            }
            for (size_t i = 0; i < _items.size(); ++i) {
                Item& item = _items[i];
                // Comparing doubles exactly works because the moments are copies of the start
                // times. The second test keeps a callback from firing again when the last render
                // already stopped on it.
                if (!item.callback || item.start != m || item.start <= before) continue;
                auto callback = item.callback; // may add items or kill this sequence
                callback();
                if (IsKilled()) return;
            }
            // Tweens starting at this moment come last, so they begin after earlier ones have
            // finished and callbacks due now have run.
            for (size_t i = 0; i < _items.size(); ++i) {
                Item& item = _items[i];
                if (!item.tween || item.start != m || item.lastLocal >= 0) continue;
                GotoItem(item, 0);
                if (IsKilled()) return;
            }
        }
        _lastPosition = position;
        return;
    }
    // Backwards (a yoyo loop): rewind what lies after the position, then set what lies before.
    for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
        // Callbacks have no tween and are skipped here, so they do not fire on the way back.
        if (!it->tween) continue;
        if (position < it->start) {
            if (it->lastLocal >= 0) it->tween->GotoPosition(0);
            it->lastLocal = -1;
        }
    }
    // In list order, so where two items set one property the later one has the last word.
    for (auto& item : _items) {
        if (!item.tween || position < item.start) continue;
        GotoItem(item, std::min(position - item.start, item.tween->Span()));
        if (IsKilled()) return;
    }
    _lastPosition = position;
}

} // namespace engine
