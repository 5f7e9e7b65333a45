// What SDL2 itself does with mouse events while the layer's letterboxed renderer exists.
// This file sees SDL2's headers, so the few layer calls it needs are declared by hand
// (the layer's header would clash with SDL2's names); the linker checks them.
#include <cstdint>

#include <SDL.h>
#include <gtest/gtest.h>

namespace sdl3 {
struct SDL_Window;
struct SDL_Renderer;
enum SDL_RendererLogicalPresentation : int;
SDL_Window* SDL_CreateWindow(const char* title, int w, int h, std::uint64_t flags);
void SDL_DestroyWindow(SDL_Window* window);
std::uint32_t SDL_GetWindowID(SDL_Window* window);
SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, const char* name);
void SDL_DestroyRenderer(SDL_Renderer* renderer);
bool SDL_SetRenderLogicalPresentation(SDL_Renderer* renderer, int w, int h,
                                      SDL_RendererLogicalPresentation mode);
bool SDL_RenderClear(SDL_Renderer* renderer);
}  // namespace sdl3

namespace {

constexpr auto letterbox = static_cast<sdl3::SDL_RendererLogicalPresentation>(2);

// SDL2's own logical size would round these into whole logical pixels before the layer's
// conversion saw them ((1001, 601) at scale 2 would arrive as (500, 300)).
TEST(Sdl2Mouse, PushedMotionArrivesInWindowCoordinates) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    sdl3::SDL_Window* window = sdl3::SDL_CreateWindow("mouse", 2048, 1536, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    sdl3::SDL_Renderer* renderer = sdl3::SDL_CreateRenderer(window, nullptr);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    ASSERT_TRUE(sdl3::SDL_SetRenderLogicalPresentation(renderer, 1024, 768, letterbox));
    ASSERT_TRUE(sdl3::SDL_RenderClear(renderer));

    const Uint32 id = sdl3::SDL_GetWindowID(window);
    ::SDL_Renderer* sdl2_renderer = SDL_GetRenderer(SDL_GetWindowFromID(id));
    ASSERT_NE(sdl2_renderer, nullptr);
    int logical_w = -1, logical_h = -1;
    SDL_RenderGetLogicalSize(sdl2_renderer, &logical_w, &logical_h);
    EXPECT_EQ(logical_w, 0);
    EXPECT_EQ(logical_h, 0);

    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event pushed{};
    pushed.type = SDL_MOUSEMOTION;
    pushed.motion.windowID = id;
    pushed.motion.x = 1001;
    pushed.motion.y = 601;
    pushed.motion.xrel = 5;
    pushed.motion.yrel = 3;
    ASSERT_EQ(SDL_PushEvent(&pushed), 1) << SDL_GetError();
    SDL_Event got{};
    bool seen = false;
    while (SDL_PollEvent(&got)) {
        if (got.type != SDL_MOUSEMOTION) continue;
        seen = true;
        EXPECT_EQ(got.motion.x, 1001);
        EXPECT_EQ(got.motion.y, 601);
        EXPECT_EQ(got.motion.xrel, 5);
        EXPECT_EQ(got.motion.yrel, 3);
    }
    EXPECT_TRUE(seen);

    sdl3::SDL_DestroyRenderer(renderer);
    sdl3::SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
