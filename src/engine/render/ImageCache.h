#pragma once

#include <QImage>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace engine {

// Rasterised images by key. A picture an element still holds (it draws it: it keeps a copy,
// which shares the pixels) always stays, however many there are: that is what the screen
// shows. Of the rest, the least recently used go first once their bytes pass the spare
// budget: what an animation made at passing sizes, what a hidden screen showed.
// `Picture` is a QImage or anything with its sizeInBytes() and isDetached().
template <class Key, class Hash, class Picture = QImage>
class ImageCache {
public:
    explicit ImageCache(qsizetype spareBytes) : _spare(spareBytes) {}

    const Picture* Find(const Key& key) {
        auto it = _index.find(key);
        if (it == _index.end()) return nullptr;
        _entries.splice(_entries.begin(), _entries, it->second);
        return &it->second->second;
    }

    const Picture& Insert(const Key& key, Picture image) {
        if (auto it = _index.find(key); it != _index.end()) {
            _bytes -= it->second->second.sizeInBytes();
            _entries.erase(it->second);
            _index.erase(it);
        }
        _bytes += image.sizeInBytes();
        _entries.emplace_front(key, std::move(image));
        _index.emplace(key, _entries.begin());
        // The new one stays even when it alone is over the budget: the caller draws it now.
        TrimTo(_spare, true);
        return _entries.front().second;
    }

    // Lets the pictures no one holds go, least recently used first, down to the spare budget.
    void Trim() { TrimTo(_spare, false); }

    void EraseIf(const std::function<bool(const Key&)>& match) {
        for (auto it = _entries.begin(); it != _entries.end();) {
            if (match(it->first)) {
                _bytes -= it->second.sizeInBytes();
                _index.erase(it->first);
                it = _entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Clear() {
        _entries.clear();
        _index.clear();
        _bytes = 0;
    }
    qsizetype Bytes() const { return _bytes; }
    // Bytes of the pictures someone holds.
    qsizetype HeldBytes() const {
        qsizetype held = 0;
        for (const auto& e : _entries)
            if (!e.second.isDetached()) held += e.second.sizeInBytes();
        return held;
    }
    size_t Count() const { return _entries.size(); }
    qsizetype SpareBudget() const { return _spare; }

private:
    void TrimTo(qsizetype spare, bool keepNewest) {
        qsizetype loose = 0;
        for (const auto& e : _entries)
            if (e.second.isDetached()) loose += e.second.sizeInBytes();
        for (auto it = _entries.end(); loose > spare && it != _entries.begin();) {
            --it;
            if (keepNewest && it == _entries.begin()) break;
            if (!it->second.isDetached()) continue;
            loose -= it->second.sizeInBytes();
            _bytes -= it->second.sizeInBytes();
            _index.erase(it->first);
            it = _entries.erase(it);
        }
    }

    using Entry = std::pair<Key, Picture>;
    qsizetype _spare;
    qsizetype _bytes = 0;
    std::list<Entry> _entries;
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> _index;
};

} // namespace engine
