/*
 * Tests the Player one fixed step at a time against a real World that owns it. The fixture binds
 * controls and feeds input through the engine's internal event functions. Its step runs the same
 * order as the core: update_actions, then player.update, then reset. It records played sounds in a
 * log and supplies queued random draws, so expected angles and counts can be computed exactly.
 * Tests cover movement, jumps, dashing, aiming, the fire table, being hurt, the laser and powers.
 * Two derived fixtures add drawing, which needs the engine and textures, and real gamepads, which
 * go through SDL virtual joysticks.
 */
#include "engine/action.h"
#include "engine/assets.h"
#include "engine/core.h"
#include "engine/input.h"
#include "engine/internal.h"
#include "game/controls.h"
#include "game/entities.h"
#include "game/player.h"
#include "game/world.h"
#include "platform/testing.h"
#include "tests/support/engine_start.h"
#include "tests/support/game_fakes.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using yox::Color;
using yox::Vec2;
using namespace yox::input;

// Many expected speeds are written as a base value plus 2400 * DT because gravity of 2400 px/s² is
// already added in the same step. With DT 0.008 s, that is 19.2 px/s per step.
constexpr float DT = 0.008f;
constexpr float PI = std::numbers::pi_v<float>;

// Steps of DT until a timer set to `seconds` has run out, counted as the game counts them.
int steps_until_out(float seconds) {
    int n = 0;
    while (seconds > 0.0f) {
        seconds -= DT;
        ++n;
    }
    return n;
}

// player is a reference into world, so world must be declared first. Each test uses a fresh world,
// a fresh sound log and a fresh random queue.
struct PlayerTest : ::testing::Test {
    World world;
    Player& player = world.player;
    game_fakes::SoundLog sounds;
    game_fakes::ScriptedRandom random;

    void SetUp() override {
        controls::bind();
        release_all();
        // Aim along the gun's own height to the right unless a test says otherwise.
        point_mouse({1000.0f, 735.5f});
        player.reset();
    }

    void TearDown() override { release_all(); }

    // Releases every bound key and both mouse buttons, then runs update_actions and reset. This
    // way no held input or press edge carries over into the next test.
    void release_all() {
        for (Key k : {Key::A, Key::D, Key::LEFT, Key::RIGHT, Key::W, Key::SPACE, Key::UP,
                      Key::LSHIFT, Key::RSHIFT})
            release(k);
        _mouse_button_up(static_cast<std::uint8_t>(MouseButton::LEFT));
        _mouse_button_up(static_cast<std::uint8_t>(MouseButton::RIGHT));
        update_actions();
        reset();
    }

    static void press(Key k) { _key_down(static_cast<SDL_Scancode>(k), false); }
    static void release(Key k) { _key_up(static_cast<SDL_Scancode>(k)); }
    static void hold_fire() { _mouse_button_down(static_cast<std::uint8_t>(MouseButton::LEFT)); }
    static void release_fire() { _mouse_button_up(static_cast<std::uint8_t>(MouseButton::LEFT)); }
    static void point_mouse(Vec2<float> at) { _mouse_motion(at.x, at.y, 0.0f, 0.0f); }

    // One game step as the core runs it: the events above, the actions, the update, then the edges
    // clear.
    void step(float dt = DT) {
        update_actions();
        player.update(dt, world);
        reset();
    }

    // Particle colours tell the effects apart in these tests: white for the air jump, orange for
    // landing dust, light blue for a dash and red for a hit.
    int particles_of(Color color) const {
        int n = 0;
        for (const Effects::Particle& p : world.effects.particles) n += p.color == color;
        return n;
    }
    std::vector<Bullet> player_bullets() const {
        std::vector<Bullet> out;
        for (const Bullet& b : world.bullets)
            if (b.from_player) out.push_back(b);
        return out;
    }
};

