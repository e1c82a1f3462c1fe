#pragma once

#include <QImage>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace engine {

// Rasterised images by key, least recently used first out once their bytes pass a budget.
// What the screen draws each frame stays; what an animation made at passing sizes goes.
template <class Key, class Hash>
class ImageCache {
public:
    explicit ImageCache(qsizetype budgetBytes) : _budget(budgetBytes) {}

    const QImage* Find(const Key& key) {
        auto it = _index.find(key);
        if (it == _index.end()) return nullptr;
        _entries.splice(_entries.begin(), _entries, it->second);
        return &it->second->second;
    }

    const QImage& Insert(const Key& key, QImage image) {
        if (auto it = _index.find(key); it != _index.end()) {
            _bytes -= it->second->second.sizeInBytes();
            _entries.erase(it->second);
            _index.erase(it);
        }
        _bytes += image.sizeInBytes();
        _entries.emplace_front(key, std::move(image));
        _index.emplace(key, _entries.begin());
        // The newest stays even when it alone is over the budget.
        while (_bytes > _budget && _entries.size() > 1) {
            auto& last = _entries.back();
            _bytes -= last.second.sizeInBytes();
            _index.erase(last.first);
            _entries.pop_back();
        }
        return _entries.front().second;
    }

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
    size_t Count() const { return _entries.size(); }

private:
    using Entry = std::pair<Key, QImage>;
    qsizetype _budget;
    qsizetype _bytes = 0;
    std::list<Entry> _entries;
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> _index;
};

} // namespace engine
