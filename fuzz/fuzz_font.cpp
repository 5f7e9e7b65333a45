// Font files of any bytes opened by the layer, measured and rendered with a short text, as
// the title draws it, at a normal and a pixel font's hinting.
// Protects against: damaged tables reaching FreeType's faults, metrics that measure a short
// line in gigabytes reaching a surface, a rendered surface that is not the size measured,
// and leaks when opening or rendering fails.
#include "fuzz/support.h"
#include "platform/sdl.h"

#include <cstddef>
#include <cstdint>

using namespace sdl3;

namespace {

constexpr const char* title = "VARNOK 2.0";
constexpr int max_side = 16384;  // the layer's cap on text surfaces
constexpr Sint64 max_bytes = Sint64{64} << 20;

void render(TTF_Font* font) {
    int w = 0, h = 0;
    if (!TTF_GetStringSize(font, title, 0, &w, &h)) return;
    FUZZ_CHECK(w >= 0 && h >= 0);
    const bool fits = w <= max_side && h <= max_side && Sint64{w} * h * 4 <= max_bytes;
    for (bool blended : {false, true}) {
        const SDL_Color white{255, 255, 255, 255};
        SDL_Surface* surface = blended ? TTF_RenderText_Blended(font, title, 0, white)
                                       : TTF_RenderText_Solid(font, title, 0, white);
        if (!fits) FUZZ_CHECK(!surface);
        if (!surface) continue;
        FUZZ_CHECK(surface->w == w && surface->h == h && surface->pixels);
        SDL_DestroySurface(surface);
    }
    TTF_Text* lines = TTF_CreateText(nullptr, font, "VARNOK\n2.0", 0);
    FUZZ_CHECK(lines);
    int lines_w = 0, lines_h = 0;
    if (TTF_GetTextSize(lines, &lines_w, &lines_h)) FUZZ_CHECK(lines_w >= 0 && lines_h >= 0);
    TTF_DestroyText(lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool initialized = TTF_Init();
    FUZZ_CHECK(initialized);
    TTF_Font* font = TTF_OpenFont(fuzz::write_temp_file(data, size), 16.0f);
    if (!font) return 0;
    render(font);
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    render(font);
    TTF_CloseFont(font);
    return 0;
}
