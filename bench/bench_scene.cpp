// The cost of one pass of the scene manager's loop over an empty scene, of the pass's
// parts, and of the bounded cache at the capacity the text-size cache uses.
#include "engine/core.h"
#include "engine/display.h"
#include "engine/lru_cache.h"
#include "engine/scene.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// A pass clears and presents through a real (headless) renderer, so the engine is started
// once for the whole process; benchmark_main owns main, so it is never shut down.
void start_engine() {
    static const bool started = [] {
        yox::core::init(1024, 768, 1);
        return true;
    }();
    benchmark::DoNotOptimize(started);
}

enum class SceneId { EMPTY };

constexpr std::int64_t step_ns = 8'000'000;

// A clock that moves one step per reading, so every pass of the loop runs exactly one step
// and draws one frame however fast the machine is. start() reads it twice before its first
// pass, so those two readings share a time; the reading that would begin the pass after the
// last measured one raises the exit flag instead.
struct StepClock {
    using rep = std::int64_t;
    using period = std::nano;
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<StepClock>;
    static constexpr bool is_steady = true;

    static inline std::int64_t readings = 0;
    static inline std::int64_t exit_at_reading = 0;

    static time_point now() {
        ++readings;
        if (readings == exit_at_reading) yox::core::exit();
        return time_point(duration(std::max<std::int64_t>(readings - 2, 0) * step_ns));
    }
};

using Manager = yox::scene::SceneManager<SceneId, StepClock>;

// The exit flag cannot be lowered, so the loop runs once per process: one benchmark
// iteration holds a fixed number of passes and the counters divide by it. The measured time
// includes registering and entering the scene once, which is negligible against the passes.
void BM_LoopPassEmptyScene(benchmark::State& state) {
    start_engine();
    if (yox::core::is_exiting()) {
        state.SkipWithError("the loop can run only once per process");
        return;
    }
    const std::int64_t passes = state.range(0);
    Manager manager;
    manager.register_scene(SceneId::EMPTY, std::make_shared<Manager::SceneType>(manager));
    manager.set_next_scene(SceneId::EMPTY);
    StepClock::readings = 0;
    StepClock::exit_at_reading = 2 + passes + 1;
    for (auto _ : state) manager.start();
    // Guards the figure: had the clock not produced one step per pass, it would mean nothing.
    if (StepClock::readings != StepClock::exit_at_reading || manager.active_scene == nullptr) {
        state.SkipWithError("the loop did not run the planned passes");
        return;
    }
    state.counters["passes"] = static_cast<double>(passes);
    state.counters["per_pass"] = benchmark::Counter(
        static_cast<double>(passes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoopPassEmptyScene)
    ->Arg(20'000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The parts of a pass, repeatable because they do not look at the exit flag.
void BM_EventPump(benchmark::State& state) {
    start_engine();
    for (auto _ : state) yox::core::update();
}
BENCHMARK(BM_EventPump)->UseRealTime();

void BM_EmptySceneUpdate(benchmark::State& state) {
    Manager manager;
    Manager::SceneType scene(manager);
    for (auto _ : state) {
        scene.update(static_cast<float>(step_ns) / 1e9f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmptySceneUpdate);

// Clear, draw nothing, present: the frame half of a pass.
void BM_EmptySceneFrame(benchmark::State& state) {
    start_engine();
    Manager manager;
    Manager::SceneType scene(manager);
    for (auto _ : state) {
        yox::display::clear();
        scene.draw();
        yox::display::present();
    }
}
BENCHMARK(BM_EmptySceneFrame)->UseRealTime();

using Cache = yox::detail::LruCache<std::string, std::pair<int, int>>;
constexpr std::size_t cache_capacity = 512;
// Far more than twice the capacity: when a key comes round again it was evicted long ago.
constexpr std::size_t key_pool = 8192;

// Short keys such as a HUD would measure, all within the small-string buffer.
std::vector<std::string> make_keys(std::size_t count, const std::string& prefix) {
    std::vector<std::string> keys;
    keys.reserve(count);
    for (std::size_t i = 0; i < count; ++i) keys.push_back(prefix + std::to_string(i));
    return keys;
}

Cache make_full_cache(const std::vector<std::string>& keys) {
    Cache cache(cache_capacity);
    for (std::size_t i = 0; i < cache_capacity; ++i)
        cache.put(keys[i], {static_cast<int>(i), static_cast<int>(i) * 2});
    return cache;
}

void BM_LruHit(benchmark::State& state) {
    const std::vector<std::string> keys = make_keys(cache_capacity, "SCORE ");
    Cache cache = make_full_cache(keys);
    // A shuffled order, so the walk does not follow the insertion order of the buckets.
    std::vector<std::size_t> order(cache_capacity);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::size_t i = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        const auto value = cache.get(keys[order[i]]);
        found += value.has_value();
        benchmark::DoNotOptimize(value);
        i = (i + 1) % cache_capacity;
    }
    state.counters["hit_fraction"] =
        static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LruHit);

void BM_LruMiss(benchmark::State& state) {
    Cache cache = make_full_cache(make_keys(cache_capacity, "SCORE "));
    const std::vector<std::string> absent = make_keys(key_pool, "WAVE ");
    std::size_t i = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        const auto value = cache.get(absent[i]);
        found += value.has_value();
        benchmark::DoNotOptimize(value);
        i = (i + 1) % key_pool;
    }
    state.counters["hit_fraction"] =
        static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LruMiss);

// Every insertion is of a new key into a cache that is full or refilling, so one in every
// half-capacity insertions sweeps out the older half; the time per insertion is amortised
// over the sweeps. The key copy that put() takes by value is part of the cost, as in use.
void BM_LruInsertAtCapacity(benchmark::State& state) {
    const std::vector<std::string> keys = make_keys(key_pool, "LINE ");
    Cache cache = make_full_cache(keys);
    std::size_t i = cache_capacity;
    std::int64_t sweeps = 0;
    for (auto _ : state) {
        const std::size_t before = cache.size();
        cache.put(keys[i], {static_cast<int>(i), 0});
        sweeps += cache.size() <= before;
        i = (i + 1) % key_pool;
    }
    state.counters["sweeps_per_insert"] =
        static_cast<double>(sweeps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LruInsertAtCapacity);

}  // namespace
