// Text drawn from the cache against text rendered every frame, and filled shapes per
// millisecond, all on a 1024x768 render target of the headless renderer; and the layer's
// drawing shortcuts against the plain path, as ratios measured side by side. Set
// SDL_RENDER_DRIVER to pick the renderer.
#include "engine/assets.h"
#include "engine/color.h"
#include "engine/core.h"
#include "engine/display.h"
#include "engine/draw.h"
#include "platform/testing.h"  // the shortcuts' switch, for the plain path

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <time.h>

using namespace sdl3;

namespace {

constexpr int target_width = 1024;
constexpr int target_height = 768;
constexpr int texts_per_frame = 60;

struct Bench {
    std::shared_ptr<TTF_Font> font;
    std::shared_ptr<SDL_Texture> target;
    std::vector<std::string> texts;
};

// Started once per process; benchmark_main owns main, so the engine is never shut down.
// Drawing goes to the 1024x768 target unless the window is asked for.
Bench& start(bool on_window = false) {
    static Bench bench = [] {
        yox::core::init(target_width, target_height, 1);
        Bench b;
        // load_font resolves the path beside the executable, so any working directory works.
        b.font = yox::assets::load_font("assets/fonts/PressStart2P-Regular.ttf", 16.0f);
        b.target = yox::assets::create_texture(target_width, target_height);
        for (int i = 0; i < texts_per_frame; ++i)
            b.texts.push_back("ITEM " + std::to_string(i) + " x" + std::to_string(100 + 7 * i));
        return b;
    }();
    if (on_window)
        yox::display::reset_render_target();
    else
        yox::display::set_render_target(bench.target);
    return bench;
}

bool is_software_renderer() {
    const char* name = SDL_GetRendererName(yox::display::get_renderer());
    return name && std::string(name) == "software";
}

// The renderer queues commands; reading one pixel makes it run them, so the time covers
// the drawing and not only the queueing.
void flush_renderer() {
    const SDL_Rect pixel{0, 0, 1, 1};
    SDL_DestroySurface(SDL_RenderReadPixels(yox::display::get_renderer(), &pixel));
}

void draw_text_frame(const Bench& b, bool render_every_frame) {
    if (render_every_frame) yox::draw::clear_text_cache();
    yox::display::clear(yox::Color{0, 0, 0, 255});
    for (int i = 0; i < texts_per_frame; ++i) {
        const float x = static_cast<float>(16 + (i % 4) * 250);
        const float y = static_cast<float>(16 + (i / 4) * 48);
        yox::draw::text(b.font, b.texts[static_cast<std::size_t>(i)], {x, y},
                        yox::Color{255, 220, 80, 255});
    }
    flush_renderer();
}

// The text benchmarks run on the target (window:0) and on the window (window:1): the
// software blitter takes a slower path into the target's pixel format than into the window's.
void set_text_counters(benchmark::State& state) {
    state.counters["per_text"] =
        benchmark::Counter(texts_per_frame, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

void BM_TextFrameCached(benchmark::State& state) {
    const Bench& b = start(state.range(0) == 1);
    draw_text_frame(b, false);  // fills the cache
    for (auto _ : state) draw_text_frame(b, false);
    set_text_counters(state);
}
BENCHMARK(BM_TextFrameCached)
    ->ArgName("window")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_TextFrameRendered(benchmark::State& state) {
    const Bench& b = start(state.range(0) == 1);
    for (auto _ : state) draw_text_frame(b, true);
    set_text_counters(state);
}
BENCHMARK(BM_TextFrameRendered)
    ->ArgName("window")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// This thread's CPU time: the machine is shared, and wall time then counts the time the
// thread waited for a core as well.
std::int64_t thread_cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::int64_t wall_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The two kinds of frame interleaved in one run, so both see the same machine state and
// the ratio is measured rather than worked out from two separate runs.
void BM_TextFrameRatio(benchmark::State& state) {
    const Bench& b = start(state.range(0) == 1);
    draw_text_frame(b, false);
    std::int64_t wall[2] = {0, 0};  // rendered, cached
    std::int64_t cpu[2] = {0, 0};
    for (auto _ : state) {
        for (int cached = 0; cached < 2; ++cached) {
            const std::int64_t w0 = wall_ns();
            const std::int64_t c0 = thread_cpu_ns();
            // A cached frame hits throughout: the rendered frame before it refilled the cache.
            draw_text_frame(b, cached == 0);
            cpu[cached] += thread_cpu_ns() - c0;
            wall[cached] += wall_ns() - w0;
        }
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["cached_cpu_us"] = static_cast<double>(cpu[1]) / frames / 1e3;
    state.counters["rendered_cpu_us"] = static_cast<double>(cpu[0]) / frames / 1e3;
    state.counters["ratio_cpu"] = static_cast<double>(cpu[0]) / static_cast<double>(cpu[1]);
    state.counters["ratio_wall"] = static_cast<double>(wall[0]) / static_cast<double>(wall[1]);
}
BENCHMARK(BM_TextFrameRatio)
    ->ArgName("window")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// What every measured frame or batch pays besides its drawing, to subtract from the figures.
void BM_FlushOnly(benchmark::State& state) {
    start();
    for (auto _ : state) flush_renderer();
}
BENCHMARK(BM_FlushOnly)->UseRealTime();

void BM_ClearAndFlush(benchmark::State& state) {
    start();
    for (auto _ : state) {
        yox::display::clear(yox::Color{0, 0, 0, 255});
        flush_renderer();
    }
}
BENCHMARK(BM_ClearAndFlush)->UseRealTime()->Unit(benchmark::kMicrosecond);

constexpr int shapes_per_batch = 64;

// Centres spread over the target, so the shapes do not all land on the same pixels.
yox::Vec2<float> batch_centre(int i) {
    return {static_cast<float>(40 + (i % 8) * 120), static_cast<float>(40 + (i / 8) * 90)};
}

// Shapes per millisecond of wall time and of this thread's CPU time over the measured loop.
void set_shape_counters(benchmark::State& state, std::int64_t wall_began, std::int64_t cpu_began) {
    const double shapes =
        static_cast<double>(shapes_per_batch) * static_cast<double>(state.iterations());
    state.counters["shapes_per_ms"] = shapes / (static_cast<double>(wall_ns() - wall_began) / 1e6);
    state.counters["shapes_per_cpu_ms"] =
        shapes / (static_cast<double>(thread_cpu_ns() - cpu_began) / 1e6);
}

void BM_CircleFill(benchmark::State& state) {
    start();
    if (!is_software_renderer()) {
        state.SkipWithError("the renderer is not the software one");
        return;
    }
    const float radius = static_cast<float>(state.range(0));
    const std::int64_t wall_began = wall_ns();
    const std::int64_t cpu_began = thread_cpu_ns();
    for (auto _ : state) {
        for (int i = 0; i < shapes_per_batch; ++i)
            yox::draw::circle_fill(batch_centre(i), radius,
                                   yox::Color{static_cast<std::uint8_t>(i * 4), 160, 255, 255});
        flush_renderer();
    }
    set_shape_counters(state, wall_began, cpu_began);
}
BENCHMARK(BM_CircleFill)->Arg(20)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A star of the given number of vertices, tips and notches alternating, outer radius 20.
std::vector<yox::Vec2<float>> make_star(int vertices, yox::Vec2<float> centre) {
    std::vector<yox::Vec2<float>> points;
    for (int k = 0; k < vertices; ++k) {
        const float r = (k % 2 == 0) ? 20.0f : 9.0f;
        const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(vertices);
        points.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return points;
}

void BM_PolygonFillStar(benchmark::State& state) {
    start();
    if (!is_software_renderer()) {
        state.SkipWithError("the renderer is not the software one");
        return;
    }
    std::vector<std::vector<yox::Vec2<float>>> stars;
    for (int i = 0; i < shapes_per_batch; ++i)
        stars.push_back(make_star(static_cast<int>(state.range(0)), batch_centre(i)));
    const std::int64_t wall_began = wall_ns();
    const std::int64_t cpu_began = thread_cpu_ns();
    for (auto _ : state) {
        for (int i = 0; i < shapes_per_batch; ++i)
            yox::draw::polygon_fill(stars[static_cast<std::size_t>(i)],
                                    yox::Color{255, static_cast<std::uint8_t>(i * 4), 90, 255});
        flush_renderer();
    }
    set_shape_counters(state, wall_began, cpu_began);
}
BENCHMARK(BM_PolygonFillStar)->Arg(12)->Arg(24)->UseRealTime()->Unit(benchmark::kMicrosecond);

// ---- the shortcuts against the plain path ---------------------------------------------

// A window and renderer of their own drawing into a 1024x768 target in the engine's format,
// with the shortcuts on or off.
struct Side {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;
    SDL_Texture* sprite = nullptr;  // 8x8, translucent edges, as a bullet

    void open(bool shortcuts, SDL_Surface* sprite_pixels) {
        sdl3::seam::set_render_shortcuts(shortcuts);
        window = SDL_CreateWindow("shortcuts", 64, 64, 0);
        renderer = window ? SDL_CreateRenderer(window, nullptr) : nullptr;
        sdl3::seam::set_render_shortcuts(true);
        if (!renderer) return;
        target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET,
                                   target_width, target_height);
        sprite = SDL_CreateTextureFromSurface(renderer, sprite_pixels);
        SDL_SetRenderTarget(renderer, target);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
};

// The two sides, made once per process, and the images the cases draw.
struct Sides {
    Side side[2];  // shortcuts on, off
    SDL_Surface* background = nullptr;
};

Sides& sides() {
    static Sides s = [] {
        Sides made;
        start();  // SDL itself, as the game starts it
        SDL_Surface* sprite = SDL_CreateSurface(8, 8, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                auto* p = static_cast<std::uint8_t*>(sprite->pixels) + y * sprite->pitch + 4 * x;
                const bool edge = x == 0 || y == 0 || x == 7 || y == 7;
                p[0] = 255;
                p[1] = static_cast<std::uint8_t>(30 * x);
                p[2] = static_cast<std::uint8_t>(30 * y);
                p[3] = edge ? 96 : 255;
            }
        made.background = SDL_CreateSurface(1024, 768, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < 768; ++y) {
            auto* row =
                static_cast<std::uint8_t*>(made.background->pixels) + y * made.background->pitch;
            for (int x = 0; x < 1024; ++x) {
                row[4 * x] = static_cast<std::uint8_t>(x);
                row[4 * x + 1] = static_cast<std::uint8_t>(y);
                row[4 * x + 2] = static_cast<std::uint8_t>(x ^ y);
                row[4 * x + 3] = 255;
            }
        }
        made.side[0].open(true, sprite);
        made.side[1].open(false, sprite);
        SDL_DestroySurface(sprite);
        return made;
    }();
    return s;
}

void flush(SDL_Renderer* renderer) {
    const SDL_Rect pixel{0, 0, 1, 1};
    SDL_DestroySurface(SDL_RenderReadPixels(renderer, &pixel));
}

SDL_FRect spot(int i, float w, float h) {
    return {static_cast<float>((i * 37) % 1000) + 0.5f, static_cast<float>((i * 53) % 740) + 0.3f,
            w, h};
}

void separate_fills(Side& s, bool one_colour) {
    for (int i = 0; i < 2000; ++i) {
        if (!one_colour || i == 0)
            SDL_SetRenderDrawColor(s.renderer, static_cast<std::uint8_t>(i), 200, 80, 200);
        const SDL_FRect r = spot(i, 6, 6);
        SDL_RenderFillRect(s.renderer, &r);
    }
    flush(s.renderer);
}

void multi_rect_fills(Side& s) {
    static std::vector<SDL_FRect> rows;
    for (int c = 0; c < 20; ++c) {
        rows.clear();
        const SDL_FRect at = spot(c * 7, 0, 0);
        for (int dy = -75; dy < 75; ++dy) {
            const float half =
                std::floor(std::sqrt(std::max(75.0f * 75.0f - float(dy * dy), 0.0f)));
            rows.push_back({at.x - half, at.y + float(dy), 2 * half + 1, 1});
        }
        SDL_SetRenderDrawColor(s.renderer, static_cast<std::uint8_t>(c * 12), 160, 255, 255);
        SDL_RenderFillRects(s.renderer, rows.data(), static_cast<int>(rows.size()));
    }
    flush(s.renderer);
}

void fills_between_copies(Side& s) {
    for (int i = 0; i < 500; ++i) {
        const SDL_FRect r = spot(i, 6, 6), d = spot(i + 1000, 8, 8);
        SDL_SetRenderDrawColor(s.renderer, 255, static_cast<std::uint8_t>(i), 0, 255);
        SDL_RenderFillRect(s.renderer, &r);
        SDL_RenderTexture(s.renderer, s.sprite, nullptr, &d);
    }
    flush(s.renderer);
}

void texture_from_background(Side& s, SDL_Surface* background) {
    SDL_DestroyTexture(SDL_CreateTextureFromSurface(s.renderer, background));
}

// One case drawn alternately with the shortcuts on and off; the counters give the CPU time
// of each and their ratio (on over off: below 1 the shortcuts win).
template <typename Draw>
void run_against_plain(benchmark::State& state, Draw draw) {
    Sides& all = sides();
    if (!all.side[0].renderer || !all.side[1].renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    for (Side& s : all.side) draw(s);  // warm
    std::int64_t cpu[2] = {0, 0};
    for (auto _ : state)
        for (int k = 0; k < 2; ++k) {
            const std::int64_t c0 = thread_cpu_ns();
            draw(all.side[k]);
            cpu[k] += thread_cpu_ns() - c0;
        }
    const auto n = static_cast<double>(state.iterations());
    state.counters["shortcuts_us"] = static_cast<double>(cpu[0]) / n / 1e3;
    state.counters["plain_us"] = static_cast<double>(cpu[1]) / n / 1e3;
    state.counters["on_over_off"] = static_cast<double>(cpu[0]) / static_cast<double>(cpu[1]);
    state.SetLabel(SDL_GetRendererName(all.side[0].renderer));
}

void BM_ShortcutSeparateFills(benchmark::State& state) {
    const bool one_colour = state.range(0) == 1;
    run_against_plain(state, [&](Side& s) { separate_fills(s, one_colour); });
}
BENCHMARK(BM_ShortcutSeparateFills)->ArgName("one_colour")->Arg(0)->Arg(1)->UseRealTime();

void BM_ShortcutMultiRectFills(benchmark::State& state) {
    run_against_plain(state, multi_rect_fills);
}
BENCHMARK(BM_ShortcutMultiRectFills)->UseRealTime();

void BM_ShortcutFillsBetweenCopies(benchmark::State& state) {
    run_against_plain(state, fills_between_copies);
}
BENCHMARK(BM_ShortcutFillsBetweenCopies)->UseRealTime();

void BM_ShortcutTextureFromSurface(benchmark::State& state) {
    run_against_plain(state, [](Side& s) { texture_from_background(s, sides().background); });
}
BENCHMARK(BM_ShortcutTextureFromSurface)->UseRealTime();

}  // namespace
