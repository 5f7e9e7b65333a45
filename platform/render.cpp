#include "platform/backend.h"
#include "platform/testing.h"  // the switch for the shortcuts

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>  // the opacity test, four texels at a time
#endif

namespace sdl3 {
namespace {

static_assert(sizeof(SDL_FPoint) == sizeof(::SDL_FPoint));
static_assert(sizeof(SDL_FRect) == sizeof(::SDL_FRect));
static_assert(sizeof(SDL_Rect) == sizeof(::SDL_Rect));

const ::SDL_FPoint* sdl2(const SDL_FPoint* p) { return reinterpret_cast<const ::SDL_FPoint*>(p); }
const ::SDL_FRect* sdl2(const SDL_FRect* r) { return reinterpret_cast<const ::SDL_FRect*>(r); }

// Where the logical area lies in the window's output: a viewport in output pixels and the
// scale from logical to output pixels on each axis.
struct Fit {
    int x, y, w, h;
    float scale_x, scale_y;
};

// Whether renderers created from now on take the layer's shortcuts (the test seam's switch).
bool shortcuts_wanted = true;

// Scratch copy of SDL_RenderGeometry's vertices in SDL2's layout, reused between calls,
// and the index list handed on to the software renderer.
std::vector<::SDL_Vertex> geometry_vertices;
std::vector<::SDL_Vertex> geometry_flat;
std::vector<int> geometry_indices;

// SDL2's software renderer draws two triangles in a row that share two indices (or, without
// indices, two equal vertices) as one rectangle, in BLEND and with the corners' coordinates
// truncated. Triangles of their own, one call each, are drawn as given; so are triangles
// that share no index, which is how they go in one call.
bool submit_geometry(SDL_Renderer* renderer, ::SDL_Texture* texture,
                     const std::vector<::SDL_Vertex>& v, const int* indices, int count) {
    if (!renderer->software)
        return ::SDL_RenderGeometry(renderer->handle, texture, v.data(), static_cast<int>(v.size()),
                                    indices, indices ? count : 0) == 0;
    geometry_flat.clear();
    for (int i = 0; i < count; ++i)
        geometry_flat.push_back(v[static_cast<std::size_t>(indices ? indices[i] : i)]);
    if (!renderer->shortcuts) {
        bool ok = true;
        for (int i = 0; i < count; i += 3)
            ok = ::SDL_RenderGeometry(renderer->handle, texture,
                                      &geometry_flat[static_cast<std::size_t>(i)], 3, nullptr,
                                      0) == 0 &&
                 ok;
        return ok;
    }
    if (geometry_indices.size() < static_cast<std::size_t>(count)) {
        const int from = static_cast<int>(geometry_indices.size());
        for (int i = from; i < count; ++i) geometry_indices.push_back(i);
    }
    return ::SDL_RenderGeometry(renderer->handle, texture, geometry_flat.data(), count,
                                geometry_indices.data(), count) == 0;
}

// Sends the waiting fills; every other SDL2 call that draws or changes what a fill means
// comes after this.
void flush_fills(SDL_Renderer* renderer) {
    if (!renderer->pending_indices.empty()) {
        ::SDL_RenderGeometry(renderer->handle, nullptr, renderer->pending_vertices.data(),
                             static_cast<int>(renderer->pending_vertices.size()),
                             renderer->pending_indices.data(),
                             static_cast<int>(renderer->pending_indices.size()));
        renderer->pending_vertices.clear();
        renderer->pending_indices.clear();
    }
    if (!renderer->pending_rects.empty()) {
        ::SDL_RenderFillRectsF(renderer->handle, renderer->pending_rects.data(),
                               static_cast<int>(renderer->pending_rects.size()));
        renderer->pending_rects.clear();
    }
}

// Where the renderer draws rectangles as it draws two triangles, a few waiting rectangles
// become triangles in the draw colour, so that fills of other colours, or triangles, can
// join them; many go out as they are, which is cheaper. False where they must go out first.
bool rects_to_triangles(SDL_Renderer* renderer) {
    if (renderer->software || renderer->pending_rects.size() > 8) return false;
    ::SDL_Color c;
    ::SDL_GetRenderDrawColor(renderer->handle, &c.r, &c.g, &c.b, &c.a);
    auto& v = renderer->pending_vertices;
    for (const ::SDL_FRect& r : renderer->pending_rects) {
        const int base = static_cast<int>(v.size());
        v.push_back({{r.x, r.y}, c, {0, 0}});
        v.push_back({{r.x + r.w, r.y}, c, {0, 0}});
        v.push_back({{r.x + r.w, r.y + r.h}, c, {0, 0}});
        v.push_back({{r.x, r.y + r.h}, c, {0, 0}});
        for (int k : {0, 1, 2, 0, 2, 3}) renderer->pending_indices.push_back(base + k);
    }
    renderer->pending_rects.clear();
    return true;
}

// Blend modes that leave an opaque destination opaque whatever the source's alpha.
bool keeps_alpha(::SDL_BlendMode mode) {
    return mode == ::SDL_BLENDMODE_BLEND || mode == ::SDL_BLENDMODE_ADD ||
           mode == ::SDL_BLENDMODE_MOD || mode == ::SDL_BLENDMODE_MUL;
}

// An opaque target stays opaque under every blend but NONE, and under NONE only with opaque
// ink; anything else may leave texels that are not.
void note_drawing(SDL_Renderer* renderer, bool opaque_ink) {
    SDL_Texture* target = renderer->target;
    if (!target || !target->opaque || opaque_ink) return;
    ::SDL_BlendMode mode;
    if (::SDL_GetRenderDrawBlendMode(renderer->handle, &mode) != 0 || !keeps_alpha(mode))
        target->opaque = false;
}

bool draw_colour_opaque(SDL_Renderer* renderer) {
    Uint8 r, g, b, a = 0;
    ::SDL_GetRenderDrawColor(renderer->handle, &r, &g, &b, &a);
    return a == 255;
}

void window_output_size(const SDL_Renderer* renderer, int* w, int* h) {
    *w = *h = 0;
    // SDL2's output size is the target's while one is set; the window's is wanted.
    if (renderer->target)
        ::SDL_GetWindowSizeInPixels(renderer->window->handle, w, h);
    else
        ::SDL_GetRendererOutputSize(renderer->handle, w, h);
}

// The logical presentation fitted to an output of ow × oh pixels, as SDL3 fits it, except
// that the bars are whole pixels (SDL2's viewport is): an odd spare pixel goes to the far bar.
Fit fit_presentation(const SDL_Renderer& renderer, int ow, int oh) {
    Fit fit{0, 0, ow, oh, 1.0f, 1.0f};
    const float lw = static_cast<float>(renderer.logical_w);
    const float lh = static_cast<float>(renderer.logical_h);
    if (renderer.presentation == SDL_LOGICAL_PRESENTATION_DISABLED || lw <= 0 || lh <= 0 ||
        ow <= 0 || oh <= 0)
        return fit;
    const float fw = static_cast<float>(ow), fh = static_cast<float>(oh);
    float dst_w = fw, dst_h = fh;
    switch (renderer.presentation) {
        case SDL_LOGICAL_PRESENTATION_INTEGER_SCALE: {
            const float scale = std::max(1.0f, std::floor(std::min(fw / lw, fh / lh)));
            dst_w = lw * scale;
            dst_h = lh * scale;
            break;
        }
        case SDL_LOGICAL_PRESENTATION_LETTERBOX:
        case SDL_LOGICAL_PRESENTATION_OVERSCAN: {
            const float want = lw / lh, real = fw / fh;
            if (std::fabs(want - real) < 0.0001f) break;
            const bool letterbox = renderer.presentation == SDL_LOGICAL_PRESENTATION_LETTERBOX;
            // Letterbox fits the logical area inside the output, overscan covers the output.
            if ((want > real) == letterbox)
                dst_h = std::max(1.0f, std::floor(lh * fw / lw));
            else
                dst_w = std::max(1.0f, std::floor(lw * fh / lh));
            break;
        }
        default:
            break;  // stretch
    }
    fit.x = static_cast<int>(std::floor((fw - dst_w) / 2));
    fit.y = static_cast<int>(std::floor((fh - dst_h) / 2));
    fit.w = static_cast<int>(dst_w);
    fit.h = static_cast<int>(dst_h);
    fit.scale_x = dst_w / lw;
    fit.scale_y = dst_h / lh;
    return fit;
}

// The window's presentation with the ratio of output pixels to window points (mouse
// coordinates are in points).
struct Mapping {
    Fit fit;
    float density_x, density_y;
};

Mapping window_mapping(const SDL_Renderer& renderer) {
    int ow, oh, ww = 0, wh = 0;
    window_output_size(&renderer, &ow, &oh);
    ::SDL_GetWindowSize(renderer.window->handle, &ww, &wh);
    return {fit_presentation(renderer, ow, oh),
            ww > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1.0f,
            wh > 0 ? static_cast<float>(oh) / static_cast<float>(wh) : 1.0f};
}

// Keeps SDL2's viewport and scale on the window in line with the presentation. Cheap when
// nothing changed; SDL2 resets the viewport whenever the window's size changes.
void refit(SDL_Renderer* renderer) {
    if (renderer->target) return;
    int ow = 0, oh = 0;
    if (::SDL_GetRendererOutputSize(renderer->handle, &ow, &oh) != 0) return;
    if (!renderer->refit && ow == renderer->fitted_w && oh == renderer->fitted_h) return;
    flush_fills(renderer);
    renderer->refit = false;
    renderer->fitted_w = ow;
    renderer->fitted_h = oh;
    const Fit fit = fit_presentation(*renderer, ow, oh);
    // SDL2 multiplies a new viewport by the current scale, so it is set at scale 1.
    ::SDL_RenderSetScale(renderer->handle, 1.0f, 1.0f);
    const ::SDL_Rect viewport{fit.x, fit.y, fit.w, fit.h};
    ::SDL_RenderSetViewport(renderer->handle, &viewport);
    ::SDL_RenderSetScale(renderer->handle, fit.scale_x, fit.scale_y);
}

int note_resize(void* userdata, ::SDL_Event* event) {
    auto* renderer = static_cast<SDL_Renderer*>(userdata);
    if (event->type == ::SDL_WINDOWEVENT && event->window.event == ::SDL_WINDOWEVENT_SIZE_CHANGED &&
        event->window.windowID == ::SDL_GetWindowID(renderer->window->handle))
        renderer->refit = true;
    return 0;
}

// Null check and refit shared by every drawing call; all but fills also send the fills
// waiting before them.
bool begin_filling(SDL_Renderer* renderer) {
    if (!renderer) return detail::fail_null("renderer");
    refit(renderer);
    return true;
}

bool begin_drawing(SDL_Renderer* renderer) {
    if (!begin_filling(renderer)) return false;
    flush_fills(renderer);
    return true;
}

// The bits of `mask` set in every one of the n texels, copying them to `to` on the way
// when it is not null: the opacity test costs little more than the copy it rides on.
Uint32 copy_and_test(Uint32* to, const Uint32* from, int n, Uint32 mask) {
    int x = 0;
#ifdef __SSE2__
    __m128i all = _mm_set1_epi32(static_cast<int>(mask)), more = all;
    for (; x + 8 <= n; x += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x + 4));
        if (to) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x + 4), b);
        }
        all = _mm_and_si128(all, a);
        more = _mm_and_si128(more, b);
    }
    all = _mm_and_si128(all, more);
    alignas(16) Uint32 lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), all);
    mask &= lanes[0] & lanes[1] & lanes[2] & lanes[3];
