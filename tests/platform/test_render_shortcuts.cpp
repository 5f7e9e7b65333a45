// The layer's drawing shortcuts against the plain path: the same calls on a renderer with
// every shortcut on and on one with all of them off must leave the same bytes, for fixed
// sequences that once differed and for random ones; and, as this is the program that runs on
// the GL renderers too, what SDL2's GL renderers keep behind their record of what is bound.
// YOX_TEST_RENDER_DRIVER picks the renderer (the default is SDL's pick, software on the
// dummy driver); YOX_LONG=1 runs the long mode; YOX_SEQUENCES=n runs n sequences, from
// YOX_SEED=k on.
#include "platform/sdl.h"
#include "platform/testing.h"
#include "tests/support/wait.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

enum class Kind {
    CLEAR,         // r g b a
    COLOUR,        // r g b a
    BLEND,         // mode
    FILLS,         // x y w h, repeated
    FILL_ALL,      //
    POINTS,        // x y, repeated
    LINES,         // x y, repeated
    OUTLINE,       // x y w h
    GEOMETRY,      // texture (-1: none), index count, indices..., then x y r g b a u v per vertex
    COPY,          // texture, has src, sx sy sw sh, has dst, dx dy dw dh
    ROTATED,       // as COPY, then angle, flip, has centre, cx cy
    TEX_BLEND,     // texture mode
    TEX_ALPHA,     // texture alpha (0..1, as a float)
    TEX_COLOUR,    // texture r g b
    TEX_SCALE,     // texture mode
    TARGET,        // texture (-1: the window)
    PRESENTATION,  // w h mode
    RESIZE,        // w h
    READ,          // has rect, x y w h
    PRESENT,       // then a clear to the current colour: a presented frame is gone
    FULLSCREEN,    // on (0 or 1)
    DESTROY,       // texture: destroyed and made again as it started
};

const char* const kind_names[] = {
    "clear",     "colour",     "blend",      "fills",   "fill_all",     "points",
    "lines",     "outline",    "geometry",   "copy",    "rotated",      "tex_blend",
    "tex_alpha", "tex_colour", "tex_scale",  "target",  "presentation", "resize",
    "read",      "present",    "fullscreen", "destroy",
};

struct Op {
    Kind kind;
    std::vector<float> v;
};

std::string describe(const Op& op) {
    std::ostringstream out;
    out << kind_names[static_cast<int>(op.kind)];
    for (float f : op.v) out << ' ' << f;
    return out.str();
}

constexpr int window_w = 48, window_h = 32;

// The textures every side starts with: static ones from surfaces, then render targets.
struct TextureSpec {
    SDL_PixelFormat format;
    int w, h;
    int alpha;  // static: 0 opaque, 1 any alpha, 2 only 0 or 255; -1: a render target
};
const TextureSpec texture_specs[] = {
    {SDL_PIXELFORMAT_RGBA32, 16, 16, 0},    {SDL_PIXELFORMAT_RGBA32, 16, 16, 1},
    {SDL_PIXELFORMAT_RGBA32, 16, 16, 2},    {SDL_PIXELFORMAT_ARGB8888, 12, 8, 0},
    {SDL_PIXELFORMAT_RGBA8888, 24, 16, -1}, {SDL_PIXELFORMAT_ARGB8888, 16, 16, -1},
    {SDL_PIXELFORMAT_ABGR8888, 16, 16, -1}, {SDL_PIXELFORMAT_BGRA8888, 8, 8, -1},
};
constexpr int texture_count = static_cast<int>(std::size(texture_specs));
constexpr int first_target = 4;

SDL_Surface* make_surface(const TextureSpec& spec, int index) {
    SDL_Surface* s = SDL_CreateSurface(spec.w, spec.h, spec.format);
    if (!s) return nullptr;
    std::mt19937 random(static_cast<unsigned>(1000 + index));
    const Uint8 alphas[] = {0, 1, 77, 128, 254, 255};
    for (int y = 0; y < spec.h; ++y)
        for (int x = 0; x < spec.w; ++x) {
            Uint8 c[4];
            for (Uint8& channel : c) channel = static_cast<Uint8>(random());
            if (spec.alpha == 0) c[3] = 255;
            if (spec.alpha == 1) c[3] = alphas[random() % 6];
            if (spec.alpha == 2) c[3] = (random() % 2) ? 255 : 0;
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            if (spec.format == SDL_PIXELFORMAT_RGBA32) {
                std::memcpy(p, c, 4);
            } else {  // ARGB8888, little-endian
                const Uint32 v = Uint32(c[3]) << 24 | Uint32(c[0]) << 16 | Uint32(c[1]) << 8 | c[2];
                std::memcpy(p, &v, 4);
            }
        }
    return s;
}

// One renderer with its window and textures, shortcuts on or off.
struct Side {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* textures[texture_count] = {};

    bool open(const char* driver, bool shortcuts) {
        gl = driver && std::string(driver) != "software";
        sdl3::seam::set_render_shortcuts(shortcuts);
        window = SDL_CreateWindow("shortcuts", window_w, window_h, SDL_WINDOW_RESIZABLE);
        renderer = window ? SDL_CreateRenderer(window, driver) : nullptr;
        sdl3::seam::set_render_shortcuts(true);
        if (!renderer) return false;
        for (int i = 0; i < texture_count; ++i)
            if (!make_texture(i)) return false;
        return true;
    }

