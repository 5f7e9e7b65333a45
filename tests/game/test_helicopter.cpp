/*
 * Tests the Helicopter type: construction per kind and wave, hitbox and gun geometry, damage,
 * aimed fans and rings, the boss's health phases, entering, turning, altitude changes, bomber
 * mines and the health bar. The fixture holds a World, a SoundLog and a ScriptedRandom. Each test
 * queues the exact values that the constructor or update will consume, so the order in which they
 * draw is part of what is checked. hovering() builds a helicopter whose timers are all far off, so
 * one update draws only for the attack a test arms. HelicopterDrawing renders into an off-screen
 * target and reads the pixels back.
 */
#include "engine/assets.h"
#include "engine/core.h"
#include "engine/display.h"
#include "engine/draw.h"
#include "game/entities.h"
#include "game/helicopter.h"
#include "game/world.h"
#include "tests/support/engine_start.h"
#include "tests/support/game_fakes.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using yox::Vec2;

// One 8 ms step: short enough that a single update only crosses the timers a test sets to 0.001.
constexpr float DT = 0.008f;
constexpr float PI = std::numbers::pi_v<float>;

// These recover a bullet's heading in radians and its speed from its velocity.
float angle_of(const Bullet& b) { return std::atan2(b.vel.y, b.vel.x); }
float speed_of(const Bullet& b) { return std::hypot(b.vel.x, b.vel.y); }

struct HelicopterTest : ::testing::Test {
    World world;
    game_fakes::SoundLog sounds;
    game_fakes::ScriptedRandom random;

    // Resets the player so that its position, and with it player_centre(), is the same for every
    // test.
    void SetUp() override { world.player.reset(); }

    // The next real draws see these unit values.
    void draws(std::initializer_list<float> fractions) {
        // Queued in order: the first fraction listed is consumed by the first draw.
        for (float u : fractions) random.push_unit(u);
    }

    // On screen, hovering in place with its altitude settled, so that an update draws only for its
    // attacks.
    static Helicopter hovering(HeliType type, int wave, Vec2<float> at) {
        // With timers of 100, no pause, retarget or attack comes due in a test step. With cruise_y
        // and target_y at the current height the altitude holds still, and entering is false so it
        // counts as on screen.
        Helicopter heli(type, wave);
        heli.pos = at;
        heli.cruise_y = heli.target_y = at.y;
        heli.entering = false;
        heli.pause_timer = 100.0f;
        heli.retarget_timer = 100.0f;
        heli.fire_timer = 100.0f;
        heli.mine_timer = 100.0f;
        heli.ring_timer = 100.0f;
        return heli;
    }

    // The point the aimed-shot tests expect the fans to be centred on.
    Vec2<float> player_centre() const { return world.player.pos + Vec2<float>{24.5f, 22.5f}; }

    // Captureless lambdas convert to this function pointer; the bullets keep the order they had in
    // world.bullets.
    std::vector<Bullet> bullets_where(bool (*keep)(const Bullet&)) const {
        std::vector<Bullet> out;
        for (const Bullet& b : world.bullets)
            if (keep(b)) out.push_back(b);
        return out;
    }
};

