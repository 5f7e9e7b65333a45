/*
 * Unit tests of World, the game's state, driven one fixed step at a time with a sound log, fixed
 * textures and scripted random draws standing in for the engine's services. Most tests reset the
 * world, put bullets, helicopters, mines or crates exactly where a rule is decided, then call
 * update, update_waves, update_collisions or a single method, and check the result. Timer lengths
 * are turned into step counts by steps_until_out, which subtracts in float the way the game does,
 * so a test lands on the exact step a timer runs out. The drawing tests render the head-up display
 * on a real renderer, recording each text call through a sink and keeping the frame's pixels for
 * exact colour checks.
 */
#include "engine/action.h"
#include "engine/assets.h"
#include "engine/core.h"
#include "engine/display.h"
#include "engine/draw.h"
#include "engine/input.h"
#include "engine/internal.h"
#include "game/controls.h"
#include "game/world.h"
#include "tests/support/engine_start.h"
#include "tests/support/frame.h"
#include "tests/support/game_fakes.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

using game_fakes::FixedTextures;
using game_fakes::ScriptedRandom;
using game_fakes::SoundLog;

namespace {

using test_support::Frame;

// One fixed step of 8 ms, 125 steps per simulated second; every step count below is derived from
// this value.
constexpr float DT = 0.008f;

// An upward player shot: 950 px/s up, radius 3, 10 damage and 1.5 s of life. Tests place it
// already overlapping its target so that the first collision pass decides the hit.
Bullet player_shot(yox::Vec2<float> pos) {
    Bullet b;
    b.pos = pos;
    b.vel = {0.0f, -950.0f};
    b.radius = 3.0f;
    b.damage = 10.0f;
    b.life = 1.5f;
    b.from_player = true;
    return b;
}

// An enemy shot that stays where it is put unless given a velocity: radius 5, 10 damage, 5 s of
// life. One hit therefore takes 10 hp, so a player left with 10 hp dies of it.
Bullet enemy_shot(yox::Vec2<float> pos, yox::Vec2<float> vel = {0.0f, 0.0f}) {
    Bullet b;
    b.pos = pos;
    b.vel = vel;
    b.radius = 5.0f;
    b.damage = 10.0f;
    b.life = 5.0f;
    b.from_player = false;
    return b;
}

// Builds a helicopter of a given kind and wave at pos with its hp set directly. cruise_y and
// target_y both take pos.y and entering is cleared, overriding what the constructor chose for
// these fields.
Helicopter heli_at(HeliType type, yox::Vec2<float> pos, float hp, int wave = 1) {
    Helicopter h(type, wave);
    h.pos = pos;
    h.cruise_y = h.target_y = pos.y;
    h.entering = false;
    h.hp = hp;
    return h;
}

// Steps of dt until a float timer started at t is at most 0, counted the way the game counts.
int steps_until_out(float t, float dt = DT) {
    int n = 0;
    // A loop and not ceil(t / dt), so that float rounding counts as it does in the game. For
    // example, 0.035 s of hit-stop takes 5 steps: 0.035 - 4 × 0.008 leaves 0.003, still above
    // zero.
    while (t > 0.0f) {
        t -= dt;
        ++n;
    }
    return n;
}

// Number of floating texts whose string equals text; used to check that an announcement appears
// exactly once.
int count_texts(const World& w, const std::string& text) {
    int n = 0;
    for (const FloatText& t : w.effects.texts) n += t.text == text ? 1 : 0;
    return n;
}

// Number of particles of exactly colour c; a way to tell one effect's particles apart from the
// others in the same world.
int count_colour(const World& w, yox::Color c) {
    int n = 0;
    for (const auto& p : w.effects.particles) n += p.color == c ? 1 : 0;
    return n;
}

// The gold used for the combo text and gauge, the steady health label, and the particles a wave
// clear makes.
constexpr yox::Color GOLD{255, 220, 60, 255};

// The fakes are declared before the world, so they exist when World is built and are destroyed
// after it.
class WorldTest : public ::testing::Test {
protected:
    // Every test begins at wave 1 in its intro with a high score of 0. This reset already plays
    // one "wave" sound, which the reset test counts.
    void SetUp() override { world.reset(0); }

    // The player's pos is the top-left of its 49 × 45 body, so pos is the centre minus (24.5,
    // 22.5). For example, a centre of (100, 737.5) gives pos (75.5, 715), where 715 is the y that
    // reset and the run invariants use for the ground.
    void put_player_centre(yox::Vec2<float> c) {
        world.player.pos = c - yox::Vec2<float>{24.5f, 22.5f};
    }
    // An active wave with nothing left to spawn, so that nothing appears on its own.
    void quiet_active_wave(int n = 2) {
        // start_wave leaves the wave in INTRO with a queue and a banner. Forcing ACTIVE and
        // emptying both gives a wave that clears only once the test's own helicopters are gone.
        // The default wave 2 pays a clear bonus of 2,000, or 4,000 while perfect.
        world.start_wave(n);
        world.state = WaveState::ACTIVE;
        world.spawn_queue.clear();
        world.banner_title.clear();
    }

