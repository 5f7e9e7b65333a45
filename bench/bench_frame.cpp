// The whole frame of the play scene on a busy boss moment (clear, the scene's draw, present)
// against SDL2 alone drawing the same content in its cheapest form, in the same run. Set
// SDL_RENDER_DRIVER to pick the renderer (software on the dummy driver by default).
#include "bench/busy_world.h"
#include "bench/frame_baseline.h"
#include "engine/internal.h"
#include "engine/yox.h"
#include "game/game.h"
#include "game/init.h"
#include "game/world.h"
#include "tests/support/allocation_count.h"  // replaces operator new for this program

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <unistd.h>  // getpid

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A private data directory (the best score) and a config that turns vsync off, so a frame
// costs what its drawing costs.
fs::path scratch;

void start_engine() {
    static bool started = false;
    if (started) return;
    started = true;
    scratch = fs::temp_directory_path() / ("varnok_bench_frame_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    std::ofstream(scratch / "bench.cfg") << "display.vsync = off\n";
    setenv("YOX_CONFIG", (scratch / "bench.cfg").c_str(), 1);
    setenv("XDG_DATA_HOME", scratch.c_str(), 1);
    yox::core::init(1024, 768, 1);
    static yox::scene::SceneManager<ProgramState> manager;
    static Init loading(manager);
    loading.init();
}

// The busy moment, with the game a few hundred steps into it.
void make_busy(World& world) {
    bench::make_busy(world);
    for (int i = 0; i < 250; ++i) bench::step_busy(world);
}

void draw_ours(Game& game) {
    yox::display::clear();
    game.draw();
    yox::display::present();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Frames alternate between ours and the baseline so that both see the same machine load.
void BM_BusyFrameAgainstSdl2(benchmark::State& state) {
    start_engine();
    static yox::scene::SceneManager<ProgramState> manager;
    static Game game(manager);
    game.init();
    make_busy(game.world);
    for (int i = 0; i < 20; ++i) draw_ours(game);  // warm: text cache, SDL2's buffers
    frame_bench::start_recording();
    draw_ours(game);
    frame_bench::stop_recording();
    if (!frame_bench::open_baseline(1024, 768, state.range(0) == 1)) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (int i = 0; i < 20; ++i) frame_bench::draw_baseline();
    std::vector<double> ours, baseline, ratios;
    long steady_allocations = 0;
    for (auto _ : state) {
        const long before = test_support::get_allocation_count();
        const auto t0 = Clock::now();
        draw_ours(game);
        const auto t1 = Clock::now();
        steady_allocations += test_support::get_allocation_count() - before;
        frame_bench::draw_baseline();
        const auto t2 = Clock::now();
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        baseline.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        ratios.push_back(ours.back() / baseline.back());
    }
    frame_bench::close_baseline();
    state.counters["ours_ms"] = median(ours);
    state.counters["baseline_ms"] = median(baseline);
    state.counters["ours_over_baseline"] = median(ours) / median(baseline);
    state.counters["median_frame_ratio"] = median(ratios);
    state.counters["allocations_per_frame"] =
        static_cast<double>(steady_allocations) / static_cast<double>(ours.size());
    state.counters["sdl2_commands"] = frame_bench::recorded_commands();
    state.counters["particles"] = static_cast<double>(game.world.effects.particles.size());
    state.counters["bullets"] = static_cast<double>(game.world.bullets.size());
    state.SetLabel(SDL_GetRendererName(yox::display::get_renderer()));
    fs::remove_all(scratch);
}
// given_formats:0, the baseline's textures all in the native format; :1, in the program's.
BENCHMARK(BM_BusyFrameAgainstSdl2)
    ->ArgName("given_formats")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
