/*
 * Gives SDL3-style surfaces and pixel format details on top of SDL2. Each SDL3 surface is a small
 * wrapper that copies the SDL2 surface's size, pitch and pixel pointer and keeps the SDL2 surface
 * itself in `reserved`, so other calls can unwrap it. Format queries go through one process-wide
 * cache keyed by format id. The cache holds both the SDL2 format objects and the SDL3 details
 * built from them, and neither is ever removed.
 */
#include "platform/backend.h"

#include <mutex>
#include <unordered_map>

namespace sdl3 {
namespace {

// Both maps are keyed by format id and guarded by `lock`. Entries are never erased, so pointers to
// them stay valid while the maps grow.
struct FormatCache {
    std::mutex lock;
    std::unordered_map<Uint32, SDL_PixelFormatDetails> details;
    std::unordered_map<Uint32, ::SDL_PixelFormat*> sdl2_formats;
};

// Leaked on purpose: details handed out stay valid until the process ends.
FormatCache& format_cache() {
    static FormatCache* cache = new FormatCache;
    return *cache;
}

::SDL_PixelFormat* sdl2_format(Uint32 format) {
    FormatCache& cache = format_cache();
    std::lock_guard guard(cache.lock);
    auto found = cache.sdl2_formats.find(format);
    if (found != cache.sdl2_formats.end()) return found->second;
    ::SDL_PixelFormat* made = ::SDL_AllocFormat(format);
    // A failed allocation is not cached, so a later call for the same format tries SDL2 again.
    if (made) cache.sdl2_formats.emplace(format, made);
    return made;
}

}  // namespace

namespace detail {

// The pixel memory is shared with the SDL2 surface, not copied. `reserved` is what
// `unwrap_surface` returns and what `SDL_DestroySurface` frees.
SDL_Surface* wrap_surface(::SDL_Surface* surface) {
    if (!surface) return nullptr;
    auto* wrapped = new SDL_Surface{};
    wrapped->format = static_cast<SDL_PixelFormat>(surface->format->format);
    wrapped->w = surface->w;
    wrapped->h = surface->h;
    wrapped->pitch = surface->pitch;
    wrapped->pixels = surface->pixels;
    wrapped->refcount = 1;
    wrapped->reserved = surface;
    return wrapped;
}

::SDL_Surface* unwrap_surface(SDL_Surface* surface) {
    return surface ? static_cast<::SDL_Surface*>(surface->reserved) : nullptr;
}

}  // namespace detail

SDL_Surface* SDL_CreateSurface(int width, int height, SDL_PixelFormat format) {
    if (width < 0 || height < 0) {
        detail::fail("Surface size is invalid");
        return nullptr;
    }
    // The SDL3 format code is handed to SDL2 as its own format code. A failed creation gives null
    // through `wrap_surface`.
    return detail::wrap_surface(
        ::SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format));
}

void SDL_DestroySurface(SDL_Surface* surface) {
    if (!surface) return;
    ::SDL_FreeSurface(detail::unwrap_surface(surface));
    // The SDL2 surface, which owns the pixels, goes first; then the wrapper.
    delete surface;
}

const SDL_PixelFormatDetails* SDL_GetPixelFormatDetails(SDL_PixelFormat format) {
    ::SDL_PixelFormat* source = sdl2_format(format);
    if (!source) return nullptr;
    // The lock is taken only after `sdl2_format` returns, because that call takes the same
    // non-recursive mutex.
    FormatCache& cache = format_cache();
    std::lock_guard guard(cache.lock);
    auto [entry, added] = cache.details.try_emplace(format);
    if (added) {
        SDL_PixelFormatDetails& d = entry->second;
        d.format = format;
        d.bits_per_pixel = source->BitsPerPixel;
        d.bytes_per_pixel = source->BytesPerPixel;
        d.Rmask = source->Rmask;
        d.Gmask = source->Gmask;
        d.Bmask = source->Bmask;
        d.Amask = source->Amask;
        // SDL2 stores each channel's loss from 8 bits. For RGB565, red has an Rloss of 3, so Rbits
        // is 5.
        d.Rbits = static_cast<Uint8>(8 - source->Rloss);
        d.Gbits = static_cast<Uint8>(8 - source->Gloss);
        d.Bbits = static_cast<Uint8>(8 - source->Bloss);
        // A format without an alpha mask reports 0 alpha bits.
        d.Abits = static_cast<Uint8>(source->Amask ? 8 - source->Aloss : 0);
        d.Rshift = source->Rshift;
        d.Gshift = source->Gshift;
        d.Bshift = source->Bshift;
        d.Ashift = source->Ashift;
    }
    return &entry->second;
}

Uint32 SDL_MapRGBA(const SDL_PixelFormatDetails* format, const SDL_Palette*, Uint8 r, Uint8 g,
                   Uint8 b, Uint8 a) {
    if (!format) return 0;
    ::SDL_PixelFormat* target = sdl2_format(format->format);
    return target ? ::SDL_MapRGBA(target, r, g, b, a) : 0;
}

}  // namespace sdl3
