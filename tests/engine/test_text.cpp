/*
 * Checks that text is rendered once per font, text and size and tinted at draw time, that the text
 * cache drops to its newer half when full, and that justification and shadow alpha land where
 * expected, by reading pixels back from a render target. The text-size cache is checked to measure
 * once per font generation and to hold font shares until cleared. The fixture starts the engine
 * once per suite and empties the draw cache before each test, so every cache count starts from
 * zero. The replaced operator new lets the last test count allocations.
 */
#include "engine/assets.h"
#include "engine/core.h"
#include "engine/display.h"
#include "engine/draw.h"
#include "engine/testing.h"
#include "engine/util.h"
#include "tests/support/allocation_count.h"  // replaces operator new for this program
#include "tests/support/engine_start.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace yox;

struct Text : ::testing::Test {
    static void SetUpTestSuite() { test_support::start_engine(); }
    // Only the draw cache is emptied here; the size cache persists across tests unless a test
    // clears it.
    void SetUp() override { draw::clear_text_cache(); }
    std::shared_ptr<TTF_Font> pixel =
        assets::load_font("assets/fonts/PressStart2P-Regular.ttf", 16.0f, FontStyle::PIXEL);
};

// Colour is not part of the cache key: the red and white draws and both passes of the shadow all
// hit one entry.
TEST_F(Text, OneRenderingServesEveryColour) {
    draw::text(pixel, "SCORE", {10, 10}, {255, 0, 0, 255});
    draw::text(pixel, "SCORE", {10, 40}, {255, 255, 255, 255});
    draw::text_shadow(pixel, "SCORE", {10, 70}, {255, 255, 0, 100}, {0, 0, 0, 200}, {2, 2});
    EXPECT_EQ(draw::detail::text_cache_size(), 1u);
}

// Both calls return before rendering, so neither adds an entry.
TEST_F(Text, NothingIsDrawnOrCachedForEmptyTextOrNoFont) {
    draw::text(pixel, "", {0, 0}, {255, 255, 255, 255});
    draw::text(nullptr, "x", {0, 0}, {255, 255, 255, 255});
    EXPECT_EQ(draw::detail::text_cache_size(), 0u);
}

// Resizing the same font object changes the key, so the second draw renders again instead of
// reusing the 16 pt entry.
TEST_F(Text, ResizingTheFontRendersAgain) {
    draw::text(pixel, "WAVE 1", {0, 0}, {255, 255, 255, 255});
    TTF_SetFontSize(pixel.get(), 24.0f);
    draw::text(pixel, "WAVE 1", {0, 0}, {255, 255, 255, 255});
    EXPECT_EQ(draw::detail::text_cache_size(), 2u);
}

// 256 entries fill the cache; the next miss keeps the newest 128 and adds its own, giving 129.
TEST_F(Text, TheCacheKeepsItsNewerHalfWhenFull) {
    for (int i = 0; i < 256; ++i)
        draw::text(pixel, std::to_string(i), {0, 0}, {255, 255, 255, 255});
    EXPECT_EQ(draw::detail::text_cache_size(), 256u);
    draw::text(pixel, "one more", {0, 0}, {255, 255, 255, 255});
    EXPECT_EQ(draw::detail::text_cache_size(), 129u);
}

// Each cache entry holds a share of its font, so the count falls back to the local handle alone
// once cleared.
TEST_F(Text, ClearingTheCacheReleasesItsFontReferences) {
    auto font = assets::load_font("assets/fonts/PressStart2P-Regular.ttf", 12.0f);
    draw::text(font, "HELLO", {0, 0}, {255, 255, 255, 255});
    EXPECT_GT(font.use_count(), 1);
    draw::clear_text_cache();
    EXPECT_EQ(font.use_count(), 1);
}