    SoundLog sounds;
    FixedTextures textures;
    ScriptedRandom random;
    World world;
};

// ---- reset and per-step update ----

TEST_F(WorldTest, ResetStartsARunAtWaveOne) {
    // A World that was never reset is at wave 0 with no banner; reset is what starts the first
    // wave.
    World w;
    EXPECT_EQ(w.wave, 0);
    EXPECT_TRUE(w.banner_title.empty());
    w.score = 77;
    w.lives = 0;
    w.game_over = true;
    w.bullets.push_back(enemy_shot({1, 1}));
    // The capacity is kept to check that reset empties the bullets without giving back their
    // storage.
    const std::size_t capacity = w.bullets.capacity();
    w.reset(12345);
    EXPECT_EQ(w.wave, 1);
    EXPECT_EQ(w.state, WaveState::INTRO);
    EXPECT_FLOAT_EQ(w.state_timer, 2.2f);
    EXPECT_EQ(w.spawn_queue, std::vector<HeliType>(5, HeliType::SCOUT));
    EXPECT_FLOAT_EQ(w.spawn_interval, 1.7f);
    EXPECT_EQ(w.max_alive, 2u);
    EXPECT_FLOAT_EQ(w.escort_timer, 6.0f);
    EXPECT_EQ(w.banner_title, "WAVE 1");
    EXPECT_EQ(w.banner_sub, "GET READY");
    EXPECT_EQ(w.score, 0);
    EXPECT_EQ(w.high_score, 12345);
    EXPECT_EQ(w.next_life, 30000);
    EXPECT_EQ(w.lives, 3);
    EXPECT_FALSE(w.game_over);
    EXPECT_TRUE(w.bullets.empty());
    EXPECT_EQ(w.bullets.capacity(), capacity);
    EXPECT_EQ(w.player.pos, (yox::Vec2<float>{487.5f, 715.0f}));
    EXPECT_EQ(sounds.count("wave"), 2);  // the fixture's reset and this one

    // add_score raises high_score only once the score passes it: 12,000 stays under 12,345, and
    // 400 more makes the score, and so the best, 12,400.
    w.add_score(12000);
    EXPECT_EQ(w.high_score, 12345);
    w.add_score(400);
    EXPECT_EQ(w.high_score, 12400);
}

TEST_F(WorldTest, AFreshRunStepsThroughTheIntroIntoItsFirstSpawns) {
    // The intro lasts steps_until_out(2.2) steps. Steps 1 to intro - 1 stay in INTRO, and the last
    // of them switches to ACTIVE.
    const int intro = steps_until_out(2.2f);
    for (int i = 1; i < intro; ++i) {
        world.update(DT);
        ASSERT_EQ(world.state, WaveState::INTRO) << "step " << i;
        ASSERT_TRUE(world.helicopters.empty());
    }
    // The step that ends the intro clears the title but keeps the subtitle, and spawns nothing
    // yet.
    world.update(DT);
    EXPECT_EQ(world.state, WaveState::ACTIVE);
    EXPECT_TRUE(world.banner_title.empty());
    EXPECT_EQ(world.banner_sub, "GET READY");
    EXPECT_TRUE(world.helicopters.empty());  // nothing spawns in the step the intro ends

    // start_wave left spawn_timer at 0, so the first scout comes in the step after the intro ends.
    world.update(DT);
    ASSERT_EQ(world.helicopters.size(), 1u);
    EXPECT_EQ(world.helicopters[0].type, HeliType::SCOUT);
    EXPECT_EQ(world.spawn_queue.size(), 4u);

    // The next one follows 1.7 s later.
    const int gap = steps_until_out(1.7f);
    for (int i = 1; i < gap; ++i) {
        world.update(DT);
        ASSERT_EQ(world.spawn_queue.size(), 4u) << "step " << i;
    }
    world.update(DT);
    EXPECT_EQ(world.spawn_queue.size(), 3u);
    EXPECT_EQ(world.helicopters.size(), 2u);
}

TEST_F(WorldTest, HitStopFreezesEverythingButTheClockCloudsAndEffects) {
    // A 5-hp gunship under a player shot dies in the first step. The player is dead with a respawn
    // timer of 10 s, so a countdown that ran during the freeze would show.
    quiet_active_wave();
    world.helicopters.push_back(heli_at(HeliType::GUNSHIP, {500.0f, 200.0f}, 5.0f));
    world.helicopters.push_back(heli_at(HeliType::GUNSHIP, {200.0f, 150.0f}, 100.0f));
    world.spawn_bullet(player_shot({500.0f, 210.0f}));
    world.spawn_bullet(enemy_shot({100.0f, 400.0f}, {0.0f, 100.0f}));
    world.player.alive = false;  // the respawn delay must not run either
    world.respawn_timer = 10.0f;
    world.lives = 2;

    // The kill step itself runs in full and then sets the 0.035 s hit-stop.
    world.update(DT);  // the kill: this step completes
    ASSERT_EQ(world.helicopters.size(), 1u);
    EXPECT_FLOAT_EQ(world.hitstop, 0.035f);

    const Helicopter heli = world.helicopters[0];
    const Bullet shot = world.bullets[0];
    const float respawn = world.respawn_timer;
    const Effects::Particle particle = world.effects.particles.back();
    const float cloud = world.background.clouds[0].x;
    // During the 5 frozen steps the clock advances by DT and the clouds drift, while the
    // helicopter, the bullet, the respawn timer and the last particle stay as they were; the sixth
    // step moves things again.
    const int frozen = steps_until_out(0.035f);
    EXPECT_EQ(frozen, 5);
    for (int i = 0; i < frozen; ++i) {
        const float t = world.time;
        world.update(DT);
        EXPECT_FLOAT_EQ(world.time, t + DT);
        EXPECT_EQ(world.helicopters[0].pos, heli.pos) << "step " << i;
        EXPECT_EQ(world.bullets[0].pos, shot.pos);
        EXPECT_FLOAT_EQ(world.respawn_timer, respawn);
        EXPECT_EQ(world.effects.particles.back().pos, particle.pos);
    }
    EXPECT_GT(world.background.clouds[0].x, cloud);
    world.update(DT);
    EXPECT_NE(world.bullets[0].pos, shot.pos);
    EXPECT_LT(world.respawn_timer, respawn);
}

// The player moves before the helicopters: a beam that kills a helicopter this step also
// stops the shot it was about to fire.
TEST_F(WorldTest, ThePlayersLaserActsBeforeTheHelicoptersFire) {
    controls::bind();
    // The mouse sits level with the gun (y 735.5), to the right of it, and the scout is put at
    // that height at x 800, so the beam runs straight through it.
    yox::input::_mouse_motion(1000.0f, 735.5f, 0.0f, 0.0f);  // level with the gun, to the right
    // With the controls bound, the held left button fires; the laser power makes the shot a beam.
    yox::input::_mouse_button_down(static_cast<std::uint8_t>(yox::input::MouseButton::LEFT));
    quiet_active_wave();
    world.player.power_timers[static_cast<int>(PickupType::LASER)] = 5.0f;
    Helicopter scout = heli_at(HeliType::SCOUT, {800.0f, 735.5f}, 0.5f);
    // The scout would fire within the first step; its 0.5 hp makes the beam kill it in that same
    // step, before it gets to shoot.
    scout.fire_timer = 0.001f;
    world.helicopters.push_back(scout);

    for (int i = 0; i < 3; ++i) {
        // Actions are updated before each world step and the input is reset after it, so every
        // step sees the button as held.
        yox::input::update_actions();
        world.update(DT);
        yox::input::reset();
    }
    // Lets go of the button and runs one more action update, so the held state ends here.
    yox::input::_mouse_button_up(static_cast<std::uint8_t>(yox::input::MouseButton::LEFT));
    yox::input::update_actions();
    yox::input::reset();

    EXPECT_TRUE(world.helicopters.empty());
    // A beam kill raises the combo like any other kill; a mine blast does not.
    EXPECT_EQ(world.combo, 1) << "killed by the beam";
    EXPECT_EQ(sounds.count("enemy_shoot"), 0);
    for (const Bullet& b : world.bullets) EXPECT_TRUE(b.from_player);
}

TEST_F(WorldTest, TheLastLifeEndsTheRunAfterTheDelayWithOneGameOverSound) {
    quiet_active_wave();
    world.lives = 1;
    world.player.hp = 10.0f;
    // A point inside the player's inner hit box. A still shot there hits in the first step and
    // takes the last 10 hp.
    const yox::Vec2<float> inner = world.player.pos + yox::Vec2<float>{24.5f, 25.0f};
    world.spawn_bullet(enemy_shot(inner));

    world.update(DT);  // the fatal hit
    ASSERT_FALSE(world.player.alive);
    EXPECT_EQ(world.lives, 0);
    // Death sets a 0.2 s hit-stop and a 2 s respawn delay. With no lives left, game over comes
    // when that delay ends.
    EXPECT_FLOAT_EQ(world.hitstop, 0.2f);
    EXPECT_EQ(sounds.count("big_explosion"), 1);
    EXPECT_FALSE(world.perfect);

    // The delay starts counting in the death step itself, then stands still for the hit-stop
    // steps, then runs again. So game over arrives on step total = 1 + frozen + the remaining
    // respawn steps, and no earlier.
    float respawn = 2.0f - DT;  // the death step counts
    int counted = 1;
    int frozen = steps_until_out(0.2f);
    while (respawn > 0.0f) {
        respawn -= DT;
        ++counted;
    }
    const int total = 1 + frozen + (counted - 1);
    for (int step = 2; step < total; ++step) {
        world.update(DT);
        ASSERT_FALSE(world.game_over) << "step " << step;
    }
    EXPECT_EQ(sounds.count("gameover"), 0);
    world.update(DT);
    EXPECT_TRUE(world.game_over);
    EXPECT_EQ(sounds.count("gameover"), 1);

    // After game over, the world stands still but its clock does not. A moving shot stays where it
    // was spawned, while time advances by exactly DT per step, added in the same float order as t.
    // No second game-over sound is played.
    world.spawn_bullet(enemy_shot({100.0f, 100.0f}, {0.0f, 100.0f}));
    float t = world.time;
    for (int i = 0; i < 50; ++i) {
        world.update(DT);
        t += DT;
    }
    EXPECT_EQ(sounds.count("gameover"), 1);
    EXPECT_EQ(world.bullets.back().pos, (yox::Vec2<float>{100.0f, 100.0f}));
    EXPECT_EQ(world.time, t);
}

TEST_F(WorldTest, AnExtraLifeDuringTheLastDelayRevivesTheRun) {
    quiet_active_wave();
    world.lives = 1;
    world.player.hp = 10.0f;
    world.spawn_bullet(enemy_shot(world.player.pos + yox::Vec2<float>{24.5f, 25.0f}));
    world.update(DT);
    ASSERT_EQ(world.lives, 0);

    // Reaching next_life (30,000) gives a life even while the player is dead, with its "1UP!"
    // text.
    world.add_score(30000);  // say a kill by a bullet still in flight
    EXPECT_EQ(world.lives, 1);
    EXPECT_EQ(count_texts(world, "1UP!"), 1);
    // An enemy shot and a still, long-lived player shot, to see what the respawn sweeps away.
    world.spawn_bullet(enemy_shot({100.0f, 100.0f}));
    world.spawn_bullet(player_shot({900.0f, 600.0f}));
    world.bullets.back().life = 100.0f;
    world.bullets.back().vel = {};

    // 400 steps (3.2 s) is more than the 0.2 s hit-stop plus the 2 s delay, so the player must be
    // back by then.
    for (int i = 0; i < 400 && !world.player.alive; ++i) world.update(DT);
    ASSERT_TRUE(world.player.alive);
    EXPECT_FALSE(world.game_over);
    EXPECT_FLOAT_EQ(world.player.invuln, 2.5f);
    // The respawn swept the enemy shot away and left the player's.
    ASSERT_EQ(world.bullets.size(), 2u);
    // Swept shots are only marked dead; the vector drops them in the next step.
    EXPECT_FALSE(world.bullets[0].alive);
    EXPECT_TRUE(world.bullets[1].alive);
    EXPECT_TRUE(world.bullets[1].from_player);
    world.update(DT);
    EXPECT_EQ(world.bullets.size(), 1u);
}

TEST_F(WorldTest, MultiplierSteps) {
    // The rows fit one multiplier step per three combos after the first. Combos of 3 or less give
    // 1, 4 to 6 give 2, 7 to 9 give 3, 21 gives 7, and from 22 up the multiplier stays at 8.
    const std::pair<int, int> rows[] = {{-3, 1}, {0, 1}, {1, 1},  {3, 1},  {4, 2},
                                        {6, 2},  {7, 3}, {21, 7}, {22, 8}, {99, 8}};
    for (const auto& [combo, m] : rows) {
        world.combo = combo;
        EXPECT_EQ(world.get_multiplier(), m) << combo;
    }
}

TEST_F(WorldTest, DamageClearsTheComboButNotItsTimerAndTheTimerRunsOnlyWithACombo) {
    // Damage zeroes the combo but leaves combo_timer alone. With the combo at zero the timer does
    // not run: a step later it is still 2.0.
    world.combo = 5;
    world.combo_timer = 2.0f;
    world.on_player_damaged();
    EXPECT_EQ(world.combo, 0);
    EXPECT_FLOAT_EQ(world.combo_timer, 2.0f);
    EXPECT_FALSE(world.perfect);
    world.update(DT);
    EXPECT_FLOAT_EQ(world.combo_timer, 2.0f);

    world.combo = 2;
    // 0.01 s lasts one step (0.002 left); the second step lapses the timer, and only then is the
    // combo cleared.
    world.combo_timer = 0.01f;
    world.update(DT);
    EXPECT_EQ(world.combo, 2);
    world.update(DT);
    EXPECT_EQ(world.combo, 0);
}

TEST_F(WorldTest, PlayerDeathCostsALifeShakesFlashesAndFreezes) {
    world.combo = 3;
    world.on_player_death();
    // Lives fall from the reset's 3 to 2, and the combo and the perfect flag are lost with them.
    EXPECT_EQ(world.lives, 2);
    EXPECT_EQ(world.combo, 0);
    EXPECT_FALSE(world.perfect);
    EXPECT_FLOAT_EQ(world.respawn_timer, 2.0f);
    EXPECT_FLOAT_EQ(world.hitstop, 0.2f);
    EXPECT_FLOAT_EQ(world.effects.camera.shake_intensity, 22.0f);
    EXPECT_EQ(world.effects.flash_color, (yox::Color{255, 60, 20, 160}));
    EXPECT_FLOAT_EQ(world.effects.flash_timer, 0.6f);
    // Explosion of size 1.2: 16 smoke, 14 debris, 28 fire, 9 core.
    EXPECT_EQ(world.effects.particles.size(), 67u);
    ASSERT_EQ(sounds.played.back().key, "big_explosion");
    // The sound is placed at the player's centre: 487.5 + 24.5 = 512.
    EXPECT_FLOAT_EQ(sounds.played.back().x, 512.0f);
    EXPECT_FLOAT_EQ(sounds.played.back().options.volume, 0.9f);
}

// ---- waves ----

struct WaveCase {
    int n;
    std::size_t queue, max_alive;
    float interval;
    const char* title;
    const char* sub;
    bool boss;
    const char* sound;
};

// Lets gtest name each parameter in its messages as "wave n" rather than printing raw bytes.
void PrintTo(const WaveCase& c, std::ostream* os) { *os << "wave " << c.n; }

class WaveParameters : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveParameters, StartWaveSetsTheWaveUp) {
    const WaveCase c = GetParam();
    SoundLog sounds;
    ScriptedRandom random;
    World world;
    // Values that start_wave must overwrite: a spent escort timer, a pending spawn timer and a
    // lost perfect flag.
    world.escort_timer = -1.0f;
    world.spawn_timer = 3.0f;
    world.perfect = false;
    // A normal wave draws once per queued helicopter to pick its kind; a boss wave draws nothing.
    const std::size_t draws = random.draws;
    world.start_wave(c.n);
    EXPECT_EQ(world.wave, c.n);
    EXPECT_EQ(world.state, WaveState::INTRO);
    EXPECT_FLOAT_EQ(world.state_timer, 2.2f);
    EXPECT_TRUE(world.perfect);
    EXPECT_FLOAT_EQ(world.spawn_timer, 0.0f);
    EXPECT_FLOAT_EQ(world.escort_timer, 6.0f);
    EXPECT_EQ(world.spawn_queue.size(), c.queue);
    EXPECT_EQ(world.max_alive, c.max_alive);
    EXPECT_FLOAT_EQ(world.spawn_interval, c.interval);
    EXPECT_EQ(world.banner_title, c.title);
    EXPECT_EQ(world.banner_sub, c.sub);
    EXPECT_EQ(world.banner_boss, c.boss);
    EXPECT_EQ(random.draws - draws, c.boss ? 0u : c.queue);
    if (c.boss) {
        EXPECT_EQ(world.spawn_queue, std::vector<HeliType>{HeliType::BOSS});
    }
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].key, c.sound);
    EXPECT_FLOAT_EQ(sounds.played[0].x, 512.0f);
    EXPECT_FLOAT_EQ(sounds.played[0].options.volume, c.boss ? 0.9f : 0.8f);
}