#endif
    for (; x < n; ++x) {
        if (to) to[x] = from[x];
        mask &= from[x];
    }
    return mask;
}

const Uint32* surface_row(const ::SDL_Surface* surface, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                           static_cast<std::ptrdiff_t>(y) * surface->pitch);
}

// Whether every texel of the surface has alpha 255.
bool surface_opaque(::SDL_Surface* surface) {
    if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format)) return !::SDL_HasColorKey(surface);
    if (surface->format->BytesPerPixel != 4 || ::SDL_HasColorKey(surface)) return false;
    const Uint32 amask = surface->format->Amask;
    if (SDL_MUSTLOCK(surface) && ::SDL_LockSurface(surface) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < surface->h && opaque; ++y)
        opaque = copy_and_test(nullptr, surface_row(surface, y), surface->w, amask) == amask;
    if (SDL_MUSTLOCK(surface)) ::SDL_UnlockSurface(surface);
    return opaque;
}

// On the software renderer a texture's texels are a surface in the texture's format, which a
// streaming texture hands out: a surface in a format the renderer keeps is copied in and
// tested for opacity in one pass, as SDL2 would copy it, with the surface's modes as SDL2
// takes them. Null where that does not apply.
::SDL_Texture* copy_surface_in(SDL_Renderer* renderer, ::SDL_Surface* source, bool* opaque) {
    const ::SDL_PixelFormat* f = source->format;
    if (!renderer->software || f->BytesPerPixel != 4 || !f->Amask || f->palette ||
        ::SDL_HasColorKey(source) || SDL_MUSTLOCK(source))
        return nullptr;
    ::SDL_RendererInfo info;
    if (::SDL_GetRendererInfo(renderer->handle, &info) != 0) return nullptr;
    const ::Uint32* formats = info.texture_formats;
    if (std::find(formats, formats + info.num_texture_formats, f->format) ==
        formats + info.num_texture_formats)
        return nullptr;
    ::SDL_Texture* handle = ::SDL_CreateTexture(
        renderer->handle, f->format, ::SDL_TEXTUREACCESS_STREAMING, source->w, source->h);
    void* pixels = nullptr;
    int pitch = 0;
    if (!handle || ::SDL_LockTexture(handle, nullptr, &pixels, &pitch) != 0) {
        if (handle) ::SDL_DestroyTexture(handle);
        return nullptr;
    }
    Uint32 all = f->Amask;
    for (int y = 0; y < source->h; ++y)
        all &= copy_and_test(reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) +
                                                       static_cast<std::ptrdiff_t>(y) * pitch),
                             surface_row(source, y), source->w, f->Amask);
    ::SDL_UnlockTexture(handle);
    Uint8 r, g, b, a;
    ::SDL_BlendMode mode;
    ::SDL_GetSurfaceColorMod(source, &r, &g, &b);
    ::SDL_SetTextureColorMod(handle, r, g, b);
    ::SDL_GetSurfaceAlphaMod(source, &a);
    ::SDL_SetTextureAlphaMod(handle, a);
    ::SDL_GetSurfaceBlendMode(source, &mode);
    ::SDL_SetTextureBlendMode(handle, mode);
    *opaque = all == f->Amask;
    return handle;
}