// The text lands where its justification puts it: read back the first lit column.
int first_lit_column(const std::shared_ptr<TTF_Font>& font, const std::string& text, float x,
                     TextJustify justify) {
    // Renders into a 200×40 target, reads it back and scans left to right, returning the first
    // column with any channel above 128, or -1 if none is lit. Pixels are read as 4 bytes each.
    SDL_Renderer* renderer = display::get_renderer();
    auto target = assets::create_texture(200, 40);
    display::set_render_target(target);
    display::clear();
    draw::text(font, text, {x, 4.0f}, {255, 255, 255, 255}, justify);
    SDL_Surface* shot = SDL_RenderReadPixels(renderer, nullptr);
    display::reset_render_target();
    int found = -1;
    for (int col = 0; col < shot->w && found < 0; ++col)
        for (int row = 0; row < shot->h; ++row) {
            const auto* p =
                static_cast<const std::uint8_t*>(shot->pixels) + row * shot->pitch + 4 * col;
            if (p[0] > 128 || p[1] > 128 || p[2] > 128) {
                found = col;
                break;
            }
        }
    SDL_DestroySurface(shot);
    return found;
}

// 64 = 4 glyphs × 16 px, so CENTER shifts the text left by 32 and RIGHT by 64.
TEST_F(Text, JustificationMovesTheTextByItsWidth) {
    // "I" of this pixel font is lit from its second pixel column at 16 pt: measure the
    // offset at LEFT and compare the others with it.
    const int width = util::get_text_size(pixel, "IIII").x;
    ASSERT_EQ(width, 64);
    const int left = first_lit_column(pixel, "IIII", 100.0f, TextJustify::LEFT);
    ASSERT_GE(left, 100);
    EXPECT_EQ(first_lit_column(pixel, "IIII", 100.0f, TextJustify::CENTER), left - 32);
    EXPECT_EQ(first_lit_column(pixel, "IIII", 100.0f, TextJustify::RIGHT), left - 64);
    // An out-of-range justification is drawn like LEFT.
    EXPECT_EQ(first_lit_column(pixel, "IIII", 100.0f, static_cast<TextJustify>(7)), left);
    // x is rounded to the nearest pixel: 100.4 lands like 100, 100.5 one column further right.
    EXPECT_EQ(first_lit_column(pixel, "IIII", 100.4f, TextJustify::LEFT), left);
    EXPECT_EQ(first_lit_column(pixel, "IIII", 100.5f, TextJustify::LEFT), left + 1);
}

// The brightest red value in rows [top, bottom) of what the drawing leaves on black.
int brightest_in_rows(int top, int bottom, const std::function<void()>& draw) {
    // Clears a 64×48 target to black, runs the drawing and returns the largest first byte in the
    // given rows. White drawn at alpha a over black reads back near a, so this measures the alpha
    // that was applied.
    SDL_Renderer* renderer = display::get_renderer();
    auto target = assets::create_texture(64, 48);
    display::set_render_target(target);
    draw::clear_color({0, 0, 0, 255});
    draw();
    SDL_Surface* shot = SDL_RenderReadPixels(renderer, nullptr);
    display::reset_render_target();
    int best = 0;
    for (int row = top; row < bottom; ++row)
        for (int col = 0; col < shot->w; ++col) {
            const auto* p =
                static_cast<const std::uint8_t*>(shot->pixels) + row * shot->pitch + 4 * col;
            best = std::max(best, static_cast<int>(p[0]));
        }
    SDL_DestroySurface(shot);
    return best;
}

// The {0, 20} offset puts the shadow in rows 24–48, below the text at y 4, so each half can be
// read alone. The shadow's alpha is shadow_alpha × text alpha / 255, truncated: 200 × 100 / 255 =
// 78.4 gives 78, and full text alpha leaves 200 unchanged.
TEST_F(Text, TheShadowsAlphaIsScaledByTheTextsAndCutTowardZero) {
    struct Case {
        std::uint8_t alpha, shadow_alpha, expected;
    };
    // 200 × 130 / 255 = 101.96: cut to 101, not rounded to 102.
    const Case cases[] = {{130, 200, 101}, {100, 200, 78}, {255, 200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alpha));
        const int shadow = brightest_in_rows(24, 48, [&] {
            draw::text_shadow(pixel, "I", {10, 4}, {255, 255, 255, c.alpha},
                              {255, 255, 255, c.shadow_alpha}, {0, 20});
        });
        const int direct = brightest_in_rows(24, 48, [&] {
            draw::text(pixel, "I", {10, 24}, {255, 255, 255, c.expected});
        });
        // Drawing at expected + 1 proves the comparison can detect an off-by-one alpha.
        const int one_more = brightest_in_rows(24, 48, [&] {
            draw::text(pixel, "I", {10, 24},
                       {255, 255, 255, static_cast<std::uint8_t>(c.expected + 1)});
        });
        ASSERT_NE(direct, one_more);  // the read-back tells neighbouring alphas apart
        EXPECT_EQ(shadow, direct);
        // The text itself keeps its own colour.
        EXPECT_EQ(brightest_in_rows(0, 24,
                                    [&] {
                                        draw::text_shadow(pixel, "I", {10, 4},
                                                          {255, 255, 255, c.alpha},
                                                          {255, 255, 255, c.shadow_alpha}, {0, 20});
                                    }),
                  brightest_in_rows(0, 24, [&] {
                      draw::text(pixel, "I", {10, 4}, {255, 255, 255, c.alpha});
                  }));
    }
}