    // A target starts in the colour reset() clears it to, so that one made again mid-sequence
    // holds the same texels on both sides.
    bool make_texture(int i) {
        const TextureSpec& spec = texture_specs[i];
        if (spec.alpha < 0) {
            textures[i] =
                SDL_CreateTexture(renderer, spec.format, SDL_TEXTUREACCESS_TARGET, spec.w, spec.h);
            if (!textures[i]) return false;
            SDL_Texture* was = SDL_GetRenderTarget(renderer);
            Uint8 r, g, b, a;
            SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
            SDL_SetRenderTarget(renderer, textures[i]);
            SDL_SetRenderDrawColor(renderer, Uint8(40 * i), 90, Uint8(200 - 20 * i), 255);
            SDL_RenderClear(renderer);
            SDL_SetRenderDrawColor(renderer, r, g, b, a);
            SDL_SetRenderTarget(renderer, was);
        } else {
            SDL_Surface* s = make_surface(spec, i);
            textures[i] = SDL_CreateTextureFromSurface(renderer, s);
            SDL_DestroySurface(s);
        }
        return textures[i] != nullptr;
    }

    void close() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
    }

    // Back to the state a fresh side starts a sequence in.
    void reset() {
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderLogicalPresentation(renderer, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w != window_w || h != window_h) {
            resize(window_w, window_h);
            SDL_RenderPresent(renderer);
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        for (int i = 0; i < texture_count; ++i) {
            SDL_Texture* t = textures[i];
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(t, 255);
            SDL_SetTextureColorMod(t, 255, 255, 255);
            SDL_SetTextureScaleMode(t, SDL_SCALEMODE_LINEAR);
            if (texture_specs[i].alpha < 0) {
                SDL_SetRenderTarget(renderer, t);
                SDL_SetRenderDrawColor(renderer, Uint8(40 * i), 90, Uint8(200 - 20 * i), 255);
                SDL_RenderClear(renderer);
            }
        }
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 90, 150, 210, 255);
        SDL_RenderClear(renderer);
    }

    // An X11 window takes its new size a little later, the later the busier the X server;
    // both sides must wait for it alike.
    void resize(int w, int h) {
        SDL_SetWindowSize(window, w, h);
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) return;  // left as it is
        const bool taken = test_support::wait_until([&] {
            SDL_PumpEvents();
            int ow = 0, oh = 0;
            SDL_GetRenderOutputSize(renderer, &ow, &oh);
            return ow == w && oh == h;
        });
        if (!taken) ADD_FAILURE() << "the window never took the size " << w << "x" << h;
    }

    std::vector<Uint8> read(const SDL_Rect* rect) {
        std::vector<Uint8> bytes;
        SDL_Surface* s = SDL_RenderReadPixels(renderer, rect);
        if (!s) return bytes;
        // The size first, two bytes each: a fullscreen window is wider than 255.
        for (const int n : {s->w, s->h}) {
            bytes.push_back(Uint8(n));
            bytes.push_back(Uint8(n >> 8));
        }
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
            bytes.insert(bytes.end(), row, row + 4 * s->w);
        }
        SDL_DestroySurface(s);
        return bytes;
    }

    void apply(const Op& op) {
        const std::vector<float>& v = op.v;
        auto u8 = [&](std::size_t i) { return static_cast<Uint8>(v[i]); };
        auto texture = [&](std::size_t i) { return textures[static_cast<int>(v[i])]; };
        // A texture drawn into itself draws nothing defined; a shrunk sequence may ask it.
        const bool draws_texture = op.kind == Kind::COPY || op.kind == Kind::ROTATED ||
                                   (op.kind == Kind::GEOMETRY && v[0] >= 0);
        if (draws_texture && texture(0) == SDL_GetRenderTarget(renderer)) return;
        auto rect = [&](std::size_t i) { return SDL_FRect{v[i], v[i + 1], v[i + 2], v[i + 3]}; };
        switch (op.kind) {
            case Kind::CLEAR:
                SDL_SetRenderDrawColor(renderer, u8(0), u8(1), u8(2), u8(3));
                SDL_RenderClear(renderer);
                break;
            case Kind::COLOUR:
                SDL_SetRenderDrawColor(renderer, u8(0), u8(1), u8(2), u8(3));
                break;
            case Kind::BLEND:
                SDL_SetRenderDrawBlendMode(renderer, static_cast<SDL_BlendMode>(u8(0)));
                break;
            case Kind::FILLS: {
                std::vector<SDL_FRect> rects;
                for (std::size_t i = 0; i + 3 < v.size(); i += 4) rects.push_back(rect(i));
                if (rects.size() == 1)
                    SDL_RenderFillRect(renderer, rects.data());
                else
                    SDL_RenderFillRects(renderer, rects.data(), static_cast<int>(rects.size()));
                break;
            }
            case Kind::FILL_ALL:
                SDL_RenderFillRect(renderer, nullptr);
                break;
            case Kind::POINTS:
            case Kind::LINES: {
                std::vector<SDL_FPoint> points;
                for (std::size_t i = 0; i + 1 < v.size(); i += 2)
                    points.push_back({v[i], v[i + 1]});
                const int n = static_cast<int>(points.size());
                if (op.kind == Kind::POINTS)
                    SDL_RenderPoints(renderer, points.data(), n);
                else
                    SDL_RenderLines(renderer, points.data(), n);
                break;
            }
            case Kind::OUTLINE: {
                const SDL_FRect r = rect(0);
                SDL_RenderRect(renderer, &r);
                break;
            }
            case Kind::GEOMETRY: {
                const int index_count = static_cast<int>(v[1]);
                std::vector<int> indices;
                for (int i = 0; i < index_count; ++i)
                    indices.push_back(static_cast<int>(v[2 + static_cast<std::size_t>(i)]));
                std::vector<SDL_Vertex> vertices;
                for (std::size_t i = 2 + static_cast<std::size_t>(index_count); i + 7 < v.size();
                     i += 8)
                    vertices.push_back({{v[i], v[i + 1]},
                                        {v[i + 2], v[i + 3], v[i + 4], v[i + 5]},
                                        {v[i + 6], v[i + 7]}});
                SDL_RenderGeometry(renderer, v[0] < 0 ? nullptr : texture(0), vertices.data(),
                                   static_cast<int>(vertices.size()),
                                   index_count ? indices.data() : nullptr, index_count);
                break;
            }
            case Kind::COPY:
            case Kind::ROTATED: {
                const SDL_FRect src = rect(2), dst = rect(7);
                const SDL_FRect* s = v[1] != 0 ? &src : nullptr;
                const SDL_FRect* d = v[6] != 0 ? &dst : nullptr;
                if (op.kind == Kind::COPY) {
                    SDL_RenderTexture(renderer, texture(0), s, d);
                } else {
                    const SDL_FPoint centre{v[14], v[15]};
                    SDL_RenderTextureRotated(renderer, texture(0), s, d, double(v[11]),
                                             v[13] != 0 ? &centre : nullptr,
                                             static_cast<SDL_FlipMode>(static_cast<int>(v[12])));
                }
                break;
            }
            case Kind::TEX_BLEND:
                SDL_SetTextureBlendMode(texture(0), static_cast<SDL_BlendMode>(u8(1)));
                break;
            case Kind::TEX_ALPHA:
                SDL_SetTextureAlphaModFloat(texture(0), v[1]);
                break;
            case Kind::TEX_COLOUR:
                SDL_SetTextureColorMod(texture(0), u8(1), u8(2), u8(3));
                break;
            case Kind::TEX_SCALE:
                SDL_SetTextureScaleMode(texture(0), static_cast<SDL_ScaleMode>(u8(1)));
                break;
            case Kind::TARGET:
                SDL_SetRenderTarget(renderer, v[0] < 0 ? nullptr : texture(0));
                break;
            case Kind::PRESENTATION:
                SDL_SetRenderLogicalPresentation(
                    renderer, static_cast<int>(v[0]), static_cast<int>(v[1]),
                    static_cast<SDL_RendererLogicalPresentation>(static_cast<int>(v[2])));
                break;
            case Kind::RESIZE:
                resize(static_cast<int>(v[0]), static_cast<int>(v[1]));
                break;
            case Kind::PRESENT:
                SDL_RenderPresent(renderer);
                SDL_RenderClear(renderer);
                break;
            case Kind::FULLSCREEN:
                // An X window takes the screen's size a while later, if at all; on the dummy
                // driver at once.
                if (gl) break;
                if (v[0] != 0) {
                    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN))
                        SDL_GetWindowSize(window, &windowed_w, &windowed_h);
                    SDL_SetWindowFullscreen(window, true);
                } else if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
                    // The dummy driver leaves the window at the screen's size; a desktop
                    // gives it back its own.
                    SDL_SetWindowFullscreen(window, false);
                    resize(windowed_w, windowed_h);
                }
                break;
            case Kind::DESTROY:
                SDL_DestroyTexture(texture(0));
                if (!make_texture(static_cast<int>(v[0])))
                    ADD_FAILURE() << "texture " << v[0] << " not made again: " << SDL_GetError();
                break;
            case Kind::READ:
                break;  // compared by the runner
        }
    }

    bool gl = false;
    int windowed_w = window_w, windowed_h = window_h;  // before the window went fullscreen
};