// The rows fit a queue that grows by 2 per wave from 5 and is capped at 24 (wave 11 would make
// 25). The interval falls by 0.1 s per wave, from 1.7 at wave 1 to 0.5 at wave 13. The cap on
// living helicopters is 2 + wave / 2, at most 6. Every fifth wave is a boss wave with a single
// boss, a 0.5 s interval and room for 3.
INSTANTIATE_TEST_SUITE_P(
    Waves, WaveParameters,
    ::testing::Values(WaveCase{1, 5, 2, 1.7f, "WAVE 1", "GET READY", false, "wave"},
                      WaveCase{2, 7, 3, 1.6f, "WAVE 2", "GET READY", false, "wave"},
                      WaveCase{3, 9, 3, 1.5f, "WAVE 3", "GET READY", false, "wave"},
                      WaveCase{4, 11, 4, 1.4f, "WAVE 4", "GET READY", false, "wave"},
                      WaveCase{5, 1, 3, 0.5f, "WARNING!", "BOSS APPROACHING", true, "boss"},
                      WaveCase{6, 15, 5, 1.2f, "WAVE 6", "GET READY", false, "wave"},
                      WaveCase{8, 19, 6, 1.0f, "WAVE 8", "GET READY", false, "wave"},
                      WaveCase{10, 1, 3, 0.5f, "WARNING!", "BOSS APPROACHING", true, "boss"},
                      WaveCase{11, 24, 6, 0.7f, "WAVE 11", "GET READY", false, "wave"},
                      WaveCase{13, 24, 6, 0.5f, "WAVE 13", "GET READY", false, "wave"},
                      WaveCase{20, 1, 3, 0.5f, "WARNING!", "BOSS APPROACHING", true, "boss"}));

