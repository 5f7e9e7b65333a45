/*
 * Tests for the display module. Each starts the engine at most once in its process, with its own
 * settings file, then checks the window size, logical size, scale, fullscreen, the vsync hint or
 * screenshots. start_at writes the settings, names them through YOX_CONFIG and calls
 * yox::core::init directly. start_with_config also routes the log to a stream so that warnings can
 * be searched.
 */
#include "engine/core.h"
#include "engine/display.h"
#include "engine/log.h"
#include "tests/support/engine_start.h"
#include "tests/support/scratch.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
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

// Before init, the getters return empty values and a scale of 1, screenshot fails, and clear and
// present can be called with no renderer.
TEST(Display, BeforeStartUpEverythingIsNeutral) {
    EXPECT_EQ(yox::display::get_renderer(), nullptr);
    EXPECT_EQ(yox::display::get_logical_size().x, 0);
    EXPECT_FLOAT_EQ(yox::display::get_scale().x, 1.0f);
    EXPECT_FALSE(yox::display::screenshot(test_support::scratch_path("never.png")));
    EXPECT_FALSE(yox::display::is_fullscreen());
    yox::display::clear();
    yox::display::present();
}

// The engine started at a logical size of the test's, with the settings given.
void start_at(int width, int height, const std::string& settings) {
    const std::string path = test_support::scratch_path("settings.cfg");
    std::ofstream(path) << settings;
    ::setenv("YOX_CONFIG", path.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Starts at scale 1, so the configured display.scale is what decides the window size.
    yox::core::init(width, height, 1);
}

TEST(Display, ConfiguredScaleSizesTheWindowAndKeepsTheLogicalSpace) {
    start_at(320, 240, "display.scale = 2\n");
    EXPECT_EQ(yox::display::get_size().x, 640);
    EXPECT_EQ(yox::display::get_size().y, 480);
    EXPECT_EQ(yox::display::get_logical_size().y, 240);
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

struct ScaleFit {
    int width, height, scale;
    int expected_w, expected_h;
};

void PrintTo(const ScaleFit& c, std::ostream* os) {
    *os << c.width << " x " << c.height << " at scale " << c.scale << " -> " << c.expected_w
        << " x " << c.expected_h;
}

class ConfiguredScaleOnTheDisplay : public ::testing::TestWithParam<ScaleFit> {};

// The dummy display's usable area is 1024 × 768: a configured scale that outgrows it gives
// the largest window of the same shape that fits, never one of gigabytes.
TEST_P(ConfiguredScaleOnTheDisplay, FitsTheUsableAreaKeepingTheShape) {
    const ScaleFit c = GetParam();
    start_at(c.width, c.height, "display.scale = " + std::to_string(c.scale) + "\n");
    SDL_Rect usable{};
    ASSERT_TRUE(SDL_GetDisplayUsableBounds(SDL_GetPrimaryDisplay(), &usable)) << SDL_GetError();
    ASSERT_EQ(usable.w, 1024);
    ASSERT_EQ(usable.h, 768);
    EXPECT_EQ(yox::display::get_size().x, c.expected_w);
    EXPECT_EQ(yox::display::get_size().y, c.expected_h);
    EXPECT_EQ(yox::display::get_logical_size().x, c.width);
}

// 256x192 at scale 3 is 768x576 and fits as it is, while at scale 4 it is exactly the 1024x768
// area. 400x200 at 16 is limited by the width, 1024, giving a height of 1024 * 200 / 400 = 512.
INSTANTIATE_TEST_SUITE_P(
    Display, ConfiguredScaleOnTheDisplay,
    ::testing::Values(ScaleFit{1024, 768, 16, 1024, 768}, ScaleFit{1024, 768, 2, 1024, 768},
                      ScaleFit{320, 240, 16, 1024, 768}, ScaleFit{256, 192, 4, 1024, 768},
                      ScaleFit{256, 192, 3, 768, 576}, ScaleFit{400, 200, 16, 1024, 512}),
    [](const ::testing::TestParamInfo<ScaleFit>& info) {
        const ScaleFit& c = info.param;
        return std::to_string(c.width) + "x" + std::to_string(c.height) + "AtScale" +
               std::to_string(c.scale);
    });

struct BadScale : ::testing::TestWithParam<int> {};

TEST_P(BadScale, IsWarnedAboutOnceAndIgnored) {
    std::ostringstream log;
    start_with_config("display.scale = " + std::to_string(GetParam()) + "\n", log);
    const std::string warning =
        "Ignoring config display.scale = " + std::to_string(GetParam()) + ", use 1 to 16";
    // Searching again from one past the first match proves that the warning appears only once.
    const std::size_t at = log.str().find(warning);
    ASSERT_NE(at, std::string::npos) << log.str();
    EXPECT_EQ(log.str().find(warning, at + 1), std::string::npos) << log.str();
    // With the bad scale ignored, the window has the size it gets without any configured scale.
    EXPECT_EQ(yox::display::get_size().x, 1024);
    EXPECT_EQ(yox::display::get_size().y, 768);
}

INSTANTIATE_TEST_SUITE_P(Display, BadScale, ::testing::Values(0, 17, -2));

TEST(Display, ConfiguredFullscreenOverridesEveryLaterRequest) {
    std::ostringstream log;
    start_with_config("display.fullscreen = true\n", log);
    EXPECT_TRUE(yox::display::is_fullscreen());
    // A configured fullscreen wins over set_fullscreen(false).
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
    // Removes any earlier file, so a pass means this call wrote it.
    std::remove(path.c_str());
    ASSERT_TRUE(yox::display::screenshot(path));
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 1024);
    EXPECT_EQ(shot->h, 768);
    SDL_DestroySurface(shot);
}

}  // namespace