// What differs after a sequence, or nothing.
using Outcome = std::optional<std::string>;

// What a sequence reads back on one side, each read with where it was taken.
struct Reads {
    std::vector<std::string> where;
    std::vector<std::vector<Uint8>> bytes;
};

// Runs the sequence on one side and then on the other: SDL2's GL renderers do not all make
// their context current before every call, so two of them must not take turns.
class Runner {
public:
    bool open(const char* driver) { return on.open(driver, true) && off.open(driver, false); }
    void close() {
        on.close();
        off.close();
    }
    ~Runner() { close(); }

    Outcome run(const std::vector<Op>& ops) {
        const Reads a = run_side(on, ops), b = run_side(off, ops);
        for (std::size_t i = 0; i < a.bytes.size() && i < b.bytes.size(); ++i)
            if (Outcome d = compare(a.bytes[i], b.bytes[i], a.where[i])) return d;
        return std::nullopt;
    }

private:
    Reads run_side(Side& side, const std::vector<Op>& ops) {
        Reads reads;
        auto read = [&](const SDL_Rect* rect, std::string where) {
            reads.where.push_back(std::move(where));
            reads.bytes.push_back(side.read(rect));
        };
        side.reset();
        for (std::size_t i = 0; i < ops.size(); ++i) {
            const Op& op = ops[i];
            side.apply(op);
            // A GL window's pixels are undefined after a resize until a frame has been
            // presented at the new size.
            if (op.kind == Kind::RESIZE && side.gl) {
                SDL_Texture* target = SDL_GetRenderTarget(side.renderer);
                SDL_SetRenderTarget(side.renderer, nullptr);
                SDL_RenderPresent(side.renderer);
                SDL_RenderClear(side.renderer);
                SDL_SetRenderTarget(side.renderer, target);
            }
            if (op.kind == Kind::READ) {
                const SDL_Rect r{int(op.v[1]), int(op.v[2]), int(op.v[3]), int(op.v[4])};
                read(op.v[0] != 0 ? &r : nullptr, "read after op " + std::to_string(i));
            }
        }
        // Everything the sequence could have drawn into, the current target first (the
        // window is read last in any case: a fullscreen one is large).
        if (SDL_GetRenderTarget(side.renderer)) read(nullptr, "current target at the end");
        for (int t = first_target; t < texture_count; ++t) {
            SDL_SetRenderTarget(side.renderer, side.textures[t]);
            read(nullptr, "target " + std::to_string(t) + " at the end");
        }
        SDL_SetRenderTarget(side.renderer, nullptr);
        read(nullptr, "window at the end");
        // SDL2 keeps one fullscreen window to a display: the other side's would give way.
        side.apply({Kind::FULLSCREEN, {0}});
        return reads;
    }

