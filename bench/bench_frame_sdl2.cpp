// The baseline of the frame benchmark: SDL2 alone. Every SDL2 drawing call the program makes
// while recording is captured (the calls are wrapped at link time), and the baseline replays
// the same content on a renderer of its own in the cheapest form SDL2 allows: one geometry
// call per run of fills, opaque copies without blending, and either every texture in the
// native format (which blends a little differently) or each in the format the program gave.
#include "bench/frame_baseline.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

#include <SDL.h>

extern "C" {
// With the linker's wrap option, a call the program makes to an SDL function in this list lands in
// the matching __wrap_ function below, and the __real_ name reaches SDL itself. The baseline calls
// the __real_ ones directly, so its own replay is never recorded and its textures are never
// registered as images.
int __real_SDL_RenderClear(SDL_Renderer*);
int __real_SDL_SetRenderTarget(SDL_Renderer*, SDL_Texture*);
int __real_SDL_SetRenderDrawColor(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8);
int __real_SDL_SetRenderDrawBlendMode(SDL_Renderer*, SDL_BlendMode);
int __real_SDL_RenderFillRectF(SDL_Renderer*, const SDL_FRect*);
int __real_SDL_RenderFillRectsF(SDL_Renderer*, const SDL_FRect*, int);
int __real_SDL_RenderDrawPointsF(SDL_Renderer*, const SDL_FPoint*, int);
int __real_SDL_RenderDrawLinesF(SDL_Renderer*, const SDL_FPoint*, int);
int __real_SDL_RenderCopyF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*);
int __real_SDL_RenderCopyExF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*, double,
                             const SDL_FPoint*, SDL_RendererFlip);
int __real_SDL_RenderGeometry(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);
SDL_Texture* __real_SDL_CreateTexture(SDL_Renderer*, Uint32, int, int, int);
SDL_Texture* __real_SDL_CreateTextureFromSurface(SDL_Renderer*, SDL_Surface*);
void __real_SDL_DestroyTexture(SDL_Texture*);
}

namespace {

// FILLS covers both the single and the batched rect fill, and COPY covers copies with and without
// rotation.
enum class Kind { CLEAR, TARGET, FILLS, POINTS, LINES, COPY, GEOMETRY };

// One recorded drawing call, holding the draw colour and blend mode in force when it was made;
// which of the vectors are filled depends on kind.
struct Command {
    Kind kind;
    SDL_Color colour{};  // draw colour, or the texture's colour and alpha mod of a copy
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    // Index into images, or -1 for a null or unregistered texture.
    int texture = -1;
    bool has_src = false;
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0.0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    std::vector<SDL_FRect> rects;
    std::vector<SDL_FPoint> points;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// A snapshot of a texture the program created, from which open_baseline builds the baseline's
// matching texture.
struct Image {
    SDL_Surface* pixels = nullptr;             // in the native format; null for a target
    SDL_Surface* given = nullptr;              // as the program gave it
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;  // of a target, as the program asked
    int w = 0, h = 0;
    // True when every pixel's alpha is 0xFF; targets are set true at creation. The replay uses it
    // to drop blending.
    bool opaque = false;
};

// Gates only the drawing calls. Textures are registered and the draw state is mirrored even when
// not recording, so textures made before start_recording are known and the first recorded command
// sees the right colour.
bool recording = false;
std::vector<Image> images;
std::unordered_map<SDL_Texture*, int> image_of;
std::vector<Command> commands;
SDL_Color draw_colour{255, 255, 255, 255};
SDL_BlendMode draw_blend = SDL_BLENDMODE_NONE;

// An unregistered texture also maps to -1, and so does a destroyed one, because its entry is
// erased.
int image_index(SDL_Texture* texture) {
    if (!texture) return -1;
    const auto found = image_of.find(texture);
    return found == image_of.end() ? -1 : found->second;
}

// The returned reference points into commands and holds only until the next emplace_back, so
// callers fill it at once.
Command& record(Kind kind) {
    Command& c = commands.emplace_back();
    c.kind = kind;
    c.colour = draw_colour;
    c.blend = draw_blend;
    return c;
}

// A copy takes its colour and blend from the texture's own mods rather than the draw state.
// Callers must pass a registered texture, since its index is used unchecked to read images.
void record_copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst, double angle,
                 SDL_RendererFlip flip) {
    Command& c = record(Kind::COPY);
    c.texture = image_index(texture);
    SDL_GetTextureColorMod(texture, &c.colour.r, &c.colour.g, &c.colour.b);
    SDL_GetTextureAlphaMod(texture, &c.colour.a);
    SDL_GetTextureBlendMode(texture, &c.blend);
    if (src) {
        c.has_src = true;
        c.src = *src;
    }
    const Image& image = images[static_cast<std::size_t>(c.texture)];
    // A null destination becomes the image's own size at the origin.
    c.dst = dst ? *dst : SDL_FRect{0, 0, static_cast<float>(image.w), static_cast<float>(image.h)};
    c.angle = angle;
    c.flip = flip;
}

}  // namespace

