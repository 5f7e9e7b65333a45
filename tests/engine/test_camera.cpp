/*
 * Checks the camera's placement rules through its public calls: snapping to a target, clamping to
 * bounds, exponential following and a decaying shake. Each test builds a camera with a 1024×768
 * view, so the centring offset is (512, 384) and the largest position inside 2000×1000 bounds is
 * (976, 232). Shake offsets come from the engine's random source. ScriptedDraws replaces that
 * source for as long as it exists, so a test can predict the offset exactly. Tests that check only
 * intensity, bounds or following leave the real source in place.
 */
#include "engine/camera.h"
#include "engine/testing.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace yox {
// Readable failure messages.
template <typename T>
void PrintTo(const Vec2<T>& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
// gtest finds these PrintTo overloads by argument-dependent lookup because they sit in the
// namespace of Vec2 and Quad; a quad prints as x, y, width, height.
template <typename T>
void PrintTo(const Quad<T>& q, std::ostream* os) {
    *os << "(" << q.position.x << ", " << q.position.y << ", " << q.size.x << ", " << q.size.y
        << ")";
}
}  // namespace yox

namespace {

using yox::Camera;
using V = yox::Vec2<float>;
using Q = yox::Quad<float>;

// The expected numbers below come from half this size, (512, 384), or from a bounds size minus
// this size.
const V screen{1024.0f, 768.0f};

// Replays the given generator outputs for the camera's shake draws.
class ScriptedDraws {
public:
    // Installs a source that hands out the given values in order. The lambda holds this, so the
    // object must stay alive for every draw it should answer; tests wrap it in a block around the
    // update for that reason.
    explicit ScriptedDraws(std::vector<std::uint32_t> outputs) : outputs_(std::move(outputs)) {
        yox::random::testing::set_source([this] {
            // Running out of values fails the test but still returns 0, so the camera always gets
            // a defined draw.
            if (next_ == outputs_.size()) {
                ADD_FAILURE() << "more draws than scripted";
                return std::uint32_t{0};
            }
            return outputs_[next_++];
        });
    }
    // Restores the engine's own source, so later updates in the same test and later tests draw
    // normally again.
    ~ScriptedDraws() { yox::random::testing::reset_source(); }

private:
    std::vector<std::uint32_t> outputs_;
    // Index of the next value to hand out; it equals outputs_.size() once all are used.
    std::size_t next_ = 0;
};

// Compares each component within a tolerance, for results that go through exp and so are not exact
// in float.
void expect_vec(const V& got, const V& want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

// With no anchor the target lands at the view centre: (512, 384) minus half the view gives (0, 0).
// An anchor replaces that offset, so (512, 384) minus (100, 100) gives (412, 284). Clearing it
// restores the centre offset, so (2000, 1000) gives (1488, 616).
TEST(Camera, SnapPutsTheTargetAtTheViewCentreOrAtTheAnchor) {
    Camera cam(screen);
    cam.snap_to({512.0f, 384.0f});
    EXPECT_EQ(cam.get_position(), (V{0.0f, 0.0f}));
    cam.set_anchor({100.0f, 100.0f});
    cam.snap_to({512.0f, 384.0f});
    EXPECT_EQ(cam.get_position(), (V{412.0f, 284.0f}));
    cam.clear_anchor();
    cam.snap_to({2000.0f, 1000.0f});
    EXPECT_EQ(cam.get_position(), (V{1488.0f, 616.0f}));
}

TEST(Camera, ClampKeepsTheViewInsideOrCentresBoundsSmallerThanIt) {
    struct Case {
        const char* what;
        Q bounds;
        V asked;
        V expected;
    };
    // On each axis the position stays between the bounds' start and start + bounds size - view
    // size, e.g. x at most 2000 - 1024 = 976. When the bounds are smaller than the view, that axis
    // is centred whatever was asked: (500 - 1024) / 2 = -262, or 100 - 262 = -162 with offset
    // bounds.
    const Case cases[] = {
        {"clamped on both axes", {{0, 0}, {2000, 1000}}, {1500, -50}, {976, 0}},
        {"inside stays", {{0, 0}, {2000, 1000}}, {500, 100}, {500, 100}},
        {"far side", {{0, 0}, {2000, 1000}}, {5000, 5000}, {976, 232}},
        {"narrow bounds centred on x", {{0, 0}, {500, 1000}}, {300, 500}, {-262, 232}},
        {"narrow bounds centred whatever asked", {{0, 0}, {500, 1000}}, {-1000, 100}, {-262, 100}},
        {"short bounds centred on y", {{0, 0}, {2000, 300}}, {100, 50}, {100, -234}},
        {"bounds the size of the view", {{0, 0}, {1024, 768}}, {40, -40}, {0, 0}},
        {"offset bounds, before the start", {{100, 200}, {2000, 1000}}, {0, 0}, {100, 200}},
        {"offset bounds, past the end", {{100, 200}, {2000, 1000}}, {5000, 5000}, {1076, 432}},
        {"offset narrow bounds", {{100, 200}, {500, 300}}, {0, 0}, {-162, -34}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Camera cam(screen);
        cam.set_bounds(c.bounds);
        cam.set_position(c.asked);
        EXPECT_EQ(cam.get_position(), c.expected);
    }
}

// Clamping runs as soon as bounds or view size change, not only on the next move. A 1900-wide view
// leaves x at most 2000 - 1900 = 100, and 1200 tall exceeds the 1000-tall bounds, so y centres at
// (1000 - 1200) / 2 = -100. The final snap uses the new half size, (950, 600).
TEST(Camera, BoundsApplyAtOnceAndClearingThemFreesTheNextMove) {
    Camera cam(screen);
    cam.set_position({1500, -50});
    cam.set_bounds({{0, 0}, {2000, 1000}});
    EXPECT_EQ(cam.get_position(), (V{976, 0}));
    cam.set_view_size({500, 500});  // smaller view: the same position is now inside
    EXPECT_EQ(cam.get_position(), (V{976, 0}));
    cam.set_view_size({1900, 1200});
    EXPECT_EQ(cam.get_position(), (V{100, -100}));
    cam.clear_bounds();
    EXPECT_EQ(cam.get_position(), (V{100, -100}));
    cam.set_position({-5000, 5000});
    EXPECT_EQ(cam.get_position(), (V{-5000, 5000}));
    cam.snap_to({0, 0});
    EXPECT_EQ(cam.get_position(), (V{-950, -600}));
}

TEST(Camera, FollowClosesAFixedShareOfTheDistancePerSecond) {
    // k = 1 - e^(-8 * 0.1) = 0.5506710
    Camera cam(screen);
    // Target minus the centre offset is (1000, 1000), and one 0.1 s step moves k of the way there
    // from (0, 0).
    cam.follow({1512, 1384}, 0.1f);
    expect_vec(cam.get_position(), {550.671f, 550.671f});

    // With an anchor the goal is target minus anchor, (1412, 1284), scaled by the same k.
    Camera anchored(screen);
    anchored.set_anchor({100, 100});
    anchored.follow({1512, 1384}, 0.1f);
    expect_vec(anchored.get_position(), {1412 * 0.550671f, 1284 * 0.550671f});

    // Ten steps of 0.01 s land where one of 0.1 s does.
    Camera stepped(screen);
    // The remaining share compounds: (1 - k) over ten 0.01 s steps is e^(-0.8), the same as one
    // 0.1 s step, so frame length does not change the result beyond float error.
    for (int i = 0; i < 10; ++i) stepped.follow({1512, 1384}, 0.01f);
    expect_vec(stepped.get_position(), cam.get_position(), 0.01f);

    // A second of following at the default speed leaves e^-8 of the way.
    Camera second(screen);
    // 125 steps of 0.008 s make one second; 1000 * e^-8 is about 0.335 left to go on each axis.
    for (int i = 0; i < 125; ++i) second.follow({1512, 1384}, 0.008f);
    expect_vec(second.get_position(), {1000 - 1000 * 0.00033546f, 1000 - 1000 * 0.00033546f},
               0.01f);
}

TEST(Camera, FollowStaysInsideTheBounds) {
    Camera cam(screen);
    cam.set_bounds({{0, 0}, {2000, 1000}});
    // The goal (10000, -10000) lies far outside the bounds; after 1.6 s of following, clamping
    // holds the position exactly at the corner (976, 0).
    for (int i = 0; i < 200; ++i) cam.follow({10000, -10000}, 0.008f);
    EXPECT_EQ(cam.get_position(), (V{976, 0}));
}

TEST(Camera, FollowWithoutSpeedSnapsButKeepsTheShake) {
    // A negative speed is stored as 0. Zero speed makes follow jump straight to the goal (1000,
    // 1000) and zero the current offset, while the intensity stays 10 for later updates.
    for (float speed : {-3.0f, 0.0f}) {
        SCOPED_TRACE(speed);
        Camera cam(screen);
        cam.set_follow_speed(speed);
        EXPECT_EQ(cam.follow_speed, 0.0f);
        cam.set_shake_decay(0.0f);
        cam.shake(10);
        {
            // Two draws of 0 both give -1, so the offset becomes -10 on each axis.
            ScriptedDraws draws({0u, 0u});
            cam.update(0.008f);
        }
        // ASSERT, so the checks after follow run only when there was an offset to clear.
        ASSERT_EQ(cam.shake_offset, (V{-10, -10}));
        cam.follow({1512, 1384}, 0.008f);
        EXPECT_EQ(cam.get_position(), (V{1000, 1000}));
        EXPECT_EQ(cam.shake_offset, (V{0, 0}));
        EXPECT_EQ(cam.shake_intensity, 10.0f);
    }
}

// shake keeps the larger of the current and new intensity, so 4 after 10 changes nothing while 12
// raises it. At the default decay of 60 per second, 0.05 s removes 3 and leaves 7.
TEST(Camera, StrongerShakeWinsAndTheDefaultDecayIsSixtyPerSecond) {
    Camera cam(screen);
    cam.shake(10);
    cam.shake(4);
    EXPECT_EQ(cam.shake_intensity, 10.0f);
    cam.update(0.05f);
    EXPECT_FLOAT_EQ(cam.shake_intensity, 7.0f);
    cam.shake(12);
    EXPECT_EQ(cam.shake_intensity, 12.0f);
}

TEST(Camera, ShakeOfTenAtDecay45EndsExactlyAfter28Steps) {
    Camera cam(screen);
    cam.set_shake_decay(45);
    cam.shake(10);
    bool moved = false;
    // 45 per second over 0.008 s takes 0.36 per step; each step also checks that the offset on
    // each axis stays within the current intensity.
    for (int step = 1; step <= 27; ++step) {
        cam.update(0.008f);
        SCOPED_TRACE(step);
        ASSERT_GT(cam.shake_intensity, 0.0f);
        EXPECT_NEAR(cam.shake_intensity, 10.0f - 0.36f * step, 1e-4f);
        EXPECT_LE(std::fabs(cam.shake_offset.x), cam.shake_intensity);
        EXPECT_LE(std::fabs(cam.shake_offset.y), cam.shake_intensity);
        moved = moved || cam.shake_offset != V{0, 0};
    }
    EXPECT_TRUE(moved);
    // After 27 steps 0.28 remains; the 28th step would go below zero, so intensity stops at 0 and
    // the offset resets to zero.
    cam.update(0.008f);
    EXPECT_EQ(cam.shake_intensity, 0.0f);
    EXPECT_EQ(cam.shake_offset, (V{0, 0}));
    // A further update leaves it at 0 rather than going negative.
    cam.update(0.008f);
    EXPECT_EQ(cam.shake_intensity, 0.0f);
}

TEST(Camera, NegativeShakeDecayStoresZeroSoTheShakeHolds) {
    Camera cam(screen);
    cam.set_shake_decay(-5);
    EXPECT_EQ(cam.shake_decay, 0.0f);
    cam.shake(3);
    // With zero decay, 100 updates leave the intensity untouched at 3.
    for (int i = 0; i < 100; ++i) cam.update(0.008f);
    EXPECT_EQ(cam.shake_intensity, 3.0f);
}

TEST(Camera, ShakeDrawsYThenX) {
    Camera cam(screen);
    cam.set_shake_decay(0);
    cam.shake(10);
    // The first value drawn sets the y offset and the second sets x: -1 * 10 on y and 0.5 * 10 on
    // x.
    ScriptedDraws draws({0u, 0xC0000000u});  // between(-1, 1) gives -1, then 0.5
    cam.update(0.008f);
    EXPECT_EQ(cam.shake_offset, (V{5, -10}));
}

TEST(Camera, ViewAndConversionsIncludeTheShakeAndPositionDoesNot) {
    Camera cam(screen);
    cam.set_position({100, 50});
    cam.set_shake_decay(0);
    cam.shake(10);
    {
        ScriptedDraws draws({0u, 0xC0000000u});
        cam.update(0.008f);
    }
    // Position (100, 50) plus the shake offset (5, -10).
    const V origin{105, 40};
    EXPECT_EQ(cam.get_position(), (V{100, 50}));
    EXPECT_EQ(cam.get_view(), (Q{origin, screen}));
    // The conversions subtract or add that shaken origin: (300, 200) - (105, 40) = (195, 160). A
    // quad moves its position and keeps its size.
    EXPECT_EQ(cam.world_to_screen(V{300, 200}), (V{195, 160}));
    EXPECT_EQ(cam.screen_to_world(V{195, 160}), (V{300, 200}));
    EXPECT_EQ(cam.world_to_screen(Q{{300, 200}, {64, 32}}), (Q{{195, 160}, {64, 32}}));
}

TEST(Camera, SnapStopsTheShake) {
    Camera cam(screen);
    cam.shake(10);
    {
        ScriptedDraws draws({0u, 0u});
        cam.update(0.008f);
    }
    ASSERT_NE(cam.shake_offset, (V{0, 0}));
    // Snapping clears intensity and offset, so the view starts exactly at the snapped position.
    cam.snap_to({512, 384});
    EXPECT_EQ(cam.shake_intensity, 0.0f);
    EXPECT_EQ(cam.shake_offset, (V{0, 0}));
    EXPECT_EQ(cam.get_view(), (Q{{0, 0}, screen}));
}

}  // namespace