// A dead player's update leaves the power timers and invuln unchanged but still fades the
// afterimages, by DT each step. respawn restores the player's body and grants 2.5 s of
// invulnerability, but it keeps the powers and afterimages. reset clears all of them.
TEST_F(PlayerTest, ResetStartsARunAndRespawnKeepsPowersAndAfterimages) {
    EXPECT_EQ(Player{}.pos, (Vec2<float>{0.0f, 0.0f}));

    player.hp = 12.0f;
    player.jumps = 0;
    player.on_ground = false;
    player.power_timers[static_cast<int>(PickupType::SPREAD_SHOT)] = 5.0f;
    player.ghosts.push_back({{10.0f, 20.0f}, 0.2f, true});
    player.alive = false;
    player.invuln = 0.3f;

    // A dead player's timers stand still; only the afterimages fade.
    press(Key::D);
    step();
    EXPECT_EQ(player.power_timers[static_cast<int>(PickupType::SPREAD_SHOT)], 5.0f);
    EXPECT_FLOAT_EQ(player.invuln, 0.3f);
    ASSERT_EQ(player.ghosts.size(), 1u);
    EXPECT_FLOAT_EQ(player.ghosts[0].life, 0.2f - DT);

    player.respawn();
    EXPECT_TRUE(player.alive);
    // x 487.5 is the standing player's left edge, 24.5 px left of the centre at x 512.
    EXPECT_EQ(player.pos, (Vec2<float>{487.5f, 715.0f}));
    EXPECT_EQ(player.hp, 100.0f);
    EXPECT_EQ(player.jumps, 2);
    EXPECT_TRUE(player.on_ground);
    EXPECT_EQ(player.invuln, 2.5f);
    EXPECT_EQ(player.power_timers[static_cast<int>(PickupType::SPREAD_SHOT)], 5.0f);
    EXPECT_EQ(player.ghosts.size(), 1u);

    player.reset();
    EXPECT_EQ(player.invuln, 0.0f);
    EXPECT_TRUE(player.ghosts.empty());
    for (float t : player.power_timers) EXPECT_EQ(t, 0.0f);
}

// jumps counts down from 2. The ground jump sets -820 px/s with no particles. The air jump sets
// -720 px/s and puts 8 white particles at the feet. A third press only gets gravity. Only the two
// real jumps play "jump", each at volume 0.5.
TEST_F(PlayerTest, ThreeJumpPressesGiveTwoJumps) {
    press(Key::SPACE);
    step();
    EXPECT_FLOAT_EQ(player.vel.y, -820.0f + 2400.0f * DT);
    EXPECT_EQ(player.jumps, 1);
    EXPECT_FALSE(player.on_ground);
    EXPECT_EQ(particles_of({255, 255, 255, 255}), 0);
    release(Key::SPACE);
    step();

    // The feet are taken before the step, because the particles appear where the jump started, not
    // where it moved to.
    const Vec2<float> feet = player.pos + Vec2<float>{24.5f, 45.0f};
    press(Key::SPACE);
    step();
    EXPECT_FLOAT_EQ(player.vel.y, -720.0f + 2400.0f * DT);
    EXPECT_EQ(player.jumps, 0);
    ASSERT_EQ(particles_of({255, 255, 255, 255}), 8);
    EXPECT_EQ(world.effects.particles.back().pos, feet);
    release(Key::SPACE);
    step();

    const float rising = player.vel.y;
    press(Key::SPACE);
    step();
    EXPECT_FLOAT_EQ(player.vel.y, rising + 2400.0f * DT);
    EXPECT_EQ(player.jumps, 0);
    EXPECT_EQ(sounds.count("jump"), 2);
    for (const auto& s : sounds.played) EXPECT_FLOAT_EQ(s.options.volume, 0.5f);
}

// Releasing the jump caps the rising speed at -300, and gravity then gives -280.8. Held, the speed
// only gains gravity: -820 + 19.2 + 19.2 = -780.8.
TEST_F(PlayerTest, ATappedJumpRisesAtMostAt300WhileAHeldOneKeepsItsSpeed) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "tapped");
        player.reset();
        press(Key::SPACE);
        step();
        if (!held) release(Key::SPACE);
        step();
        const float expected =
            held ? (-820.0f + 2400.0f * DT) + 2400.0f * DT : -300.0f + 2400.0f * DT;
        EXPECT_FLOAT_EQ(player.vel.y, expected);
        release(Key::SPACE);
        step();
    }
}

