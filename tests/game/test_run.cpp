// A whole run played by an autopilot, without a renderer: it walks under the nearest
// helicopter, jumps now and then, dashes away from enemy shots and fires at its target,
// for several simulated minutes, while the world's invariants are checked every step.
#include "game/controls.h"
#include "game/world.h"

#include "engine/action.h"
#include "engine/input.h"
#include "../support/game_fakes.h"

#include "../support/autopilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using game_fakes::FixedTextures;
using game_fakes::ScriptedRandom;
using game_fakes::SoundLog;

namespace {

using namespace yox::input;

constexpr float DT = 0.008f;
constexpr auto key_a = static_cast<SDL_Scancode>(Key::A);
constexpr auto key_d = static_cast<SDL_Scancode>(Key::D);
constexpr auto key_w = static_cast<SDL_Scancode>(Key::W);
constexpr auto key_shift = static_cast<SDL_Scancode>(Key::LSHIFT);

struct Autopilot {
    bool left = false, right = false, jump = false, dash = false, fire = false;
    int step = 0;

    static void hold(SDL_Scancode key, bool& held, bool want) {
        if (want && !held) _key_down(key, false);
        if (!want && held) _key_up(key);
        held = want;
    }

    // One step of input, fed through the hooks as the pump would.
    void drive(const World& world) {
        reset();
        const yox::Vec2<float> centre = world.player.pos + yox::Vec2<float>{24.5f, 22.5f};
        const Helicopter* target = test_support::nearest_helicopter(world, centre.x);
        bool threatened = false;
        for (const Bullet& b : world.bullets)
            if (!b.from_player && std::fabs(b.pos.x - centre.x) < 60.0f && b.pos.y > centre.y - 120.0f)
                threatened = true;
        const float goal = target ? target->pos.x : 512.0f;
        hold(key_a, left, goal < centre.x - 40.0f);
        hold(key_d, right, goal > centre.x + 40.0f);
        hold(key_w, jump, step % 90 < 20);
        hold(key_shift, dash, threatened && step % 50 == 0);
        const yox::Vec2<float> aim = target ? target->pos : yox::Vec2<float>{512.0f, 100.0f};
        _mouse_motion(aim.x, aim.y, 0.0f, 0.0f);
        if (!fire && target) _mouse_button_down(1);
        if (fire && !target) _mouse_button_up(1);
        fire = target != nullptr;
        update_actions();
        ++step;
    }
};

class AutopilotRun : public ::testing::Test {
protected:
    void SetUp() override {
        controls::bind();
        world.reset(0);
    }
    void TearDown() override { clear_actions(); }

    SoundLog sounds;
    FixedTextures textures;
    ScriptedRandom random;
    World world;
};

TEST_F(AutopilotRun, SeveralMinutesKeepTheWorldsInvariants) {
    Autopilot pilot;
    const int minutes = 4;
    const int steps = minutes * 60 * 125;
    int last_wave = world.wave;
    int clears = 0, kills = 0, played = 0;
    for (int i = 0; i < steps && !world.game_over; ++i, ++played) {
        const int score = world.score;
        const WaveState state = world.state;
        const std::size_t helicopters_before = world.helicopters.size();
        pilot.drive(world);
        world.update(DT);

        ASSERT_GE(world.score, score) << "step " << i;
        ASSERT_GE(world.high_score, world.score);
        ASSERT_LE(world.lives, 5);
        ASSERT_GE(world.lives, 0);
        ASSERT_LE(world.effects.particles.size(), 2500u);
        ASSERT_GE(world.player.pos.x, 0.0f);
        ASSERT_LE(world.player.pos.x, 975.0f);
        ASSERT_LE(world.player.pos.y, 715.0f);
        ASSERT_GE(world.player.hp, 0.0f);
        ASSERT_LE(world.player.hp, 100.0f);
        for (const Helicopter& h : world.helicopters) ASSERT_GT(h.hp, 0.0f);
        // The wave moves on only through its clear, one at a time.
        ASSERT_TRUE(world.wave == last_wave || world.wave == last_wave + 1);
        if (world.wave != last_wave) {
            ASSERT_EQ(state, WaveState::CLEARED);
        }
        last_wave = world.wave;
        // Every clear pays its bonus in the step it happens.
        if (state == WaveState::ACTIVE && world.state == WaveState::CLEARED) {
            ++clears;
            ASSERT_GE(world.score - score, 1000 * world.wave) << "wave " << world.wave;
        }
        if (world.helicopters.size() < helicopters_before) ++kills;
    }
    RecordProperty("steps", played);
    RecordProperty("game_over", world.game_over ? 1 : 0);
    RecordProperty("waves_cleared", clears);
    RecordProperty("kills", kills);
    RecordProperty("score", world.score);
    // The pilot is good enough to get somewhere: it clears the first waves.
    EXPECT_GE(clears, 2);
    EXPECT_GT(world.score, 0);
    EXPECT_LE(sounds.count("gameover"), 1);
}

}  // namespace
