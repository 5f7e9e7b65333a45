/*
 * Covers the game's moving entities: bullets that bounce off the field's walls a limited number of
 * times, mines that fall, land and count down a fuse that a nearby player shortens, and supply
 * crates that sway down under a parachute and expire on the ground. Logic tests step each entity
 * directly and pass a World where the entity needs the player or effects, with SoundLog and
 * FixedTextures standing in for sound and image sizes. Drawing tests load the real crate and mine
 * images once per suite and inspect pixels of a rendered frame.
 */
#include "engine/assets.h"
#include "engine/core.h"
#include "engine/display.h"
#include "engine/util.h"
#include "game/entities.h"
#include "game/world.h"
#include "tests/support/engine_start.h"
#include "tests/support/frame.h"
#include "tests/support/game_fakes.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

using game_fakes::FixedTextures;
using game_fakes::SoundLog;

namespace {

using test_support::Frame;

// One bullet step: the start state, the step length, and the expected position, velocity, bounces
// left and liveness afterwards.
struct BulletCase {
    const char* name;
    yox::Vec2<float> pos, vel;
    float life;
    int bounces;
    float dt;
    yox::Vec2<float> want_pos, want_vel;
    int want_bounces;
    bool want_alive;
};

void PrintTo(const BulletCase& c, std::ostream* os) { *os << c.name; }

class BulletStep : public ::testing::TestWithParam<BulletCase> {};

TEST_P(BulletStep, MovesBouncesAndDies) {
    const BulletCase c = GetParam();
    Bullet b;
    b.pos = c.pos;
    b.vel = c.vel;
    // Radius 3 puts the wall limits at 3 and 1021 across and at 3 and 757 down.
    b.radius = 3.0f;
    b.life = c.life;
    b.bounces = c.bounces;
    b.from_player = true;
    b.update(c.dt);
    EXPECT_NEAR(b.pos.x, c.want_pos.x, 1e-3f);
    EXPECT_NEAR(b.pos.y, c.want_pos.y, 1e-3f);
    EXPECT_FLOAT_EQ(b.vel.x, c.want_vel.x);
    EXPECT_FLOAT_EQ(b.vel.y, c.want_vel.y);
    EXPECT_EQ(b.bounces, c.want_bounces);
    EXPECT_EQ(b.alive, c.want_alive);
}

// In the corner case (1022, 2) moves to (1023, 1), past both 1021 and 3, so both coordinates are
// clamped and both velocities flip. With no bounces left a bullet is not reflected: at 763 it
// lives, at 765 it is gone, and (1065, 300) and (500, −40.5) count as out.
INSTANTIATE_TEST_SUITE_P(
    Cases, BulletStep,
    ::testing::Values(
        // A corner reflects both axes for one bounce.
        BulletCase{"corner", {1022, 2}, {100, -100}, 3, 3, 0.01f, {1021, 3}, {-100, 100}, 2, true},
        BulletCase{"left_wall", {2, 300}, {-100, 50}, 3, 3, 0.01f, {3, 300.5f}, {100, 50}, 2, true},
        BulletCase{"top", {500, 2}, {0, -100}, 3, 1, 0.01f, {500, 3}, {0, 100}, 0, true},
        BulletCase{"ground", {500, 756}, {0, 200}, 3, 2, 0.01f, {500, 757}, {0, -200}, 1, true},
        // Exactly on the limit is still inside.
        BulletCase{
            "edge_inside", {1020, 300}, {100, 0}, 3, 3, 0.01f, {1021, 300}, {100, 0}, 3, true},
        BulletCase{"no_bounce_763", {500, 763}, {0, 0}, 3, 0, 0.01f, {500, 763}, {0, 0}, 0, true},
        BulletCase{"no_bounce_765", {500, 765}, {0, 0}, 3, 0, 0.01f, {500, 765}, {0, 0}, 0, false},
        BulletCase{
            "past_right", {1064, 300}, {100, 0}, 3, 0, 0.01f, {1065, 300}, {100, 0}, 0, false},
        BulletCase{
            "past_top", {500, -39.5f}, {0, -100}, 3, 0, 0.01f, {500, -40.5f}, {0, -100}, 0, false},
        BulletCase{
            "life_runs_out", {500, 300}, {0, 0}, 0.01f, 0, 0.01f, {500, 300}, {0, 0}, 0, false}),
    [](const ::testing::TestParamInfo<BulletCase>& info) { return std::string(info.param.name); });

TEST(Bullet, ARicochetAfterItsLastBounceFliesOutAndDies) {
    Bullet b;
    b.pos = {1000.0f, 300.0f};
    b.vel = {950.0f, 0.0f};
    b.radius = 3.0f;
    b.life = 3.0f;
    b.bounces = 1;
    b.from_player = true;
    int steps = 0;
    while (b.alive && steps < 1000) {
        b.update(0.008f);
        ++steps;
        // Once its one bounce is spent, the bullet is turned back toward the right wall; it is not
        // reflected again, passes 1064 and dies.
        if (b.bounces == 0 && b.vel.x < 0.0f) b.vel.x = -b.vel.x;  // send it back out
    }
    EXPECT_FALSE(b.alive);
    EXPECT_GT(b.pos.x, 1064.0f);
    // At 7.6 px per step the round trip takes well under 20 steps.
    EXPECT_LT(steps, 20);
}

World world_with_player_at(yox::Vec2<float> centre) {
    World world;
    // The player's centre lies at pos + (24.5, 22.5), so subtracting that offset puts the centre
    // at the given point.
    world.player.pos = centre - yox::Vec2<float>{24.5f, 22.5f};
    return world;
}

TEST(Mine, FallsKeepingItsDriftStopsDeadOnLandingAndIsFalseThatStep) {
    SoundLog sounds;
    World world = world_with_player_at({100.0f, 100.0f});
    Mine mine;
    mine.pos = {500.0f, 700.0f};
    mine.vel = {40.0f, 0.0f};
    mine.fuse = 0.0f;  // even an overdue fuse waits for the landing step to pass
    int steps = 0;
    while (!mine.landed) {
        const float x = mine.pos.x;
        // Every falling step, including the landing one, returns false, and the 40 px/s drift is
        // kept until the landing step.
        EXPECT_FALSE(mine.update(0.008f, world));
        if (!mine.landed) {
            EXPECT_FLOAT_EQ(mine.pos.x, x + 40.0f * 0.008f);
        }
        ASSERT_LT(++steps, 1000);
    }
    // Landing pins the mine at y 760, zeroes both velocity components and emits eight dust
    // particles.
    EXPECT_FLOAT_EQ(mine.pos.y, 760.0f);
    EXPECT_EQ(mine.vel, (yox::Vec2<float>{0.0f, 0.0f}));
    EXPECT_EQ(world.effects.particles.size(), 8u);  // landing dust
    const float x = mine.pos.x;
    // The step after landing returns true on the overdue fuse, and the mine no longer moves.
    EXPECT_TRUE(mine.update(0.008f, world));
    EXPECT_FLOAT_EQ(mine.pos.x, x);
}

TEST(Mine, APlayerNearbyShortensTheFuseOnlyAfterItHasLainAWhile) {
    SoundLog sounds;
    World world = world_with_player_at({550.0f, 750.0f});  // 50 px from the trigger point
    Mine mine;
    mine.pos = {500.0f, 760.0f};
    mine.landed = true;
    // Same float arithmetic as the mine's own timer.
    float expected = 5.0f;
    int steps = 0;
    // The loop stops before the step that would take the fuse below 4.4, 0.6 s after the 5 s
    // start; float rounding makes that 75 steps.
    while (!(expected - 0.008f < 4.4f)) {
        expected -= 0.008f;
        mine.update(0.008f, world);
        ++steps;
        ASSERT_FLOAT_EQ(mine.fuse, expected) << "step " << steps;
    }
    // The 76th step crosses 4.4 with the player in reach, so the fuse drops to 0.25.
    EXPECT_FALSE(mine.update(0.008f, world));
    EXPECT_FLOAT_EQ(mine.fuse, 0.25f);
    EXPECT_EQ(steps, 75);

    // A shorter fuse is never lengthened.
    Mine late;
    late.pos = {500.0f, 760.0f};
    late.landed = true;
    late.fuse = 0.1f;
    late.update(0.008f, world);
    // A fuse already under 0.25 only counts down.
    EXPECT_FLOAT_EQ(late.fuse, 0.1f - 0.008f);
}

TEST(Mine, IgnoresADeadOrDistantPlayer) {
    SoundLog sounds;
    for (const bool dead : {true, false}) {
        World world = world_with_player_at(dead ? yox::Vec2<float>{500.0f, 750.0f}
                                                : yox::Vec2<float>{570.0f, 750.0f});  // exactly 70
        world.player.alive = !dead;
        Mine mine;
        mine.pos = {500.0f, 760.0f};
        mine.landed = true;
        mine.fuse = 3.0f;
        mine.update(0.008f, world);
        // Either way the fuse loses exactly one step.
        EXPECT_FLOAT_EQ(mine.fuse, 3.0f - 0.008f) << (dead ? "dead" : "at 70 px");
    }
}

TEST(Mine, BeepsOnlyInItsLastSecondAndAHalf) {
    SoundLog sounds;
    World world = world_with_player_at({100.0f, 100.0f});
    Mine slow;
    slow.pos = {300.0f, 760.0f};
    slow.landed = true;
    slow.fuse = 3.0f;
    slow.blink = 0.395f;
    slow.update(0.008f, world);
    // 0.395 + 0.008 wraps the blink timer to zero instead of carrying the overshoot, but with 3 s
    // left no beep sounds.
    EXPECT_FLOAT_EQ(slow.blink, 0.0f);
    EXPECT_EQ(sounds.count("mine"), 0);

    Mine fast = slow;
    fast.fuse = 1.0f;
    fast.blink = 0.095f;
    // With 1 s left the blink wraps at 0.103 and beeps once at volume 0.3, placed at the mine's x.
    fast.update(0.008f, world);
    EXPECT_FLOAT_EQ(fast.blink, 0.0f);
    ASSERT_EQ(sounds.count("mine"), 1);
    EXPECT_FLOAT_EQ(sounds.played[0].options.volume, 0.3f);
    EXPECT_FLOAT_EQ(sounds.played[0].x, 300.0f);
    // The next step only brings blink to 0.008, so there is no second beep.
    fast.update(0.008f, world);
    EXPECT_EQ(sounds.count("mine"), 1);
}

TEST(Mine, ExplodesOnlyOnce) {
    SoundLog sounds;
    World world = world_with_player_at({100.0f, 100.0f});
    world.spawn_mine({500.0f, 760.0f}, {0.0f, 0.0f});
    // A mine that is no longer alive makes no sound, spawns no particles and adds no score,
    // whatever flag the second call passes.
    world.explode_mine(world.mines[0], false);
    const std::size_t particles = world.effects.particles.size();
    world.explode_mine(world.mines[0], true);
    EXPECT_EQ(sounds.count("explosion"), 1);
    EXPECT_EQ(world.effects.particles.size(), particles);
    EXPECT_EQ(world.score, 0);
    EXPECT_FALSE(world.mines[0].alive);
}

TEST(Crate, SwaysWithinTheFieldFallsAtMostAt110AndExpiresNineSecondsAfterLanding) {
    World world;
    // Spawn x is clamped to the range 40 to 984, so 10 becomes 40 and 1010 becomes 984, and each
    // crate starts with 9 s of ground time.
    world.spawn_pickup({10.0f, -50.0f}, PickupType::LASER);
    world.spawn_pickup({1010.0f, -50.0f}, PickupType::HEALTH);
    ASSERT_EQ(world.pickups.size(), 2u);
    EXPECT_FLOAT_EQ(world.pickups[0].pos.x, 40.0f);
    EXPECT_FLOAT_EQ(world.pickups[0].pos.y, -50.0f);
    EXPECT_FLOAT_EQ(world.pickups[1].pos.x, 984.0f);
    EXPECT_FLOAT_EQ(world.pickups[1].ground_timer, 9.0f);

    for (Pickup& crate : world.pickups) {
        int steps = 0;
        while (!crate.landed) {
            crate.update(0.008f);
            ASSERT_GE(crate.pos.x, 40.0f);
            ASSERT_LE(crate.pos.x, 984.0f);
            // Fall speed never exceeds 110 and has reached it by the time the crate lands.
            ASSERT_LE(crate.vy, 110.0f);
            ASSERT_LT(++steps, 2000);
        }
        EXPECT_FLOAT_EQ(crate.pos.y, 760.0f);
        EXPECT_FLOAT_EQ(crate.vy, 110.0f);

        // Counts how many steps the 9 s ground timer lasts using the same float subtraction; the
        // crate must stay alive for one fewer update and be gone on the last one.
        float timer = 9.0f;
        int expected_steps = 0;
        while (timer > 0.0f) {
            timer -= 0.008f;
            ++expected_steps;
        }
        for (int i = 1; i < expected_steps; ++i) {
            crate.update(0.008f);
            ASSERT_TRUE(crate.alive) << "step " << i;
        }
        crate.update(0.008f);
        EXPECT_FALSE(crate.alive);
        EXPECT_EQ(expected_steps, 1126);  // float rounding: one more than 9 / 0.008
    }
}

TEST(Crate, BoundsAreTheTextureSizeAboveTheBottomCentre) {
    FixedTextures textures({40.0f, 30.0f});
    Pickup crate;
    crate.pos = {100.0f, 760.0f};
    // The bounds are the texture size with pos at the bottom centre: 100 − 40 / 2 = 80 across and
    // 760 − 30 = 730 down.
    EXPECT_EQ(crate.get_bounds(), (yox::Quad<float>{{80.0f, 730.0f}, {40.0f, 30.0f}}));
}

TEST(Crate, TableHoldsTheFiveKinds) {
    const struct {
        PickupType type;
        const char* texture;
        const char* label;
        yox::Color color;
    } rows[] = {
        {PickupType::HEALTH, "crate_health", "HEALTH", {80, 255, 80, 255}},
        {PickupType::RAPID_FIRE, "crate_rapidfire", "RAPID FIRE", {255, 200, 60, 255}},
        {PickupType::RICOCHET, "crate_ricochet", "RICOCHET", {120, 255, 120, 255}},
        {PickupType::SPREAD_SHOT, "crate", "SPREAD SHOT", {120, 200, 255, 255}},
        {PickupType::LASER, "box_laserbeam", "LASER", {255, 80, 255, 255}},
    };
    for (const auto& row : rows) {
        const PickupInfo& info = get_pickup_info(row.type);
        EXPECT_EQ(info.texture, row.texture);
        EXPECT_EQ(info.label, row.label);
        EXPECT_EQ(info.color, row.color);
    }
    // Repeated lookups return the same object.
    EXPECT_EQ(&get_pickup_info(PickupType::LASER), &get_pickup_info(PickupType::LASER));
}

TEST(CrateDeathTest, AnUnknownKindIsFatal) {
    // A value past the five kinds exits with code 255 and names the value.
    EXPECT_EXIT(get_pickup_info(static_cast<PickupType>(5)), ::testing::ExitedWithCode(255),
                "Unknown pickup type 5");
}

// ---- drawing with the real images ----

class EntityDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::start_engine();
        for (const char* key : {"mine", "crate_health", "crate_rapidfire", "crate_ricochet",
                                "crate", "box_laserbeam"}) {
            // Textures are registered under their file names, which are the keys that
            // get_pickup_info(type).texture and the mine use.
            yox::assets::load_texture(std::string("assets/images/") + key + ".png", key);
        }
    }

    template <typename Draw>
    void draw(Draw d) {
        // Renders the calls into a fresh frame and keeps it for pixel and lit.
        frame = Frame::of(d);
        ASSERT_FALSE(frame.pixels.empty());
    }
    yox::Color pixel(int x, int y) const { return frame.at(x, y); }
    // Anything but black inside the rectangle.
    bool lit(const yox::Quad<float>& q) const {
        for (int y = static_cast<int>(q.position.y); y < static_cast<int>(q.position.y + q.size.y);
             ++y) {
            for (int x = static_cast<int>(q.position.x);
                 x < static_cast<int>(q.position.x + q.size.x); ++x) {
                const yox::Color c = pixel(x, y);
                if (c.r || c.g || c.b) return true;
            }
        }
        return false;
    }

    Frame frame;
};