// Starting at y 714 with vel.y set one gravity step below the landing speed, this step reaches the
// ground at 715 at exactly that speed. Dust appears only for a landing faster than 600 px/s from
// the air. Every landing snaps y to 715, zeroes the fall speed and restores both jumps.
TEST_F(PlayerTest, OnlyAHardLandingRaisesDust) {
    // A step of 2^-7 s makes gravity add exactly 18.75 px/s, so the landing speed is exact.
    constexpr float step_time = 0.0078125f;
    struct Row {
        bool was_on_ground;
        float landing_speed;
        int dust;
    };
    for (const Row row : {Row{false, 600.0f, 0}, Row{false, 601.0f, 6}, Row{true, 700.0f, 0}}) {
        SCOPED_TRACE(row.landing_speed);
        world.effects.particles.clear();
        player.reset();
        player.pos.y = 714.0f;
        player.on_ground = row.was_on_ground;
        player.jumps = 0;
        player.vel.y = row.landing_speed - 2400.0f * step_time;
        step(step_time);
        EXPECT_EQ(particles_of({230, 120, 40, 255}), row.dust);
        EXPECT_EQ(player.pos.y, 715.0f);
        EXPECT_EQ(player.vel.y, 0.0f);
        EXPECT_TRUE(player.on_ground);
        EXPECT_EQ(player.jumps, 2);
    }
}

// Aiming at x 100 makes the dash go left at 1150 px/s. The dash empties the ready gauge, plays
// "jump" at volume 0.6 and gives 10 light-blue particles. Each of its 20 steps adds one
// afterimage, including the first step.
TEST_F(PlayerTest, DashFacingLeftLastsItsStepsWithOneAfterimageEach) {
    point_mouse({100.0f, 700.0f});
    press(Key::LSHIFT);
    step();
    release(Key::LSHIFT);
    EXPECT_TRUE(player.facing_left);
    EXPECT_EQ(player.vel.x, -1150.0f);
    EXPECT_EQ(player.get_dash_ready(), 0.0f);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].key, "jump");
    EXPECT_FLOAT_EQ(sounds.played[0].options.volume, 0.6f);
    EXPECT_EQ(particles_of({160, 230, 255, 255}), 10);

    const int dash_steps = steps_until_out(0.16f);
    EXPECT_EQ(dash_steps, 20);
    for (int i = 2; i <= dash_steps; ++i) {
        step();
        ASSERT_EQ(player.vel.x, -1150.0f) << "step " << i;
        ASSERT_EQ(player.ghosts.size(), static_cast<std::size_t>(i));
    }
    // 20 steps at -1150 px/s move the player 184 px, from 487.5 to 303.5.
    EXPECT_NEAR(player.pos.x, 487.5f - 1150.0f * DT * static_cast<float>(dash_steps), 1e-3f);
    EXPECT_EQ(player.pos.y, 715.0f);

    // The first step after the dash brakes twice on the ground: -1150 + 2 × 25.6 = -1098.8. The
    // afterimages stop growing.
    step();
    EXPECT_FLOAT_EQ(player.vel.x, -1150.0f + 2.0f * 3200.0f * DT);
    EXPECT_EQ(player.ghosts.size(), static_cast<std::size_t>(dash_steps));
}

// A press made during the cooldown is dropped, not saved. The dash only starts on a press made
// after the gauge is full again.
TEST_F(PlayerTest, ADashPressDuringTheCooldownIsLost) {
    press(Key::LSHIFT);
    step();
    release(Key::LSHIFT);
    // The step caps stop the test from hanging if a timer never runs out.
    for (int steps = 0; player.dash_timer > 0.0f; ++steps) {
        ASSERT_LT(steps, 100);
        step();
    }
    ASSERT_GT(player.dash_cooldown, 0.0f);

    press(Key::RSHIFT);
    step();
    release(Key::RSHIFT);
    EXPECT_LE(player.dash_timer, 0.0f);
    EXPECT_EQ(sounds.count("jump"), 1);

    for (int steps = 0; player.dash_cooldown > 0.0f; ++steps) {
        ASSERT_LT(steps, 200);
        EXPECT_LT(player.get_dash_ready(), 1.0f);
        step();
    }
    EXPECT_EQ(player.get_dash_ready(), 1.0f);
    EXPECT_LE(player.dash_timer, 0.0f) << "the lost press must not start a dash later";

    press(Key::LSHIFT);
    step();
    EXPECT_GT(player.dash_timer, 0.0f);
    EXPECT_EQ(player.vel.x, 1150.0f);
}