// Queues rectangles in the current draw colour, to go out as one multi-rectangle fill (which
// also gives an empty one its one-pixel sliver on the software renderer).
bool queue_fills(SDL_Renderer* renderer, const SDL_FRect* rects, int count) {
    if (count < 0) return detail::fail_null("count");
    if (!renderer->shortcuts)
        return ::SDL_RenderFillRectsF(renderer->handle, sdl2(rects), count) == 0;
    renderer->pending_rects.insert(renderer->pending_rects.end(), sdl2(rects), sdl2(rects) + count);
    return true;
}

// Textures outlived by their renderer stay as husks until destroyed, so a stale pointer is
// refused rather than followed. Never destroyed itself, so that a husk released at exit
// still finds it and an unreleased one is never reported as a leak.
std::unordered_set<SDL_Texture*>& dead_textures = *new std::unordered_set<SDL_Texture*>;

// Null and dead textures are refused alike, as SDL3 refuses any invalid object.
bool live(const SDL_Texture* texture) {
    if (!texture || !texture->renderer) return detail::fail_null("texture");
    return true;
}

bool check_texture(const SDL_Renderer* renderer, const SDL_Texture* texture) {
    if (!live(texture)) return false;
    if (texture->renderer != renderer)
        return detail::fail("Texture was not created with this renderer");
    return true;
}