TEST_F(EntityDrawing, CrateBoundsComeFromTheRegisteredImage) {
    for (const PickupType type : {PickupType::HEALTH, PickupType::RAPID_FIRE, PickupType::RICOCHET,
                                  PickupType::SPREAD_SHOT, PickupType::LASER}) {
        Pickup crate;
        crate.type = type;
        crate.pos = {300.0f, 700.0f};
        const yox::Vec2<float> size =
            yox::util::get_texture_size(yox::assets::get_texture(get_pickup_info(type).texture));
        ASSERT_GT(size.x, 0.0f);
        EXPECT_EQ(crate.get_bounds(),
                  (yox::Quad<float>{{300.0f - size.x / 2.0f, 700.0f - size.y}, size}));
    }
}

TEST_F(EntityDrawing, ALandedCrateBlinksInItsLastTwoSeconds) {
    Pickup crate;
    crate.type = PickupType::SPREAD_SHOT;
    crate.pos = {300.0f, 700.0f};
    crate.landed = true;
    // Bounds are taken once, since only ground_timer changes in the loop.
    const yox::Quad<float> b = crate.get_bounds();
    // The crate is shown at 5 s and at 1.95 s but hidden at 1.85 s: blinking starts under 2 s, and
    // 1.85 falls in an off phase.
    for (const auto& [timer, visible] : {std::pair{5.0f, true}, {1.95f, true}, {1.85f, false}}) {
        crate.ground_timer = timer;
        draw([&] { crate.draw(); });
        EXPECT_EQ(lit(b), visible) << timer;
    }
}

