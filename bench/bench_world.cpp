// The cost of one World::update in a busy late wave, the allocations of steady steps over
// a long run, and one frame of the world and its HUD under the software renderer.
#include "bench/busy_world.h"
#include "engine/internal.h"
#include "engine/testing.h"
#include "engine/yox.h"
#include "game/init.h"
#include "game/world.h"
#include "tests/support/allocation_count.h"  // replaces operator new for this program

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// Milliseconds from nothing to a loaded game: SDL, the window, the mixer and every asset.
double startup_ms = 0.0;

// Runs only once per process, so the three benchmarks share one engine and one startup_ms. The
// scene manager and loading scene are static, so both stay alive after this call returns.
void start_engine() {
    static bool started = false;
    if (started) return;
    started = true;
    const auto t0 = std::chrono::steady_clock::now();
    setenv("YOX_CONFIG", "", 1);
    yox::core::init(1024, 768, 1);
    static yox::scene::SceneManager<ProgramState> manager;
    static Init loading(manager);
    loading.init();  // every asset, the bindings and the music
    startup_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void make_busy(World& world) {
    world.reset(0);
    bench::make_busy(world);
}

// Each update is timed on its own to get median, p99 and worst from the sorted samples, and
// allocations are counted around it alone. Re-busying between steps runs under PauseTiming.
void BM_WorldUpdateBusyBossWave(benchmark::State& state) {
    start_engine();
    static World world;
    make_busy(world);
    // 250 settle steps of 0.008 s is two seconds of game time.
    for (int i = 0; i < 250; ++i)
        bench::step_busy(world);  // settle: bullets in flight, vectors grown
    std::vector<double> ns;
    long steady_allocations = 0;
    long steps = 0;
    for (auto _ : state) {
        const long before = test_support::get_allocation_count();
        const auto t0 = std::chrono::steady_clock::now();
        world.update(0.008f);
        const auto t1 = std::chrono::steady_clock::now();
        steady_allocations += test_support::get_allocation_count() - before;
        ++steps;
        ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        state.PauseTiming();
        yox::input::reset();
        yox::input::update_actions();
        // This is the same work as bench::step_busy after its update: the helicopters stay at 30 %
        // of their hp or more, so none dies, and the particles stay at the cap.
        for (Helicopter& h : world.helicopters) h.hp = std::max(h.hp, h.max_hp * 0.3f);
        while (world.effects.particles.size() < Effects::MAX_PARTICLES)
            world.effects.explosion({512.0f, 400.0f}, 1.0f);
        state.ResumeTiming();
    }
    std::sort(ns.begin(), ns.end());
    // With 2000 iterations these read ns[1000], ns[1980] and ns[1999]. The share divides by 8e6
    // ns, the 0.008 s step, so a median of 400000 ns gives 0.05.
    state.counters["median_ns"] = ns[ns.size() / 2];
    state.counters["p99_ns"] = ns[ns.size() * 99 / 100];
    state.counters["worst_ns"] = ns.back();
    state.counters["share_of_8ms_step"] = ns[ns.size() / 2] / 8e6;
    state.counters["allocations_per_step"] =
        static_cast<double>(steady_allocations) / static_cast<double>(steps);
    state.counters["bullets"] = static_cast<double>(world.bullets.size());
    state.counters["startup_ms"] = startup_ms;
    state.counters["particles"] = static_cast<double>(world.effects.particles.size());
}
BENCHMARK(BM_WorldUpdateBusyBossWave)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Allocations of World::update alone over ten minutes of the busy moment, once settled.
void BM_WorldSteadyAllocations(benchmark::State& state) {
    start_engine();
    static World world;
    // 75000 steps × 0.008 s = 600 s, the ten minutes.
    constexpr long STEPS = 75000;
    long allocations = 0;
    long allocating_steps = 0;
    for (auto _ : state) {
        make_busy(world);
        for (int i = 0; i < 250; ++i) bench::step_busy(world);
        // The counters restart in each run, so only the last run is reported.
        allocations = 0;
        allocating_steps = 0;
        for (long i = 0; i < STEPS; ++i) {
            const long before = test_support::get_allocation_count();
            world.update(0.008f);
            const long made = test_support::get_allocation_count() - before;
            allocations += made;
            // Counts the steps that allocated at all, which tells a rare burst from a steady
            // trickle.
            allocating_steps += made > 0 ? 1 : 0;
            yox::input::reset();
            yox::input::update_actions();
            for (Helicopter& h : world.helicopters) h.hp = std::max(h.hp, h.max_hp * 0.3f);
            while (world.effects.particles.size() < Effects::MAX_PARTICLES)
                world.effects.explosion({512.0f, 400.0f}, 1.0f);
        }
    }
    state.counters["steps"] = static_cast<double>(STEPS);
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["allocating_steps"] = static_cast<double>(allocating_steps);
    state.counters["allocations_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(STEPS);
    state.counters["bullets"] = static_cast<double>(world.bullets.size());
}
BENCHMARK(BM_WorldSteadyAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WorldDrawAndHud(benchmark::State& state) {
    start_engine();
    static World world;
    make_busy(world);
    for (int i = 0; i < 250; ++i) bench::step_busy(world);
    auto target = yox::assets::create_texture(1024, 768);
    SDL_Renderer* renderer = yox::display::get_renderer();
    for (auto _ : state) {
        // The world is drawn into the offscreen target, and the HUD is drawn after the target is
        // reset.
        yox::display::set_render_target(target);
        yox::display::clear();
        world.draw();
        yox::display::reset_render_target();
        world.draw_hud();
        // Reading one pixel back makes the renderer run its queued commands.
        const SDL_Rect one{0, 0, 1, 1};
        // The surface returned is destroyed at once, so each frame leaves none behind.
        SDL_DestroySurface(SDL_RenderReadPixels(renderer, &one));
    }
    // Read after every iteration, this shows whether HUD text keeps adding cache entries.
    state.counters["text_cache_entries"] =
        static_cast<double>(yox::draw::detail::text_cache_size());
}
BENCHMARK(BM_WorldDrawAndHud)->Unit(benchmark::kMillisecond);

}  // namespace