// The expected values follow the wave. For example, a gunship has interval 0.82 * 2.2 at wave 5
// and 0.775 * 2.2 at wave 6, and a bomber has 116 hp at wave 14 and 132 at wave 18 with the same
// interval.
TEST_F(HelicopterTest, ConstructionPerKindAndWave) {
    struct Row {
        HeliType type;
        int wave;
        float max_hp, speed, interval;
        Vec2<float> size;
        int score;
        yox::Color tint;
    };
    const Row rows[] = {
        {HeliType::SCOUT, 1, 32.0f, 280.0f, 1.6f, {120.0f, 37.2f}, 100, {255, 225, 150, 255}},
        {HeliType::GUNSHIP,
         5,
         130.0f,
         140.0f,
         0.82f * 2.2f,
         {200.0f, 62.0f},
         300,
         {255, 255, 255, 255}},
        {HeliType::GUNSHIP,
         6,
         136.0f,
         140.0f,
         0.775f * 2.2f,
         {200.0f, 62.0f},
         300,
         {255, 255, 255, 255}},
        {HeliType::BOMBER,
         14,
         116.0f,
         190.0f,
         0.45f * 3.0f,
         {160.0f, 49.6f},
         200,
         {170, 175, 215, 255}},
        {HeliType::BOMBER,
         18,
         132.0f,
         190.0f,
         0.45f * 3.0f,
         {160.0f, 49.6f},
         200,
         {170, 175, 215, 255}},
        {HeliType::BOSS, 5, 1300.0f, 110.0f, 1.066f, {360.0f, 111.6f}, 5000, {255, 140, 130, 255}},
    };
    for (const Row& row : rows) {
        // Each row is built with a coin of 0 and of all bits set, so the expectations hold for
        // both starting sides.
        for (const std::uint32_t coin : {0u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(row.type) << " wave "
                                              << row.wave << " coin " << coin);
            // Fire timer, phase, coin, then the altitude (not for the boss), then the retarget
            // time.
            random.queue.clear();
            // The unit values traced: 0.5 must give a fire timer of 0.9 times the interval, and
            // 0.25 a phase of 2.5.
            draws({0.5, 0.25});
            random.queue.push_back(coin);
            draws({0.75, 0.0});
            const Helicopter heli(row.type, row.wave);
            // The boss skips the altitude draw, so one queued value is left over.
            EXPECT_EQ(random.queue.size(), row.type == HeliType::BOSS ? 1u : 0u);

            EXPECT_EQ(heli.type, row.type);
            EXPECT_EQ(heli.wave, row.wave);
            EXPECT_NEAR(heli.max_hp, row.max_hp, 1e-3f);
            EXPECT_EQ(heli.hp, heli.max_hp);
            EXPECT_EQ(heli.speed, row.speed);
            EXPECT_NEAR(heli.fire_interval, row.interval, 1e-5f);
            EXPECT_NEAR(heli.fire_timer, 0.9f * heli.fire_interval, 1e-5f);
            EXPECT_NEAR(heli.phase, 2.5f, 1e-5f);
            EXPECT_EQ(heli.mine_timer, 1.5f);
            EXPECT_NEAR(heli.get_size().x, row.size.x, 1e-3f);
            EXPECT_NEAR(heli.get_size().y, row.size.y, 1e-3f);
            EXPECT_EQ(heli.get_score(), row.score);
            EXPECT_EQ(heli.tint, row.tint);
            EXPECT_TRUE(heli.entering);
            EXPECT_EQ(heli.hit_flash, 0.0f);
            EXPECT_EQ(heli.tilt, 0.0f);
            EXPECT_EQ(heli.pause_timer, 0.0f);
            if (row.type == HeliType::BOSS) {
                // The boss starts centred at x 512, its whole height (111.6) above the top, with
                // 170 as its cruising altitude.
                EXPECT_EQ(heli.pos.x, 512.0f);
                EXPECT_NEAR(heli.pos.y, -111.6f, 1e-4f);
                EXPECT_EQ(heli.cruise_y, 170.0f);
                EXPECT_EQ(heli.target_y, 170.0f);
                EXPECT_EQ(heli.ring_timer, 2.0f);
                EXPECT_EQ(std::fabs(heli.dir), 1.0f);
                // No altitude draw: the retarget time takes the fourth value.
                EXPECT_NEAR(heli.retarget_timer, 2.0f + 3.0f * 0.75f, 1e-5f);
            } else {
                // The others start with their centre half a width beyond an edge; for a scout (120
                // wide) that is x -60 moving right or 1084 moving left.
                const float half = row.size.x / 2.0f;
                if (heli.dir > 0.0f) {
                    EXPECT_NEAR(heli.pos.x, -half, 1e-4f);
                } else {
                    EXPECT_EQ(heli.dir, -1.0f);
                    EXPECT_NEAR(heli.pos.x, 1024.0f + half, 1e-4f);
                }
                // The third draw, 0.75, sets the height: a scout gets 70 + 310 * 0.75 = 302.5 and
                // the others 257.5. The fourth draw, 0.0, gives a retarget time of 2.
                const float altitude =
                    row.type == HeliType::SCOUT ? 70.0f + 310.0f * 0.75f : 70.0f + 250.0f * 0.75f;
                EXPECT_NEAR(heli.pos.y, altitude, 1e-3f);
                EXPECT_EQ(heli.cruise_y, heli.pos.y);
                EXPECT_EQ(heli.target_y, heli.pos.y);
                EXPECT_NEAR(heli.retarget_timer, 2.0f, 1e-5f);
            }
        }
    }
    // The coin decides the side: both values must not give the same start.
    random.queue.clear();
    // Raw zeros for the fire timer, the phase and the coin; the second scout differs only in its
    // coin.
    random.queue.push_back(0);
    random.queue.push_back(0);
    random.queue.push_back(0);
    const Helicopter a(HeliType::SCOUT, 1);
    random.queue.clear();
    draws({0.0, 0.0});
    random.queue.push_back(0xFFFFFFFFu);
    const Helicopter b(HeliType::SCOUT, 1);
    EXPECT_EQ(a.dir, -b.dir);
}