TEST(Waves, KindsFollowTheDrawAtTheBoundaries) {
    const struct {
        int wave;
        float r;
        HeliType kind;
    } rows[] = {
        {1, 0.0f, HeliType::SCOUT},      {2, 0.1f, HeliType::GUNSHIP},
        {2, 0.49f, HeliType::GUNSHIP},   {2, 0.5f, HeliType::SCOUT},
        {3, 0.2199f, HeliType::BOMBER},  {3, 0.22f, HeliType::GUNSHIP},
        {3, 0.4999f, HeliType::GUNSHIP}, {3, 0.5f, HeliType::SCOUT},
        {3, 0.99f, HeliType::SCOUT},     {12, 0.0f, HeliType::BOMBER},
        {12, 0.3f, HeliType::GUNSHIP},
    };
    SoundLog sounds;
    for (const auto& row : rows) {
        ScriptedRandom random;
        World world;
        random.push_unit(row.r);
        world.start_wave(row.wave);
        ASSERT_FALSE(world.spawn_queue.empty());
        EXPECT_EQ(world.spawn_queue.front(), row.kind) << "wave " << row.wave << " r " << row.r;
    }
}

TEST_F(WorldTest, AFullFieldHoldsTheQueueUntilThereIsRoom) {
    world.start_wave(1);
    world.state = WaveState::ACTIVE;
    world.helicopters.push_back(heli_at(HeliType::SCOUT, {300.0f, 200.0f}, 30.0f));
    world.helicopters.push_back(heli_at(HeliType::SCOUT, {600.0f, 200.0f}, 30.0f));
    // Wave 1 allows 2 helicopters, and two are alive, so the queue keeps all 5. The spawn timer
    // runs down below zero and waits there.
    for (int i = 0; i < 300; ++i) world.update_waves(DT);
    EXPECT_EQ(world.spawn_queue.size(), 5u);
    EXPECT_LE(world.spawn_timer, 0.0f);

    // As soon as there is room, the waiting spawn comes in the next update, and the timer restarts
    // at the wave's 1.7 s.
    world.helicopters.pop_back();
    world.update_waves(DT);
    EXPECT_EQ(world.helicopters.size(), 2u);
    EXPECT_EQ(world.spawn_queue.size(), 4u);
    EXPECT_FLOAT_EQ(world.spawn_timer, 1.7f);
}

TEST_F(WorldTest, AClearPaysDoubleWithoutDamageAndSweepsEnemyShotsOnly) {
    // The clear bonus is 1,000 × wave, doubled while no damage was taken: 3,000 or 6,000 for wave
    // 3. Only enemy shots are swept; the player's shot, the mine and the crate stay alive. The
    // clear plays one "pickup" sound.
    for (const bool perfect : {true, false}) {
        world.reset(0);
        world.start_wave(3);
        world.state = WaveState::ACTIVE;
        world.spawn_queue.clear();
        world.perfect = perfect;
        world.spawn_bullet(enemy_shot({100.0f, 100.0f}));
        world.spawn_bullet(player_shot({200.0f, 100.0f}));
        world.spawn_mine({300.0f, 760.0f}, {});
        world.spawn_pickup({400.0f, 760.0f}, PickupType::HEALTH);
        const int pickups_before = sounds.count("pickup");

        world.update_waves(DT);

        EXPECT_EQ(world.state, WaveState::CLEARED);
        EXPECT_FLOAT_EQ(world.state_timer, 3.0f);
        EXPECT_EQ(world.banner_title, "WAVE CLEAR!");
        EXPECT_EQ(world.banner_sub, perfect ? "PERFECT! BONUS 6,000" : "BONUS 3,000");
        EXPECT_FALSE(world.banner_boss);
        EXPECT_EQ(world.score, perfect ? 6000 : 3000);
        EXPECT_FALSE(world.bullets[0].alive);
        EXPECT_TRUE(world.bullets[1].alive);
        EXPECT_EQ(count_colour(world, GOLD), 3);
        EXPECT_TRUE(world.mines[0].alive);
        EXPECT_TRUE(world.pickups[0].alive);
        EXPECT_EQ(sounds.count("pickup"), pickups_before + 1);

        // After the clear's 3 s the next wave starts its intro, on the step the timer runs out and
        // not before.
        const int clear = steps_until_out(3.0f);
        for (int i = 1; i < clear; ++i) world.update_waves(DT);
        EXPECT_EQ(world.wave, 3);
        world.update_waves(DT);
        EXPECT_EQ(world.wave, 4);
        EXPECT_EQ(world.state, WaveState::INTRO);
        EXPECT_EQ(world.banner_title, "WAVE 4");
    }
}

TEST_F(WorldTest, TheWaveClearsInTheStepOfTheLastKill) {
    quiet_active_wave(2);
    world.helicopters.push_back(heli_at(HeliType::SCOUT, {500.0f, 200.0f}, 5.0f));
    world.spawn_bullet(player_shot({500.0f, 205.0f}));
    world.update(DT);
    EXPECT_TRUE(world.helicopters.empty());
    EXPECT_EQ(world.state, WaveState::CLEARED);
    // 5 for the hit, 100 for the scout at multiplier 1, and 4,000 for clearing wave 2 without
    // damage.
    EXPECT_EQ(world.score, 5 + 100 + 4000);
}

TEST_F(WorldTest, EscortsJoinTheBossWhileThereIsRoom) {
    world.start_wave(5);
    world.state = WaveState::ACTIVE;
    world.spawn_queue.clear();
    // A boss wave allows 3 living helicopters, and the boss plus two scouts fill them. The escort
    // timer runs out, but no escort comes while the field is full.
    world.helicopters.push_back(heli_at(HeliType::BOSS, {512.0f, 170.0f}, 1000.0f, 5));
    world.helicopters.push_back(heli_at(HeliType::SCOUT, {200.0f, 200.0f}, 30.0f, 5));
    world.helicopters.push_back(heli_at(HeliType::SCOUT, {800.0f, 200.0f}, 30.0f, 5));
    world.escort_timer = 0.004f;
    for (int i = 0; i < 100; ++i) world.update_waves(DT);
    EXPECT_EQ(world.helicopters.size(), 3u);
    EXPECT_LE(world.escort_timer, 0.0f);

    // Once there is room, a scout joins at once, and the escort timer restarts at 7 s.
    world.helicopters.pop_back();
    world.update_waves(DT);
    ASSERT_EQ(world.helicopters.size(), 3u);
    EXPECT_EQ(world.helicopters.back().type, HeliType::SCOUT);
    EXPECT_FLOAT_EQ(world.escort_timer, 7.0f);

    // No boss, no escorts: the remaining scouts must be destroyed first.
    world.helicopters.erase(world.helicopters.begin());
    world.helicopters.pop_back();
    world.escort_timer = -1.0f;
    world.update_waves(DT);
    EXPECT_EQ(world.helicopters.size(), 1u);
    EXPECT_EQ(world.state, WaveState::ACTIVE);
}

