// Image files of any bytes through the layer's loaders, as a surface and as a texture.
// Protects against: headers whose sizes ask for gigabytes reaching a decoder, reads past the
// file while walking a header, the decoders' faults on damaged data, leaks on the error paths,
// and a texture whose size is not its picture's.
#include "fuzz/support.h"
#include "platform/sdl.h"

#include <cstddef>
#include <cstdint>

using namespace sdl3;

namespace {

constexpr Sint64 max_pixels = Sint64{16} << 20;  // the layer's cap: 64 MiB at four bytes a pixel

SDL_Renderer* renderer() {
    static SDL_Renderer* const made = [] {
        FUZZ_CHECK(SDL_Init(SDL_INIT_VIDEO));
        SDL_Window* window = SDL_CreateWindow("fuzz", 16, 16, 0);
        FUZZ_CHECK(window);
        SDL_Renderer* r = SDL_CreateRenderer(window, nullptr);
        FUZZ_CHECK(r);
        return r;
    }();
    return made;
}

// Every byte of every row is read into this, so that a buffer shorter than the surface
// claims shows under ASan.
volatile unsigned pixel_sum;

unsigned sum_pixels(const SDL_Surface* surface) {
    unsigned sum = 0;
    const auto* bytes = static_cast<const unsigned char*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->pitch; ++x) sum += bytes[y * surface->pitch + x];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SDL_Renderer* target = renderer();
    const char* path = fuzz::write_temp_file(data, size);
    SDL_Surface* surface = IMG_Load(path);
    SDL_Texture* texture = IMG_LoadTexture(target, path);
    FUZZ_CHECK((surface == nullptr) == (texture == nullptr));
    if (!surface) return 0;
    FUZZ_CHECK(surface->w > 0 && surface->h > 0);
    FUZZ_CHECK(Sint64{surface->w} * surface->h <= max_pixels);
    FUZZ_CHECK(surface->pixels && surface->pitch >= surface->w);
    pixel_sum = sum_pixels(surface);
    float w = 0.0f, h = 0.0f;
    FUZZ_CHECK(SDL_GetTextureSize(texture, &w, &h));
    FUZZ_CHECK(w == static_cast<float>(surface->w) && h == static_cast<float>(surface->h));
    FUZZ_CHECK(SDL_RenderTexture(target, texture, nullptr, nullptr));
    SDL_DestroyTexture(texture);
    SDL_DestroySurface(surface);
    return 0;
}