// At 8 pt each glyph is 8 px wide, so "ABC" is 24; at 16 pt it is 48.
TEST_F(Text, TextSizesAreMeasuredOncePerFontGeneration) {
    util::clear_text_size_cache();
    auto font = assets::load_font("assets/fonts/PressStart2P-Regular.ttf", 8.0f);
    EXPECT_EQ(util::get_text_size(font, "ABC").x, 24);
    EXPECT_EQ(util::get_text_size(font, "ABC").y, TTF_GetFontHeight(font.get()));
    // Each cached measurement holds a share of its font: one entry for the repeated text.
    EXPECT_EQ(font.use_count(), 2);
    TTF_SetFontSize(font.get(), 16.0f);
    EXPECT_EQ(util::get_text_size(font, "ABC").x, 48);
    EXPECT_EQ(font.use_count(), 3);  // the entry of the old generation stays
    // The empty text is measured and cached like any other.
    util::get_text_size(font, "");
    EXPECT_EQ(font.use_count(), 4);
    const long held = font.use_count();
    util::clear_text_size_cache();
    EXPECT_LT(font.use_count(), held);
    EXPECT_EQ(font.use_count(), 1);
}

// Null font or texture handles yield zero sizes rather than failing.
TEST_F(Text, MeasuringHelpersGiveZeroWithoutAHandle) {
    EXPECT_EQ(util::get_text_size(nullptr, "ABC"), (Vec2<int>{0, 0}));
    EXPECT_EQ(util::get_font_height(nullptr), 0);
    EXPECT_EQ(util::get_font_height(pixel), TTF_GetFontHeight(pixel.get()));
    EXPECT_GT(util::get_font_height(pixel), 0);
    EXPECT_EQ(util::get_texture_size(nullptr), (Vec2<float>{0, 0}));
    EXPECT_EQ(util::get_texture_size(assets::create_texture(30, 20)), (Vec2<float>{30, 20}));
}

// Drawing and measuring texts that are already cached makes no allocation, however long the
// text: a lookup does not copy its key.
TEST_F(Text, CachedTextsAreDrawnAndMeasuredWithoutAllocating) {
    // Loaded at 12 pt without the pixel style, so its entries differ from those of the 16 pt font.
    auto smooth = assets::load_font("assets/fonts/PressStart2P-Regular.ttf", 12.0f);
    const std::string texts[] = {"BOSS APPROACHING", "WAVE 15 CLEARED - BONUS 5000", "HP",
                                 "SCORE 0001234567"};
    auto frame = [&] {
        for (const std::string& t : texts) {
            draw::text(pixel, t, {10, 10}, {255, 255, 255, 255}, TextJustify::CENTER);
            draw::text_shadow(smooth, t, {10, 40}, {255, 200, 0, 255}, {0, 0, 0, 160}, {2, 2});
            util::get_text_size(smooth, t);
        }
    };
    frame();  // renders, measures and fills the caches
    // Skipped only after the first frame, so the caches are still filled either way.
    if (!test_support::counts_allocations) GTEST_SKIP() << "allocations are not counted here";
    // The count is per thread, so allocations on other engine threads do not disturb it.
    const long before = test_support::get_thread_allocation_count();
    for (int i = 0; i < 50; ++i) frame();
    EXPECT_EQ(test_support::get_thread_allocation_count() - before, 0);
    // Four texts in two fonts give 8 entries; the shadow draws share the smooth font's entries.
    EXPECT_EQ(draw::detail::text_cache_size(), 8u);  // every draw above was a hit
}

}  // namespace