TEST_F(HelicopterTest, HitboxAndGunPosition) {
    Helicopter heli = hovering(HeliType::GUNSHIP, 1, {500.0f, 200.0f});
    heli.dir = -1.0f;
    const yox::Quad<float> box = heli.get_hitbox();
    EXPECT_FLOAT_EQ(box.position.x, 410.0f);
    EXPECT_FLOAT_EQ(box.position.y, 187.6f);
    EXPECT_FLOAT_EQ(box.size.x, 180.0f);
    EXPECT_FLOAT_EQ(box.size.y, 43.4f);
    EXPECT_FLOAT_EQ(heli.gun_position().x, 424.0f);
    EXPECT_FLOAT_EQ(heli.gun_position().y, 215.5f);
    heli.dir = 1.0f;
    EXPECT_FLOAT_EQ(heli.gun_position().x, 576.0f);
}

// damage reports true only on the hit that takes hp to zero or below. After that, further hits
// change neither hp nor hit_flash. A full scout takes 32 - 10 = 22 and reports false.
TEST_F(HelicopterTest, DamageReportsTheKillOnce) {
    Helicopter heli = hovering(HeliType::SCOUT, 1, {300.0f, 200.0f});
    heli.hp = 5.0f;
    EXPECT_TRUE(heli.damage(10.0f));
    EXPECT_EQ(heli.hp, -5.0f);
    EXPECT_EQ(heli.hit_flash, 0.05f);
    heli.hit_flash = 0.01f;
    EXPECT_FALSE(heli.damage(10.0f));
    EXPECT_EQ(heli.hp, -5.0f);
    EXPECT_EQ(heli.hit_flash, 0.01f);

    Helicopter other = hovering(HeliType::SCOUT, 1, {300.0f, 200.0f});
    EXPECT_FALSE(other.damage(10.0f));
    EXPECT_EQ(other.hp, 22.0f);
}