extern "C" {

// The current draw colour is recorded with the clear, and the replay clears with it.
int __wrap_SDL_RenderClear(SDL_Renderer* r) {
    if (recording) record(Kind::CLEAR);
    return __real_SDL_RenderClear(r);
}
// A null target records -1, which the replay passes on as a null texture.
int __wrap_SDL_SetRenderTarget(SDL_Renderer* r, SDL_Texture* t) {
    if (recording) record(Kind::TARGET).texture = image_index(t);
    return __real_SDL_SetRenderTarget(r, t);
}
// Records nothing and only updates the mirrored state, which record copies into the next command;
// the blend-mode wrapper below works the same way.
int __wrap_SDL_SetRenderDrawColor(SDL_Renderer* r, Uint8 red, Uint8 g, Uint8 b, Uint8 a) {
    draw_colour = {red, g, b, a};
    return __real_SDL_SetRenderDrawColor(r, red, g, b, a);
}
int __wrap_SDL_SetRenderDrawBlendMode(SDL_Renderer* r, SDL_BlendMode mode) {
    draw_blend = mode;
    return __real_SDL_SetRenderDrawBlendMode(r, mode);
}
int __wrap_SDL_RenderFillRectF(SDL_Renderer* r, const SDL_FRect* rect) {
    // A single rect becomes a one-element FILLS command, so the replay can merge it with
    // neighbouring fills.
    if (recording && rect) record(Kind::FILLS).rects.assign(rect, rect + 1);
    return __real_SDL_RenderFillRectF(r, rect);
}
int __wrap_SDL_RenderFillRectsF(SDL_Renderer* r, const SDL_FRect* rects, int count) {
    if (recording && count > 0) record(Kind::FILLS).rects.assign(rects, rects + count);
    return __real_SDL_RenderFillRectsF(r, rects, count);
}
int __wrap_SDL_RenderDrawPointsF(SDL_Renderer* r, const SDL_FPoint* points, int count) {
    if (recording && count > 0) record(Kind::POINTS).points.assign(points, points + count);
    return __real_SDL_RenderDrawPointsF(r, points, count);
}
int __wrap_SDL_RenderDrawLinesF(SDL_Renderer* r, const SDL_FPoint* points, int count) {
    if (recording && count > 0) record(Kind::LINES).points.assign(points, points + count);
    return __real_SDL_RenderDrawLinesF(r, points, count);
}
int __wrap_SDL_RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src,
                           const SDL_FRect* dst) {
    // Copies of unregistered textures are forwarded to SDL but not recorded.
    if (recording && image_index(t) >= 0) record_copy(t, src, dst, 0.0, SDL_FLIP_NONE);
    return __real_SDL_RenderCopyF(r, t, src, dst);
}
int __wrap_SDL_RenderCopyExF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src,
                             const SDL_FRect* dst, double angle, const SDL_FPoint* centre,
                             SDL_RendererFlip flip) {
    // Only copies turning about the default centre are recorded, because the replay always passes
    // a null centre.
    if (recording && image_index(t) >= 0 && !centre) record_copy(t, src, dst, angle, flip);
    return __real_SDL_RenderCopyExF(r, t, src, dst, angle, centre, flip);
}
int __wrap_SDL_RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* vertices,
                              int count, const int* indices, int index_count) {
    if (recording && count > 0) {
        Command& c = record(Kind::GEOMETRY);
        c.texture = image_index(t);
        c.vertices.assign(vertices, vertices + count);
        // Without indices SDL takes the vertices in order, so 0 to count-1 is stored; then the
        // replay can always offset the indices when appending to a run.
        if (indices)
            c.indices.assign(indices, indices + index_count);
        else
            for (int i = 0; i < count; ++i) c.indices.push_back(i);
    }
    return __real_SDL_RenderGeometry(r, t, vertices, count, indices, index_count);
}
SDL_Texture* __wrap_SDL_CreateTexture(SDL_Renderer* r, Uint32 format, int access, int w, int h) {
    SDL_Texture* t = __real_SDL_CreateTexture(r, format, access, w, h);
    if (t) {
        image_of[t] = static_cast<int>(images.size());
        // A created texture has no pixels; its requested format is kept for the given_formats
        // replay.
        images.push_back({nullptr, nullptr, format, w, h, true});  // cleared opaque each frame
    }
    return t;
}
SDL_Texture* __wrap_SDL_CreateTextureFromSurface(SDL_Renderer* r, SDL_Surface* surface) {
    SDL_Texture* t = __real_SDL_CreateTextureFromSurface(r, surface);
    if (t && surface) {
        // The pixels are converted to ARGB8888 so that alpha is the top byte of each 32-bit word:
        // 0x80FF0000 gives 0x80, not opaque. The scan stops at the first such pixel. If the
        // conversion fails, copy is null and opaque stays true.
        SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        bool opaque = true;
        for (int y = 0; copy && opaque && y < copy->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(copy->pixels) + y * copy->pitch);
            for (int x = 0; x < copy->w && opaque; ++x) opaque = (row[x] >> 24) == 0xFF;
        }
        image_of[t] = static_cast<int>(images.size());
        // Both the converted copy and a duplicate of the original surface are kept, so either
        // replay form can be built later.
        images.push_back({copy, SDL_DuplicateSurface(surface), SDL_PIXELFORMAT_ARGB8888, surface->w,
                          surface->h, opaque});
    }
    return t;
}
// Only the map entry goes; the images entry and its surfaces remain, so indices already in
// recorded commands stay valid.
void __wrap_SDL_DestroyTexture(SDL_Texture* t) {
    image_of.erase(t);
    __real_SDL_DestroyTexture(t);
}

}  // extern "C"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
// Parallel to images: entry i is built from images[i], with null entries kept so the indices stay
// aligned.
std::vector<SDL_Texture*> textures;  // the baseline's own, one per image
// Scratch for the current run of fills as geometry.
std::vector<SDL_Vertex> run_vertices;
// Vertices and indices of fills not yet sent; run_blend is the blend mode they all share.
std::vector<int> run_indices;
SDL_BlendMode run_blend = SDL_BLENDMODE_NONE;