// The GL renderers bind the texture to change its scale mode, behind their own record of
// what is bound, so that a later copy may take the wrong texture; and OpenGL without shaders
// turns texturing off after making a texture, behind its record of that. Binding it through
// SDL2 puts both records right.
bool set_scale_mode(SDL_Renderer* renderer, ::SDL_Texture* handle, ::SDL_ScaleMode mode) {
    if (::SDL_SetTextureScaleMode(handle, mode) != 0) return false;
    if (!renderer->software) ::SDL_GL_BindTexture(handle, nullptr, nullptr);
    return true;
}

// `format` is the one asked for, whatever SDL2 keeps the texels in.
SDL_Texture* adopt_texture(SDL_Renderer* renderer, ::SDL_Texture* handle, Uint32 format,
                           bool opaque) {
    if (!handle) return nullptr;
    int w = 0, h = 0;
    ::SDL_QueryTexture(handle, nullptr, nullptr, &w, &h);
    // SDL3 textures start out smooth; SDL2's follow a hint that defaults to nearest.
    set_scale_mode(renderer, handle, ::SDL_ScaleModeLinear);
    auto* texture = new SDL_Texture{handle, renderer, static_cast<SDL_PixelFormat>(format), w, h};
    texture->opaque = opaque;
    renderer->textures.insert(texture);
    return texture;
}

// An opaque texture copied with plain blending, full alpha and no tint into a destination
// that is opaque too is drawn unblended, which gives the same pixels for less work. Not when
// turned: the edges of a turned copy are smoothed into partial alpha. Returns the mode to
// put back, or -1.
int skip_blending(SDL_Renderer* renderer, SDL_Texture* texture, bool turned) {
    if (!renderer->shortcuts || turned || !texture->opaque) return -1;
    if (renderer->target && !renderer->target->opaque) return -1;
    ::SDL_BlendMode mode;
    Uint8 r, g, b, a;
    if (::SDL_GetTextureBlendMode(texture->handle, &mode) != 0 || mode != ::SDL_BLENDMODE_BLEND)
        return -1;
    if (::SDL_GetTextureAlphaMod(texture->handle, &a) != 0 || a != 255) return -1;
    if (::SDL_GetTextureColorMod(texture->handle, &r, &g, &b) != 0 || (r & g & b) != 255) return -1;
    ::SDL_SetTextureBlendMode(texture->handle, ::SDL_BLENDMODE_NONE);
    return mode;
}

void restore_blending(SDL_Texture* texture, int mode) {
    if (mode >= 0) ::SDL_SetTextureBlendMode(texture->handle, static_cast<::SDL_BlendMode>(mode));
}

// Whether SDL2's software renderer may blend the texture into the target with its fast
// pixel-alpha routines, which leave an opaque destination at alpha 254 under partial alpha:
// both in 8888 layouts with the same colour masks, or with red and blue swapped from ARGB.
bool blends_roughly(const SDL_Renderer* renderer, const SDL_Texture* texture) {
    if (!renderer->software) return false;
    Uint32 from = 0, to = 0;
    ::SDL_QueryTexture(texture->handle, &from, nullptr, nullptr, nullptr);
    ::SDL_QueryTexture(renderer->target->handle, &to, nullptr, nullptr, nullptr);
    int bpp;
    Uint32 sr, sg, sb, sa, dr, dg, db, da;
    if (!::SDL_PixelFormatEnumToMasks(from, &bpp, &sr, &sg, &sb, &sa) || bpp != 32 ||
        !::SDL_PixelFormatEnumToMasks(to, &bpp, &dr, &dg, &db, &da) || bpp != 32)
        return true;  // not known: taken as rough
    return sg == dg && ((sr == dr && sb == db) || (sr == db && sb == dr && sa == 0xff000000u));
}

// Whether drawing the texture can only leave an opaque target opaque: full-alpha texels not
// turned (a turned copy leaves its corners, and its smoothed edges, as they come), or a blend
// that keeps the destination's alpha exactly. Triangles take the texture's own blend mode;
// unblended they may read past the texture's edge. `ink` is false when the vertex colours
// bring alpha of their own.
bool copy_keeps_opaque(const SDL_Renderer* renderer, SDL_Texture* texture, bool turned,
                       bool triangles, bool ink) {
    ::SDL_BlendMode mode;
    Uint8 a = 0;
    if (::SDL_GetTextureBlendMode(texture->handle, &mode) != 0) return false;
    ::SDL_GetTextureAlphaMod(texture->handle, &a);
    const bool full_alpha = texture->opaque && a == 255 && ink && !turned;
    if (mode == ::SDL_BLENDMODE_NONE) return full_alpha && !triangles;
    if (mode == ::SDL_BLENDMODE_BLEND && !full_alpha) return !blends_roughly(renderer, texture);
    return keeps_alpha(mode);
}

void note_copy(SDL_Renderer* renderer, SDL_Texture* texture, bool turned, bool triangles,
               bool ink) {
    SDL_Texture* target = renderer->target;
    if (target && target->opaque && !copy_keeps_opaque(renderer, texture, turned, triangles, ink))
        target->opaque = false;
}

// SDL2's copies take whole texels; a fractional source is rounded edge by edge.
const ::SDL_Rect* source_rect(const SDL_FRect* src, ::SDL_Rect& out) {
    if (!src) return nullptr;
    const long x0 = std::lround(src->x), y0 = std::lround(src->y);
    out = {static_cast<int>(x0), static_cast<int>(y0),
           static_cast<int>(std::lround(src->x + src->w) - x0),
           static_cast<int>(std::lround(src->y + src->h) - y0)};
    return &out;
}