// Speed grows with the wave, for example scout 1.1 * 314 = 345.4 at wave 1 and 594 at wave 18.
// Gunships fire 3 shots at wave 5 and 5 from wave 6, 0.2 rad apart.
TEST_F(HelicopterTest, AimedShotsPerKindAndWave) {
    struct Row {
        HeliType type;
        int wave;
        int count;
        float speed;
        float spread;
    };
    const Row rows[] = {
        {HeliType::SCOUT, 1, 1, 1.1f * 314.0f, 0.0f}, {HeliType::SCOUT, 18, 1, 594.0f, 0.0f},
        {HeliType::BOMBER, 18, 1, 486.0f, 0.0f},      {HeliType::GUNSHIP, 5, 3, 370.0f, 0.2f},
        {HeliType::GUNSHIP, 6, 5, 384.0f, 0.2f},      {HeliType::GUNSHIP, 30, 5, 540.0f, 0.2f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "kind " << static_cast<int>(row.type) << " wave " << row.wave);
        world.bullets.clear();
        sounds.played.clear();
        Helicopter heli = hovering(row.type, row.wave, {400.0f, 200.0f});
        heli.fire_timer = 0.001f;
        // The next interval, then the fan's shared jitter.
        random.queue.clear();
        // 0.5 must reset the fire timer to exactly the interval. 0.75 gives a jitter of -0.05 +
        // 0.1 * 0.75 = 0.025 rad, added to every shot of the fan.
        draws({0.5, 0.75});
        heli.update(DT, world);

        ASSERT_EQ(world.bullets.size(), static_cast<std::size_t>(row.count));
        EXPECT_NEAR(heli.fire_timer, heli.fire_interval, 1e-5f);
        const Vec2<float> gun = heli.gun_position();
        const Vec2<float> d = player_centre() - gun;
        const float jitter = -0.05f + 0.1f * 0.75f;
        for (int i = 0; i < row.count; ++i) {
            const Bullet& b = world.bullets[i];
            // Offsets are centred on the aim. With 5 shots they are -0.4, -0.2, 0, 0.2 and 0.4
            // rad.
            const float offset =
                (static_cast<float>(i) - static_cast<float>(row.count - 1) / 2.0f) * row.spread;
            EXPECT_NEAR(angle_of(b), std::atan2(d.y, d.x) + jitter + offset, 1e-5f);
            EXPECT_NEAR(speed_of(b), row.speed, 1e-2f);
            EXPECT_EQ(b.pos, gun);
            EXPECT_EQ(b.radius, 5.0f);
            EXPECT_EQ(b.damage, 10.0f);
            EXPECT_EQ(b.life, 5.0f);
            EXPECT_EQ(b.bounces, 0);
            EXPECT_FALSE(b.from_player);
            EXPECT_TRUE(b.alive);
        }
        // One sound per volley, placed at the gun's x, not one per bullet.
        ASSERT_EQ(sounds.played.size(), 1u);
        EXPECT_EQ(sounds.played[0].key, "enemy_shoot");
        EXPECT_FLOAT_EQ(sounds.played[0].options.volume, 0.35f);
        EXPECT_EQ(sounds.played[0].x, gun.x);
    }
}

TEST_F(HelicopterTest, AnEmptyFanStillSoundsAndARingSurroundsTheCentre) {
    Helicopter heli = hovering(HeliType::GUNSHIP, 1, {400.0f, 200.0f});
    // A fan of zero shots adds no bullets, yet its sound still plays.
    heli.fire_aimed(world, 0.2f, 0, 300.0f);
    EXPECT_TRUE(world.bullets.empty());
    ASSERT_EQ(sounds.played.size(), 1u);

    // Four ring bullets at 200 px/s leave the centre, not the gun, starting at 0.1 rad and pi/2
    // apart. Radius 6 tells them apart from fan shots.
    heli.fire_ring(world, 4, 200.0f, 0.1f);
    ASSERT_EQ(world.bullets.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const Bullet& b = world.bullets[i];
        const float angle = 0.1f + static_cast<float>(i) * PI / 2.0f;
        EXPECT_NEAR(b.vel.x, 200.0f * std::cos(angle), 1e-3f);
        EXPECT_NEAR(b.vel.y, 200.0f * std::sin(angle), 1e-3f);
        EXPECT_EQ(b.pos, heli.pos);
        EXPECT_EQ(b.radius, 6.0f);
        EXPECT_EQ(b.damage, 10.0f);
    }
    ASSERT_EQ(sounds.played.size(), 2u);
    EXPECT_FLOAT_EQ(sounds.played[1].options.volume, 0.6f);
    EXPECT_EQ(sounds.played[1].x, 400.0f);
}

