#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace protocol {

// A JSON object used as a dictionary (player id -> player, language code -> text), in the order
// its keys arrived: the roster is filled in that order. Keys are unique.
template <class V>
class OrderedMap {
public:
    using Entry = std::pair<std::string, V>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const auto& e : entries) Set(e.first, e.second);
    }

    // Replaces the value of an existing key in place; appends a new key.
    void Set(std::string key, V value) {
        for (auto& e : _entries)
            if (e.first == key) { e.second = std::move(value); return; }
        _entries.emplace_back(std::move(key), std::move(value));
    }
    // For a source whose keys are already unique (a parsed JSON object): no search.
    void AppendUnique(std::string key, V value) { _entries.emplace_back(std::move(key), std::move(value)); }
    const V* Find(std::string_view key) const {
        for (const auto& e : _entries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }
    const Entry& operator[](std::size_t index) const { return _entries[index]; }

    bool operator==(const OrderedMap&) const = default;

private:
    std::vector<Entry> _entries;
};

} // namespace protocol