// Sends every pending fill in one geometry call. Colour travels per vertex, so fills of different
// colours share the call.
void flush_run() {
    if (run_indices.empty()) return;
    __real_SDL_SetRenderDrawBlendMode(renderer, run_blend);
    __real_SDL_RenderGeometry(renderer, nullptr, run_vertices.data(),
                              static_cast<int>(run_vertices.size()), run_indices.data(),
                              static_cast<int>(run_indices.size()));
    run_vertices.clear();
    run_indices.clear();
}

// A change of blend mode sends the pending run first; the same mode keeps adding to it.
void begin_run(SDL_BlendMode blend) {
    if (blend != run_blend) flush_run();
    run_blend = blend;
}

// Two triangles over the corners taken clockwise from the top left. For rect {10,20,4,2} with 8
// vertices already queued, the vertices are (10,20),(14,20),(14,22),(10,22) and the indices
// 8,9,10,8,10,11.
void add_quad(const SDL_FRect& r, SDL_Color c) {
    const int base = static_cast<int>(run_vertices.size());
    run_vertices.push_back({{r.x, r.y}, c, {0, 0}});
    run_vertices.push_back({{r.x + r.w, r.y}, c, {0, 0}});
    run_vertices.push_back({{r.x + r.w, r.y + r.h}, c, {0, 0}});
    run_vertices.push_back({{r.x, r.y + r.h}, c, {0, 0}});
    for (int i : {0, 1, 2, 0, 2, 3}) run_indices.push_back(base + i);
}

}  // namespace