    static Outcome compare(const std::vector<Uint8>& a, const std::vector<Uint8>& b,
                           const std::string& where) {
        if (a == b) return std::nullopt;
        std::ostringstream out;
        out << where << ": ";
        if (a.size() != b.size() || a.size() < 4) {
            out << "sizes differ (" << a.size() << " against " << b.size() << " bytes)";
            return out.str();
        }
        const int w = a[0] | a[1] << 8;
        int differing = 0;
        std::size_t first = 0;
        for (std::size_t i = 4; i < a.size(); ++i)
            if (a[i] != b[i]) {
                if (!differing) first = i;
                ++differing;
            }
        const std::size_t pixel = (first - 4) / 4;
        const std::size_t at = 4 + pixel * 4;
        out << differing << " bytes differ; first at (" << pixel % std::size_t(w) << ", "
            << pixel / std::size_t(w) << "): shortcuts (" << int(a[at]) << ", " << int(a[at + 1])
            << ", " << int(a[at + 2]) << ", " << int(a[at + 3]) << "), plain (" << int(b[at])
            << ", " << int(b[at + 1]) << ", " << int(b[at + 2]) << ", " << int(b[at + 3]) << ")";
        return out.str();
    }

    Side on, off;
};

// Drops ops while the difference stays: halves, then quarters, down to single ops.
std::vector<Op> shrink(Runner& runner, std::vector<Op> ops) {
    for (std::size_t chunk = std::max<std::size_t>(ops.size() / 2, 1); chunk >= 1; chunk /= 2) {
        for (std::size_t start = 0; start < ops.size();) {
            std::vector<Op> fewer = ops;
            fewer.erase(
                fewer.begin() + static_cast<std::ptrdiff_t>(start),
                fewer.begin() + static_cast<std::ptrdiff_t>(std::min(start + chunk, fewer.size())));
            if (runner.run(fewer))
                ops = std::move(fewer);
            else
                start += chunk;
        }
        if (chunk == 1) break;
    }
    return ops;
}

std::string listing(const std::vector<Op>& ops) {
    std::string text;
    for (const Op& op : ops) text += "  " + describe(op) + "\n";
    return text;
}

// Random sequences of calls, favouring what the shortcuts touch.
class Generator {
public:
    explicit Generator(unsigned seed) : random(seed) {}

    std::vector<Op> sequence() {
        std::vector<Op> ops;
        target = -1;
        drawn = 0;
        fullscreen = false;
        const int n = 4 + pick(24);
        for (int i = 0; i < n; ++i) ops.push_back(op());
        if (fullscreen) ops.push_back({Kind::FULLSCREEN, {0.0f}});  // not read at the screen's size
        return ops;
    }

private:
    int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
    float grid(float lo, float hi) {  // on a 0.1 grid, as particles sit
        const int steps = static_cast<int>((hi - lo) * 10);
        return lo + static_cast<float>(pick(steps + 1)) / 10.0f;
    }
    float coordinate() { return pick(3) == 0 ? float(pick(40) - 4) : grid(-4, 36); }
    float size() {
        switch (pick(8)) {
            case 0:
                return 0.0f;
            case 1:
                return -grid(0, 3);
            case 2:
                return grid(0, 1);
            default:
                return pick(2) ? float(1 + pick(12)) : grid(0.5f, 12);
        }
    }
    float channel() {
        const int values[] = {0, 1, 77, 128, 200, 254, 255, 255};
        return float(pick(3) == 0 ? pick(256) : values[pick(8)]);
    }
    void colour(std::vector<float>& v) {
        for (int i = 0; i < 4; ++i) v.push_back(channel());
    }
    // A texture to draw from, half the time the one drawn from last: what was set on it then
    // shows, and its destruction comes while a draw of it waits.
    int other_texture() {
        if (pick(2) && drawn != target) return drawn;
        int t;
        do t = pick(texture_count);
        while (t == target);
        drawn = t;
        return t;
    }
    void rect(std::vector<float>& v) {
        v.push_back(coordinate());
        v.push_back(coordinate());
        v.push_back(size());
        v.push_back(size());
    }
    void source(std::vector<float>& v, int texture) {
        const TextureSpec& spec = texture_specs[texture];
        const bool has = pick(2) == 0;
        v.push_back(has ? 1.0f : 0.0f);
        const float x = grid(0, float(spec.w) - 1), y = grid(0, float(spec.h) - 1);
        v.insert(v.end(), {x, y, grid(0.5f, float(spec.w) - x), grid(0.5f, float(spec.h) - y)});
    }
    void destination(std::vector<float>& v) {
        v.push_back(pick(5) ? 1.0f : 0.0f);
        v.insert(v.end(), {coordinate(), coordinate(), grid(1, 30), grid(1, 30)});
    }
    void vertex(std::vector<float>& v, float x, float y, const float* c, float u, float w) {
        v.insert(v.end(), {x, y, c[0], c[1], c[2], c[3], u, w});
    }
    void vertex_colour(float* c) {
        const float alphas[] = {1.0f, 1.0f, 0.5f, 0.0f, 0.25f};
        for (int i = 0; i < 3; ++i) c[i] = channel() / 255.0f;
        c[3] = alphas[pick(5)];
    }

