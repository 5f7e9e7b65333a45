// What a present shows, read from the window's own frame rather than through the renderer's
// read-back (which sends what is waiting by itself). The software renderer on the dummy
// driver draws into the window's surface, which SDL2 hands out. This file sees SDL2's
// headers, so the layer calls it needs are declared by hand (the layer's header would clash
// with SDL2's names); the linker checks them.
#include <cstdint>
#include <functional>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

namespace sdl3 {
struct SDL_Window;
struct SDL_Renderer;
struct SDL_FRect {
    float x, y, w, h;
};
enum SDL_BlendMode : std::uint32_t;
SDL_Window* SDL_CreateWindow(const char* title, int w, int h, std::uint64_t flags);
void SDL_DestroyWindow(SDL_Window* window);
std::uint32_t SDL_GetWindowID(SDL_Window* window);
SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, const char* name);
void SDL_DestroyRenderer(SDL_Renderer* renderer);
bool SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
bool SDL_SetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode mode);
bool SDL_RenderClear(SDL_Renderer* renderer);
bool SDL_RenderPresent(SDL_Renderer* renderer);
bool SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_FRect* rect);
bool SDL_RenderFillRects(SDL_Renderer* renderer, const SDL_FRect* rects, int count);
}  // namespace sdl3

namespace {

struct PresentCase {
    const char* name;
    std::function<void(sdl3::SDL_Renderer*)> draw;  // drawn last, over black
    SDL_Color expected;                             // at (20, 12)
};

// The window's pixel as the last present left it.
SDL_Color presented(std::uint32_t window_id, int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(window_id));
    if (!surface) return {0, 0, 0, 0};
    Uint32 value = 0;
    SDL_memcpy(&value,
               static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                   x * surface->format->BytesPerPixel,
               4);
    SDL_Color c{0, 0, 0, 255};
    SDL_GetRGB(value, surface->format, &c.r, &c.g, &c.b);
    return c;
}

TEST(RenderPresent, WhatIsDrawnLastInAFrameReachesTheWindow) {
    const std::vector<PresentCase> cases = {
        {"one fill",
         [](sdl3::SDL_Renderer* r) {
             const sdl3::SDL_FRect rect{10, 5, 20, 20};
             sdl3::SDL_SetRenderDrawColor(r, 255, 0, 0, 255);
             sdl3::SDL_RenderFillRect(r, &rect);
         },
         {255, 0, 0, 255}},
        {"a translucent flash over the frame",
         [](sdl3::SDL_Renderer* r) {
             const sdl3::SDL_FRect all{0, 0, 48, 32};
             sdl3::SDL_SetRenderDrawBlendMode(r, static_cast<sdl3::SDL_BlendMode>(1));
             sdl3::SDL_SetRenderDrawColor(r, 255, 0, 0, 128);
             sdl3::SDL_RenderFillRect(r, &all);
         },
         {128, 0, 0, 255}},
        {"several fills",
         [](sdl3::SDL_Renderer* r) {
             const sdl3::SDL_FRect rects[] = {{0, 0, 4, 4}, {18, 10, 4, 4}};
             sdl3::SDL_SetRenderDrawColor(r, 0, 255, 0, 255);
             sdl3::SDL_RenderFillRects(r, rects, 2);
         },
         {0, 255, 0, 255}},
    };
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    for (const PresentCase& c : cases) {
        SCOPED_TRACE(c.name);
        sdl3::SDL_Window* window = sdl3::SDL_CreateWindow("present", 48, 32, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        sdl3::SDL_Renderer* renderer = sdl3::SDL_CreateRenderer(window, "software");
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        sdl3::SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        ASSERT_TRUE(sdl3::SDL_RenderClear(renderer));
        c.draw(renderer);
        ASSERT_TRUE(sdl3::SDL_RenderPresent(renderer));
        const SDL_Color got = presented(sdl3::SDL_GetWindowID(window), 20, 12);
        EXPECT_EQ(got.r, c.expected.r);
        EXPECT_EQ(got.g, c.expected.g);
        EXPECT_EQ(got.b, c.expected.b);
        sdl3::SDL_DestroyRenderer(renderer);
        sdl3::SDL_DestroyWindow(window);
    }
    SDL_Quit();
}

}  // namespace