Uint8 colour_byte(float channel) {
    if (!(channel > 0.0f)) return 0;  // also NaN
    if (channel >= 1.0f) return 255;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the channel is positive here
    return static_cast<Uint8>(channel * 255.0f + 0.5f);
}

}  // namespace

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, const char* name) {
    if (!window) {
        detail::fail_null("window");
        return nullptr;
    }
    int index = -1;
    if (name) {
        const int count = ::SDL_GetNumRenderDrivers();
        for (int i = 0; i < count && index < 0; ++i) {
            ::SDL_RendererInfo info;
            if (::SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0)
                index = i;
        }
        if (index < 0) {
            detail::fail("Couldn't find matching render driver");
            return nullptr;
        }
    }
    // SDL2 reads the vsync hint here, as SDL3 does.
    ::SDL_Renderer* handle = ::SDL_CreateRenderer(window->handle, index, 0);
    if (!handle) return nullptr;
    auto* renderer = new SDL_Renderer{};
    renderer->handle = handle;
    renderer->window = window;
    ::SDL_RendererInfo info;
    renderer->software =
        ::SDL_GetRendererInfo(handle, &info) == 0 && (info.flags & ::SDL_RENDERER_SOFTWARE) != 0;
    renderer->shortcuts = shortcuts_wanted;
    window->renderer = renderer;
    ::SDL_AddEventWatch(note_resize, renderer);
    return renderer;
}

void SDL_DestroyRenderer(SDL_Renderer* renderer) {
    if (!renderer) {
        detail::fail_null("renderer");
        return;
    }
    ::SDL_DelEventWatch(note_resize, renderer);
    flush_fills(renderer);
    // SDL2 frees the handles; ours stay, dead, for whoever still holds them.
    for (SDL_Texture* texture : renderer->textures) {
        texture->handle = nullptr;
        texture->renderer = nullptr;
        dead_textures.insert(texture);
    }
    ::SDL_DestroyRenderer(renderer->handle);
    renderer->window->renderer = nullptr;
    delete renderer;
}

const char* SDL_GetRendererName(SDL_Renderer* renderer) {
    if (!renderer) {
        detail::fail_null("renderer");
        return nullptr;
    }
    ::SDL_RendererInfo info;
    if (::SDL_GetRendererInfo(renderer->handle, &info) != 0) return nullptr;
    return info.name;
}

// Only the window has a presentation here; SDL3 would also keep one per target texture.
bool SDL_SetRenderLogicalPresentation(SDL_Renderer* renderer, int w, int h,
                                      SDL_RendererLogicalPresentation mode) {
    if (!renderer) return detail::fail_null("renderer");
    if (mode < SDL_LOGICAL_PRESENTATION_DISABLED || mode > SDL_LOGICAL_PRESENTATION_INTEGER_SCALE)
        return detail::fail_null("mode");
    if (renderer->target)
        return detail::fail("Logical presentation is only supported on the window");
    renderer->logical_w = w;
    renderer->logical_h = h;
    renderer->presentation = mode;
    renderer->refit = true;
    refit(renderer);
    return true;
}

bool SDL_GetRenderLogicalPresentation(SDL_Renderer* renderer, int* w, int* h,
                                      SDL_RendererLogicalPresentation* mode) {
    if (!renderer) return detail::fail_null("renderer");
    // A target texture never has a presentation of its own.
    const bool window = !renderer->target;
    if (w) *w = window ? renderer->logical_w : 0;
    if (h) *h = window ? renderer->logical_h : 0;
    if (mode) *mode = window ? renderer->presentation : SDL_LOGICAL_PRESENTATION_DISABLED;
    return true;
}

bool SDL_GetRenderOutputSize(SDL_Renderer* renderer, int* w, int* h) {
    if (!renderer) return detail::fail_null("renderer");
    int ow, oh;
    window_output_size(renderer, &ow, &oh);
    if (w) *w = ow;
    if (h) *h = oh;
    return true;
}

bool SDL_GetCurrentRenderOutputSize(SDL_Renderer* renderer, int* w, int* h) {
    if (!renderer) return detail::fail_null("renderer");
    if (!renderer->target) return SDL_GetRenderOutputSize(renderer, w, h);
    if (w) *w = renderer->target->w;
    if (h) *h = renderer->target->h;
    return true;
}

bool SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture) {
    if (!renderer) return detail::fail_null("renderer");
    if (texture && !check_texture(renderer, texture)) return false;
    flush_fills(renderer);
    if (::SDL_SetRenderTarget(renderer->handle, texture ? texture->handle : nullptr) != 0)
        return false;
    renderer->target = texture;
    refit(renderer);
    return true;
}

SDL_Texture* SDL_GetRenderTarget(SDL_Renderer* renderer) {
    if (!renderer) {
        detail::fail_null("renderer");
        return nullptr;
    }
    return renderer->target;
}

bool SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    if (!renderer) return detail::fail_null("renderer");
    // Waiting rectangles take the draw colour when they go out.
    if (!renderer->pending_rects.empty()) {
        Uint8 r0, g0, b0, a0;
        ::SDL_GetRenderDrawColor(renderer->handle, &r0, &g0, &b0, &a0);
        if ((r != r0 || g != g0 || b != b0 || a != a0) && !rects_to_triangles(renderer))
            flush_fills(renderer);
    }
    return ::SDL_SetRenderDrawColor(renderer->handle, r, g, b, a) == 0;
}

bool SDL_GetRenderDrawColor(SDL_Renderer* renderer, Uint8* r, Uint8* g, Uint8* b, Uint8* a) {
    if (!renderer) return detail::fail_null("renderer");
    return ::SDL_GetRenderDrawColor(renderer->handle, r, g, b, a) == 0;
}