    Op geometry() {
        Op op{Kind::GEOMETRY, {}};
        const bool textured = pick(2) == 0;
        op.v.push_back(textured ? float(other_texture()) : -1.0f);
        // Mostly rectangles split along a diagonal, which SDL2's software renderer merges.
        const int quads = 1 + pick(3);
        const bool indexed = pick(3) != 0;
        std::vector<float> vertices;
        std::vector<float> indices;
        float c[4];
        vertex_colour(c);
        const bool uniform = pick(3) != 0;
        // Texture coordinates stay below 1: SDL2 reads past the texture at 1.
        const float uv[][4][2] = {
            {{0, 0}, {0.99f, 0}, {0.99f, 0.99f}, {0, 0.99f}},
            {{0, 0.99f}, {0, 0}, {0.99f, 0}, {0.99f, 0.99f}},      // turned
            {{0, 0}, {0, 0.99f}, {0.99f, 0.99f}, {0.99f, 0}},      // transposed
            {{0.25f, 0}, {0.75f, 0}, {0.99f, 0.99f}, {0, 0.99f}},  // trapezoid
        };
        for (int q = 0; q < quads; ++q) {
            const float x = coordinate(), y = coordinate();
            const float w = pick(4) ? float(1 + pick(20)) : grid(0.5f, 20);
            const float h = pick(4) ? float(1 + pick(20)) : grid(0.5f, 20);
            const float corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            const int mapping = pick(4);
            const bool skew = pick(4) == 0;
            const int base = static_cast<int>(vertices.size() / 8);
            std::vector<int> order = {0, 1, 2, 0, 2, 3};
            if (pick(2)) order = {0, 1, 3, 1, 2, 3};
            if (indexed) {
                for (int k = 0; k < 4; ++k) {
                    if (!uniform) vertex_colour(c);
                    vertex(vertices, corners[k][0] + (skew && k == 2 ? 3.0f : 0.0f), corners[k][1],
                           c, uv[mapping][k][0], uv[mapping][k][1]);
                }
                for (int k : order) indices.push_back(float(base + k));
            } else {
                for (int k : order) {
                    if (!uniform) vertex_colour(c);
                    vertex(vertices, corners[k][0] + (skew && k == 2 ? 3.0f : 0.0f), corners[k][1],
                           c, uv[mapping][k][0], uv[mapping][k][1]);
                }
            }
        }
        op.v.push_back(float(indices.size()));
        op.v.insert(op.v.end(), indices.begin(), indices.end());
        op.v.insert(op.v.end(), vertices.begin(), vertices.end());
        return op;
    }

    Op copy(bool rotated) {
        Op op{rotated ? Kind::ROTATED : Kind::COPY, {}};
        const int texture = other_texture();
        op.v.push_back(float(texture));
        source(op.v, texture);
        destination(op.v);
        if (rotated) {
            const float angles[] = {0, 0, 30, 90, 180, 45.5f, -10};
            op.v.push_back(angles[pick(7)]);
            op.v.push_back(float(pick(4)));
            op.v.push_back(pick(4) == 0 ? 1.0f : 0.0f);
            op.v.push_back(grid(0, 20));
            op.v.push_back(grid(0, 20));
        }
        return op;
    }

    Op op() {
        // A texture to change or destroy, half the time the one drawn from last.
        const int texture = pick(2) ? drawn : pick(texture_count);
        // A fullscreen window is 1024 x 768 on the dummy driver, which costs in every clear,
        // read and comparison: it is left again soon.
        if (fullscreen && pick(2) == 0) {
            fullscreen = false;
            return {Kind::FULLSCREEN, {0.0f}};
        }
        switch (pick(28)) {
            case 0: {
                Op op{Kind::CLEAR, {}};
                colour(op.v);
                return op;
            }
            case 1:
            case 2: {
                Op op{Kind::COLOUR, {}};
                colour(op.v);
                return op;
            }
            case 3:
            case 4: {
                const float modes[] = {0, 1, 2, 4, 8};
                return {Kind::BLEND, {modes[pick(5)]}};
            }
            case 5:
            case 6:
            case 7: {
                Op op{Kind::FILLS, {}};
                const int n = pick(3) ? 1 : 1 + pick(6);
                for (int i = 0; i < n; ++i) rect(op.v);
                return op;
            }
            case 8:
                return {Kind::FILL_ALL, {}};
            case 9:
            case 10: {
                Op op{pick(2) ? Kind::POINTS : Kind::LINES, {}};
                const int n = 1 + pick(4);
                for (int i = 0; i < 2 * n; ++i) op.v.push_back(coordinate());
                return op;
            }
            case 11: {
                Op op{Kind::OUTLINE, {}};
                rect(op.v);
                return op;
            }
            case 12:
            case 13:
                return geometry();
            case 14:
            case 15:
                return copy(false);
            case 16:
            case 17:
                return copy(true);
            case 18: {
                const float modes[] = {0, 1, 2, 4, 8};
                return {Kind::TEX_BLEND, {float(texture), modes[pick(5)]}};
            }
            case 19: {
                const float alphas[] = {1.0f, 1.0f, 0.5f, 0.0f, 254.0f / 255, 1.0f / 255};
                return {Kind::TEX_ALPHA, {float(texture), alphas[pick(6)]}};
            }
            case 20:
                return {Kind::TEX_COLOUR,
                        {float(texture), pick(2) ? 255.0f : channel(), channel(), channel()}};
            case 21:
                return {Kind::TEX_SCALE, {float(texture), float(pick(2))}};
            case 22: {
                target = pick(3) == 0 ? -1 : first_target + pick(texture_count - first_target);
                return {Kind::TARGET, {float(target)}};
            }
            case 23: {
                const float sizes[][2] = {{32, 32}, {24, 16}, {48, 32}, {20, 30}};
                const int s = pick(4);
                return {Kind::PRESENTATION, {sizes[s][0], sizes[s][1], float(pick(5))}};
            }
            case 24:
                if (pick(2)) return {Kind::RESIZE, {float(32 + pick(40)), float(24 + pick(24))}};
                return {Kind::PRESENT, {}};
            case 25:
                fullscreen = true;
                return {Kind::FULLSCREEN, {1.0f}};
            case 26:
                // The texture being drawn into goes too: drawing falls back to the window.
                if (texture == target) target = -1;
                return {Kind::DESTROY, {float(texture)}};
            default: {
                const bool part = pick(2) == 0;
                return {Kind::READ,
                        {part ? 1.0f : 0.0f, float(pick(20)), float(pick(20)), float(1 + pick(20)),
                         float(1 + pick(20))}};
            }
        }
    }

