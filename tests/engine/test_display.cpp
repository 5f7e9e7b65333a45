#include "engine/core.h"
#include "engine/display.h"
#include "engine/log.h"
#include "tests/support/engine_start.h"
#include "tests/support/scratch.h"

#include <cstdio>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using yox::Vec2;

// Each test starts the engine once in its own process, with its own configuration file.
void start_with_config(const std::string& text, std::ostringstream& log) {
    yox::log::set_output(log);
    test_support::start_engine_with_settings(text);
}

TEST(Display, BeforeStartUpEverythingIsNeutral) {
    EXPECT_EQ(yox::display::get_renderer(), nullptr);
    EXPECT_EQ(yox::display::get_logical_size().x, 0);
    EXPECT_FLOAT_EQ(yox::display::get_scale().x, 1.0f);
    EXPECT_FALSE(yox::display::screenshot(test_support::scratch_path("never.png")));
    EXPECT_FALSE(yox::display::is_fullscreen());
    yox::display::clear();
    yox::display::present();
}

TEST(Display, ConfiguredScaleSizesTheWindowAndKeepsTheLogicalSpace) {
    std::ostringstream log;
    start_with_config("display.scale = 2\n", log);
    EXPECT_EQ(yox::display::get_size().x, 2048);
    EXPECT_EQ(yox::display::get_size().y, 1536);
    EXPECT_EQ(yox::display::get_logical_size().y, 768);
    EXPECT_FLOAT_EQ(yox::display::get_scale().x, 2.0f);
    // The scale is the window's even while drawing into a smaller target.
    SDL_Texture* target = SDL_CreateTexture(yox::display::get_renderer(), SDL_PIXELFORMAT_RGBA8888,
                                            SDL_TEXTUREACCESS_TARGET, 64, 64);
    ASSERT_NE(target, nullptr);
    SDL_SetRenderTarget(yox::display::get_renderer(), target);
    EXPECT_FLOAT_EQ(yox::display::get_scale().x, 2.0f);
    yox::display::reset_render_target();
    SDL_DestroyTexture(target);
}

struct BadScale : ::testing::TestWithParam<int> {};

TEST_P(BadScale, IsWarnedAboutOnceAndIgnored) {
    std::ostringstream log;
    start_with_config("display.scale = " + std::to_string(GetParam()) + "\n", log);
    const std::string warning =
        "Ignoring config display.scale = " + std::to_string(GetParam()) + ", use 1 to 16";
    const std::size_t at = log.str().find(warning);
    ASSERT_NE(at, std::string::npos) << log.str();
    EXPECT_EQ(log.str().find(warning, at + 1), std::string::npos) << log.str();
    EXPECT_EQ(yox::display::get_size().x, 1024);
    EXPECT_EQ(yox::display::get_size().y, 768);
}

INSTANTIATE_TEST_SUITE_P(Display, BadScale, ::testing::Values(0, 17, -2));

TEST(Display, ConfiguredFullscreenOverridesEveryLaterRequest) {
    std::ostringstream log;
    start_with_config("display.fullscreen = true\n", log);
    EXPECT_TRUE(yox::display::is_fullscreen());
    yox::display::set_fullscreen(false);
    EXPECT_TRUE(yox::display::is_fullscreen());
}

TEST(Display, WithoutAFullscreenKeyRequestsAreFollowed) {
    std::ostringstream log;
    start_with_config("", log);
    EXPECT_FALSE(yox::display::is_fullscreen());
    yox::display::set_fullscreen(true);
    EXPECT_TRUE(yox::display::is_fullscreen());
    yox::display::set_fullscreen(false);
    EXPECT_FALSE(yox::display::is_fullscreen());
}

TEST(Display, VsyncOffSetsTheHintToZero) {
    std::ostringstream log;
    start_with_config("display.vsync = false\n", log);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_VSYNC), "0");
    ASSERT_NE(yox::display::get_renderer(), nullptr);
}

TEST(Display, VsyncIsOnWhenTheKeyIsAbsent) {
    std::ostringstream log;
    start_with_config("display.scale = 1\n", log);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_VSYNC), "1");
}

TEST(Display, ScreenshotWritesTheCurrentTarget) {
    std::ostringstream log;
    start_with_config("", log);
    yox::display::clear({200, 10, 10, 255});
    const std::string path = test_support::scratch_path("shot.png");
    std::remove(path.c_str());
    ASSERT_TRUE(yox::display::screenshot(path));
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 1024);
    EXPECT_EQ(shot->h, 768);
    SDL_DestroySurface(shot);
}

}  // namespace