TEST_F(WorldTest, TheFirstEscortComesSixSecondsAfterTheBoss) {
    world.start_wave(5);
    world.state = WaveState::ACTIVE;
    // The escort countdown also runs in the boss's spawn step, so the waiting loop starts at step
    // 2.
    world.update_waves(DT);  // the boss leaves the queue; its step already counts
    ASSERT_EQ(world.helicopters.size(), 1u);
    const int wait = steps_until_out(6.0f);
    for (int i = 2; i < wait; ++i) world.update_waves(DT);
    EXPECT_EQ(world.helicopters.size(), 1u);
    world.update_waves(DT);
    EXPECT_EQ(world.helicopters.size(), 2u);
}

// ---- collisions ----

TEST_F(WorldTest, ASecondBulletPassesThroughTheWreckToTheHelicopterBehind) {
    quiet_active_wave();
    // Two gunships on the same spot. The first bullet kills the 5-hp one (5 for the hit, 300 for
    // the kill). The second bullet skips the wreck, still in the vector with hp at or below zero,
    // and takes 10 from the other for 5 more.
    world.helicopters.push_back(heli_at(HeliType::GUNSHIP, {500.0f, 200.0f}, 5.0f));
    world.helicopters.push_back(heli_at(HeliType::GUNSHIP, {500.0f, 200.0f}, 100.0f));
    world.spawn_bullet(player_shot({500.0f, 210.0f}));
    world.spawn_bullet(player_shot({500.0f, 210.0f}));
    world.update_collisions();
    EXPECT_LE(world.helicopters[0].hp, 0.0f);
    EXPECT_FLOAT_EQ(world.helicopters[1].hp, 90.0f);
    EXPECT_FALSE(world.bullets[0].alive);
    EXPECT_FALSE(world.bullets[1].alive);
    EXPECT_EQ(world.score, 5 + 300 + 5);
    EXPECT_EQ(sounds.count("hit"), 2);
    EXPECT_EQ(world.combo, 1);
}

TEST_F(WorldTest, OneBulletHitsOnlyTheEarlierOfOverlappingHelicoptersAndNoMine) {
    quiet_active_wave();
    // The shot overlaps both gunships and the mine, yet it is used up on the first helicopter in
    // vector order, so neither the second helicopter nor the mine is touched.
    world.helicopters.push_back(heli_at(HeliType::GUNSHIP, {500.0f, 200.0f}, 100.0f));
    world.helicopters.push_back(heli_at(HeliType::GUNSHIP, {510.0f, 200.0f}, 100.0f));
    world.spawn_mine({505.0f, 230.0f}, {});  // body 482.5 ... 527.5 x 210 ... 230
    world.spawn_bullet(player_shot({505.0f, 215.0f}));
    world.update_collisions();
    EXPECT_FLOAT_EQ(world.helicopters[0].hp, 90.0f);
    EXPECT_FLOAT_EQ(world.helicopters[1].hp, 100.0f);
    EXPECT_TRUE(world.mines[0].alive);
}

TEST_F(WorldTest, AMineBlownByOneBulletLetsTheNextFlyOn) {
    quiet_active_wave();
    // The player is far to the left, outside the blast's 110 px, so only the scoring is seen.
    put_player_centre({100.0f, 737.5f});
    world.spawn_mine({600.0f, 760.0f}, {});
    world.mines[0].landed = true;
    world.spawn_bullet(player_shot({600.0f, 750.0f}));
    // The second bullet finds the mine already dead and stays alive. The blast pays 150 without a
    // kill.
    world.spawn_bullet(player_shot({600.0f, 750.0f}));
    world.combo = 7;
    world.update_collisions();
    EXPECT_FALSE(world.mines[0].alive);
    EXPECT_FALSE(world.bullets[0].alive);
    EXPECT_TRUE(world.bullets[1].alive);
    EXPECT_EQ(world.score, 150);
    EXPECT_EQ(count_texts(world, "+150"), 1);
    EXPECT_EQ(world.combo, 7);  // a blast is no kill
}

TEST_F(WorldTest, EnemyShotsHitTheInnerBoxAndFlyOnWhenRefused) {
    quiet_active_wave();
    const yox::Vec2<float> p = world.player.pos;
    // Touching the inner box from outside the body's margin, then just short of it.
    world.spawn_bullet(enemy_shot(p + yox::Vec2<float>{12.0f - 4.9f, 20.0f}));
    world.spawn_bullet(enemy_shot(p + yox::Vec2<float>{12.0f - 5.0f, 20.0f}));
    world.player.invuln = 1.0f;
    world.update_collisions();
    EXPECT_TRUE(world.bullets[0].alive);
    EXPECT_FLOAT_EQ(world.player.hp, 100.0f);

    world.player.invuln = 0.0f;
    world.update_collisions();
    EXPECT_FALSE(world.bullets[0].alive);
    EXPECT_TRUE(world.bullets[1].alive);
    EXPECT_FLOAT_EQ(world.player.hp, 90.0f);
    EXPECT_FALSE(world.perfect);
}

// Crates are 40 × 40 around their centre. A centre 20 px beyond the body's right edge only touches
// it; 19.99 px overlaps by 0.01. The crate gives 10 s of ricochet, 100 points and 20 green
// particles.
TEST_F(WorldTest, CratesAreCollectedOnlyOnAStrictOverlapByALivingPlayer) {
    quiet_active_wave();
    const yox::Vec2<float> p = world.player.pos;  // body p ... p + (49, 45); crates 40 x 40
    // Left edge of the crate on the body's right edge: touching only.
    world.spawn_pickup({p.x + 49.0f + 20.0f, p.y + 40.0f}, PickupType::RICOCHET);
    world.spawn_pickup({p.x + 49.0f + 19.99f, p.y + 40.0f}, PickupType::RICOCHET);
    world.update_collisions();
    EXPECT_TRUE(world.pickups[0].alive);
    ASSERT_FALSE(world.pickups[1].alive);
    EXPECT_FLOAT_EQ(world.player.power_timers[static_cast<int>(PickupType::RICOCHET)], 10.0f);
    EXPECT_EQ(world.score, 100);
    EXPECT_EQ(count_texts(world, "RICOCHET"), 1);
    EXPECT_EQ(sounds.count("pickup"), 1);
    EXPECT_EQ(count_colour(world, (yox::Color{120, 255, 120, 255})), 20);

    // Now overlapping, but a dead player collects nothing.
    world.pickups[0].pos.x -= 1.0f;
    world.player.alive = false;
    world.update_collisions();
    EXPECT_TRUE(world.pickups[0].alive);
}

TEST_F(WorldTest, AMineBlastHurtsWithin110Pixels) {
    // The blast hurts strictly within 110 px of the player's centre: 109 px costs 25 hp and shakes
    // at 10, while 110 px costs nothing and shakes at 8. Called with false, the blast scores
    // nothing here.
    for (const float distance : {109.0f, 110.0f}) {
        world.reset(0);
        world.spawn_mine({500.0f, 760.0f}, {});
        put_player_centre({500.0f + distance, 750.0f});
        world.explode_mine(world.mines[0], false);
        EXPECT_FLOAT_EQ(world.player.hp, distance < 110.0f ? 75.0f : 100.0f) << distance;
        EXPECT_EQ(world.score, 0);
        EXPECT_FLOAT_EQ(world.effects.camera.shake_intensity, distance < 110.0f ? 10.0f : 8.0f);
    }
}