    std::mt19937 random;
    int target = -1;
    int drawn = 0;
    bool fullscreen = false;
};

const char* driver() {
    const char* name = std::getenv("YOX_TEST_RENDER_DRIVER");
    return name && *name ? name : nullptr;
}

bool long_mode() {
    const char* value = std::getenv("YOX_LONG");
    return value && std::string(value) == "1";
}

class RenderShortcuts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { video = SDL_Init(SDL_INIT_VIDEO); }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        // A GL variant asks for a display; without one it has nothing to compare.
        if (!video) GTEST_SKIP() << "no video: " << SDL_GetError();
        if (!runner.open(driver()))
            GTEST_SKIP() << "no renderer " << (driver() ? driver() : "") << ": " << SDL_GetError();
    }

    // The difference with a shrunk reproduction, or nothing.
    std::string check(const std::vector<Op>& ops) {
        const Outcome outcome = runner.run(ops);
        if (!outcome) return {};
        const std::vector<Op> small = shrink(runner, ops);
        const Outcome again = runner.run(small);
        return *outcome + "\nshrunk to " + std::to_string(small.size()) + " calls (" +
               again.value_or("?") + "):\n" + listing(small);
    }

    static inline bool video = false;
    Runner runner;
};

struct FixedCase {
    const char* name;
    std::vector<Op> ops;
};

const Op read_all{Kind::READ, {0, 0, 0, 0, 0}};

