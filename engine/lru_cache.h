// A bounded hash map that, when full, drops the older half of its entries in one sweep.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace yox::detail {

template <typename Key, typename Value, typename Hash = std::hash<Key>,
          typename KeyEqual = std::equal_to<Key>>
class LruCache {
public:
    explicit LruCache(std::size_t capacity) : capacity(capacity) {}

    // A hit counts as a use; a miss changes nothing.
    std::optional<Value> get(const Key& key) { return hit(entries.find(key)); }

    // The same by a stand-in for a key (a view of its parts) when the hash and the equality
    // take both, so that a lookup does not have to build, and allocate, a whole key.
    template <typename Probe>
    requires requires {
        typename Hash::is_transparent;
        typename KeyEqual::is_transparent;
    }
    std::optional<Value> get(const Probe& probe) { return hit(entries.find(probe)); }

    void put(Key key, Value value) {
        if (entries.size() >= capacity) evict();
        entries.insert_or_assign(std::move(key), Entry{std::move(value), ++tick});
    }

    // Empties the entries; the use counter keeps counting so ticks stay unique.
    void clear() { entries.clear(); }

    std::size_t size() const { return entries.size(); }
    std::size_t get_capacity() const { return capacity; }
    std::uint64_t get_tick() const { return tick; }

private:
    struct Entry {
        Value value;
        std::uint64_t last_used;
    };

    template <typename Found>
    std::optional<Value> hit(Found found) {
        if (found == entries.end()) return std::nullopt;
        found->second.last_used = ++tick;
        return found->second.value;
    }

    // Keeps the n / 2 most recently used of n entries; ticks are unique, so the count is exact.
    void evict() {
        if (entries.size() < 2) {
            entries.clear();
            return;
        }
        const std::size_t n = entries.size();
        scratch.clear();
        scratch.reserve(n);
        for (const auto& [key, entry] : entries) scratch.push_back(entry.last_used);
        const auto nth = scratch.begin() + static_cast<std::ptrdiff_t>(n - n / 2);
        std::nth_element(scratch.begin(), nth, scratch.end());
        const std::uint64_t threshold = *nth;
        std::erase_if(entries,
                      [threshold](const auto& item) { return item.second.last_used < threshold; });
    }

    std::unordered_map<Key, Entry, Hash, KeyEqual> entries;
    std::vector<std::uint64_t> scratch;
    std::size_t capacity;
    std::uint64_t tick = 0;
};

}  // namespace yox::detail