// On the ground, the brake is 25.6 px/s per step. Above the speed reached by steering, the speed
// drops by two brakes: 1150 becomes 1098.8. From 410 it drops by only one, to 384.4. Speeds near
// zero snap to 0. In the air, the speed brakes once above 300 and keeps 300. Steering right cuts
// 1150 down to 400. Starting from rest, steering gains 33.6 on the ground and 20.8 in the air.
TEST_F(PlayerTest, RunningAccelerationAndBrakingAboveAndBelowRunningSpeed) {
    struct Row {
        const char* name;
        bool on_ground;
        float vx;
        bool steer_right;
        float expected;
    };
    const float brake = 3200.0f * DT;
    const Row rows[] = {
        {"ground, dash leftover", true, 1150.0f, false, 1150.0f - brake - brake},
        {"ground, just above run speed", true, 410.0f, false, 410.0f - brake},
        {"ground, leftward leftover", true, -1150.0f, false, -1150.0f + brake + brake},
        {"ground, nearly still", true, 20.0f, false, 0.0f},
        {"air, above run speed", false, 1150.0f, false, 1150.0f - brake},
        {"air, at run speed", false, 300.0f, false, 300.0f},
        {"ground, steering cuts a dash", true, 1150.0f, true, 400.0f},
        {"ground, from rest", true, 0.0f, true, 4200.0f * DT},
        {"air, from rest", false, 0.0f, true, 2600.0f * DT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        player.reset();
        player.on_ground = row.on_ground;
        // Rows in the air are raised to y 500 so the step cannot land them.
        if (!row.on_ground) player.pos.y = 500.0f;
        player.vel.x = row.vx;
        if (row.steer_right) press(Key::D);
        step();
        release(Key::D);
        EXPECT_FLOAT_EQ(player.vel.x, row.expected);
    }
}

// The step clamps x to the range [0, 975] and zeroes the speed when it hits a bound. A 3 px move
// from 2 or from 973 would pass the bound.
TEST_F(PlayerTest, SideBoundsStopThePlayer) {
    player.pos.x = 2.0f;
    player.vel.x = -400.0f;
    press(Key::A);
    step();
    EXPECT_EQ(player.pos.x, 0.0f);
    EXPECT_EQ(player.vel.x, 0.0f);
    release(Key::A);

    player.pos.x = 973.0f;
    player.vel.x = 400.0f;
    press(Key::D);
    step();
    EXPECT_EQ(player.pos.x, 975.0f);
    EXPECT_EQ(player.vel.x, 0.0f);
}

// Each row first sets facing the wrong way, to show that the step itself turns the player toward
// the aim. One pixel left of the gun origin gives π and faces left.
TEST_F(PlayerTest, MouseAimIsMeasuredFromTheGunOrigin) {
    // The gun origin of the standing player is (512, 735.5).
    struct Row {
        Vec2<float> mouse;
        float aim;
        bool facing_left;
    };
    const Row rows[] = {
        {{512.0f, 735.5f}, 0.0f, false},
        {{512.0f, 535.5f}, -PI / 2.0f, false},
        {{511.0f, 735.5f}, PI, true},
        {{612.0f, 835.5f}, PI / 4.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.mouse.x << ", " << row.mouse.y);
        player.facing_left = !row.facing_left;
        point_mouse(row.mouse);
        step();
        EXPECT_FLOAT_EQ(player.aim_angle, row.aim);
        EXPECT_EQ(player.facing_left, row.facing_left);
    }
}

TEST_F(PlayerTest, FireTableOverPowerCombinations) {
    struct Row {
        const char* name;
        bool rapid, ricochet, spread;
        std::vector<float> offsets;
        int bounces;
        float life;
        float cooldown;
        int cooldown_steps;
        float volume;
    };
    const Row rows[] = {
        {"plain", false, false, false, {0.0f}, 0, 1.5f, 0.17f, 22, 0.5f},
        {"rapid", true, false, false, {0.0f}, 0, 1.5f, 0.065f, 9, 0.35f},
        {"ricochet", false, true, false, {0.0f}, 3, 3.0f, 0.17f, 22, 0.5f},
        {"spread", false, false, true, {-0.14f, 0.0f, 0.14f}, 0, 1.5f, 0.17f, 22, 0.5f},
        {"spread and rapid", true, false, true, {-0.14f, 0.0f, 0.14f}, 0, 1.5f, 0.065f, 9, 0.35f},
        {"all three", true, true, true, {-0.14f, 0.0f, 0.14f}, 3, 3.0f, 0.065f, 9, 0.35f},
    };
    // Jitter only applies with rapid fire, at -0.04 + 0.08u for each bullet in turn. These draws
    // give jitters of -0.04, +0.032 and -0.02.
    const float jitter_draws[] = {0.0f, 0.9f, 0.25f};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        player.reset();
        world.bullets.clear();
        sounds.played.clear();
        player.power_timers[static_cast<int>(PickupType::RAPID_FIRE)] = row.rapid ? 5.0f : 0.0f;
        player.power_timers[static_cast<int>(PickupType::RICOCHET)] = row.ricochet ? 5.0f : 0.0f;
        player.power_timers[static_cast<int>(PickupType::SPREAD_SHOT)] = row.spread ? 5.0f : 0.0f;
        point_mouse({800.0f, 300.0f});
        random.queue.clear();
        for (float u : jitter_draws) random.push_unit(u);
        hold_fire();
        step();

        const std::vector<Bullet> shots = player_bullets();
        ASSERT_EQ(shots.size(), row.offsets.size());
        const Vec2<float> tip = player.get_gun_tip();
        for (std::size_t i = 0; i < shots.size(); ++i) {
            const Bullet& b = shots[i];
            const float jitter = row.rapid ? -0.04f + 0.08f * jitter_draws[i] : 0.0f;
            EXPECT_NEAR(std::atan2(b.vel.y, b.vel.x), player.aim_angle + row.offsets[i] + jitter,
                        1e-5f);
            EXPECT_NEAR(std::hypot(b.vel.x, b.vel.y), 950.0f, 1e-3f);
            EXPECT_EQ(b.pos, tip);
            EXPECT_EQ(b.radius, 3.0f);
            EXPECT_EQ(b.damage, 10.0f);
            EXPECT_EQ(b.bounces, row.bounces);
            EXPECT_EQ(b.life, row.life);
            EXPECT_TRUE(b.from_player);
            EXPECT_TRUE(b.alive);
        }
        EXPECT_EQ(player.fire_cooldown, row.cooldown);
        ASSERT_EQ(sounds.count("shoot"), 1);
        EXPECT_FLOAT_EQ(sounds.played.back().options.volume, row.volume);
        EXPECT_EQ(sounds.played.back().x, tip.x);

        // The loop counts steps until the held fire adds a second volley. Bullets live at least
        // 1.5 s, so none disappear during the count.
        int steps = 0;
        while (player_bullets().size() == row.offsets.size() && steps < 100) {
            step();
            ++steps;
        }
        EXPECT_EQ(steps, row.cooldown_steps);
        EXPECT_EQ(player_bullets().size(), 2 * row.offsets.size());
        release_fire();
        step();
    }
}