// Each of these once drew differently through the shortcuts.
const FixedCase fixed_cases[] = {
    {"fill in ADD is not drawn in BLEND",
     {{Kind::CLEAR, {40, 40, 40, 255}},
      {Kind::BLEND, {2}},
      {Kind::COLOUR, {100, 0, 0, 255}},
      {Kind::FILLS, {4, 4, 10, 10}},
      read_all}},
    {"translucent fill in NONE is written as it is",
     {{Kind::CLEAR, {40, 40, 40, 255}},
      {Kind::BLEND, {0}},
      {Kind::COLOUR, {200, 0, 0, 128}},
      {Kind::FILLS, {4, 4, 10, 10}},
      {Kind::COLOUR, {0, 200, 0, 0}},
      {Kind::FILLS, {20, 4, 10, 10}},
      read_all}},
    {"fill at a fractional x keeps its columns",
     {{Kind::CLEAR, {0, 0, 0, 255}},
      {Kind::COLOUR, {255, 255, 255, 255}},
      {Kind::FILLS, {0.1f, 0, 2, 2, 3.7f, 5.3f, 2.4f, 1.9f}},
      read_all}},
    {"translucent texel over the window blends as in its own format",
     {{Kind::CLEAR, {90, 150, 210, 255}},
      {Kind::COPY, {1, 0, 0, 0, 0, 0, 1, 0, 0, 32, 32}},
      {Kind::TEX_SCALE, {2, 1}},
      {Kind::COPY, {2, 1, 1, 1, 7.5f, 7.5f, 1, 20, 0, 27, 31}},
      read_all}},
    {"blending into an RGBA8888 target",
     {{Kind::TARGET, {4}},
      {Kind::CLEAR, {90, 150, 210, 255}},
      {Kind::COPY, {1, 0, 0, 0, 0, 0, 1, 0, 0, 24, 16}},
      read_all}},
    {"opaque texture turned 30 degrees keeps its edges blended",
     {{Kind::CLEAR, {90, 150, 210, 255}},
      {Kind::ROTATED, {0, 0, 0, 0, 0, 0, 1, 10, 10, 20, 20, 30, 0, 0, 0, 0}},
      read_all}},
    {"unblended textured quad at half alpha drops the target's opaque mark",
     {{Kind::TARGET, {7}},
      {Kind::CLEAR, {0, 0, 0, 255}},
      {Kind::TEX_BLEND, {0, 0}},
      {Kind::GEOMETRY,
       {0, 6,    0,     1, 2, 0, 2, 3, 0, 0,    1,     0,     0, 0.5f, 0, 0, 8, 0,    1, 0,
        0, 0.5f, 0.99f, 0, 8, 8, 1, 0, 0, 0.5f, 0.99f, 0.99f, 0, 8,    1, 0, 0, 0.5f, 0, 0.99f}},
      {Kind::TARGET, {-1}},
      {Kind::CLEAR, {0, 0, 255, 255}},
      {Kind::COPY, {7, 0, 0, 0, 0, 0, 1, 0, 0, 8, 8}},
      read_all}},
    {"turned unblended copy drops the target's opaque mark",
     {{Kind::TARGET, {5}},
      {Kind::CLEAR, {0, 0, 0, 255}},
      {Kind::TEX_BLEND, {0, 0}},
      {Kind::ROTATED, {0, 0, 0, 0, 0, 0, 1, 0, 0, 16, 16, 30, 0, 0, 0, 0}},
      {Kind::TARGET, {-1}},
      {Kind::CLEAR, {0, 0, 255, 255}},
      {Kind::COPY, {5, 0, 0, 0, 0, 0, 1, 0, 0, 16, 16}},
      read_all}},
    {"a resize after a fill leaves the fill where it was drawn",
     {{Kind::RESIZE, {64, 32}},
      {Kind::PRESENTATION, {32, 32, 2}},
      {Kind::CLEAR, {0, 0, 0, 255}},
      {Kind::COLOUR, {255, 255, 255, 255}},
      {Kind::FILLS, {0, 0, 4, 4}},
      {Kind::RESIZE, {80, 32}},
      read_all}},
    {"textured rectangles keep their turned, transposed and trapezoid mappings",
     {{Kind::CLEAR, {0, 0, 0, 255}},
      {Kind::GEOMETRY,
       {0, 6, 0, 1, 2,  0,  2, 3, 0, 0, 1,     1, 1, 1,  0, 0.99f, 16, 0, 1,     1,
        1, 1, 0, 0, 16, 16, 1, 1, 1, 1, 0.99f, 0, 0, 16, 1, 1,     1,  1, 0.99f, 0.99f}},
      {Kind::GEOMETRY,
       {0, 6, 0,     1, 2,  0,  2, 3, 20, 0, 1,     1,     1,  1,  0.25f, 0, 36, 0, 1, 1,
        1, 1, 0.75f, 0, 36, 16, 1, 1, 1,  1, 0.99f, 0.99f, 20, 16, 1,     1, 1,  1, 0, 0.99f}},
      read_all}},
    // Kept by the layer since, through the same comparison.
    {"zero-width fills keep their one-pixel sliver",
     {{Kind::CLEAR, {0, 0, 0, 255}},
      {Kind::COLOUR, {255, 0, 0, 255}},
      {Kind::FILLS, {5, 5, 0, 10}},
      {Kind::FILLS, {10, 5, 0, 10, 12, 5, 4, 0}},
      read_all}},
    {"a fade on an opaque texture is honoured",
     {{Kind::CLEAR, {0, 0, 255, 255}},
      {Kind::TEX_ALPHA, {0, 0.5f}},
      {Kind::COPY, {0, 0, 0, 0, 0, 0, 1, 0, 0, 16, 16}},
      {Kind::TEX_ALPHA, {0, 1}},
      {Kind::TEX_COLOUR, {0, 255, 128, 255}},
      {Kind::COPY, {0, 0, 0, 0, 0, 0, 1, 20, 0, 16, 16}},
      read_all}},
    {"a clear to a translucent colour does not mark the target opaque",
     {{Kind::TARGET, {4}},
      {Kind::CLEAR, {255, 0, 0, 128}},
      {Kind::TARGET, {-1}},
      {Kind::CLEAR, {0, 0, 255, 255}},
      {Kind::COPY, {4, 0, 0, 0, 0, 0, 1, 0, 0, 24, 16}},
      read_all}},
    {"translucent triangles under NONE drop the opaque mark",
     {{Kind::TARGET, {4}},
      {Kind::CLEAR, {255, 0, 0, 255}},
      {Kind::BLEND, {0}},
      {Kind::GEOMETRY,
       {-1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 24, 0, 0, 1, 0, 0.5f, 0, 0, 0, 16, 0, 1, 0, 0.5f, 0, 0}},
      {Kind::TARGET, {-1}},
      {Kind::BLEND, {1}},
      {Kind::CLEAR, {0, 0, 255, 255}},
      {Kind::COPY, {4, 0, 0, 0, 0, 0, 1, 0, 0, 24, 16}},
      read_all}},
    {"a blend change sends the waiting fills first",
     {{Kind::CLEAR, {40, 40, 40, 255}},
      {Kind::COLOUR, {200, 0, 0, 128}},
      {Kind::FILLS, {4, 4, 10, 10}},
      {Kind::BLEND, {2}},
      {Kind::FILLS, {8, 8, 10, 10}},
      read_all}},
    {"destroying a texture sends the waiting fills first",
     // The copy is still in SDL2's queue, which the destruction sends; a fill that waits
     // longer lands on the new window of the resize, where nothing drawn before it stays.
     {{Kind::COPY, {0, 0, 0, 0, 0, 0, 1, 0, 0, 16, 16}},
      {Kind::COLOUR, {255, 255, 255, 255}},
      {Kind::FILLS, {20, 4, 8, 8}},
      {Kind::DESTROY, {0}},
      {Kind::RESIZE, {56, 40}},
      read_all}},
    {"a fullscreen change sends the waiting fills first",
     {{Kind::PRESENTATION, {32, 32, 2}},
      {Kind::CLEAR, {0, 0, 0, 255}},
      {Kind::COLOUR, {255, 255, 255, 255}},
      {Kind::FILLS, {0, 0, 4, 4}},
      {Kind::FULLSCREEN, {1}},
      read_all}},
    {"a presentation change sends the waiting fills first",
     {{Kind::CLEAR, {0, 0, 0, 255}},
      {Kind::COLOUR, {255, 255, 255, 255}},
      {Kind::FILLS, {0, 0, 4, 4}},
      {Kind::PRESENTATION, {24, 32, 2}},
      read_all}},
};

TEST_F(RenderShortcuts, FixedSequencesDrawAsThePlainPath) {
    for (const FixedCase& c : fixed_cases) {
        SCOPED_TRACE(c.name);
        const std::string difference = check(c.ops);
        EXPECT_TRUE(difference.empty()) << difference;
    }
}