TEST_F(EntityDrawing, AFallingCrateHangsFromItsParachute) {
    Pickup crate;
    crate.type = PickupType::LASER;
    crate.pos = {300.0f, 400.0f};
    const yox::Quad<float> b = crate.get_bounds();
    draw([&] { crate.draw(); });
    // A panel in the kind's colour on the left of the canopy.
    EXPECT_EQ(pixel(300 - 30, static_cast<int>(b.position.y) - 53),
              (yox::Color{255, 80, 255, 255}));
    // The canopy top, 63 px above the crate, is drawn near-white at its centre.
    EXPECT_EQ(pixel(300, static_cast<int>(b.position.y) - 63), (yox::Color{240, 240, 240, 255}));
    crate.landed = true;
    draw([&] { crate.draw(); });
    // A landed crate draws no parachute, so the 68 × 20 band around the canopy stays black.
    EXPECT_FALSE(lit({{266.0f, b.position.y - 66.0f}, {68.0f, 20.0f}}));
}

TEST_F(EntityDrawing, TheMineLightBlinksFasterNearTheEnd) {
    const struct {
        bool landed;
        float fuse, blink;
        yox::Color light;
    } rows[] = {
        {false, 5.0f, 0.0f, {90, 20, 20, 255}}, {true, 3.0f, 0.1f, {255, 60, 60, 255}},
        {true, 3.0f, 0.3f, {90, 20, 20, 255}},  {true, 1.0f, 0.04f, {255, 60, 60, 255}},
        {true, 1.0f, 0.06f, {90, 20, 20, 255}},
    };
    // The light, 16 px above pos, is dark while falling. On the ground it is lit early in each
    // blink period and dark later, with a shorter period at 1 s (lit at 0.04, dark at 0.06) than
    // at 3 s (lit at 0.1, dark at 0.3).
    for (const auto& row : rows) {
        Mine mine;
        mine.pos = {500.0f, 760.0f};
        mine.landed = row.landed;
        mine.fuse = row.fuse;
        mine.blink = row.blink;
        draw([&] { mine.draw(); });
        EXPECT_EQ(pixel(500, 744), row.light) << row.fuse << " " << row.blink;
    }
}

TEST_F(EntityDrawing, ShotsLookLikeTheirOwner) {
    Bullet mine_shot;
    mine_shot.pos = {200.0f, 200.0f};
    mine_shot.vel = {400.0f, 0.0f};
    mine_shot.radius = 3.0f;
    mine_shot.from_player = true;
    Bullet enemy;
    enemy.pos = {400.0f, 200.0f};
    enemy.radius = 5.0f;
    draw([&] {
        mine_shot.draw();
        enemy.draw();
    });
    // The player's shot has a white core and a yellow streak 8 px behind it along its motion.
    EXPECT_EQ(pixel(200, 200), (yox::Color{255, 255, 255, 255}));
    EXPECT_EQ(pixel(192, 200), (yox::Color{255, 240, 120, 255}));  // the streak behind it
    // An enemy shot of radius 5 goes from a pale centre through red at 4 px to dark red at 6 px,
    // beyond its radius.
    EXPECT_EQ(pixel(400, 200), (yox::Color{255, 220, 200, 255}));
    EXPECT_EQ(pixel(404, 200), (yox::Color{255, 40, 40, 255}));
    EXPECT_EQ(pixel(406, 200), (yox::Color{120, 0, 0, 255}));
}

}  // namespace
