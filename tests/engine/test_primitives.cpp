// Pixel tests of the drawing primitives, the sprite object and the resolution-aware text
// path: everything is drawn with the software renderer and read back.
#include "engine/assets.h"
#include "engine/core.h"
#include "engine/display.h"
#include "engine/draw.h"
#include "engine/game_object.h"
#include "engine/testing.h"
#include "engine/util.h"
#include "tests/support/engine_start.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace yox;

const char* const font_path = "assets/fonts/PressStart2P-Regular.ttf";

// The red channel of every pixel of a read-back surface, row by row.
struct Pixels {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> red;
    std::vector<std::uint8_t> blue;
    std::uint8_t at(int x, int y) const { return red[static_cast<std::size_t>(y * w + x)]; }
    std::uint8_t blue_at(int x, int y) const { return blue[static_cast<std::size_t>(y * w + x)]; }
};

Pixels read_back() {
    SDL_Surface* shot = SDL_RenderReadPixels(display::get_renderer(), nullptr);
    Pixels pixels;
    if (!shot) return pixels;
    pixels.w = shot->w;
    pixels.h = shot->h;
    const SDL_PixelFormatDetails* f = SDL_GetPixelFormatDetails(shot->format);
    for (int y = 0; y < shot->h; ++y)
        for (int x = 0; x < shot->w; ++x) {
            const auto word = *reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch + 4 * x);
            pixels.red.push_back(static_cast<std::uint8_t>((word & f->Rmask) >> f->Rshift));
            pixels.blue.push_back(static_cast<std::uint8_t>((word & f->Bmask) >> f->Bshift));
        }
    SDL_DestroySurface(shot);
    return pixels;
}

// Draws into a fresh opaque black target and reads it back.
Pixels draw_into_target(int w, int h, const std::function<void()>& draw) {
    auto target = assets::create_texture(w, h);
    display::set_render_target(target);
    draw::clear_color({0, 0, 0, 255});
    draw();
    Pixels pixels = read_back();
    display::reset_render_target();
    return pixels;
}

// Histogram of the lit (non-black) values.
std::map<int, int> lit_values(const Pixels& p) {
    std::map<int, int> values;
    for (std::uint8_t v : p.red)
        if (v != 0) ++values[v];
    return values;
}

const Color translucent{255, 255, 255, 128};

struct Primitives : ::testing::Test {
    static void SetUpTestSuite() { test_support::start_engine(); }
    static void TearDownTestSuite() { core::shutdown(); }

    // What one blend of the translucent colour over black gives on this renderer, through
    // the draw colour or through vertex colours (which round differently).
    static int single_blend(bool geometry) {
        const Pixels p = draw_into_target(4, 4, [=] {
            if (geometry)
                draw::rect_fill_rotate({{0, 0}, {4, 4}}, 0.0f, translucent);
            else
                draw::rect_fill({{0, 0}, {4, 4}}, translucent);
        });
        return p.at(1, 1);
    }
};

