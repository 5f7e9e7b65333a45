// A whole run played by an autopilot, without a renderer: it walks under the nearest
// helicopter, jumps now and then, dashes away from enemy shots and fires at its target,
// for several simulated minutes, while the world's invariants are checked every step.
#include "game/controls.h"
#include "game/world.h"
#include "tests/support/allocation_count.h"  // replaces operator new for this program
#include "tests/support/autopilot.h"
#include "tests/support/game_fakes.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using game_fakes::FixedTextures;
using game_fakes::ScriptedRandom;
using game_fakes::SoundLog;

namespace {

using test_support::Autopilot;

constexpr float DT = 0.008f;

class AutopilotRun : public ::testing::Test {
protected:
    void SetUp() override {
        controls::bind();
        world.reset(0);
    }
    void TearDown() override { yox::input::clear_actions(); }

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

// Once the run is warm, steps allocate nothing: the vectors keep their room across erasures
// and no text is built on the heap. The sound log is left out, as it allocates itself.
TEST_F(AutopilotRun, SteadyPlayAllocatesNothingOnceWarm) {
    audio::testing::set_backend({[](const std::string&, float, const yox::sound::PlayOptions&) {
                                     return yox::sound::SoundHandle{};
                                 },
                                 [](yox::sound::Bus, float, float, float) {}});
    Autopilot pilot;
    const int warm_up = 60 * 125;
    const int counted = 10 * 60 * 125;
    for (int i = 0; i < warm_up; ++i) {
        pilot.drive(world);
        world.update(DT);
    }
    const int first_wave = world.wave;
    long allocations = 0;
    int allocating_steps = 0;
    int first_allocating_step = -1;
    for (int i = 0; i < counted && !world.game_over; ++i) {
        pilot.drive(world);
        const long before = test_support::get_allocation_count();
        world.update(DT);
        const long made = test_support::get_allocation_count() - before;
        allocations += made;
        if (made > 0 && first_allocating_step < 0) first_allocating_step = i;
        allocating_steps += made > 0 ? 1 : 0;
    }
    RecordProperty("waves", world.wave - first_wave);
    EXPECT_EQ(allocations, 0) << allocating_steps << " steps allocated, the first at step "
                              << first_allocating_step << " after the warm-up";
    // The counted stretch was real play: waves went by.
    EXPECT_GE(world.wave - first_wave, 3);
}

}  // namespace
