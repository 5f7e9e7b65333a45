/*
 * Exercises Effects, which holds particles, queued explosions, floating texts, a screen flash and
 * camera shake, through its public fields and methods. Emitters are checked for particle counts,
 * colours and exact random draws through ScriptedRandom. Update is checked for motion, lifetimes,
 * timers and the moment queued blasts fire, with SoundLog recording the sounds those blasts play.
 * The last group renders onto a real engine frame or into a text sink and reads back pixels or
 * captured calls, so colour and size interpolation are checked as drawn.
 */
#include "engine/assets.h"
#include "engine/core.h"
#include "engine/display.h"
#include "game/effects.h"
#include "tests/support/engine_start.h"
#include "tests/support/frame.h"
#include "tests/support/game_fakes.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include <gtest/gtest.h>

using game_fakes::ScriptedRandom;
using game_fakes::SoundLog;

namespace {

using test_support::Frame;

// Colours of the four explosion groups; count_colour tells the groups apart by exact match.
constexpr yox::Color SMOKE{90, 80, 70, 220};
constexpr yox::Color DEBRIS{40, 60, 40, 255};
constexpr yox::Color FIRE{255, 230, 90, 255};
constexpr yox::Color CORE{255, 255, 220, 255};

int count_colour(const Effects& fx, yox::Color c) {
    int n = 0;
    for (const auto& p : fx.particles) n += p.color == c ? 1 : 0;
    return n;
}

// Its life starts full and its size never changes, so only its lifetime matters to the tests that
// use it.
Effects::Particle still_particle(float life) {
    Effects::Particle p;
    p.life = p.max_life = life;
    p.size = p.end_size = 4.0f;
    return p;
}

TEST(Effects, TheCapHoldsAtTwentyFiveHundredAndRefusedSparksStillDraw) {
    ScriptedRandom random;
    Effects fx;
    // The cap keeps the first 2500 added, 100 short-lived and 2400 long-lived, and refuses the
    // last 100; one update then frees exactly the short ones.
    for (int i = 0; i < 2600; ++i) fx.add(still_particle(i < 100 ? 0.01f : 5.0f));
    ASSERT_EQ(fx.particles.size(), 2500u);

    const std::size_t before = random.draws;
    fx.sparks({0, 0}, {255, 0, 0, 255}, 10, 0.0f, 1.0f, 100.0f);
    EXPECT_EQ(fx.particles.size(), 2500u);
    EXPECT_EQ(random.draws - before, 40u);  // four values per spark, kept or not

    fx.update(0.02f);  // the first hundred run out
    ASSERT_EQ(fx.particles.size(), 2400u);
    // With 100 slots free again, all ten sparks are kept.
    fx.sparks({0, 0}, {255, 0, 0, 255}, 10, 0.0f, 1.0f, 100.0f);
    EXPECT_EQ(fx.particles.size(), 2410u);
}

struct ExplosionCase {
    float size;
    int smoke, debris, fire, core;
};

// Names each parameter by its size in gtest's output.
void PrintTo(const ExplosionCase& c, std::ostream* os) { *os << "size " << c.size; }

class ExplosionCounts : public ::testing::TestWithParam<ExplosionCase> {};

TEST_P(ExplosionCounts, GroupsGrowWithSizeTruncatedTowardZero) {
    const ExplosionCase c = GetParam();
    ScriptedRandom random;
    Effects fx;
    const std::size_t before = random.draws;
    fx.explosion({300.0f, 200.0f}, c.size);
    EXPECT_EQ(count_colour(fx, SMOKE), c.smoke);
    EXPECT_EQ(count_colour(fx, DEBRIS), c.debris);
    EXPECT_EQ(count_colour(fx, FIRE), c.fire);
    EXPECT_EQ(count_colour(fx, CORE), c.core);
    // Draws per particle are 7 for smoke, 4 each for debris and fire, and 6 for core; at size 1
    // that is 98 + 48 + 96 + 48 = 290.
    EXPECT_EQ(random.draws - before,
              static_cast<std::size_t>(7 * c.smoke + 4 * c.debris + 4 * c.fire + 6 * c.core));
}

// The counts match trunc(14 s), trunc(12 s), trunc(24 s) and trunc(2 + 6 s). Size 0.8 gives 11.2,
// 9.6, 19.2 and 6.8, so 11, 9, 19 and 6, and size 0 still leaves two core particles.
INSTANTIATE_TEST_SUITE_P(Sizes, ExplosionCounts,
                         ::testing::Values(ExplosionCase{1.0f, 14, 12, 24, 8},
                                           ExplosionCase{0.05f, 0, 0, 1, 2},
                                           ExplosionCase{120.0f / 150.0f, 11, 9, 19, 6},
                                           ExplosionCase{200.0f / 150.0f, 18, 16, 32, 10},
                                           ExplosionCase{0.0f, 0, 0, 0, 2}));

TEST(Effects, ExplosionEmitsSmokeDebrisFireCoreWithTheirDrawOrder) {
    ScriptedRandom random;
    Effects fx;
    random.push_unit(0.75f);  // smoke y offset: -15 + 30 * 0.75
    random.push_unit(0.25f);  // smoke x offset: -20 + 40 * 0.25
    random.push_unit(0.0f);   // speed 10
    random.push_unit(0.0f);   // angle 0
    random.push_unit(0.5f);   // life 1.2
    random.push_unit(0.0f);   // size 10
    random.push_unit(0.0f);   // end size 26
    fx.explosion({300.0f, 200.0f}, 1.0f);
    ASSERT_EQ(fx.particles.size(), 58u);
    const auto& first = fx.particles.front();
    EXPECT_EQ(first.color, SMOKE);
    // The centre (300, 200) plus offsets (−10, +7.5), because the y offset is drawn before the x
    // offset.
    EXPECT_FLOAT_EQ(first.pos.x, 290.0f);
    EXPECT_FLOAT_EQ(first.pos.y, 207.5f);
    EXPECT_FLOAT_EQ(first.vel.x, 10.0f);
    EXPECT_NEAR(first.vel.y, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(first.life, 1.2f);
    EXPECT_FLOAT_EQ(first.max_life, first.life);
    EXPECT_FLOAT_EQ(first.size, 10.0f);
    EXPECT_FLOAT_EQ(first.end_size, 26.0f);
    // Negative gravity makes smoke rise.
    EXPECT_FLOAT_EQ(first.gravity, -70.0f);
    // Groups follow each other: smoke, debris, fire, core.
    EXPECT_EQ(fx.particles[14].color, DEBRIS);
    EXPECT_EQ(fx.particles[26].color, FIRE);
    EXPECT_EQ(fx.particles[50].color, CORE);
    EXPECT_EQ(fx.particles.back().color, CORE);
    // Debris flies into the upper half only.
    for (std::size_t i = 14; i < 26; ++i) EXPECT_LE(fx.particles[i].vel.y, 1e-3f);
}

TEST(Effects, SparksFollowTheirAngleAndSpread) {
    ScriptedRandom random;
    Effects fx;
    random.push_unit(0.0f);  // speed 0.3 * 200
    random.push_unit(0.5f);  // angle offset 0
    random.push_unit(0.0f);  // life 0.15
    random.push_unit(0.0f);  // size 3
    // −π/2 points up on screen, since y grows downward.
    const float up = -std::numbers::pi_v<float> / 2.0f;
    // Spread 0.5 with a unit of 0.5 gives no angle offset, so the spark flies straight along the
    // angle at the minimum speed of 0.3 × 200 = 60.
    fx.sparks({10.0f, 20.0f}, {1, 2, 3, 200}, 1, up, 0.5f, 200.0f);
    ASSERT_EQ(fx.particles.size(), 1u);
    const auto& p = fx.particles[0];
    EXPECT_NEAR(p.vel.x, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.vel.y, -60.0f);
    EXPECT_FLOAT_EQ(p.life, 0.15f);
    // The spark fades toward its own colour with alpha 0.
    EXPECT_EQ(p.end_color, (yox::Color{1, 2, 3, 0}));
    // Zero or negative counts add nothing.
    fx.sparks({0, 0}, {}, 0, 0.0f, 1.0f, 1.0f);
    fx.sparks({0, 0}, {}, -3, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(fx.particles.size(), 1u);
}

TEST(Effects, ParticlesMoveBySemiImplicitEulerWithDragAndDieWithTheirLife) {
    Effects fx;
    Effects::Particle p = still_particle(1.0f);
    p.pos = {0.0f, 0.0f};
    p.vel = {100.0f, 0.0f};
    p.drag = 0.5f;
    p.gravity = 100.0f;
    fx.add(p);
    fx.add(still_particle(0.1f));
    fx.update(0.1f);
    ASSERT_EQ(fx.particles.size(), 1u);  // the second ran out exactly
    const auto& q = fx.particles[0];
    // k = 1 − drag × dt = 0.95. Gravity is added to vel.y first (100 × 0.1 = 10), both axes are
    // then scaled by k, and position advances with the new velocity, giving pos (9.5, 0.95).
    const float k = 1.0f - 0.5f * 0.1f;
    EXPECT_FLOAT_EQ(q.vel.x, 100.0f * k);
    EXPECT_FLOAT_EQ(q.vel.y, (100.0f * 0.1f) * k);
    EXPECT_FLOAT_EQ(q.pos.x, 100.0f * k * 0.1f);
    EXPECT_FLOAT_EQ(q.pos.y, 10.0f * k * 0.1f);
    EXPECT_FLOAT_EQ(q.life, 0.9f);

    // Drag beyond one step's worth stops the particle instead of reversing it.
    Effects fx2;
    Effects::Particle r = still_particle(1.0f);
    r.vel = {50.0f, 0.0f};
    r.drag = 20.0f;
    fx2.add(r);
    fx2.update(0.1f);
    // 20 × 0.1 = 2 would make the factor −1, so it is held at zero instead.
    EXPECT_FLOAT_EQ(fx2.particles[0].vel.x, 0.0f);
}

TEST(Effects, ChainExplosionQueuesEvenlySpreadDelays) {
    ScriptedRandom random;
    Effects fx;
    const std::size_t before = random.draws;
    fx.chain_explosion({500.0f, 200.0f}, {180.0f, 55.8f}, 10, 1.8f);
    // Three draws per queued blast: y offset, x offset and size.
    EXPECT_EQ(random.draws - before, 30u);
    ASSERT_EQ(fx.pending.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const auto& e = fx.pending[static_cast<std::size_t>(i)];
        // Delays are i × duration / count, which gives 0, 0.18, …, 1.62, all before 1.8 s.
        EXPECT_FLOAT_EQ(e.delay, static_cast<float>(i) * 1.8f / 10.0f);
        EXPECT_LE(std::fabs(e.pos.x - 500.0f), 180.0f);
        EXPECT_LE(std::fabs(e.pos.y - 200.0f), 55.8f);
        EXPECT_GE(e.size, 0.7f);
        EXPECT_LT(e.size, 1.4f);
    }
    // Zero or negative counts queue nothing.
    fx.chain_explosion({0, 0}, {1, 1}, 0, 1.0f);
    fx.chain_explosion({0, 0}, {1, 1}, -2, 1.0f);
    EXPECT_EQ(fx.pending.size(), 10u);
}

TEST(Effects, ChainOffsetsDrawYBeforeX) {
    ScriptedRandom random;
    Effects fx;
    random.push_unit(0.0f);   // oy = -spread.y
    random.push_unit(0.75f);  // ox = -spread.x + 1.5 spread.x
    random.push_unit(0.5f);   // size 1.05
    fx.chain_explosion({100.0f, 100.0f}, {40.0f, 20.0f}, 1, 1.0f);
    ASSERT_EQ(fx.pending.size(), 1u);
    // Each axis gets an offset of −spread + 2 × spread × unit, so y = 100 − 20 = 80 and x = 100 −
    // 40 + 60 = 120. Size is 0.7 + 0.7 × unit, matching the range of 0.7 up to 1.4 checked above.
    EXPECT_FLOAT_EQ(fx.pending[0].pos.x, 120.0f);
    EXPECT_FLOAT_EQ(fx.pending[0].pos.y, 80.0f);
    EXPECT_FLOAT_EQ(fx.pending[0].size, 1.05f);
}

TEST(Effects, ZeroStepFiresDueExplosionsButFreezesTimers) {
    SoundLog sounds;
    Effects fx;
    // The first blast is due at once, while the second waits 0.5 s.
    fx.pending.push_back({{300.0f, 100.0f}, 0.0f, 1.0f});
    fx.pending.push_back({{600.0f, 100.0f}, 0.5f, 1.2f});
    fx.float_text({50.0f, 60.0f}, "+100", {255, 255, 255, 255}, false);
    fx.flash({255, 0, 0, 90}, 0.25f);
    fx.shake(20.0f);

    // A zero step still fires the due blast, a full size-1 explosion of 58 particles with one
    // explosion sound at half volume at its x. Every timer, position and the shake stay where they
    // were.
    fx.update(0.0f);

    EXPECT_EQ(fx.particles.size(), 58u);
    ASSERT_EQ(fx.pending.size(), 1u);
    EXPECT_FLOAT_EQ(fx.pending[0].delay, 0.5f);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].key, "explosion");
    EXPECT_FLOAT_EQ(sounds.played[0].options.volume, 0.5f);
    EXPECT_FLOAT_EQ(sounds.played[0].x, 300.0f);
    // The fired blast is not moved in the step it was made.
    for (const auto& p : fx.particles) {
        if (p.color == DEBRIS) {
            EXPECT_EQ(p.pos, (yox::Vec2<float>{300.0f, 100.0f}));
        }
    }
    EXPECT_FLOAT_EQ(fx.flash_timer, 0.25f);
    // 0.9 s is a small text's full life, untouched by the zero step.
    EXPECT_FLOAT_EQ(fx.texts[0].timer, 0.9f);
    EXPECT_FLOAT_EQ(fx.texts[0].pos.y, 60.0f);
    EXPECT_FLOAT_EQ(fx.camera.shake_intensity, 20.0f);
}

TEST(Effects, PendingBlastShakesBySizeCappedAtThirty) {
    SoundLog sounds;
    Effects fx;
    fx.pending.push_back({{0.0f, 0.0f}, 0.1f, 1.4f});
    // The blast's delay equals the step, so it fires in this update, and decay is applied after
    // its shake is set in the same step.
    fx.update(0.1f);
    // 1.4 * 8 = 11.2, then one step of decay at 45 per second.
    EXPECT_NEAR(fx.camera.shake_intensity, 11.2f - 4.5f, 1e-4f);
    fx.pending.push_back({{0.0f, 0.0f}, 0.0f, 5.0f});
    // 5 × 8 = 40 is capped at 30.
    fx.update(0.0f);
    EXPECT_FLOAT_EQ(fx.camera.shake_intensity, 30.0f);
}

TEST(Effects, ShakesDoNotAddUpAndStopAtThirty) {
    Effects fx;
    fx.shake(50.0f);
    EXPECT_FLOAT_EQ(fx.camera.shake_intensity, 30.0f);
    Effects fx2;
    fx2.shake(20.0f);
    // Shake keeps the larger of the old and new values instead of adding them, so 20 stays 20.
    fx2.shake(5.0f);
    EXPECT_FLOAT_EQ(fx2.camera.shake_intensity, 20.0f);
    fx2.update(0.2f);  // decays by 9
    EXPECT_FLOAT_EQ(fx2.camera.shake_intensity, 11.0f);
}

TEST(Effects, TextsRiseByKindAndVanishWhenTheirTimeRunsOut) {
    Effects fx;
    fx.float_text({100.0f, 100.0f}, "1UP!", {120, 255, 120, 255}, true);
    fx.float_text({100.0f, 100.0f}, "+5", {255, 255, 255, 255}, false);
    ASSERT_EQ(fx.texts.size(), 2u);
    // The large text lives 1.6 s and the small one 0.9 s.
    EXPECT_FLOAT_EQ(fx.texts[0].life, 1.6f);
    EXPECT_FLOAT_EQ(fx.texts[0].timer, 1.6f);
    EXPECT_FLOAT_EQ(fx.texts[1].life, 0.9f);
    fx.update(0.5f);
    // After 0.5 s the large text has risen 15 px (30 px/s) and the small one 30 px (60 px/s).
    EXPECT_FLOAT_EQ(fx.texts[0].pos.y, 85.0f);
    EXPECT_FLOAT_EQ(fx.texts[1].pos.y, 70.0f);
    fx.update(0.4f);  // the small one's 0.9 s are over
    // The small text reaches exactly 0.9 s and is removed, while the large one has 0.7 s left.
    ASSERT_EQ(fx.texts.size(), 1u);
    EXPECT_EQ(fx.texts[0].text, "1UP!");
}

TEST(Effects, FlashReplacesAndRunsDownToZero) {
    Effects fx;
    fx.flash({255, 0, 0, 90}, 0.25f);
    // The second flash replaces colour and duration outright.
    fx.flash({255, 255, 255, 220}, 0.5f);
    EXPECT_EQ(fx.flash_color, (yox::Color{255, 255, 255, 220}));
    EXPECT_FLOAT_EQ(fx.flash_duration, 0.5f);
    fx.update(0.3f);
    EXPECT_FLOAT_EQ(fx.flash_timer, 0.2f);
    fx.update(0.3f);
    // 0.2 − 0.3 stops at zero instead of going negative.
    EXPECT_FLOAT_EQ(fx.flash_timer, 0.0f);
}

TEST(Effects, ClearEmptiesEverythingAndStopsShakeAndFlash) {
    SoundLog sounds;
    Effects fx;
    fx.explosion({100.0f, 100.0f}, 1.0f);
    fx.chain_explosion({100.0f, 100.0f}, {10.0f, 10.0f}, 3, 1.0f);
    fx.float_text({0, 0}, "x", {}, true);
    fx.shake(25.0f);
    // One short update turns the shake into a non-zero offset, so clear has something to reset.
    fx.update(0.008f);
    ASSERT_NE(fx.camera.shake_offset, (yox::Vec2<float>{}));
    // The flash starts after that update, so its timer is still full when clear runs.
    fx.flash({255, 0, 0, 90}, 0.25f);

    fx.clear();

    EXPECT_TRUE(fx.particles.empty());
    EXPECT_TRUE(fx.texts.empty());
    EXPECT_TRUE(fx.pending.empty());
    EXPECT_EQ(fx.camera.shake_offset, (yox::Vec2<float>{}));
    EXPECT_FLOAT_EQ(fx.camera.shake_intensity, 0.0f);
    EXPECT_EQ(fx.camera.position, (yox::Vec2<float>{}));
    EXPECT_FLOAT_EQ(fx.flash_timer, 0.0f);
    // Clear stops the flash timer but keeps its colour and duration.
    EXPECT_EQ(fx.flash_color, (yox::Color{255, 0, 0, 90}));
    EXPECT_FLOAT_EQ(fx.flash_duration, 0.25f);
}

TEST(Effects, MuzzleFlashAndSmokePuffEmitTheirCounts) {
    ScriptedRandom random;
    Effects fx;
    std::size_t before = random.draws;
    fx.muzzle_flash({0, 0}, 0.0f);
    EXPECT_EQ(fx.particles.size(), 3u);
    // Three particles at three draws each.
    EXPECT_EQ(random.draws - before, 9u);
    EXPECT_FLOAT_EQ(fx.particles[0].life, 0.06f);
    before = random.draws;
    random.push_unit(0.5f);   // vx 0
    random.push_unit(0.25f);  // vy -50
    fx.smoke_puff({5.0f, 5.0f});
    EXPECT_EQ(fx.particles.size(), 4u);
    // The smoke puff makes one particle from five draws; a unit of 0.5 gives no sideways speed, so
    // the x range is centred on zero.
    EXPECT_EQ(random.draws - before, 5u);
    EXPECT_FLOAT_EQ(fx.particles[3].vel.x, 0.0f);
    EXPECT_FLOAT_EQ(fx.particles[3].vel.y, -50.0f);
}

// ---- drawing, on a real renderer ----

class EffectsDrawing : public ::testing::Test {
protected:
    // One engine start is shared by the whole suite.
    static void SetUpTestSuite() { test_support::start_engine(); }

