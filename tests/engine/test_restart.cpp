// Handles that outlive the engine they came from: released after a restart, they must
// free nothing of the new engine, and the new engine must keep working.
#include "engine/assets.h"
#include "engine/core.h"
#include "engine/display.h"
#include "engine/draw.h"
#include "engine/sound.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Kind {
    const char* name;
    std::function<std::shared_ptr<void>()> make;
};

const Kind kinds[] = {
    {"Texture", [] { return std::shared_ptr<void>(yox::assets::create_texture(16, 16)); }},
    {"LoadedTexture",
     [] { return std::shared_ptr<void>(yox::assets::load_texture("assets/images/crate.png")); }},
    {"Font",
     [] {
         return std::shared_ptr<void>(
             yox::assets::load_font("assets/fonts/PressStart2P-Regular.ttf", 12.0f));
     }},
    {"Sample",
     [] { return std::shared_ptr<void>(yox::assets::load_sample("assets/sounds/hit.wav")); }},
    {"Music",
     [] { return std::shared_ptr<void>(yox::assets::load_music("assets/sounds/boss.wav")); }},
};

void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

class Restart : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() { setenv("YOX_CONFIG", "", 1); }
};

// The new engine draws and reads back as a fresh one does.
void expect_engine_draws() {
    auto target = yox::assets::create_texture(8, 8);
    yox::display::set_render_target(target);
    yox::draw::clear_color({0, 0, 0, 255});
    yox::draw::rect_fill({{2.0f, 2.0f}, {4.0f, 4.0f}}, {10, 200, 30, 255});
    SDL_Renderer* renderer = yox::display::get_renderer();
    const SDL_Rect at{3, 3, 1, 1};
    SDL_Surface* surface = SDL_RenderReadPixels(renderer, &at);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    const auto* p = static_cast<const Uint8*>(surface->pixels);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 200);
    EXPECT_EQ(p[2], 30);
    SDL_DestroySurface(surface);
    yox::display::reset_render_target();
}

TEST_P(Restart, AHandleReleasedAfterARestartFreesNothingOfTheNewEngine) {
    yox::core::init(64, 64, 1);
    std::shared_ptr<void> handle = GetParam().make();
    ASSERT_NE(handle, nullptr);
    yox::core::shutdown();
    yox::core::init(64, 64, 1);
    // A handle of the new engine made before the old one goes: it must survive the release.
    std::shared_ptr<void> fresh = GetParam().make();
    handle.reset();
    expect_engine_draws();
    fresh.reset();
    yox::core::shutdown();
}

TEST_P(Restart, AHandleReleasedWhileTheEngineIsDownIsHarmless) {
    yox::core::init(64, 64, 1);
    std::shared_ptr<void> handle = GetParam().make();
    yox::core::shutdown();
    handle.reset();
    yox::core::init(64, 64, 1);
    expect_engine_draws();
    yox::core::shutdown();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Restart, ::testing::ValuesIn(kinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