// The boss's phase follows its hp share. Above 66 % it fires a 3-shot fan and no ring. At 66 % or
// below it fires 5 shots and a 14-bullet ring. Below 33 % a spiral also starts, speed rises to
// 176, and the fan, mine and ring timers shorten to 0.9, 2.2 and 2.4.
TEST_F(HelicopterTest, BossPhaseBoundaries) {
    struct Row {
        float hp;
        float max_hp;
        int fan;
        bool ring;
        bool spiral;
        float speed;
        float next_fan;  // 0: the boss's own interval
        float next_mine;
    };
    const Row rows[] = {
        {67.0f, 100.0f, 3, false, false, 110.0f, 0.0f, 3.5f},
        {66.0f, 100.0f, 3, false, false, 110.0f, 0.0f, 3.5f},
        {65.0f, 100.0f, 5, true, false, 110.0f, 0.0f, 3.5f},
        {33.0f, 100.0f, 5, true, false, 110.0f, 0.0f, 3.5f},
        // In float 429 < 0.33 * 1300, yet 429 / 1300 is not below 0.33: speed and phase must agree.
        {429.0f, 1300.0f, 5, true, false, 110.0f, 0.0f, 3.5f},
        {32.0f, 100.0f, 5, true, true, 176.0f, 0.9f, 2.2f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hp);
        world.bullets.clear();
        world.mines.clear();
        Helicopter boss = hovering(HeliType::BOSS, 5, {512.0f, 170.0f});
        boss.max_hp = row.max_hp;
        boss.hp = row.hp;
        boss.pause_timer = 0.0f;
        boss.dir = 1.0f;
        boss.fire_timer = 0.001f;
        boss.ring_timer = 0.001f;
        boss.mine_timer = 0.001f;
        boss.update(DT, world);

        // Speed is measured as one step's x movement, for example 110 * 0.008 = 0.88 px.
        EXPECT_NEAR(boss.pos.x - 512.0f, row.speed * DT, 1e-4f);
        // Bullets are told apart by their shape: fan shots have radius 5 and damage 10, ring
        // bullets radius 6, and spiral shots damage 8.
        const auto fan =
            bullets_where([](const Bullet& b) { return b.radius == 5.0f && b.damage == 10.0f; });
        const auto ring = bullets_where([](const Bullet& b) { return b.radius == 6.0f; });
        const auto spiral = bullets_where([](const Bullet& b) { return b.damage == 8.0f; });
        EXPECT_EQ(fan.size(), static_cast<std::size_t>(row.fan));
        for (const Bullet& b : fan) EXPECT_NEAR(speed_of(b), 370.0f, 1e-2f);
        EXPECT_EQ(ring.size(), row.ring ? 14u : 0u);
        for (const Bullet& b : ring) EXPECT_NEAR(speed_of(b), 277.5f, 1e-2f);
        EXPECT_NEAR(boss.fire_timer, row.next_fan == 0.0f ? boss.fire_interval : row.next_fan,
                    1e-6f);
        if (row.ring) {
            EXPECT_EQ(boss.ring_timer, row.spiral ? 2.4f : 3.2f);
        } else {
            // Above 66 % the ring timer is not restarted, so it stays run out until the phase
            // changes.
            EXPECT_LE(boss.ring_timer, 0.0f) << "stays run out above 66 %";
        }
        ASSERT_EQ(world.mines.size(), 1u);
        EXPECT_EQ(boss.mine_timer, row.next_mine);
        EXPECT_EQ(world.mines[0].vel.y, 0.0f);
        EXPECT_LE(std::fabs(world.mines[0].vel.x), 150.0f);
        // The mine is dropped 0.4 of the boss's height (111.6) below its centre, with no vertical
        // speed and at most 150 px/s sideways.
        EXPECT_NEAR(world.mines[0].pos.y, boss.pos.y + 0.4f * 111.6f, 1e-3f);

        ASSERT_EQ(spiral.size(), row.spiral ? 2u : 0u);
        if (row.spiral) {
            // The spiral runs for 1.6 s, already one step shorter here. Its two shots leave in
            // opposite directions at spiral_angle 0.35 rad and 260 px/s, with 0.07 s between
            // pairs.
            EXPECT_NEAR(boss.spiral_timer, 1.6f - DT, 1e-6f);
            EXPECT_EQ(boss.spiral_shot_timer, 0.07f);
            EXPECT_FLOAT_EQ(boss.spiral_angle, 0.35f);
            EXPECT_NEAR(angle_of(spiral[0]), 0.35f, 1e-5f);
            EXPECT_NEAR(spiral[1].vel.x, -spiral[0].vel.x, 1e-3f);
            EXPECT_NEAR(spiral[1].vel.y, -spiral[0].vel.y, 1e-3f);
            EXPECT_NEAR(speed_of(spiral[0]), 260.0f, 1e-2f);
            EXPECT_EQ(spiral[0].radius, 5.0f);
            EXPECT_EQ(spiral[0].pos, boss.pos);
        }
    }
}