bool SDL_SetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode mode) {
    if (!renderer) return detail::fail_null("renderer");
    flush_fills(renderer);
    return ::SDL_SetRenderDrawBlendMode(renderer->handle, static_cast<::SDL_BlendMode>(mode)) == 0;
}

bool SDL_GetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode* mode) {
    if (!renderer) return detail::fail_null("renderer");
    if (!mode) return detail::fail_null("blendMode");
    ::SDL_BlendMode value;
    if (::SDL_GetRenderDrawBlendMode(renderer->handle, &value) != 0) return false;
    *mode = static_cast<SDL_BlendMode>(value);
    return true;
}

bool SDL_RenderClear(SDL_Renderer* renderer) {
    // SDL2 clears the whole target whatever the viewport, bars included, as SDL3 does.
    if (!begin_drawing(renderer) || ::SDL_RenderClear(renderer->handle) != 0) return false;
    if (renderer->target) renderer->target->opaque = draw_colour_opaque(renderer);
    return true;
}

bool SDL_RenderPresent(SDL_Renderer* renderer) {
    if (!renderer) return detail::fail_null("renderer");
    flush_fills(renderer);
    ::SDL_RenderPresent(renderer->handle);
    return true;
}

// Points, lines and outlines, after their effect on the target's opacity is noted.
bool begin_stroking(SDL_Renderer* renderer) {
    if (!begin_drawing(renderer)) return false;
    note_drawing(renderer, draw_colour_opaque(renderer));
    return true;
}

bool SDL_RenderPoint(SDL_Renderer* renderer, float x, float y) {
    return begin_stroking(renderer) && ::SDL_RenderDrawPointF(renderer->handle, x, y) == 0;
}

bool SDL_RenderPoints(SDL_Renderer* renderer, const SDL_FPoint* points, int count) {
    if (!begin_stroking(renderer)) return false;
    if (!points) return detail::fail_null("points");
    return ::SDL_RenderDrawPointsF(renderer->handle, sdl2(points), count) == 0;
}

bool SDL_RenderLine(SDL_Renderer* renderer, float x1, float y1, float x2, float y2) {
    return begin_stroking(renderer) && ::SDL_RenderDrawLineF(renderer->handle, x1, y1, x2, y2) == 0;
}

bool SDL_RenderLines(SDL_Renderer* renderer, const SDL_FPoint* points, int count) {
    if (!begin_stroking(renderer)) return false;
    if (!points) return detail::fail_null("points");
    return ::SDL_RenderDrawLinesF(renderer->handle, sdl2(points), count) == 0;
}

bool SDL_RenderRect(SDL_Renderer* renderer, const SDL_FRect* rect) {
    return begin_stroking(renderer) && ::SDL_RenderDrawRectF(renderer->handle, sdl2(rect)) == 0;
}

bool SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_FRect* rect) {
    if (!rect) {  // the whole target
        if (!begin_stroking(renderer)) return false;
        return ::SDL_RenderFillRectF(renderer->handle, nullptr) == 0;
    }
    return SDL_RenderFillRects(renderer, rect, 1);
}

bool SDL_RenderFillRects(SDL_Renderer* renderer, const SDL_FRect* rects, int count) {
    if (!begin_filling(renderer)) return false;
    if (!rects) return detail::fail_null("rects");
    note_drawing(renderer, draw_colour_opaque(renderer));
    return queue_fills(renderer, rects, count);
}

bool SDL_RenderTexture(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* src,
                       const SDL_FRect* dst) {
    if (!begin_drawing(renderer) || !check_texture(renderer, texture)) return false;
    note_copy(renderer, texture, false, false, true);
    ::SDL_Rect source;
    const int blend = skip_blending(renderer, texture, false);
    const int result =
        ::SDL_RenderCopyF(renderer->handle, texture->handle, source_rect(src, source), sdl2(dst));
    restore_blending(texture, blend);
    return result == 0;
}

bool SDL_RenderTextureRotated(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* src,
                              const SDL_FRect* dst, double angle, const SDL_FPoint* center,
                              SDL_FlipMode flip) {
    if (!begin_drawing(renderer) || !check_texture(renderer, texture)) return false;
    const bool turned = angle != 0.0;
    note_copy(renderer, texture, turned, false, true);
    ::SDL_Rect source;
    const int blend = skip_blending(renderer, texture, turned);
    const int result =
        ::SDL_RenderCopyExF(renderer->handle, texture->handle, source_rect(src, source), sdl2(dst),
                            angle, sdl2(center), static_cast<::SDL_RendererFlip>(flip));
    restore_blending(texture, blend);
    return result == 0;
}

