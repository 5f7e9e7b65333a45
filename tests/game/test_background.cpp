/*
 * Checks that a Background builds six clouds from the random source and drifts them to the right,
 * re-rolling only a cloud's height when it wraps past the right edge of a 1024-pixel field.
 * ScriptedRandom hands out queued unit values and counts every draw, so each test can assert both
 * the resulting values and how many draws a step took.
 */
#include "game/background.h"
#include "tests/support/game_fakes.h"

#include <gtest/gtest.h>

using game_fakes::ScriptedRandom;

namespace {

TEST(Background, BuildsSixCloudsDrawingXYSpeedScaleInThatOrder) {
    ScriptedRandom random;
    // Four draws per cloud for six clouds; an x unit of 0.5 lands at 512, half of the 1024-pixel
    // width that the wrap test uses.
    for (int i = 0; i < 6; ++i) {
        random.push_unit(0.5f);    // x
        random.push_unit(0.25f);   // y
        random.push_unit(0.75f);   // speed
        random.push_unit(0.125f);  // scale
    }
    const Background background;
    ASSERT_EQ(background.clouds.size(), 6u);
    EXPECT_EQ(random.draws, 24u);
    for (const Cloud& c : background.clouds) {
        EXPECT_FLOAT_EQ(c.x, 512.0f);
        EXPECT_FLOAT_EQ(c.y, 30.0f + 140.0f * 0.25f);
        EXPECT_FLOAT_EQ(c.speed, 8.0f + 17.0f * 0.75f);
        EXPECT_FLOAT_EQ(c.scale, 0.6f + 0.8f * 0.125f);
    }
}

TEST(Background, WrapsOnlyOnceTheCloudIsBeyondTheRightEdge) {
    ScriptedRandom random;
    Background background;
    // Fields in order are x, y, speed and scale, and the radius is 120 × scale.
    background.clouds[0] = {1140.0f, 50.0f, 10.0f, 1.0f};  // next x 1145: 1025 beyond
    background.clouds[1] = {1139.0f, 60.0f, 10.0f, 1.0f};  // next x 1144: exactly at the edge
    background.clouds[2] = {1200.0f, 70.0f, 10.0f, 0.5f};  // r 60: 1145 - 60 is beyond
    for (std::size_t i = 3; i < 6; ++i) background.clouds[i] = {0.0f, 100.0f, 10.0f, 1.0f};
    // Clouds are handled in index order, so cloud 0 takes 0.5 (y = 30 + 140 × 0.5 = 100) and cloud
    // 2 takes 0.0 (y = 30).
    random.push_unit(0.5f);  // first wrap's new height
    random.push_unit(0.0f);  // second wrap's new height
    // Counting from after construction leaves only update's draws, one per wrapped cloud, because
    // speed and scale are kept.
    const std::size_t before = random.draws;

    background.update(0.5f);

    EXPECT_EQ(random.draws - before, 2u);
    const Cloud& a = background.clouds[0];
    // A wrapped cloud restarts fully off the left edge, at minus its radius.
    EXPECT_FLOAT_EQ(a.x, -120.0f);
    EXPECT_FLOAT_EQ(a.y, 100.0f);
    EXPECT_FLOAT_EQ(a.speed, 10.0f);
    EXPECT_FLOAT_EQ(a.scale, 1.0f);
    // Here 1144 − 120 = 1024 is not beyond the edge, so the wrap test is strictly greater than.
    EXPECT_FLOAT_EQ(background.clouds[1].x, 1144.0f);
    EXPECT_FLOAT_EQ(background.clouds[1].y, 60.0f);
    EXPECT_FLOAT_EQ(background.clouds[2].x, -60.0f);
    EXPECT_FLOAT_EQ(background.clouds[2].y, 30.0f);
    EXPECT_FLOAT_EQ(background.clouds[3].x, 5.0f);
}

TEST(Background, ZeroStepChangesNothingAndDrawsNothing) {
    ScriptedRandom random;
    Background background;
    const std::vector<Cloud> before = background.clouds;
    const std::size_t draws = random.draws;
    background.update(0.0f);
    EXPECT_EQ(random.draws, draws);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(background.clouds[i].x, before[i].x);
        EXPECT_EQ(background.clouds[i].y, before[i].y);
    }
}

TEST(Background, CloudsStayInTheirRangesOverALongDrift) {
    Background background;
    // At least 8 px/s for 1000 s covers 8000 px or more, several laps of the field, so every cloud
    // wraps many times.
    for (int step = 0; step < 20000; ++step) background.update(0.05f);  // far more than one lap
    ASSERT_EQ(background.clouds.size(), 6u);
    for (const Cloud& c : background.clouds) {
        EXPECT_GE(c.y, 30.0f);
        EXPECT_LT(c.y, 170.0f);
        EXPECT_GE(c.x, -120.0f * c.scale);
        EXPECT_LE(c.x - 120.0f * c.scale, 1024.0f);
        EXPECT_GE(c.speed, 8.0f);
        EXPECT_LT(c.speed, 25.0f);
    }
}

}  // namespace