TEST_F(HelicopterTest, ARingTimerThatRanOutAboveTwoThirdsFiresOnTheFirstStepBelow) {
    Helicopter boss = hovering(HeliType::BOSS, 5, {512.0f, 170.0f});
    boss.max_hp = 100.0f;
    boss.hp = 70.0f;
    boss.ring_timer = 0.001f;
    // At 70 % hp, 50 steps with a run-out ring timer fire nothing. Taking 5 hp to 65 % fires the
    // ring on the very next step.
    for (int i = 0; i < 50; ++i) boss.update(DT, world);
    EXPECT_TRUE(world.bullets.empty());
    boss.damage(5.0f);
    boss.update(DT, world);
    EXPECT_EQ(world.bullets.size(), 14u);
}

TEST_F(HelicopterTest, TheBossDescendsToItsAltitudeBeforeAnythingElse) {
    random.queue.clear();
    // With an empty queue the boss descends at 120 px/s, straight down with no tilt. It needs
    // about (170 + 111.6) / 120 = 2.35 s, about 293 steps.
    Helicopter boss(HeliType::BOSS, 5);
    const float fire_timer = boss.fire_timer;
    int steps = 0;
    while (boss.entering && steps < 1000) {
        const float y = boss.pos.y;
        boss.update(DT, world);
        ++steps;
        if (boss.entering) {
            ASSERT_FLOAT_EQ(boss.pos.y, y + 120.0f * DT);
        }
        ASSERT_EQ(boss.pos.x, 512.0f);
        ASSERT_EQ(boss.tilt, 0.0f);
    }
    EXPECT_EQ(boss.pos.y, 170.0f);
    EXPECT_NEAR(static_cast<float>(steps) * DT, (170.0f + 111.6f) / 120.0f, DT);
    // The fire timer does not run during the descent, and nothing is fired or dropped.
    EXPECT_EQ(boss.fire_timer, fire_timer);
    EXPECT_TRUE(world.bullets.empty());
    EXPECT_TRUE(world.mines.empty());

    boss.update(DT, world);
    // On the first step after arriving it moves sideways at 110 px/s.
    EXPECT_NEAR(std::fabs(boss.pos.x - 512.0f), 110.0f * DT, 1e-4f);
}

TEST_F(HelicopterTest, AnEnteringHelicopterNeverTurnsAndFiresOnceItsCentreIsOnScreen) {
    // Every draw at the bottom of its range: any chance to turn would succeed.
    Helicopter scout = hovering(HeliType::SCOUT, 1, {-60.0f, 200.0f});
    // A thousand raw zeros, enough for every draw the loops below can make.
    random.queue.assign(1000, 0u);
    scout.entering = true;
    scout.pause_timer = 0.0f;
    scout.dir = 1.0f;
    scout.fire_timer = 0.0001f;

    int steps = 0;
    // While the centre is at or left of x 0, no shot is fired and the armed fire timer stays
    // unchanged.
    while (scout.pos.x <= 0.0f && steps < 100) {
        scout.update(DT, world);
        ++steps;
        ASSERT_EQ(scout.dir, 1.0f);
        if (scout.pos.x <= 0.0f) {
            ASSERT_TRUE(world.bullets.empty());
            ASSERT_EQ(scout.fire_timer, 0.0001f) << "attack timers wait while off screen";
        }
    }
    EXPECT_EQ(world.bullets.size(), 1u) << "fires in the step its centre passes x = 0";

    // Until its entry ends, the scout keeps its direction and never pauses, though every draw
    // would allow it.
    while (scout.entering && steps < 200) {
        scout.update(DT, world);
        ++steps;
        if (scout.entering) {
            ASSERT_EQ(scout.dir, 1.0f);
            ASSERT_EQ(scout.pause_timer, 0.0f);
        }
    }
    // The entry is over: the first random turn may happen in the same step.
    EXPECT_GT(scout.pos.x, 70.0f);
    EXPECT_EQ(scout.dir, -1.0f);
    EXPECT_NEAR(scout.pause_timer, 0.3f, 1e-6f);
}

TEST_F(HelicopterTest, AHelicopterTurnsAtTheMarginAndHovers) {
    // The gunship moves right at 140 * 0.008 = 1.12 px per step. From 913.5 it would pass the 914
    // margin, so it stops there, turns and pauses.
    Helicopter gunship = hovering(HeliType::GUNSHIP, 1, {913.5f, 200.0f});
    gunship.pause_timer = 0.0f;
    gunship.dir = 1.0f;
    gunship.update(DT, world);
    // The right margin is 1024 - 100 - 10.
    EXPECT_EQ(gunship.pos.x, 914.0f);
    EXPECT_EQ(gunship.dir, -1.0f);
    EXPECT_GT(gunship.pause_timer, 0.3f);
    const float x = gunship.pos.x;
    gunship.update(DT, world);
    // While paused it does not move.
    EXPECT_EQ(gunship.pos.x, x);
}

