/*
 * Pins down how LruCache ages and evicts entries. A put into a full cache first drops least
 * recently used entries until only capacity / 2, rounded down, of the newest remain, then inserts;
 * hits and puts make a key newest and advance a tick counter, while misses change nothing. The
 * tests check which keys survive, that dropped values are released, and that transparent hash and
 * equality allow lookup by string_view.
 */
#include "engine/lru_cache.h"

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using Cache = yox::detail::LruCache<std::string, std::shared_ptr<int>>;

// Runs "pA gB ..." (put or get of a one-letter key) and returns which of A..H remain.
std::string run_ops(std::size_t capacity, const std::string& ops) {
    Cache cache(capacity);
    std::istringstream words(ops);
    std::string op;
    int serial = 0;
    while (words >> op) {
        const std::string key = op.substr(1);
        if (op[0] == 'p')
            cache.put(key, std::make_shared<int>(++serial));
        else
            cache.get(key);
    }
    // Gets never evict, so probing A..H in turn cannot change which keys are found.
    std::string left;
    for (char c = 'A'; c <= 'H'; ++c) {
        if (cache.get(std::string(1, c))) left += c;
    }
    return left;
}

struct EvictionCase {
    const char* what;
    std::size_t capacity;
    const char* ops;
    const char* remaining;
};

void PrintTo(const EvictionCase& c, std::ostream* os) { *os << c.capacity << ": " << c.ops; }

class Eviction : public testing::TestWithParam<EvictionCase> {};

TEST_P(Eviction, KeepsTheNewerHalfBeforeInserting) {
    const EvictionCase& c = GetParam();
    EXPECT_EQ(run_ops(c.capacity, c.ops), c.remaining) << c.what;
}

// For 4, "pA pB pC pD gA pE" the age order is B C D A, so the two newest, D and A, stay and E
// joins them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Eviction,
    testing::Values(
        EvictionCase{"a hit makes the oldest entry the newest", 4, "pA pB pC pD gA pE", "ADE"},
        EvictionCase{"without hits the first two go", 4, "pA pB pC pD pE", "CDE"},
        EvictionCase{"capacity 1 empties before the second put", 1, "pA pB", "B"},
        EvictionCase{"odd count keeps n/2 rounded down", 3, "pA pB pC pD", "CD"},
        EvictionCase{"capacity 2 keeps the one just hit", 2, "pA pB gA pC", "AC"},
        EvictionCase{"re-put of an evicted key comes back as new", 4, "pA pB pC pD pA", "ACD"},
        EvictionCase{"re-put of a kept key still evicts first", 4, "pA pB pC pD pD", "CD"},
        EvictionCase{"replacing below capacity evicts nothing", 4, "pA pB pC pA", "ABC"},
        EvictionCase{"gets and misses never evict", 2, "pA pB gA gB gX gY", "AB"}));

TEST(LruCache, LargeCacheKeepsExactlyTheMostRecentHalf) {
    yox::detail::LruCache<int, int> cache(512);
    for (int i = 0; i < 512; ++i) cache.put(i, i * 10);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(cache.get(i));
    // The put finds 512 entries and keeps 256: the 10 refreshed keys plus the 246 newest of the
    // rest, 266..511; with key 1000 that makes 257.
    cache.put(1000, 0);
    EXPECT_EQ(cache.size(), 257u);
    // Keys 0..9 were refreshed; of the rest only the 246 newest (266..511) survive.
    for (int i = 0; i < 512; ++i) {
        const bool kept = i < 10 || i >= 266;
        EXPECT_EQ(cache.get(i).has_value(), kept) << "key " << i;
    }
    EXPECT_EQ(cache.get(300), 3000);
}

TEST(LruCache, EvictionReleasesWhatTheValuesHeld) {
    Cache cache(4);
    std::weak_ptr<int> watch[4];
    const char* keys[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        // value ends with each iteration, so the cache holds the only reference and eviction alone
        // expires the weak pointers.
        auto value = std::make_shared<int>(i);
        watch[i] = value;
        cache.put(keys[i], value);
    }
    cache.get("A");
    // A was refreshed, so D and A are kept and the ints of B and C are freed.
    cache.put("E", std::make_shared<int>(4));
    EXPECT_FALSE(watch[0].expired());
    EXPECT_TRUE(watch[1].expired());
    EXPECT_TRUE(watch[2].expired());
    EXPECT_FALSE(watch[3].expired());
    EXPECT_EQ(cache.size(), 3u);
}

TEST(LruCache, PutReplacesTheValueOfAPresentKey) {
    Cache cache(4);
    auto first = std::make_shared<int>(1);
    std::weak_ptr<int> first_watch = first;
    cache.put("A", std::move(first));
    cache.put("A", std::make_shared<int>(2));
    // Replacing frees the old value at once rather than keeping it beside the new one.
    EXPECT_TRUE(first_watch.expired());
    ASSERT_TRUE(cache.get("A"));
    EXPECT_EQ(**cache.get("A"), 2);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(LruCache, TickCountsHitsAndInsertionsOnly) {
    Cache cache(4);
    cache.put("A", nullptr);
    cache.put("B", nullptr);
    cache.get("A");
    cache.get("missing");
    // Two puts and one hit make 3; the miss does not advance the tick.
    EXPECT_EQ(cache.get_tick(), 3u);
}

TEST(LruCache, ClearReleasesEntriesButKeepsCounting) {
    Cache cache(2);
    auto value = std::make_shared<int>(7);
    std::weak_ptr<int> watch = value;
    cache.put("A", std::move(value));
    cache.put("B", nullptr);
    cache.get("A");
    const auto tick_before = cache.get_tick();
    // clear empties the entries but keeps the tick and the capacity, so ticks keep rising across
    // it.
    cache.clear();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.get_tick(), tick_before);
    EXPECT_EQ(cache.get_capacity(), 2u);
    cache.put("C", nullptr);
    EXPECT_EQ(cache.get_tick(), tick_before + 1);
    // After clearing, the cache fills and evicts as a fresh one would.
    cache.put("D", nullptr);
    // C and D fill capacity 2; E's put keeps only the newest, D, then inserts E.
    cache.put("E", nullptr);
    EXPECT_FALSE(cache.get("C"));
    EXPECT_TRUE(cache.get("D"));
    EXPECT_TRUE(cache.get("E"));
}

// Hash and equality that take a string or a view of one alike.
struct AnyStringHash {
    using is_transparent = void;
    // is_transparent lets the cache look up by string_view without building a std::string key.
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct AnyStringEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

TEST(LruCache, AViewOfAKeyFindsItAndCountsAsItsUse) {
    yox::detail::LruCache<std::string, int, AnyStringHash, AnyStringEqual> cache(4);
    for (const char* key : {"LONGER THAN SIXTEEN A", "LONGER THAN SIXTEEN B", "C", "D"})
        cache.put(key, static_cast<int>(std::string_view(key).size()));
    const std::string probe = "LONGER THAN SIXTEEN A and more";
    // The first 21 characters of probe equal key A, so the view finds it and its stored length,
    // 21; the full probe is another key and misses.
    EXPECT_EQ(cache.get(std::string_view(probe).substr(0, 21)), 21);
    EXPECT_FALSE(cache.get(std::string_view(probe)));
    EXPECT_EQ(cache.get_tick(), 5u);  // four puts and the one hit
    // The hit made A the newest, so a full cache keeps it over B.
    cache.put("E", 1);
    EXPECT_TRUE(cache.get(std::string_view("LONGER THAN SIXTEEN A")));
    EXPECT_FALSE(cache.get(std::string_view("LONGER THAN SIXTEEN B")));
}

}  // namespace