// Each of these cases (a dead player, an invulnerable one, a dashing one) makes hurt return false
// and change nothing: no damage, no knockback, no combo loss, no effect and no sound.
TEST_F(PlayerTest, RefusedHitsChangeNothing) {
    struct Row {
        const char* name;
        bool alive;
        float invuln;
        float dash_timer;
    };
    for (const Row row : {Row{"dead", false, 0.0f, 0.0f}, Row{"invulnerable", true, 0.5f, 0.0f},
                          Row{"dashing", true, 0.0f, 0.1f}}) {
        SCOPED_TRACE(row.name);
        player.reset();
        player.alive = row.alive;
        player.invuln = row.invuln;
        player.dash_timer = row.dash_timer;
        player.hp = 50.0f;
        world.combo = 5;
        const std::size_t particles = world.effects.particles.size();
        EXPECT_FALSE(player.hurt(20.0f, world, {0.0f, 0.0f}));
        EXPECT_EQ(player.hp, 50.0f);
        EXPECT_EQ(player.vel, (Vec2<float>{0.0f, 0.0f}));
        EXPECT_EQ(player.invuln, row.invuln);
        EXPECT_TRUE(player.on_ground);
        EXPECT_EQ(world.combo, 5);
        EXPECT_EQ(world.lives, 3);
        EXPECT_EQ(world.effects.particles.size(), particles);
        EXPECT_TRUE(sounds.played.empty());
    }
}