// SDL2's OpenGL renderer binds a texture to make it or to change its scale mode behind its
// record of what is bound, and without shaders it also turns texturing off as it makes one;
// the layer binds through SDL2 afterwards. The same copy drawn before and after those calls
// must draw the same texels, on every renderer and on OpenGL without shaders too.
TEST_F(RenderShortcuts, ACopyDrawsItsTexelsAfterAnotherTextureIsMadeOrRescaled) {
    for (const char* shaders : {"1", "0"}) {
        SCOPED_TRACE(std::string("SDL_RENDER_OPENGL_SHADERS=") + shaders);
        ::setenv("SDL_RENDER_OPENGL_SHADERS", shaders, 1);  // read as the renderer is made
        Side side;
        const bool opened = side.open(driver(), true);
        ::unsetenv("SDL_RENDER_OPENGL_SHADERS");
        ASSERT_TRUE(opened) << SDL_GetError();
        SDL_Renderer* renderer = side.renderer;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        const auto copy_at = [&](float x) {
            const SDL_FRect dst{x, 0, 16, 16};
            SDL_RenderTexture(renderer, side.textures[0], nullptr, &dst);
        };
        copy_at(0);
        SDL_Texture* made =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 4, 4);
        ASSERT_NE(made, nullptr) << SDL_GetError();
        copy_at(16);
        ASSERT_TRUE(SDL_SetTextureScaleMode(side.textures[1], SDL_SCALEMODE_NEAREST));
        copy_at(32);
        const std::vector<Uint8> window = side.read(nullptr);
        ASSERT_EQ(window.size(), 4u + 4u * window_w * window_h);
        const auto block = [&](int n) {  // the n-th copy's 16 x 16 pixels
            std::vector<Uint8> pixels;
            for (int y = 0; y < 16; ++y) {
                const auto row = window.begin() + 4 + 4 * (y * window_w + 16 * n);
                pixels.insert(pixels.end(), row, row + 64);
            }
            return pixels;
        };
        EXPECT_TRUE(block(1) == block(0)) << "a copy after a texture is made";
        EXPECT_TRUE(block(2) == block(0)) << "a copy after a scale-mode change";
        SDL_DestroyTexture(made);
        side.close();
    }
}

// A texture made from a surface is tested for opacity on the way in, and an opaque one is
// copied unblended: over random surfaces, all opaque or with one texel that is not, anywhere
// in a row of any length, the copies draw what the plain path draws.
TEST_F(RenderShortcuts, TexturesFromRandomSurfacesDrawAsThePlainPath) {
    Side sides[2];
    ASSERT_TRUE(sides[0].open(driver(), true)) << SDL_GetError();
    ASSERT_TRUE(sides[1].open(driver(), false)) << SDL_GetError();
    std::mt19937 random(4242);
    const char* name = driver();
    const bool gl = name && std::string(name) != "software";
    const int surfaces = long_mode() ? 20000 : gl ? 300 : 2000;
    const SDL_PixelFormat formats[] = {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888};
    int translucent = 0;
    for (int n = 0; n < surfaces; ++n) {
        const TextureSpec spec{formats[random() % 2], 1 + static_cast<int>(random() % 40),
                               1 + static_cast<int>(random() % 6), 0};
        SDL_Surface* surface = make_surface(spec, n);
        ASSERT_NE(surface, nullptr);
        if (random() % 2) {
            const int x = static_cast<int>(random() % static_cast<unsigned>(spec.w));
            const int y = static_cast<int>(random() % static_cast<unsigned>(spec.h));
            // Alpha is the top byte of ARGB8888 and the last byte of RGBA32 alike.
            static_cast<Uint8*>(surface->pixels)[y * surface->pitch + x * 4 + 3] =
                static_cast<Uint8>(random() % 255);
            ++translucent;
        }
        std::vector<Uint8> drawn[2];
        for (int k = 0; k < 2; ++k) {
            SDL_Renderer* renderer = sides[k].renderer;
            SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
            ASSERT_NE(texture, nullptr) << SDL_GetError();
            SDL_SetRenderTarget(renderer, nullptr);
            SDL_SetRenderDrawColor(renderer, 90, 150, 210, 255);
            SDL_RenderClear(renderer);
            const SDL_FRect dst{1.0f, 1.0f, static_cast<float>(spec.w), static_cast<float>(spec.h)};
            SDL_RenderTexture(renderer, texture, nullptr, &dst);
            drawn[k] = sides[k].read(nullptr);
            SDL_DestroyTexture(texture);
        }
        SDL_DestroySurface(surface);
        ASSERT_EQ(drawn[0], drawn[1]) << "surface " << n << ": " << spec.w << " x " << spec.h;
    }
    EXPECT_GT(translucent, surfaces / 3);
    sides[0].close();
    sides[1].close();
}

TEST_F(RenderShortcuts, RandomSequencesDrawAsThePlainPath) {
    const char* name = driver();
    const bool gl = name && std::string(name) != "software";
    int sequences = long_mode() ? (gl ? 5000 : 20000) : (gl ? 150 : 400);
    if (const char* count = std::getenv("YOX_SEQUENCES")) sequences = std::atoi(count);
    int failed = 0;
    const char* only = std::getenv("YOX_SEED");  // one sequence again, by its number
    const int first = only ? std::atoi(only) : 0;
    for (int seed = first; seed < first + sequences && failed < 3; ++seed) {
        Generator generator(static_cast<unsigned>(seed));
        const std::vector<Op> ops = generator.sequence();
        const std::string difference = check(ops);
        if (!difference.empty()) {
            ++failed;
            ADD_FAILURE() << "sequence " << seed << ": " << difference;
        }
    }
    RecordProperty("sequences", sequences);
    std::printf("%d sequences compared\n", sequences);
}

}  // namespace