TEST_F(Primitives, TranslucentShapesBlendEveryPixelOnce) {
    const int once = single_blend(false);
    const int once_geometry = single_blend(true);
    ASSERT_NEAR(once, 128, 2);
    ASSERT_NEAR(once_geometry, 128, 2);

    std::vector<SDL_FPoint> points;
    draw::detail::circle_points(32, 32, 20, {-2, -2, 68, 68}, points);
    std::vector<SDL_FRect> spans;
    draw::detail::circle_spans(32, 32, 20, {-2, -2, 68, 68}, spans);
    int span_pixels = 0;
    for (const SDL_FRect& s : spans) span_pixels += static_cast<int>(s.w);

    struct Case {
        const char* name;
        std::function<void()> draw;
        int lit;  // pixels expected to be covered, or -1
        bool geometry = false;
    };
    const Case cases[] = {
        // 30 × 20 with bands of 4: the ring around a 22 × 12 hole.
        {"thick outline",
         [] {
             draw::rect({{10, 10}, {30, 20}}, translucent, 4.0f);
         },
         30 * 20 - 22 * 12},
        // Bands clamped to half the height: a filled 10 × 4 rectangle.
        {"thickness beyond half",
         [] {
             draw::rect({{10, 10}, {10, 4}}, translucent, 3.0f);
         },
         40},
        {"no height",
         [] {
             draw::rect({{10, 10}, {20, 0}}, translucent, 3.0f);
         },
         0},
        {"outline circle",
         [] {
             draw::circle({32, 32}, 20, translucent);
         },
         static_cast<int>(points.size())},
        {"filled circle",
         [] {
             draw::circle_fill({32, 32}, 20, translucent);
         },
         span_pixels},
        {"rotated rectangle",
         [] {
             draw::rect_fill_rotate({{10, 10}, {30, 20}}, 0.7f, translucent);
         },
         -1, true},
        // The L of (0, 0) (2, 0) (2, 1) (1, 1) (1, 2) (0, 2) at 20 pixels a unit.
        {"filled L",
         [] {
             draw::polygon_fill({{10, 10}, {50, 10}, {50, 30}, {30, 30}, {30, 50}, {10, 50}},
                                translucent);
         },
         3 * 20 * 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pixels p = draw_into_target(64, 64, c.draw);
        const std::map<int, int> values = lit_values(p);
        if (c.lit == 0) {
            EXPECT_TRUE(values.empty());
            continue;
        }
        ASSERT_FALSE(values.empty());
        // Twice blended would read about 191; the vertex colours may round one step apart.
        const int expected = c.geometry ? once_geometry : once;
        EXPECT_GE(values.begin()->first, expected - 1);
        EXPECT_LE(values.rbegin()->first, expected + 1) << "a darker overlap";
        if (c.lit >= 0) {
            int count = 0;
            for (const auto& [value, n] : values) count += n;
            EXPECT_EQ(count, c.lit);
        }
    }
}

TEST_F(Primitives, ThickOutlineLeavesItsInsideUntouched) {
    const Pixels p = draw_into_target(64, 64, [] {
        draw::rect({{10, 10}, {30, 20}}, translucent, 4.0f);
    });
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool in_quad = x >= 10 && x < 40 && y >= 10 && y < 30;
            const bool in_hole = x >= 14 && x < 36 && y >= 14 && y < 26;
            EXPECT_EQ(p.at(x, y) != 0, in_quad && !in_hole) << x << ", " << y;
        }
}

// Whether a point is inside by the even-odd rule, and how far it lies from the outline.
bool inside_even_odd(const std::vector<Vec2<float>>& p, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const double xi = p[i].x, yi = p[i].y, xj = p[j].x, yj = p[j].y;
        if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) inside = !inside;
    }
    return inside;
}

double distance_to_segment(Vec2<float> a, Vec2<float> b, double x, double y) {
    const double ax = a.x, ay = a.y, dx = b.x - ax, dy = b.y - ay;
    const double length2 = dx * dx + dy * dy;
    const double t =
        std::clamp(length2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / length2 : 0.0, 0.0, 1.0);
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// How far a point lies from the outline and from every side of the triangles filling it.
double distance_to_edges(const std::vector<Vec2<float>>& p, const std::vector<int>& triangles,
                         double x, double y) {
    double best = 1e30;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        best = std::min(best, distance_to_segment(p[j], p[i], x, y));
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k)
            best = std::min(best, distance_to_segment(p[triangles[t + k]],
                                                      p[triangles[t + (k + 1) % 3]], x, y));
    return best;
}

// Outlines with vertices off the pixel grid, each drawn once in a translucent colour: every
// pixel centre clear of the edges is covered exactly once inside and not at all outside.
// Pixels along the triangles' sides are left out: there the software renderer's own
// rasterisation of fractional shared edges may blend twice.
TEST_F(Primitives, FilledPolygonsCoverTheEvenOddInsideOnce) {
    const int once = single_blend(true);
    auto on_grid = [](std::vector<Vec2<float>> unit, float scale, Vec2<float> offset) {
        for (auto& u : unit) u = {u.x * scale + offset.x, u.y * scale + offset.y};
        return unit;
    };
    struct Case {
        const char* name;
        std::vector<Vec2<float>> points;
    };
    const Case cases[] = {
        // Two rectangles side by side, (8, 8) and (8, 34.666668) on the line x = 8.
        {"two rectangles",
         {{-18.666666f, 8},
          {8, 8},
          {8, -18.666666f},
          {34.666668f, -18.666666f},
          {34.666668f, 34.666668f},
          {8, 34.666668f},
          {8, 88},
          {-18.666666f, 88}}},
        {"L of three cells", on_grid({{1, 2}, {1, -1}, {0, -1}, {0, 0}, {-2, 0}, {-2, 2}},
                                     38.0f / 3.0f, {50.0f, 40.0f})},
        {"staircase", on_grid({{-1, 2},
                               {-1, 4},
                               {0, 4},
                               {0, 2},
                               {1, 2},
                               {1, 1},
                               {2, 1},
                               {2, 0},
                               {0, 0},
                               {0, -1},
                               {-1, -1},
                               {-1, 0},
                               {-2, 0},
                               {-2, 1},
                               {-3, 1},
                               {-3, 2}},
                              77.0f / 7.0f, {50.0f, 20.25f})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Vec2<float>>& points = c.points;
        std::vector<int> triangles;
        draw::detail::triangulate(points, triangles);
        const Pixels p =
            draw_into_target(128, 128, [&] { draw::polygon_fill(points, translucent); });
        int compared = 0, wrong = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                if (distance_to_edges(points, triangles, px, py) < 0.75) continue;
                ++compared;
                const int expected = inside_even_odd(points, px, py) ? once : 0;
                if (std::abs(p.at(x, y) - expected) > 1 && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << int(p.at(x, y))
                                  << " for " << expected;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(compared, 1000);
    }
}

// The lit pixels' bounding box and count.
struct Coverage {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
};

Coverage coverage(const Pixels& p) {
    Coverage c;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y) != 0) {
                c.left = std::min(c.left, x);
                c.top = std::min(c.top, y);
                c.right = std::max(c.right, x + 1);
                c.bottom = std::max(c.bottom, y + 1);
                ++c.count;
            }
    return c;
}