// A source at or left of the centre pushes the player right, so x 512 itself counts as the left
// side. The upward push is -380. A hit costs 20 hp, grants 1 s of invulnerability, resets the
// combo and the perfect flag, flashes the screen red and plays "hurt" at volume 0.8.
TEST_F(PlayerTest, AHitKnocksThePlayerAwayFromItsSource) {
    // The standing player's centre is at x 512.
    struct Row {
        float from_x;
        float push;
    };
    for (const Row row : {Row{512.0f, 350.0f}, Row{511.0f, 350.0f}, Row{512.5f, -350.0f}}) {
        SCOPED_TRACE(row.from_x);
        player.reset();
        world.effects.particles.clear();
        world.combo = 5;
        world.perfect = true;
        sounds.played.clear();
        EXPECT_TRUE(player.hurt(20.0f, world, {row.from_x, 300.0f}));
        EXPECT_EQ(player.vel, (Vec2<float>{row.push, -380.0f}));
        EXPECT_FALSE(player.on_ground);
        EXPECT_EQ(player.hp, 80.0f);
        EXPECT_EQ(player.invuln, 1.0f);
        EXPECT_EQ(player.hurt_flash, 0.15f);
        EXPECT_EQ(world.combo, 0);
        EXPECT_FALSE(world.perfect);
        EXPECT_EQ(world.lives, 3);
        EXPECT_EQ(world.effects.flash_color, (Color{255, 0, 0, 90}));
        EXPECT_EQ(world.effects.flash_timer, 0.25f);
        EXPECT_EQ(particles_of({255, 60, 60, 255}), 14);
        ASSERT_EQ(sounds.count("hurt"), 1);
        EXPECT_FLOAT_EQ(sounds.played.back().options.volume, 0.8f);
    }
}

// 10 hp minus 25 stops at 0. The death turns the laser off, takes a life and sets the respawn
// timer to 2 s. The second hit is refused because the player is dead, even with invuln cleared, so
// the death counts only once.
TEST_F(PlayerTest, AFatalHitEndsTheLaserAndReportsTheDeathOnce) {
    player.power_timers[static_cast<int>(PickupType::LASER)] = 5.0f;
    player.set_laser(true);
    ASSERT_TRUE(player.laser_on);
    player.hp = 10.0f;

    EXPECT_TRUE(player.hurt(25.0f, world, {0.0f, 0.0f}));
    EXPECT_EQ(player.hp, 0.0f);
    EXPECT_FALSE(player.alive);
    EXPECT_FALSE(player.laser_on);
    EXPECT_EQ(world.lives, 2);
    EXPECT_EQ(world.respawn_timer, 2.0f);

    player.invuln = 0.0f;
    EXPECT_FALSE(player.hurt(25.0f, world, {0.0f, 0.0f}));
    EXPECT_EQ(world.lives, 2);
}

// The beam sets off the mine, and its blast kills the 20 hp player within the same step. The laser
// loop must not start again in later steps while fire stays held.
TEST_F(PlayerTest, ALaserThatKillsItsOwnPlayerLeavesItsLoopStopped) {
    // A landed mine on the beam, its blast point 89 px from the player's centre.
    world.spawn_mine({600.0f, 760.0f}, {});
    world.mines.back().landed = true;
    point_mouse({600.0f, 750.0f});
    player.hp = 20.0f;
    player.power_timers[static_cast<int>(PickupType::LASER)] = 5.0f;
    hold_fire();
    step();
    ASSERT_FALSE(world.mines.back().alive);
    ASSERT_FALSE(player.alive);
    EXPECT_FALSE(player.laser_on);
    EXPECT_EQ(sounds.count("laser_loop"), 1) << "the loop started by the press only";
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(sounds.count("laser_loop"), 1);
}

// The laser's 0.02 s lasts for two steps, falling to 0.012 and then 0.004. The third step reaches
// 0, turns the laser off and fires a normal shot in that same step. Only the two laser steps deal
// 150 × DT damage each. The first laser step plays "laser" at volume 0.4, followed by "laser_loop"
// at volume 0.3.
TEST_F(PlayerTest, TheLaserHandsOverToShotsWhenItsPowerRunsOutWhileFiring) {
    // A gunship across the beam, which runs right along the gun's height.
    world.helicopters.emplace_back(HeliType::GUNSHIP, 1);
    Helicopter& target = world.helicopters.back();
    target.pos = {800.0f, 735.5f};
    const float full = target.hp;

    player.power_timers[static_cast<int>(PickupType::LASER)] = 0.02f;
    hold_fire();
    step();
    EXPECT_TRUE(player.laser_on);
    EXPECT_TRUE(player_bullets().empty());
    ASSERT_GE(sounds.played.size(), 2u);
    EXPECT_EQ(sounds.played[0].key, "laser");
    EXPECT_FLOAT_EQ(sounds.played[0].options.volume, 0.4f);
    EXPECT_EQ(sounds.played[1].key, "laser_loop");
    EXPECT_FLOAT_EQ(sounds.played[1].options.volume, 0.3f);
    EXPECT_FLOAT_EQ(target.hp, full - 150.0f * DT);

    step();
    EXPECT_TRUE(player.laser_on);
    step();
    EXPECT_EQ(player.power_timers[static_cast<int>(PickupType::LASER)], 0.0f);
    EXPECT_FALSE(player.laser_on);
    EXPECT_EQ(player_bullets().size(), 1u) << "a normal shot in the same step";
    EXPECT_EQ(sounds.count("shoot"), 1);
    EXPECT_FLOAT_EQ(target.hp, full - 2.0f * (150.0f * DT));
    EXPECT_EQ(sounds.count("laser"), 1);
}