bool SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                        int num_vertices, const int* indices, int num_indices) {
    if (!begin_filling(renderer)) return false;
    if (texture && !check_texture(renderer, texture)) return false;
    if (!vertices) return detail::fail_null("vertices");
    if (num_vertices < 0) return detail::fail_null("num_vertices");
    const int count = indices ? num_indices : num_vertices;
    if (count < 0 || count % 3 != 0)
        return detail::fail_null(indices ? "num_indices" : "num_vertices");
    for (int i = 0; indices && i < num_indices; ++i)
        if (indices[i] < 0 || indices[i] >= num_vertices)
            return detail::fail("Values of 'indices' out of bounds");
    bool opaque_ink = true;
    for (int i = 0; i < num_vertices; ++i) opaque_ink = opaque_ink && vertices[i].color.a >= 1.0f;
    // Untextured triangles use the draw blend mode, as the fills do, and may join them where
    // the renderer draws both alike; textured ones use the texture's.
    const bool joins_fills = !texture && renderer->shortcuts && rects_to_triangles(renderer);
    if (!joins_fills) flush_fills(renderer);
    if (texture) {
        note_copy(renderer, texture, false, true, opaque_ink);
    } else if (renderer->software && !opaque_ink && renderer->target) {
        renderer->target->opaque = false;  // its triangles blend alpha roughly
    } else {
        note_drawing(renderer, opaque_ink);
    }
    std::vector<::SDL_Vertex>& out = joins_fills ? renderer->pending_vertices : geometry_vertices;
    const int base = static_cast<int>(out.size());
    if (!joins_fills) out.clear();
    out.reserve(out.size() + static_cast<std::size_t>(num_vertices));
    for (int i = 0; i < num_vertices; ++i) {
        const SDL_Vertex& in = vertices[i];
        out.push_back({{in.position.x, in.position.y},
                       {colour_byte(in.color.r), colour_byte(in.color.g), colour_byte(in.color.b),
                        colour_byte(in.color.a)},
                       {in.tex_coord.x, in.tex_coord.y}});
    }
    if (joins_fills) {
        for (int i = 0; i < count; ++i)
            renderer->pending_indices.push_back(base + (indices ? indices[i] : i));
        return true;
    }
    return submit_geometry(renderer, texture ? texture->handle : nullptr, geometry_vertices,
                           indices, count);
}

// Always in SDL_PIXELFORMAT_RGBA32; the rectangle is in the target's pixels, clipped to it.
SDL_Surface* SDL_RenderReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect) {
    if (!renderer) {
        detail::fail_null("renderer");
        return nullptr;
    }
    flush_fills(renderer);
    ::SDL_Rect whole{0, 0, 0, 0};
    SDL_GetCurrentRenderOutputSize(renderer, &whole.w, &whole.h);
    ::SDL_Rect area = whole;
    if (rect && !::SDL_IntersectRect(reinterpret_cast<const ::SDL_Rect*>(rect), &whole, &area)) {
        detail::fail("The rectangle lies outside the render target");
        return nullptr;
    }
    ::SDL_Surface* surface =
        ::SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, ::SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    // SDL2 clips a read to the viewport, which on the window is the letterbox.
    const bool window = !renderer->target;
    if (window) {
        ::SDL_RenderSetScale(renderer->handle, 1.0f, 1.0f);
        ::SDL_RenderSetViewport(renderer->handle, nullptr);
        renderer->refit = true;
    }
    const int result = ::SDL_RenderReadPixels(renderer->handle, &area, ::SDL_PIXELFORMAT_RGBA32,
                                              surface->pixels, surface->pitch);
    if (window) refit(renderer);
    if (result != 0) {
        ::SDL_FreeSurface(surface);
        return nullptr;
    }
    return detail::wrap_surface(surface);
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, SDL_PixelFormat format,
                               SDL_TextureAccess access, int w, int h) {
    if (!renderer) {
        detail::fail_null("renderer");
        return nullptr;
    }
    return adopt_texture(renderer, ::SDL_CreateTexture(renderer->handle, format, access, w, h),
                         format, false);
}

SDL_Texture* SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (!renderer) {
        detail::fail_null("renderer");
        return nullptr;
    }
    if (!surface) {
        detail::fail_null("surface");
        return nullptr;
    }
    ::SDL_Surface* source = detail::unwrap_surface(surface);
    // Knowing the texels opaque lets copies of the texture go unblended.
    bool opaque = false;
    ::SDL_Texture* handle =
        renderer->shortcuts ? copy_surface_in(renderer, source, &opaque) : nullptr;
    if (!handle) {
        handle = ::SDL_CreateTextureFromSurface(renderer->handle, source);
        opaque = renderer->shortcuts && renderer->software && surface_opaque(source);
    }
    return adopt_texture(renderer, handle, source->format->format, opaque);
}

void SDL_DestroyTexture(SDL_Texture* texture) {
    if (dead_textures.erase(texture)) {
        delete texture;
        return;
    }
    if (!texture) {
        detail::fail_null("texture");
        return;
    }
    SDL_Renderer* renderer = texture->renderer;
    // SDL2 falls back to the window itself; the layer's record of the target must follow.
    if (renderer->target == texture) SDL_SetRenderTarget(renderer, nullptr);
    flush_fills(renderer);  // SDL2 may send its queue, which must not pass the fills
    renderer->textures.erase(texture);
    ::SDL_DestroyTexture(texture->handle);
    delete texture;
}

bool SDL_GetTextureSize(SDL_Texture* texture, float* w, float* h) {
    if (!live(texture)) return false;
    if (w) *w = static_cast<float>(texture->w);
    if (h) *h = static_cast<float>(texture->h);
    return true;
}

bool SDL_SetTextureColorMod(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b) {
    if (!live(texture)) return false;
    return ::SDL_SetTextureColorMod(texture->handle, r, g, b) == 0;
}

bool SDL_GetTextureColorMod(SDL_Texture* texture, Uint8* r, Uint8* g, Uint8* b) {
    if (!live(texture)) return false;
    return ::SDL_GetTextureColorMod(texture->handle, r, g, b) == 0;
}