namespace frame_bench {

// Drops the previous recording; images and the mirrored draw state persist.
void start_recording() {
    commands.clear();
    recording = true;
}

void stop_recording() { recording = false; }

int recorded_commands() { return static_cast<int>(commands.size()); }

// The baseline's textures are created through the __real_ calls, so they are never registered as
// images. On false, the caller reads SDL_GetError for the reason.
bool open_baseline(int w, int h, bool given_formats) {
    window =
        SDL_CreateWindow("baseline", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, 0);
    if (!window) return false;
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return false;
    for (const Image& image : images) {
        // Image-based textures use either the converted or the original surface. A target is
        // recreated as a target in the requested format, or in ARGB8888.
        SDL_Surface* pixels = given_formats ? image.given : image.pixels;
        SDL_Texture* t =
            pixels ? __real_SDL_CreateTextureFromSurface(renderer, pixels)
                   : __real_SDL_CreateTexture(
                         renderer, given_formats ? image.format : Uint32{SDL_PIXELFORMAT_ARGB8888},
                         SDL_TEXTUREACCESS_TARGET, image.w, image.h);
        textures.push_back(t);
    }
    return true;
}

// Fills and untextured geometry only add to the run (continue skips the flush). Every other
// command sends the run first, so drawing order is kept: FILLS, FILLS, COPY, FILLS becomes one
// geometry call, the copy, then one more geometry call.
void draw_baseline() {
    for (const Command& c : commands) {
        switch (c.kind) {
            case Kind::FILLS:
                begin_run(c.blend);
                for (const SDL_FRect& r : c.rects) add_quad(r, c.colour);
                continue;
            case Kind::GEOMETRY:
                // A run has no texture, so textured geometry is drawn on its own below.
                if (c.texture < 0) {
                    begin_run(c.blend);
                    const int base = static_cast<int>(run_vertices.size());
                    run_vertices.insert(run_vertices.end(), c.vertices.begin(), c.vertices.end());
                    for (int i : c.indices) run_indices.push_back(base + i);
                    continue;
                }
                break;
            default:
                break;
        }
        flush_run();
        SDL_Texture* texture =
            c.texture >= 0 ? textures[static_cast<std::size_t>(c.texture)] : nullptr;
        switch (c.kind) {
            case Kind::CLEAR:
                __real_SDL_SetRenderDrawColor(renderer, c.colour.r, c.colour.g, c.colour.b,
                                              c.colour.a);
                __real_SDL_RenderClear(renderer);
                break;
            case Kind::TARGET:
                __real_SDL_SetRenderTarget(renderer, texture);
                break;
            case Kind::POINTS:
            case Kind::LINES:
                __real_SDL_SetRenderDrawBlendMode(renderer, c.blend);
                __real_SDL_SetRenderDrawColor(renderer, c.colour.r, c.colour.g, c.colour.b,
                                              c.colour.a);
                if (c.kind == Kind::POINTS)
                    __real_SDL_RenderDrawPointsF(renderer, c.points.data(),
                                                 static_cast<int>(c.points.size()));
                else
                    __real_SDL_RenderDrawLinesF(renderer, c.points.data(),
                                                static_cast<int>(c.points.size()));
                break;
            case Kind::COPY: {
                const Image& image = images[static_cast<std::size_t>(c.texture)];
                // True when the copy applies no colour or alpha modulation.
                const bool plain = c.colour.r == 255 && c.colour.g == 255 && c.colour.b == 255 &&
                                   c.colour.a == 255;
                // An opaque, unmodulated source blended with BLEND yields the source pixels, so
                // blending is turned off for it.
                SDL_SetTextureBlendMode(texture,
                                        image.opaque && plain && c.blend == SDL_BLENDMODE_BLEND
                                            ? SDL_BLENDMODE_NONE
                                            : c.blend);
                SDL_SetTextureColorMod(texture, c.colour.r, c.colour.g, c.colour.b);
                SDL_SetTextureAlphaMod(texture, c.colour.a);
                const SDL_Rect* src = c.has_src ? &c.src : nullptr;
                // Copies that are neither rotated nor flipped use the plain copy call.
                if (c.angle == 0.0 && c.flip == SDL_FLIP_NONE)
                    __real_SDL_RenderCopyF(renderer, texture, src, &c.dst);
                else
                    __real_SDL_RenderCopyExF(renderer, texture, src, &c.dst, c.angle, nullptr,
                                             c.flip);
                break;
            }
            case Kind::GEOMETRY:
                __real_SDL_RenderGeometry(renderer, texture, c.vertices.data(),
                                          static_cast<int>(c.vertices.size()), c.indices.data(),
                                          static_cast<int>(c.indices.size()));
                break;
            default:
                break;
        }
    }
    // Sends the fills left after the last other command, before presenting.
    flush_run();
    SDL_RenderPresent(renderer);
}

void close_baseline() {
    // Textures are destroyed through the __real_ call, bypassing the wrapper's map update; null
    // entries are skipped.
    for (SDL_Texture* t : textures)
        if (t) __real_SDL_DestroyTexture(t);
    textures.clear();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
}

}  // namespace frame_bench