// Releasing fire stops the beam without firing a shot. The power timer still loses DT in each of
// the two steps.
TEST_F(PlayerTest, ReleasingFireTurnsTheLaserOffInTheSameStep) {
    player.power_timers[static_cast<int>(PickupType::LASER)] = 5.0f;
    hold_fire();
    step();
    ASSERT_TRUE(player.laser_on);
    release_fire();
    step();
    EXPECT_FALSE(player.laser_on);
    EXPECT_TRUE(player_bullets().empty());
    // Powers run out while the player stands still.
    EXPECT_FLOAT_EQ(player.power_timers[static_cast<int>(PickupType::LASER)], 5.0f - DT - DT);
}

// give_power adds a fixed amount to the power's timer. Health adds 35 and is capped at 100, so 50
// becomes 85 and 80 becomes 100. The laser gets +6, ricochet +10, rapid fire goes from 0 to 8 and
// spread from 0 to 10. heal is capped the same way as health.
TEST_F(PlayerTest, PowersExtendAndHealthIsCapped) {
    struct Row {
        PickupType type;
        float before;
        float after;
    };
    const Row rows[] = {
        {PickupType::HEALTH, 80.0f, 100.0f},    {PickupType::HEALTH, 50.0f, 85.0f},
        {PickupType::LASER, 2.0f, 8.0f},        {PickupType::LASER, 0.0f, 6.0f},
        {PickupType::RAPID_FIRE, 0.0f, 8.0f},   {PickupType::RICOCHET, 1.0f, 11.0f},
        {PickupType::SPREAD_SHOT, 0.0f, 10.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        player.reset();
        // The reference points at either hp or the power's timer, so one row layout covers both
        // kinds of pickup.
        float& value = row.type == PickupType::HEALTH
                           ? player.hp
                           : player.power_timers[static_cast<int>(row.type)];
        value = row.before;
        player.give_power(row.type);
        EXPECT_EQ(value, row.after);
        if (row.type != PickupType::HEALTH) {
            // Powers other than health leave hp unchanged.
            EXPECT_EQ(player.hp, 100.0f);
        }
    }
    player.reset();
    player.hp = 99.0f;
    player.heal(5.0f);
    EXPECT_EQ(player.hp, 100.0f);
}

// The laser's wobble takes one random draw per drawn frame, and none while the player is hidden.
struct PlayerDrawing : PlayerTest {
    // Starts the engine once for the suite and loads the three textures that draw uses.
    static void SetUpTestSuite() {
        test_support::start_engine();
        for (const char* key : {"player", "player_hurt", "laserbeam"})
            yox::assets::load_texture(std::string("assets/images/") + key + ".png", key);
    }
};

// The beam is drawn only when the body is drawn: the player must be alive, and while invulnerable
// the body blinks. An invuln of 0.05 s is hidden and 0.1 s is shown. A dash keeps the body shown.
// The afterimage added in every row shows that afterimages take no draws.
TEST_F(PlayerDrawing, TheBeamBlinksWithTheBodyButNotWhileDashing) {
    struct Row {
        const char* name;
        bool alive;
        bool laser;
        float invuln;
        float dash_timer;
        int draws;
    };
    const Row rows[] = {
        {"beam", true, true, 0.0f, 0.0f, 1},
        {"no beam", true, false, 0.0f, 0.0f, 0},
        {"blink, hidden", true, true, 0.05f, 0.0f, 0},
        {"blink, shown", true, true, 0.1f, 0.0f, 1},
        {"dashing does not blink", true, true, 0.05f, 0.1f, 1},
        {"dead", false, true, 0.0f, 0.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        player.reset();
        player.ghosts.push_back({{100.0f, 700.0f}, 0.2f, false});
        player.alive = row.alive;
        player.laser_on = row.laser;
        player.invuln = row.invuln;
        player.dash_timer = row.dash_timer;
        const std::size_t before = random.draws;
        player.draw();
        EXPECT_EQ(random.draws - before, static_cast<std::size_t>(row.draws));
    }
}

// Real pads through SDL's virtual joysticks.
struct PadPlayerTest : PlayerTest {
    // Filled in by attach_virtual_gamepad in SetUp.
    SDL_JoystickID pad = 0;

    // SDL's gamepad subsystem has to be running before a virtual pad can be attached.
    static void SetUpTestSuite() { ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)); }

    // The pump lets input register the new pad, so it is connected as controller 0 before any test
    // step.
    void SetUp() override {
        PlayerTest::SetUp();
        sdl3::seam::VirtualGamepad virtual_pad;
        ASSERT_TRUE(sdl3::seam::attach_virtual_gamepad(virtual_pad, &pad));
        yox::core::update();
        ASSERT_TRUE(is_controller_connected(0));
    }
    // The axes are centred before detaching. The pump then lets input see the detach before the
    // base teardown releases the keyboard and mouse.
    void TearDown() override {
        for (auto axis : {ControllerAxis::LEFTX, ControllerAxis::RIGHTX, ControllerAxis::RIGHTY})
            tilt(axis, 0.0f);
        sdl3::seam::detach_virtual_gamepad(pad);
        yox::core::update();
        PlayerTest::TearDown();
    }

    // Maps a deflection in [-1, 1] onto SDL's axis range, so 0.5 becomes 16383.5.
    void tilt(ControllerAxis axis, float value) {
        _controller_axis_motion(pad, static_cast<std::uint32_t>(axis), value * 32767.0f);
    }
    void button(ControllerButton b, bool down) {
        if (down) {
            _controller_button_down(pad, static_cast<std::uint32_t>(b));
        } else {
            _controller_button_up(pad, static_cast<std::uint32_t>(b));
        }
    }
};