bool SDL_SetTextureAlphaMod(SDL_Texture* texture, Uint8 alpha) {
    if (!live(texture)) return false;
    if (::SDL_SetTextureAlphaMod(texture->handle, alpha) != 0) return false;
    texture->alpha = static_cast<float>(alpha) / 255.0f;
    return true;
}

bool SDL_SetTextureAlphaModFloat(SDL_Texture* texture, float alpha) {
    if (!live(texture)) return false;
    if (::SDL_SetTextureAlphaMod(texture->handle, colour_byte(alpha)) != 0) return false;
    texture->alpha = alpha;
    return true;
}

bool SDL_GetTextureAlphaModFloat(SDL_Texture* texture, float* alpha) {
    if (!live(texture)) return false;
    if (alpha) *alpha = texture->alpha;
    return true;
}

bool SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode mode) {
    if (!live(texture)) return false;
    return ::SDL_SetTextureBlendMode(texture->handle, static_cast<::SDL_BlendMode>(mode)) == 0;
}

bool SDL_GetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode* mode) {
    if (!live(texture)) return false;
    if (!mode) return detail::fail_null("blendMode");
    ::SDL_BlendMode value;
    if (::SDL_GetTextureBlendMode(texture->handle, &value) != 0) return false;
    *mode = static_cast<SDL_BlendMode>(value);
    return true;
}

bool SDL_SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode mode) {
    if (!live(texture)) return false;
    // SDL2 also knows a "best" mode; SDL3 has only these two.
    if (mode != SDL_SCALEMODE_NEAREST && mode != SDL_SCALEMODE_LINEAR)
        return detail::fail_null("scaleMode");
    const auto wanted = static_cast<::SDL_ScaleMode>(mode);
    ::SDL_ScaleMode now;
    if (::SDL_GetTextureScaleMode(texture->handle, &now) == 0 && now == wanted) return true;
    // SDL2 changes the texture at once, not in its queue, so draws of it still queued go out
    // first (binding it through SDL2 sends them where there are any), after the fills.
    flush_fills(texture->renderer);
    if (texture->renderer->software)
        ::SDL_RenderFlush(texture->renderer->handle);
    else
        ::SDL_GL_BindTexture(texture->handle, nullptr, nullptr);
    return set_scale_mode(texture->renderer, texture->handle, wanted);
}

bool SDL_GetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode* mode) {
    if (!live(texture)) return false;
    if (!mode) return detail::fail_null("scaleMode");
    ::SDL_ScaleMode value;
    if (::SDL_GetTextureScaleMode(texture->handle, &value) != 0) return false;
    *mode = value == ::SDL_ScaleModeNearest ? SDL_SCALEMODE_NEAREST : SDL_SCALEMODE_LINEAR;
    return true;
}

bool SDL_RenderCoordinatesFromWindow(SDL_Renderer* renderer, float window_x, float window_y,
                                     float* x, float* y) {
    if (!renderer) return detail::fail_null("renderer");
    const Mapping map = window_mapping(*renderer);
    if (x) *x = (window_x * map.density_x - static_cast<float>(map.fit.x)) / map.fit.scale_x;
    if (y) *y = (window_y * map.density_y - static_cast<float>(map.fit.y)) / map.fit.scale_y;
    return true;
}

bool SDL_RenderCoordinatesToWindow(SDL_Renderer* renderer, float x, float y, float* window_x,
                                   float* window_y) {
    if (!renderer) return detail::fail_null("renderer");
    const Mapping map = window_mapping(*renderer);
    if (window_x) *window_x = (x * map.fit.scale_x + static_cast<float>(map.fit.x)) / map.density_x;
    if (window_y) *window_y = (y * map.fit.scale_y + static_cast<float>(map.fit.y)) / map.density_y;
    return true;
}

bool SDL_ConvertEventToRenderCoordinates(SDL_Renderer* renderer, SDL_Event* event) {
    if (!renderer) return detail::fail_null("renderer");
    if (!event) return detail::fail_null("event");
    const SDL_WindowID window = ::SDL_GetWindowID(renderer->window->handle);
    switch (event->type) {
        case SDL_EVENT_MOUSE_MOTION: {
            SDL_MouseMotionEvent& motion = event->motion;
            if (motion.windowID != window) break;
            SDL_RenderCoordinatesFromWindow(renderer, motion.x, motion.y, &motion.x, &motion.y);
            // Relative motion scales like a position but does not move with the bars.
            const Mapping map = window_mapping(*renderer);
            motion.xrel = motion.xrel * map.density_x / map.fit.scale_x;
            motion.yrel = motion.yrel * map.density_y / map.fit.scale_y;
            break;
        }
        case SDL_EVENT_MOUSE_BUTTON_DOWN:
        case SDL_EVENT_MOUSE_BUTTON_UP:
            if (event->button.windowID == window)
                SDL_RenderCoordinatesFromWindow(renderer, event->button.x, event->button.y,
                                                &event->button.x, &event->button.y);
            break;
        case SDL_EVENT_MOUSE_WHEEL:
            if (event->wheel.windowID == window)
                SDL_RenderCoordinatesFromWindow(renderer, event->wheel.mouse_x,
                                                event->wheel.mouse_y, &event->wheel.mouse_x,
                                                &event->wheel.mouse_y);
            break;
        default:
            break;
    }
    return true;
}

namespace detail {

void flush_window_fills(SDL_Window* window) {
    if (window && window->renderer) flush_fills(window->renderer);
}

}  // namespace detail

namespace seam {

void set_render_shortcuts(bool on) { shortcuts_wanted = on; }

}  // namespace seam
}  // namespace sdl3