TEST_F(WorldTest, TheLaserPiercesHelicoptersShotsAndMines) {
    quiet_active_wave();
    put_player_centre({100.0f, 737.5f});
    world.helicopters.push_back(heli_at(HeliType::GUNSHIP, {500.0f, 221.6f}, 100.0f));  // 21.6 off
    world.helicopters.push_back(heli_at(HeliType::GUNSHIP, {700.0f, 221.8f}, 100.0f));  // 21.8 off
    world.spawn_bullet(enemy_shot({300.0f, 210.9f}));   // 10.9 off: radius 5 + 6
    world.spawn_bullet(enemy_shot({320.0f, 211.0f}));   // 11 off: missed
    world.spawn_bullet(player_shot({340.0f, 200.0f}));  // the player's own: untouched
    world.spawn_mine({800.0f, 223.9f}, {});             // its point 13.9 off
    world.spawn_mine({900.0f, 224.0f}, {});             // 14 off
    // A beam along y 200 that takes 1.2 hp from what it reaches. Each kind has its own reach: a
    // helicopter is hit at 21.6 off but not at 21.8, an enemy shot at 10.9 but not 11, a mine at
    // 13.9 but not 14. The 55 points come from the shot and the mine.
    world.laser_sweep({0.0f, 200.0f}, {1.0f, 0.0f}, 1400.0f, 1.2f);
    EXPECT_FLOAT_EQ(world.helicopters[0].hp, 98.8f);
    EXPECT_FLOAT_EQ(world.helicopters[1].hp, 100.0f);
    EXPECT_FALSE(world.bullets[0].alive);
    EXPECT_TRUE(world.bullets[1].alive);
    EXPECT_TRUE(world.bullets[2].alive);
    EXPECT_FALSE(world.mines[0].alive);
    EXPECT_TRUE(world.mines[1].alive);
    EXPECT_EQ(world.score, 5 + 50);  // the helicopter's damage scores nothing
    EXPECT_EQ(sounds.count("hit"), 0);

    // Past the end of the beam nothing is reached.
    world.laser_sweep({0.0f, 200.0f}, {1.0f, 0.0f}, 100.0f, 50.0f);
    EXPECT_FLOAT_EQ(world.helicopters[0].hp, 98.8f);
}

// ---- kills and score ----

struct ComboCase {
    // Combo before the kill, expected points for it, and the announcement text expected.
    int c0;
    int points;
    const char* combo_text;  // nullptr: none
};

// The kill raises the combo by one, restarts its 3 s timer and scores 100 × the multiplier of the
// new combo. For example, 3 becomes 4, multiplier 2, 200 points. An announcement and a "combo"
// sound come only when the new combo starts a multiplier step: 3→4, 6→7 and 21→22.
TEST_F(WorldTest, KillsScoreByTheComboMultiplierAndAnnounceEachStep) {
    const ComboCase rows[] = {{0, 100, nullptr},      {2, 100, nullptr},     {3, 200, "x2 COMBO!"},
                              {4, 200, nullptr},      {6, 300, "x3 COMBO!"}, {20, 700, nullptr},
                              {21, 800, "x8 COMBO!"}, {30, 800, nullptr}};
    for (const ComboCase& row : rows) {
        world.reset(0);
        world.combo = row.c0;
        world.combo_timer = 0.5f;
        Helicopter scout = heli_at(HeliType::SCOUT, {400.0f, 200.0f}, 0.0f);
        const int combos_before = sounds.count("combo");
        const int blasts_before = sounds.count("explosion");
        world.kill_helicopter(scout);
        EXPECT_EQ(world.combo, row.c0 + 1);
        EXPECT_FLOAT_EQ(world.combo_timer, 3.0f);
        EXPECT_EQ(world.score, row.points) << "combo " << row.c0;
        EXPECT_EQ(count_texts(world, "+" + std::to_string(row.points)), 1);
        if (row.combo_text) {
            EXPECT_EQ(count_texts(world, row.combo_text), 1) << row.c0;
            EXPECT_EQ(sounds.count("combo"), combos_before + 1);
        } else {
            EXPECT_EQ(sounds.count("combo"), combos_before) << row.c0;
        }
        EXPECT_FLOAT_EQ(world.hitstop, 0.035f);
        // The expected shake works out to 9.2.
        EXPECT_FLOAT_EQ(world.effects.camera.shake_intensity, 4.0f * 0.8f + 6.0f);
        EXPECT_EQ(sounds.count("explosion"), blasts_before + 1);
        EXPECT_EQ(sounds.count("big_explosion"), 0);
    }
}

TEST_F(WorldTest, TheBossKillIsABigMoment) {
    // 15,000 at multiplier 3 is 5,000 per multiplier step.
    world.combo = 7;  // multiplier 3 for this kill, no new step
    world.spawn_bullet(enemy_shot({100.0f, 100.0f}));
    world.spawn_bullet(player_shot({150.0f, 100.0f}));
    Helicopter boss = heli_at(HeliType::BOSS, {512.0f, 170.0f}, 0.0f, 5);
    world.kill_helicopter(boss);
    EXPECT_EQ(world.score, 15000);
    EXPECT_EQ(count_texts(world, "+15,000"), 1);
    EXPECT_EQ(count_texts(world, "BOSS DESTROYED!"), 1);
    EXPECT_EQ(world.effects.texts.back().pos, (yox::Vec2<float>{512.0f, 300.0f}));
    EXPECT_FLOAT_EQ(world.hitstop, 0.3f);
    EXPECT_FLOAT_EQ(world.effects.camera.shake_intensity, 25.0f);
    EXPECT_EQ(world.effects.flash_color, (yox::Color{255, 255, 255, 220}));
    EXPECT_FLOAT_EQ(world.effects.flash_timer, 0.5f);
    EXPECT_EQ(world.effects.pending.size(), 10u);
    EXPECT_EQ(sounds.count("big_explosion"), 1);
    // The boss kill sweeps enemy shots and keeps the player's; its three crates stand 90 px apart
    // around x 512.
    EXPECT_FALSE(world.bullets[0].alive);
    EXPECT_TRUE(world.bullets[1].alive);
    ASSERT_EQ(world.pickups.size(), 3u);
    EXPECT_FLOAT_EQ(world.pickups[0].pos.x, 422.0f);
    EXPECT_FLOAT_EQ(world.pickups[1].pos.x, 512.0f);
    EXPECT_FLOAT_EQ(world.pickups[2].pos.x, 602.0f);
}

TEST_F(WorldTest, ExtraLivesComeEveryThirtyThousandUpToFive) {
    const struct {
        int lives, score, add;
        int want_lives, want_next, ups;
    } rows[] = {
        {4, 29990, 6000, 5, 60000, 1},   // the fifth life, then the cap
        {5, 89000, 6000, 5, 120000, 0},  // thresholds passed at five lives are lost
        {3, 0, 95000, 5, 120000, 2},     // one addition, two lives, then capped
        {3, 0, 29999, 3, 30000, 0},     {3, 0, 30000, 4, 60000, 1},
    };
    for (const auto& row : rows) {
        world.reset(0);
        world.lives = row.lives;
        world.score = row.score;
        // A row starting at five lives has already used the thresholds up to 60,000, so its next
        // one is at 90,000.
        world.next_life = row.lives == 5 ? 90000 : 30000;
        const int before = sounds.count("pickup");
        world.add_score(row.add);
        EXPECT_EQ(world.lives, row.want_lives) << row.score << " + " << row.add;
        EXPECT_EQ(world.next_life, row.want_next) << row.score << " + " << row.add;
        EXPECT_EQ(count_texts(world, "1UP!"), row.ups);
        EXPECT_EQ(sounds.count("pickup") - before, row.ups);
    }
}