// A stick at (-0.7, 0.7) points down-left, giving atan2 of about 3π/4, so the player faces left.
// The angle is compared with the stick value that input reports.
TEST_F(PadPlayerTest, TheRightStickAims) {
    tilt(ControllerAxis::RIGHTX, -0.7f);
    tilt(ControllerAxis::RIGHTY, 0.7f);
    step();
    const Vec2<float> stick = get_controller_stick(ANY_CONTROLLER, ControllerStick::RIGHT);
    ASSERT_LT(stick.x, 0.0f);
    EXPECT_FLOAT_EQ(player.aim_angle, std::atan2(stick.y, stick.x));
    EXPECT_NEAR(player.aim_angle, 3.0f * PI / 4.0f, 0.01f);
    EXPECT_TRUE(player.facing_left);
}

// With the right stick centred, moving on the D-pad aims the way of the movement: 0 for right, π
// for left. Standing still keeps the previous aim. Facing then follows the side the aim points to:
// 2.0 rad faces left, -1.0 rad faces right.
TEST_F(PadPlayerTest, ACentredStickFollowsMovementOrKeepsTheAim) {
    struct Row {
        const char* name;
        float aim_before;
        ControllerButton held;
        bool moving;
        float aim;
        bool facing_left;
    };
    const Row rows[] = {
        {"moving right", 2.0f, ControllerButton::DPAD_RIGHT, true, 0.0f, false},
        {"moving left", -1.0f, ControllerButton::DPAD_LEFT, true, PI, true},
        {"still, aim up-left", 2.0f, ControllerButton::NORTH, false, 2.0f, true},
        {"still, aim up-right", -1.0f, ControllerButton::NORTH, false, -1.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        player.reset();
        player.aim_angle = row.aim_before;
        player.facing_left = !row.facing_left;
        button(row.held, true);
        step();
        button(row.held, false);
        ASSERT_EQ(get_last_device(), InputDevice::CONTROLLER);
        EXPECT_FLOAT_EQ(player.aim_angle, row.aim);
        EXPECT_EQ(player.facing_left, row.facing_left);
        step();
    }
}

// The dash direction takes the left stick's action strength, which is between 0 and 1 here, so the
// dash speed is 1150 times that strength.
TEST_F(PadPlayerTest, AHalfDeflectedStickGivesASlowerDash) {
    tilt(ControllerAxis::LEFTX, 0.5f);
    button(ControllerButton::LEFT_SHOULDER, true);
    step();
    button(ControllerButton::LEFT_SHOULDER, false);
    const float move = get_action_strength("right");
    ASSERT_GT(move, 0.0f);
    ASSERT_LT(move, 1.0f);
    EXPECT_EQ(player.dash_dir, move);
    EXPECT_EQ(player.vel.x, 1150.0f * move);
}

}  // namespace
