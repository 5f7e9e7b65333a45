// The head-up display over a passing cloud: the texts at the top left must still stand apart
// from the cloud behind them.
#include "engine/display.h"
#include "engine/draw.h"
#include "game/world.h"
#include "tests/support/frame.h"
#include "tests/support/game_fakes.h"
#include "tests/support/headless_game.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using test_support::Frame;

// Relative luminance of an sRGB colour, 0 … 1.
double luminance(yox::Color c) {
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The usual contrast ratio of two luminances: 1 (none) to 21 (white on black).
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Never a colour of the display: where it still shows, nothing of the display was drawn.
constexpr yox::Color KEY{255, 0, 255, 255};

struct Line {
    const char* what;
    yox::Color colour;
    int x0, y0, x1, y1;  // a box holding the line and its shadow
    double least;        // the contrast it needs over a cloud
};

// The score is the big white figure and must stand out most; the two small lines are dimmer
// by their colours, gold and grey, and lean more on their shadows. (A white cloud leaves
// them 1.0, 1.3 and 1.6.)
const Line LINES[] = {
    {"SCORE", {255, 220, 60, 255}, 16, 12, 90, 32, 2.0},
    {"the score", {255, 255, 255, 255}, 16, 30, 170, 64, 2.5},
    {"HI", {200, 200, 200, 255}, 16, 66, 120, 86, 1.75},
};

struct Reading {
    double glyphs = 0.0;  // mean luminance of the line's own pixels
    double behind = 0.0;  // mean luminance of the cloud right around them
    int covered = 0;      // how many of those the cloud covers
};

// Compares a glyph pixel with what shows within two pixels of it, counting only what the
// display leaves open (not its glyphs, not its shadow) and what the cloud covers.
Reading read(const Line& line, const Frame& display, const Frame& scene, const Frame& open_sky) {
    Reading r;
    int glyphs = 0;
    std::vector<bool> counted(static_cast<std::size_t>(display.w * display.h), false);
    for (int y = line.y0; y < line.y1; ++y)
        for (int x = line.x0; x < line.x1; ++x) {
            if (!(display.at(x, y) == line.colour)) continue;
            r.glyphs += luminance(scene.at(x, y));
            ++glyphs;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int u = x + dx, v = y + dy;
                    const auto i = static_cast<std::size_t>(v * display.w + u);
                    if (counted[i] || !(display.at(u, v) == KEY)) continue;
                    counted[i] = true;
                    if (scene.at(u, v) == open_sky.at(u, v)) continue;
                    r.behind += luminance(scene.at(u, v));
                    ++r.covered;
                }
        }
    if (glyphs > 0) r.glyphs /= glyphs;
    if (r.covered > 0) r.behind /= r.covered;
    return r;
}

struct CloudCase {
    const char* what;
    std::vector<Cloud> clouds;
};

// Clouds where they may drift: tops of the base block 30 … 170, scales 0.6 … 1.4. The
// others are parked off the screen.
const CloudCase CASES[] = {
    {"a big cloud's base", {{100.0f, 30.0f, 10.0f, 1.4f}}},
    {"two clouds one over the other", {{100.0f, 30.0f, 10.0f, 1.4f}, {80.0f, 44.0f, 10.0f, 1.2f}}},
    {"a small cloud's puffs", {{60.0f, 50.0f, 10.0f, 0.8f}, {130.0f, 52.0f, 10.0f, 1.0f}}},
    {"a cloud under the best score", {{70.0f, 70.0f, 10.0f, 1.0f}}},
};

class HudOverClouds : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test_support::start_headless_game("hud"); }
    void SetUp() override {
        world.reset(0);
        world.banner_title.clear();
        world.score = 48210;
        world.high_score = 90210;
        park_clouds();
    }

    void park_clouds() {
        for (Cloud& c : world.background.clouds) c = {-1000.0f, 100.0f, 10.0f, 1.0f};
    }

    game_fakes::SoundLog sounds;
    World world;
};

TEST_F(HudOverClouds, TheTopLeftTextsStandApartFromTheCloudBehindThem) {
    const Frame display = Frame::of([&] {
        yox::draw::rect_fill({{0.0f, 0.0f}, {1024.0f, 768.0f}}, KEY);
        world.draw_hud();
    });
    const Frame open_sky = Frame::of([&] {
        world.draw();
        world.draw_hud();
    });
    for (const CloudCase& c : CASES) {
        SCOPED_TRACE(c.what);
        park_clouds();
        for (std::size_t i = 0; i < c.clouds.size(); ++i) world.background.clouds[i] = c.clouds[i];
        const Frame scene = Frame::of([&] {
            world.draw();
            world.draw_hud();
        });
        int lines_over_cloud = 0;
        for (const Line& line : LINES) {
            const Reading r = read(line, display, scene, open_sky);
            if (r.covered < 40) continue;  // this cloud is not behind this line
            ++lines_over_cloud;
            const double ratio = contrast(r.glyphs, r.behind);
            RecordProperty(std::string(c.what) + ", " + line.what, std::to_string(ratio));
            EXPECT_GE(ratio, line.least) << line.what << ": glyphs " << r.glyphs << ", behind "
                                         << r.behind << " over " << r.covered << " pixels";
        }
        EXPECT_GE(lines_over_cloud, 1) << "the cloud passes behind none of the texts";
    }

    // A look at it, for whoever changes the clouds: a field with clouds behind the score.
    park_clouds();
    world.background.clouds[0] = CASES[1].clouds[0];
    world.background.clouds[1] = CASES[1].clouds[1];
    world.background.clouds[2] = {480.0f, 40.0f, 10.0f, 1.0f};
    world.background.clouds[3] = {860.0f, 30.0f, 10.0f, 1.3f};
    world.background.clouds[4] = {700.0f, 150.0f, 10.0f, 0.7f};
    Frame::of([&] {
        world.draw();
        world.draw_hud();
        const std::filesystem::path shots = test_support::program_dir() / "screenshots";
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(yox::display::screenshot((shots / "hud_over_clouds.png").string()));
    });
}

}  // namespace