TEST_F(WorldTest, DropRollsPickKindsByWeight) {
    const struct {
        HeliType type;
        int wave;
        float hp;
        int r;  // the integer draw
        PickupType kind;
    } rows[] = {
        {HeliType::GUNSHIP, 1, 100.0f, 9, PickupType::SPREAD_SHOT},  // W 10: never a laser
        {HeliType::GUNSHIP, 2, 100.0f, 11, PickupType::LASER},       // W 12
        {HeliType::GUNSHIP, 2, 100.0f, 1, PickupType::HEALTH},
        {HeliType::GUNSHIP, 2, 100.0f, 2, PickupType::RAPID_FIRE},
        {HeliType::GUNSHIP, 1, 50.0f, 5, PickupType::RICOCHET},  // W 10
        {HeliType::GUNSHIP, 1, 49.0f, 5, PickupType::HEALTH},    // W 14
        {HeliType::GUNSHIP, 2, 49.0f, 15, PickupType::LASER},    // W 16
    };
    for (const auto& row : rows) {
        world.reset(0);
        world.wave = row.wave;
        world.player.hp = row.hp;
        // Weight total: health 6 below 50 hp, otherwise 2, plus 3, 2 and 3, plus 2 for the laser
        // from wave 2. The rows fit the order health, rapid fire, ricochet, spread shot, laser.
        // For example, at 100 hp in wave 2, health covers 0-1, rapid fire 2-4, ricochet 5-6,
        // spread 7-9 and laser 10-11.
        const int total = (row.hp < 50.0f ? 6 : 2) + 3 + 2 + 3 + (row.wave >= 2 ? 2 : 0);
        const Helicopter heli = heli_at(row.type, {10.0f, 300.0f}, 0.0f);
        // A unit draw of 0 is below every drop chance, so a crate always drops; the second draw
        // picks its kind.
        random.push_unit(0.0f);  // the drop chance
        random.push_int(0, total - 1, row.r);
        world.drop_pickups(heli);
        ASSERT_EQ(world.pickups.size(), 1u);
        EXPECT_EQ(world.pickups[0].type, row.kind)
            << "wave " << row.wave << " hp " << row.hp << " r " << row.r;
        // For a helicopter at x 10, the crate appears at x 40.
        EXPECT_FLOAT_EQ(world.pickups[0].pos.x, 40.0f);
    }
}

TEST_F(WorldTest, DropChancesByKind) {
    const struct {
        HeliType type;
        float chance;
    } rows[] = {{HeliType::SCOUT, 0.12f}, {HeliType::GUNSHIP, 0.38f}, {HeliType::BOMBER, 0.30f}};
    for (const auto& row : rows) {
        for (const bool drops : {true, false}) {
            world.pickups.clear();
            const Helicopter heli = heli_at(row.type, {500.0f, 300.0f}, 0.0f);
            // A drop needs a draw strictly below the kind's chance: the float just under it drops,
            // the chance itself does not.
            random.push_unit(drops ? std::nextafter(row.chance, 0.0f) : row.chance);
            world.drop_pickups(heli);
            EXPECT_EQ(world.pickups.size(), drops ? 1u : 0u) << static_cast<int>(row.type);
        }
    }
}

// ---- a whole idle run ----

TEST_F(WorldTest, AnIdleRunHoldsItsInvariantsAndEndsInOneGameOver) {
    // With no input, the player is only hit. Each step checks the world's bounds. Mines and crates
    // in the vectors are always alive, so dead ones are removed within the step. A live combo
    // always has time left.
    int last_wave = world.wave;
    int deaths = 0;
    bool was_alive = true;
    int steps = 0;
    for (; steps < 120000 && !world.game_over; ++steps) {
        const int score = world.score;
        world.update(DT);
        ASSERT_GE(world.score, score);
        ASSERT_GE(world.high_score, world.score);
        ASSERT_LE(world.lives, 5);
        ASSERT_LE(world.effects.particles.size(), 2500u);
        ASSERT_TRUE(world.wave == last_wave || world.wave == last_wave + 1);
        last_wave = world.wave;
        for (const Helicopter& h : world.helicopters) ASSERT_GT(h.hp, 0.0f);
        for (const Mine& m : world.mines) ASSERT_TRUE(m.alive);
        for (const Pickup& c : world.pickups) ASSERT_TRUE(c.alive);
        ASSERT_GE(world.player.pos.x, 0.0f);
        ASSERT_LE(world.player.pos.x, 975.0f);
        ASSERT_LE(world.player.pos.y, 715.0f);
        ASSERT_GE(world.player.hp, 0.0f);
        ASSERT_LE(world.player.hp, 100.0f);
        if (was_alive && !world.player.alive) ++deaths;
        was_alive = world.player.alive;
        if (world.combo > 0) {
            ASSERT_GT(world.combo_timer, 0.0f);  // a lapsed combo is cleared
        }
    }
    ASSERT_TRUE(world.game_over) << "after " << steps << " steps";
    RecordProperty("steps", steps);
    EXPECT_EQ(world.lives, 0);
    // Three lives, three deaths, one game-over sound, and no second one in the 500 steps that
    // follow.
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(sounds.count("gameover"), 1);
    for (int i = 0; i < 500; ++i) world.update(DT);
    EXPECT_EQ(sounds.count("gameover"), 1);
}

// ---- drawing of the head-up display, on a real renderer with the texts recorded ----

struct DrawnText {
    // One recorded text call, with everything the sink receives.
    std::string font, text;
    yox::Vec2<float> pos;
    yox::Color color;
    yox::TextJustify justify;
    float offset;
};

class WorldDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The engine starts once for the whole suite; the player texture is loaded under "player"
        // for the life icons.
        test_support::start_engine();
        yox::assets::load_texture("assets/images/player.png", "player");
    }
    void SetUp() override {
        // Every text draw is recorded instead of being looked up in pixels, so tests find texts by
        // their string.
        gfx::testing::set_text_sink([this](const std::string& font, const std::string& text,
                                           const yox::Vec2<float>& pos, yox::Color color,
                                           yox::TextJustify justify, float offset) {
            texts.push_back({font, text, pos, color, justify, offset});
        });
        // The reset plays its "wave" sound into this fixture's log. Clearing the title keeps the
        // banner off the display.
        world.reset(0);
        world.banner_title.clear();
    }
    void TearDown() override { gfx::testing::reset(); }

    // Draws the display on black and keeps the pixels.
    void draw_hud() {
        texts.clear();
        // Frame::of renders the lambda on black and keeps the pixels for pixel().
        frame = Frame::of([this] { world.draw_hud(); });
        ASSERT_FALSE(frame.pixels.empty());
    }
    yox::Color pixel(int x, int y) const { return frame.at(x, y); }
    // The first recorded text with exactly this string, or nothing if it was not drawn.
    std::optional<DrawnText> text(const std::string& t) const {
        for (const DrawnText& d : texts) {
            if (d.text == t) return d;
        }
        return std::nullopt;
    }

    SoundLog sounds;
    World world;
    std::vector<DrawnText> texts;
    Frame frame;
};

TEST_F(WorldDrawing, HealthColoursFollowTheFractionInFloat) {
    const struct {
        float hp;
        float time;
        yox::Color fill;
        yox::Color label;
    } rows[] = {
        {51, 0.1f, {80, 230, 80, 255}, GOLD},
        {50, 0.1f, {240, 200, 40, 255}, GOLD},
        {31, 0.1f, {240, 200, 40, 255}, GOLD},
        {30, 0.1f, {240, 50, 40, 255}, GOLD},  // red bar, steady label
        {29, 0.1f, {240, 50, 40, 255}, {255, 60, 60, 255}},
        {29, 0.3f, {240, 50, 40, 255}, GOLD},              // the blink's other half
        {0, 0.1f, {40, 20, 20, 255}, {255, 60, 60, 255}},  // an empty track
    };
    // The bar is green above 50 hp, yellow above 30 and red at 30 or less. The label turns red
    // below 30 only, and blinks: red at time 0.1, gold at 0.3. At 0 hp only the dark track shows.
    for (const auto& row : rows) {
        world.player.hp = row.hp;
        world.time = row.time;
        draw_hud();
        EXPECT_EQ(pixel(786, 40), row.fill) << row.hp;
        EXPECT_EQ(pixel(783, 33), (yox::Color{0, 0, 0, 255}));  // the frame
        ASSERT_TRUE(text("HEALTH"));
        EXPECT_EQ(text("HEALTH")->color, row.label) << row.hp << " at " << row.time;
    }
    // At 50 hp the fill ends between x 892 and 896, about 110 px from its start at 784.
    world.player.hp = 50.0f;
    draw_hud();
    EXPECT_EQ(pixel(784 + 108, 40), (yox::Color{240, 200, 40, 255}));
    EXPECT_EQ(pixel(784 + 112, 40), (yox::Color{40, 20, 20, 255}));
}