    // Draws on black and reads one pixel back.
    template <typename Draw>
    yox::Color drawn_pixel(Draw draw, int x, int y) {
        const Frame frame = Frame::of(draw);
        EXPECT_FALSE(frame.pixels.empty());
        // An empty frame already fails the check above; returning a default colour avoids reading
        // pixels that are not there.
        return frame.pixels.empty() ? yox::Color{} : frame.at(x, y);
    }
};

TEST_F(EffectsDrawing, ParticleColoursBlendRoundedAndSizesShrink) {
    Effects fx;
    Effects::Particle p;
    p.pos = {100.0f, 100.0f};
    p.life = 0.5f;
    p.max_life = 1.0f;
    p.size = 10.0f;
    p.end_size = 30.0f;  // side 20 half way
    p.color = {0, 0, 0, 255};
    p.end_color = {255, 255, 255, 255};
    // Half its life is gone, so t = 0.5: the colour is 0 + 255 × 0.5 and the side is 10 + 20 × 0.5
    // = 20. The particle then spans x 90 to 110, so 109 is inside and 111 outside.
    fx.add(p);
    // 127.5 rounds away from zero.
    EXPECT_EQ(drawn_pixel([&] { fx.draw_particles(); }, 109, 100),
              (yox::Color{128, 128, 128, 255}));
    EXPECT_EQ(drawn_pixel([&] { fx.draw_particles(); }, 111, 100), (yox::Color{0, 0, 0, 255}));
}

TEST_F(EffectsDrawing, ParticlesBelowHalfAPixelAreSkippedAndOnesWithoutLifetimeStillDraw) {
    Effects fx;
    Effects::Particle tiny;
    tiny.pos = {50.5f, 50.5f};
    tiny.life = 0.9f;
    tiny.max_life = 1.0f;
    tiny.size = 0.4f;
    tiny.end_size = 0.4f;
    tiny.color = tiny.end_color = {255, 255, 255, 255};
    fx.add(tiny);
    EXPECT_EQ(drawn_pixel([&] { fx.draw_particles(); }, 50, 50), (yox::Color{0, 0, 0, 255}));
    // Being skipped when drawn does not remove the particle.
    fx.update(0.01f);
    EXPECT_EQ(fx.particles.size(), 1u);  // skipped, still alive

    Effects born_dead;
    Effects::Particle odd;
    odd.pos = {200.0f, 200.0f};
    odd.life = 0.0f;
    odd.max_life = 0.0f;  // no caller makes one; drawn as born instead of dividing by zero
    odd.size = 6.0f;
    odd.end_size = 0.0f;
    odd.color = {255, 0, 0, 255};
    odd.end_color = {0, 0, 255, 255};
    born_dead.add(odd);
    // With max_life 0 the particle is drawn in its start colour, red, at its start size.
    EXPECT_EQ(drawn_pixel([&] { born_dead.draw_particles(); }, 200, 200),
              (yox::Color{255, 0, 0, 255}));
}

TEST_F(EffectsDrawing, TheFlashFadesLinearlyFromItsAlpha) {
    Effects fx;
    fx.flash({255, 0, 0, 90}, 0.25f);
    // Red at alpha 90 over black reads back as r 90, the flash alpha itself.
    EXPECT_EQ(drawn_pixel([&] { fx.draw_flash(); }, 10, 10).r, 90);
    fx.update(0.125f);
    // Half of the 0.25 s gone halves the alpha to 45.
    EXPECT_EQ(drawn_pixel([&] { fx.draw_flash(); }, 10, 10).r, 45);
    fx.update(0.2f);
    // 0.2 s more passes the end; the timer stops at zero and the flash is no longer drawn.
    EXPECT_EQ(drawn_pixel([&] { fx.draw_flash(); }, 10, 10), (yox::Color{0, 0, 0, 255}));

    Effects none;
    // A zero-length flash draws nothing.
    none.flash({255, 255, 255, 255}, 0.0f);
    EXPECT_EQ(drawn_pixel([&] { none.draw_flash(); }, 10, 10), (yox::Color{0, 0, 0, 255}));
}

TEST(EffectsText, TextsFadeOverTheLastFortyPercentInTheirFont) {
    struct Drawn {
        std::string font;
        yox::Color color;
        float offset;
        yox::TextJustify justify;
    };
    std::vector<Drawn> drawn;
    // The sink captures the font, colour, justification and offset of each text draw call, and
    // reset is called right after drawing.
    gfx::testing::set_text_sink([&](const std::string& font, const std::string&,
                                    const yox::Vec2<float>&, yox::Color color,
                                    yox::TextJustify justify, float offset) {
        drawn.push_back({font, color, offset, justify});
    });
    Effects fx;
    fx.float_text({0, 0}, "+100", {10, 20, 30, 7}, false);
    fx.float_text({0, 0}, "1UP!", {120, 255, 120, 255}, true);
    fx.texts[0].timer = 0.18f;  // half of 0.4 x 0.9: 127.5 truncated
    fx.texts[1].timer = 0.96f;  // still in the opaque 60 %
    fx.draw_text();
    gfx::testing::reset();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].font, "font_s");
    // Small texts use font_s with offset 2, and large ones use font_l with offset 3.
    EXPECT_FLOAT_EQ(drawn[0].offset, 2.0f);
    // Alpha comes from the fade alone: the RGB is kept, but the colour's own alpha of 7 is not
    // carried over.
    EXPECT_EQ(drawn[0].color, (yox::Color{10, 20, 30, 127}));
    EXPECT_EQ(drawn[0].justify, yox::TextJustify::CENTER);
    EXPECT_EQ(drawn[1].font, "font_l");
    EXPECT_FLOAT_EQ(drawn[1].offset, 3.0f);
    // 0.96 is above 40 % of 1.6, which is 0.64, so the large text is still fully opaque.
    EXPECT_EQ(drawn[1].color.a, 255);
}

}  // namespace