TEST_F(Primitives, RotatedRectanglesTurnAboutTheirCentre) {
    struct Case {
        float angle;
        int left, top, right, bottom;
    };
    // A 40 × 10 quad at (20, 30), centre (40, 35).
    const Case cases[] = {
        {0.0f, 20, 30, 60, 40},
        {1.5707963f, 35, 15, 45, 55},
        {3.1415927f, 20, 30, 60, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const Pixels p = draw_into_target(80, 80, [&] {
            draw::rect_fill_rotate({{20, 30}, {40, 10}}, c.angle, {255, 255, 255, 255});
        });
        const Coverage got = coverage(p);
        EXPECT_EQ(got.left, c.left);
        EXPECT_EQ(got.top, c.top);
        EXPECT_EQ(got.right, c.right);
        EXPECT_EQ(got.bottom, c.bottom);
        EXPECT_EQ(got.count, 400);
    }
}

// A texture whose left half is red and right half blue.
std::shared_ptr<SDL_Texture> two_colour_texture() {
    auto texture = assets::create_texture(8, 4);
    display::set_render_target(texture);
    draw::rect_fill({{0, 0}, {4, 4}}, {255, 0, 0, 255});
    draw::rect_fill({{4, 0}, {4, 4}}, {0, 0, 255, 255});
    display::reset_render_target();
    return texture;
}

TEST_F(Primitives, SpriteAlphaIsUndoneOnlyWhenTheSpriteSetIt) {
    game::Sprite sprite;
    sprite.texture = two_colour_texture();
    sprite.transform = {{8, 8}, {16, 8}};

    sprite.alpha = 0.5f;
    const Pixels half = draw_into_target(32, 24, [&] { sprite.draw(); });
    EXPECT_NEAR(half.at(10, 10), 128, 2);
    float mod = 0.0f;
    ASSERT_TRUE(SDL_GetTextureAlphaModFloat(sprite.texture.get(), &mod));
    EXPECT_FLOAT_EQ(mod, 1.0f);

    // At 1 or more the texture's own modulation applies and stays.
    draw::set_alpha(sprite.texture, 0.25f);
    sprite.alpha = 1.5f;
    const Pixels quarter = draw_into_target(32, 24, [&] { sprite.draw(); });
    EXPECT_NEAR(quarter.at(10, 10), 64, 2);
    ASSERT_TRUE(SDL_GetTextureAlphaModFloat(sprite.texture.get(), &mod));
    EXPECT_FLOAT_EQ(mod, 0.25f);
}

TEST_F(Primitives, SpriteRotationTurnsTheTextureInItsQuad) {
    game::Sprite sprite;
    sprite.texture = two_colour_texture();
    sprite.transform = {{8, 8}, {16, 8}};
    const Pixels plain = draw_into_target(32, 24, [&] { sprite.draw(); });
    EXPECT_EQ(plain.at(10, 12), 255);
    EXPECT_EQ(plain.blue_at(20, 12), 255);
    sprite.rotation = 3.1415927f;
    const Pixels turned = draw_into_target(32, 24, [&] { sprite.draw(); });
    EXPECT_EQ(turned.blue_at(10, 12), 255);
    EXPECT_EQ(turned.at(20, 12), 255);
}

TEST_F(Primitives, FlipFlagsMirrorTheirOwnAxis) {
    // Quadrants: top-left red, top-right blue, bottom half black.
    auto texture = assets::create_texture(8, 8);
    display::set_render_target(texture);
    draw::clear_color({0, 0, 0, 255});
    draw::rect_fill({{0, 0}, {4, 4}}, {255, 0, 0, 255});
    draw::rect_fill({{4, 0}, {4, 4}}, {0, 0, 255, 255});
    display::reset_render_target();
    struct Case {
        bool h, v;
        int red_x, red_y;  // where the red quadrant lands, in 8 × 8 output at (8, 8)
    };
    const Case cases[] = {
        {false, false, 9, 9}, {true, false, 13, 9}, {false, true, 9, 13}, {true, true, 13, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << c.v);
        const Pixels flipped = draw_into_target(24, 24, [&] {
            draw::sprite_flip(texture, {8, 8}, c.h, c.v);
        });
        EXPECT_EQ(flipped.at(c.red_x, c.red_y), 255);
        const Pixels rotated = draw_into_target(24, 24, [&] {
            draw::stretch_sprite_rotate(texture, {{8, 8}, {8, 8}}, 0.0f, c.h, c.v);
        });
        EXPECT_EQ(rotated.at(c.red_x, c.red_y), 255);
        EXPECT_EQ(rotated.at(c.red_x ^ 4, c.red_y), 0);  // 9 and 13 swap: the row's other half
    }
}

// The window shows the logical space at twice its size; the text path follows that scale.
struct ScaledText : ::testing::Test {
    // The program's own scale: a configured one is fitted to the dummy display's 1024 × 768.
    static void SetUpTestSuite() { test_support::start_engine(2); }
    static void TearDownTestSuite() { core::shutdown(); }
    void SetUp() override { draw::clear_text_cache(); }
};

// Reads the window's output; its pixels are twice the logical ones.
Pixels draw_on_window(const std::function<void()>& draw) {
    draw::clear_color({0, 0, 0, 255});
    draw();
    return read_back();
}

int soft_pixels(const Pixels& p) {
    int soft = 0;
    for (std::uint8_t v : p.red)
        if (v > 16 && v < 240) ++soft;
    return soft;
}

TEST_F(ScaledText, SmoothFontsRenderFromAnEnlargedCopyAtTheBaseSize) {
    ASSERT_FLOAT_EQ(display::get_scale().x, 2.0f);
    auto font = assets::load_font(font_path, 16.0f);
    int w = 0, h = 0;
    ASSERT_TRUE(TTF_GetStringSize(font.get(), "HI", 0, &w, &h));

    const Pixels p = draw_on_window([&] {
        draw::text(font, "HI", {100, 100}, {255, 255, 255, 255});
    });
    ASSERT_EQ(p.w, 2048);
    EXPECT_EQ(draw::detail::scaled_font_cache_size(), 1u);
    const Coverage got = coverage(p);
    ASSERT_GT(got.count, 0);
    // Drawn at the base font's size: within 2w × 2h output pixels from (200, 200).
    EXPECT_GE(got.left, 200);
    EXPECT_GE(got.top, 200);
    EXPECT_LE(got.right, 200 + 2 * w);
    EXPECT_LE(got.bottom, 200 + 2 * h);
    EXPECT_GT(got.right - got.left, w);
    // This font's outlines lie on its pixel grid: rendered at 32 pt and drawn one texel per
    // output pixel its edges stay hard, where a 16 pt rendering stretched twice would blur.
    EXPECT_EQ(soft_pixels(p), 0);
}

TEST_F(ScaledText, PixelFontsAndOffScreenTargetsKeepTheBaseFont) {
    ASSERT_FLOAT_EQ(display::get_scale().x, 2.0f);
    auto pixel = assets::load_font(font_path, 16.0f, FontStyle::PIXEL);
    const Pixels p = draw_on_window([&] {
        draw::text(pixel, "HI", {100, 100}, {255, 255, 255, 255});
    });
    EXPECT_EQ(draw::detail::scaled_font_cache_size(), 0u);
    EXPECT_GT(coverage(p).count, 0);
    EXPECT_EQ(soft_pixels(p), 0);  // nearest filtering

    auto smooth = assets::load_font(font_path, 16.0f);
    draw_into_target(128, 32, [&] { draw::text(smooth, "HI", {0, 0}, {255, 255, 255, 255}); });
    EXPECT_EQ(draw::detail::scaled_font_cache_size(), 0u);
    EXPECT_EQ(draw::detail::text_cache_size(), 2u);
}

}  // namespace