TEST_F(WorldDrawing, ScoreBestComboAndWaveTexts) {
    world.score = 1234567;
    world.high_score = 0;
    world.combo = 3;
    world.wave = 12;
    // Scores are grouped by commas. A combo of 3 draws no multiplier text, since its multiplier is
    // 1.
    draw_hud();
    ASSERT_TRUE(text("1,234,567"));
    EXPECT_EQ(text("1,234,567")->font, "font_l");
    EXPECT_EQ(text("1,234,567")->pos, (yox::Vec2<float>{20.0f, 34.0f}));
    EXPECT_TRUE(text("HI 0"));
    EXPECT_TRUE(text("SCORE"));
    ASSERT_TRUE(text("WAVE 12"));
    EXPECT_EQ(text("WAVE 12")->justify, yox::TextJustify::CENTER);
    EXPECT_FALSE(text("x1"));
    EXPECT_FALSE(text("x2"));

    world.combo = 4;
    world.combo_timer = 1.5f;
    world.time = 0.0f;
    // INT_MIN is formatted with its sign and grouping like any other score.
    world.score = INT_MIN;
    draw_hud();
    ASSERT_TRUE(text("x2"));
    EXPECT_FLOAT_EQ(text("x2")->pos.y, 93.0f);
    EXPECT_EQ(text("x2")->color, GOLD);
    EXPECT_TRUE(text("-2,147,483,648"));
    // With 1.5 s of the combo's 3 s left, the gauge is lit only up to about its middle.
    EXPECT_EQ(pixel(91, 105), GOLD);  // half a gauge left
    EXPECT_EQ(pixel(132, 105), (yox::Color{60, 50, 0, 255}));

    world.combo = 25;
    draw_hud();
    EXPECT_TRUE(text("x8"));
}

TEST_F(WorldDrawing, DashGaugeBrightensOnlyWhenFull) {
    // One step of cooldown left already keeps the gauge dim.
    world.player.dash_cooldown = 0.008f;
    draw_hud();
    EXPECT_EQ(pixel(786, 60), (yox::Color{60, 110, 140, 255}));
    world.player.dash_cooldown = 0.0f;
    draw_hud();
    EXPECT_EQ(pixel(786, 60), (yox::Color{120, 220, 255, 255}));
}

// Compared pixel for pixel with the icons drawn alone where they belong, so a shift of even
// one pixel shows; the band holds nothing else of the display.
TEST_F(WorldDrawing, LifeIconsStandRightToLeftFrom974) {
    const auto icon = yox::assets::get_texture("player");
    ASSERT_TRUE(icon);
    for (const int lives : {0, 1, 3, 5}) {
        SCOPED_TRACE(lives);
        world.lives = lives;
        draw_hud();
        // The same icons drawn alone, at x 974 - 34 × i, 30 × 28 each. Lit pixels are counted, at
        // least 200 per life, so two empty frames cannot pass as equal.
        const Frame expected = Frame::of([&] {
            for (int i = 0; i < lives; ++i)
                yox::draw::stretch_sprite(
                    icon, {{974.0f - 34.0f * static_cast<float>(i), 70.0f}, {30.0f, 28.0f}});
        });
        int lit = 0;
        int wrong = 0;
        for (int y = 66; y < 106; ++y) {
            for (int x = 800; x < 1024; ++x) {
                lit += !(expected.at(x, y) == yox::Color{0, 0, 0, 255});
                wrong += !(frame.at(x, y) == expected.at(x, y));
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GE(lit, 200 * lives) << "the icons were drawn";
    }
}

TEST_F(WorldDrawing, BossGaugeAndTitlePerBoss) {
    // Half of 1,300 hp: the gauge is red well inside its left half and dark near its right end.
    world.helicopters.push_back(heli_at(HeliType::BOSS, {512.0f, 170.0f}, 650.0f, 5));
    world.helicopters.back().max_hp = 1300.0f;
    draw_hud();
    ASSERT_TRUE(text("IRON STALLION"));
    EXPECT_EQ(text("IRON STALLION")->pos, (yox::Vec2<float>{512.0f, 46.0f}));
    EXPECT_EQ(pixel(263, 70), (yox::Color{255, 60, 40, 255}));
    EXPECT_EQ(pixel(760, 70), (yox::Color{40, 20, 20, 255}));
}

TEST_F(WorldDrawing, PowerRowsStackWithoutGapsAndLabelsBlinkAtTheEnd) {
    // Rows stack 32 px apart from y 110 in the order the checks show, ricochet and then laser,
    // with no row for the absent rapid fire. 12 s shows a full bar, 5 s a half one.
    world.player.power_timers[static_cast<int>(PickupType::RICOCHET)] = 12.0f;
    world.player.power_timers[static_cast<int>(PickupType::LASER)] = 5.0f;
    draw_hud();
    ASSERT_TRUE(text("RICOCHET"));
    ASSERT_TRUE(text("LASER"));
    EXPECT_EQ(text("RICOCHET")->pos, (yox::Vec2<float>{1004.0f, 110.0f}));
    EXPECT_EQ(text("RICOCHET")->justify, yox::TextJustify::RIGHT);
    EXPECT_EQ(text("LASER")->pos, (yox::Vec2<float>{1004.0f, 142.0f}));
    EXPECT_FALSE(text("RAPID FIRE"));
    EXPECT_EQ(pixel(1002, 128), (yox::Color{120, 255, 120, 255}));     // full bar
    EXPECT_EQ(pixel(864 + 68, 160), (yox::Color{255, 80, 255, 255}));  // half bar
    EXPECT_EQ(pixel(864 + 72, 160), (yox::Color{30, 30, 30, 255}));

    // The label blinks in the last seconds: at 1.6 s it is shown, at 1.7 s it is hidden. The bar
    // is drawn either way.
    for (const auto& [timer, shown] : {std::pair{2.5f, true}, {1.6f, true}, {1.7f, false}}) {
        world.player.power_timers[static_cast<int>(PickupType::LASER)] = timer;
        draw_hud();
        EXPECT_EQ(text("LASER").has_value(), shown) << timer;
        EXPECT_NE(pixel(865, 160), (yox::Color{0, 0, 0, 255}));  // the bar regardless
    }
}

TEST_F(WorldDrawing, TheBannerSlidesInAndTheBossBandFlashes) {
    world.start_wave(5);
    world.time = 0.1f;
    draw_hud();
    ASSERT_TRUE(text("WARNING!"));
    // Right after start_wave the two lines start 912 px off centre, one on each side, and slide
    // in. The boss band flashes red at time 0.1.
    EXPECT_NEAR(text("WARNING!")->pos.x, -400.0f, 1e-3f);
    EXPECT_NEAR(text("BOSS APPROACHING")->pos.x, 1424.0f, 1e-3f);
    EXPECT_EQ(text("WARNING!")->color, (yox::Color{255, 80, 60, 255}));
    EXPECT_GT(pixel(5, 300).r, 60);  // the red half of the flash

    // After 0.35 s of the 2.2 s intro both lines sit at 512, and at time 0.3 the flash is in its
    // dark half.
    world.state_timer = 2.2f - 0.35f;
    world.time = 0.3f;
    draw_hud();
    EXPECT_FLOAT_EQ(text("WARNING!")->pos.x, 512.0f);
    EXPECT_FLOAT_EQ(text("BOSS APPROACHING")->pos.x, 512.0f);
    EXPECT_EQ(pixel(5, 300), (yox::Color{0, 0, 0, 255}));

    // Without a title, the subtitle is not drawn either.
    world.banner_title.clear();
    draw_hud();
    EXPECT_FALSE(text("BOSS APPROACHING"));
}

}  // namespace