TEST_F(HelicopterTest, NewAltitudesAreDrawnPerKindAndApproachedSlowly) {
    struct Row {
        HeliType type;
        float low, high;
    };
    for (const Row row :
         {Row{HeliType::SCOUT, 70.0f, 400.0f}, Row{HeliType::GUNSHIP, 70.0f, 320.0f},
          Row{HeliType::BOMBER, 70.0f, 320.0f}, Row{HeliType::BOSS, 120.0f, 260.0f}}) {
        SCOPED_TRACE(static_cast<int>(row.type));
        Helicopter heli = hovering(row.type, 1, {500.0f, 200.0f});
        // Retargeting draws the next retarget time first (0.2 gives 2.5 + 2.5 * 0.2 = 3.0), then
        // the altitude, for example 70 + 330 * 0.9 = 367 for a scout.
        heli.retarget_timer = 0.001f;
        heli.phase = 1.0f;
        random.queue.clear();
        // The next retarget time, then the altitude at 90 % of the kind's range.
        draws({0.2, 0.9});
        heli.update(DT, world);
        EXPECT_NEAR(heli.retarget_timer, 2.5f + 2.5f * 0.2f, 1e-5f);
        const float target = row.low + (row.high - row.low) * 0.9f;
        EXPECT_NEAR(heli.target_y, target, 1e-3f);
        // cruise_y moves toward the target at 50 px/s. pos.y then adds a bob of 8 * scale *
        // sin(2.2 * phase), with the phase advanced by DT.
        EXPECT_FLOAT_EQ(heli.cruise_y, 200.0f + 50.0f * DT);
        EXPECT_FLOAT_EQ(heli.pos.y,
                        heli.cruise_y + 8.0f * heli.scale * std::sin(2.2f * (1.0f + DT)));
        EXPECT_EQ(heli.tilt, 0.0f) << "a hovering helicopter stays level";
    }
}

TEST_F(HelicopterTest, AnOverdueBomberMineWaitsForThePlayerToComeWithinReach) {
    Helicopter bomber = hovering(HeliType::BOMBER, 1, {400.0f, 200.0f});
    bomber.mine_timer = 0.001f;
    // Player centre 300, then exactly 260, then 259 pixels away.
    world.player.pos.x = 400.0f + 300.0f - 24.5f;
    for (int i = 0; i < 10; ++i) bomber.update(DT, world);
    EXPECT_TRUE(world.mines.empty());
    world.player.pos.x = 400.0f + 260.0f - 24.5f;
    bomber.update(DT, world);
    // Exactly 260 px away is not close enough: the distance must be strictly below 260.
    EXPECT_TRUE(world.mines.empty());
    world.player.pos.x = 400.0f + 259.0f - 24.5f;
    bomber.update(DT, world);
    ASSERT_EQ(world.mines.size(), 1u);
    // The mine drops at the bomber's x, 0.4 of its 49.6 height below the centre, and the mine
    // timer restarts at 2.2.
    EXPECT_NEAR(world.mines[0].pos.x, 400.0f, 1e-4f);
    EXPECT_NEAR(world.mines[0].pos.y, bomber.pos.y + 0.4f * 49.6f, 1e-3f);
    EXPECT_EQ(world.mines[0].vel, (Vec2<float>{0.0f, 0.0f}))
        << "a hovering bomber drops it straight down";
    EXPECT_FLOAT_EQ(bomber.mine_timer, 2.2f);
}

