#include "platform/backend.h"

#include <SDL_image.h>

namespace sdl3 {

SDL_Surface* IMG_Load(const char* path) {
    if (!path) {
        detail::fail_null("file");
        return nullptr;
    }
    return detail::wrap_surface(::IMG_Load(path));
}

SDL_Texture* IMG_LoadTexture(SDL_Renderer* renderer, const char* path) {
    if (!renderer) {
        detail::fail_null("renderer");
        return nullptr;
    }
    SDL_Surface* surface = IMG_Load(path);
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_DestroySurface(surface);
    return texture;
}

bool IMG_SavePNG(SDL_Surface* surface, const char* path) {
    if (!surface) return detail::fail_null("surface");
    if (!path) return detail::fail_null("file");
    return ::IMG_SavePNG(detail::unwrap_surface(surface), path) == 0;
}

}  // namespace sdl3