TEST_F(HelicopterTest, NoAttacksWhileThePlayerIsDeadAndNoUpdateForAWreck) {
    Helicopter scout = hovering(HeliType::SCOUT, 1, {400.0f, 200.0f});
    scout.fire_timer = 0.001f;
    world.player.alive = false;
    // With the player dead the scout fires nothing and its armed fire timer does not advance.
    scout.update(DT, world);
    EXPECT_TRUE(world.bullets.empty());
    EXPECT_EQ(scout.fire_timer, 0.001f);

    world.player.alive = true;
    Helicopter boss = hovering(HeliType::BOSS, 5, {512.0f, 170.0f});
    boss.fire_timer = boss.ring_timer = boss.mine_timer = 0.001f;
    boss.hp = 0.0f;
    const float phase = boss.phase;
    // At hp 0 the update changes neither the phase nor the timers and spawns nothing, even with
    // every attack due.
    boss.update(DT, world);
    EXPECT_TRUE(world.bullets.empty());
    EXPECT_TRUE(world.mines.empty());
    EXPECT_EQ(boss.phase, phase);
    EXPECT_EQ(boss.fire_timer, 0.001f);
}

// Draws into an off-screen target on SDL's dummy driver and reads the pixels back.
struct HelicopterDrawing : HelicopterTest {
    // A 1024 x 768 off-screen texture that each test draws into.
    std::shared_ptr<SDL_Texture> target;

    static void SetUpTestSuite() {
        // The engine starts once for the suite, and the two helicopter textures are loaded under
        // their keys.
        test_support::start_engine();
        yox::assets::load_texture("assets/images/helicopter.png", "helicopter");
        yox::assets::load_texture("assets/images/helicopter_hurt.png", "helicopter_hurt");
    }
    void SetUp() override {
        HelicopterTest::SetUp();
        target = yox::assets::create_texture(1024, 768);
        // The target is set and cleared to black, so any red read back comes from this test's
        // draw.
        yox::display::set_render_target(target);
        yox::draw::clear_color({0, 0, 0, 255});
    }
    void TearDown() override {
        // The renderer goes back to its default target before the fixture is torn down.
        yox::display::reset_render_target();
        HelicopterTest::TearDown();
    }

    // Pixels of one row from x0 up to x1 that are the health bar's red.
    static int red_pixels(int y, int x0, int x1) {
        SDL_Renderer* renderer = yox::display::get_renderer();
        const SDL_Rect row{x0, y, x1 - x0, 1};
        // Reads back only the one requested row; -1 is returned when the read fails.
        SDL_Surface* surface = SDL_RenderReadPixels(renderer, &row);
        if (!surface) return -1;
        const SDL_PixelFormatDetails* f = SDL_GetPixelFormatDetails(surface->format);
        int n = 0;
        for (int x = 0; x < x1 - x0; ++x) {
            // Each pixel is read as a 32-bit word, 4 bytes apart. The format's masks and shifts
            // extract red and green, and a pixel counts when red is above 200 and green below 120.
            const auto word = *reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(surface->pixels) + 4 * x);
            const auto r = (word & f->Rmask) >> f->Rshift;
            const auto g = (word & f->Gmask) >> f->Gshift;
            n += r > 200 && g < 120;
        }
        SDL_DestroySurface(surface);
        return n;
    }
};

TEST_F(HelicopterDrawing, TheHealthBarShowsWhatIsLeftAndNeverGoesNegative) {
    // A gunship at (500, 300): the bar is 100 wide at x 450, rows 259 to 263, above the body.
    struct Row {
        HeliType type;
        float hp_share;
        int red;
    };
    // At 25 % hp a gunship shows 25 red pixels of its 100-wide bar. Zero, negative and full hp
    // show none, and neither does the boss at 25 %.
    const Row rows[] = {
        {HeliType::GUNSHIP, 0.25f, 25}, {HeliType::GUNSHIP, 0.0f, 0}, {HeliType::GUNSHIP, -0.5f, 0},
        {HeliType::GUNSHIP, 1.0f, 0},   {HeliType::BOSS, 0.25f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(row.type) << " at " << row.hp_share);
        yox::draw::clear_color({0, 0, 0, 255});
        Helicopter heli = hovering(row.type, 1, {500.0f, 300.0f});
        heli.hp = row.hp_share * heli.max_hp;
        heli.tilt = 0.0f;
        heli.draw();
        // For the 62-high gunship, top = 300 - 31 - 10 = 259, so the row read is 261, inside the
        // bar's rows 259 to 263.
        const float top = 300.0f - heli.get_size().y / 2.0f - 10.0f;
        EXPECT_NEAR(red_pixels(static_cast<int>(top) + 2, 300, 700), row.red, 1);
    }
}
}  // namespace
