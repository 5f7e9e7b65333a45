/*
 * Checks the curves in yox::easing against fixed expectations, each reached through a Named table
 * entry built by the E macro so that SCOPED_TRACE can print which curve failed. One test requires
 * every listed curve to map 0 to 0 and 1 to 1 within a tolerance. A second requires the
 * exponential and elastic curves to hit those ends exactly. A third compares spot values taken
 * from the formulas, including inputs outside 0 to 1, and the last checks that falloff picks its
 * curve from a Falloff value.
 */
#include "engine/easing.h"

#include <cmath>
#include <string_view>

#include <gtest/gtest.h>

namespace {

namespace ez = yox::easing;
using Curve = float (*)(float);

// One curve under test: the name only feeds failure messages, the pointer is what gets called.
struct Named {
    const char* name;
    Curve curve;
};
// E(f) expands to Named{"f", ez::f}, so f must name a float(float) function in yox::easing;
// anything else fails to compile rather than at run time.
#define E(f) \
    Named { #f, ez::f }

// The tolerance allows for single-precision rounding against references computed in double.
constexpr float tolerance = 2e-6f;

// Only the ends are checked: in between, the back and elastic values in the table below go past 1
// or below 0, so no range is enforced here.
TEST(Easing, EveryCurveRunsFromZeroToOne) {
    const Named curves[] = {
        E(linear),           E(smoothstep),       E(ease_in_quad),     E(ease_out_quad),
        E(ease_in_out_quad), E(ease_in_cubic),    E(ease_out_cubic),   E(ease_in_out_cubic),
        E(ease_in_sine),     E(ease_out_sine),    E(ease_in_out_sine), E(ease_in_expo),
        E(ease_out_expo),    E(ease_in_out_expo), E(ease_in_elastic),  E(ease_out_elastic),
        E(ease_out_bounce),  E(ease_in_bounce),   E(ease_in_back),     E(ease_out_back),
    };
    // A curve added to the list without raising this count stops the build, which keeps the list
    // and the count in step.
    static_assert(std::size(curves) == 20);
    for (const auto& c : curves) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve(0.0f), 0.0f, tolerance);
        EXPECT_NEAR(c.curve(1.0f), 1.0f, tolerance);
    }
}

// EXPECT_EQ asks for the exact floats 0 and 1, stricter than the tolerance above. The table's expo
// values follow 2^(10t − 10), which at t = 0 gives 2^−10 ≈ 0.00098, so an exact 0 there cannot
// come from that expression alone.
TEST(Easing, ExponentialAndElasticEndsAreExact) {
    const Named curves[] = {E(ease_in_expo), E(ease_out_expo), E(ease_in_out_expo),
                            E(ease_in_elastic), E(ease_out_elastic)};
    for (const auto& c : curves) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.curve(0.0f), 0.0f);
        EXPECT_EQ(c.curve(1.0f), 1.0f);
    }
}

// One probe: the curve, the input t and the value the formula gives there.
struct Point {
    Named curve;
    float t;
    float expected;
};

// Values from the curves' formulas, evaluated apart from the engine. Pieces are probed on both
// sides of each break (bounce at 1/2.75, 2/2.75, 2.5/2.75; in-out curves at 0.5), and nothing is
// clamped.
const Point points[] = {
    {E(linear), 0.25f, 0.25f},
    {E(linear), 0.5f, 0.5f},
    {E(linear), 0.75f, 0.75f},
    {E(linear), -0.5f, -0.5f},
    {E(linear), 1.5f, 1.5f},
    {E(smoothstep), 0.25f, 0.15625f},
    {E(smoothstep), 0.5f, 0.5f},
    {E(smoothstep), 0.75f, 0.84375f},
    {E(smoothstep), -0.5f, 1.0f},
    {E(smoothstep), 1.5f, 0.0f},
    {E(smoothstep), 2.0f, -4.0f},
    {E(ease_in_quad), 0.25f, 0.0625f},
    {E(ease_in_quad), 0.5f, 0.25f},
    {E(ease_in_quad), 0.75f, 0.5625f},
    {E(ease_in_quad), -0.5f, 0.25f},
    {E(ease_in_quad), 1.5f, 2.25f},
    {E(ease_out_quad), 0.25f, 0.4375f},
    {E(ease_out_quad), 0.5f, 0.75f},
    {E(ease_out_quad), 0.75f, 0.9375f},
    {E(ease_in_out_quad), 0.25f, 0.125f},
    {E(ease_in_out_quad), 0.5f, 0.5f},
    {E(ease_in_out_quad), 0.75f, 0.875f},
    {E(ease_in_out_quad), -0.5f, 0.5f},
    {E(ease_in_out_quad), 1.5f, 0.5f},
    {E(ease_in_out_quad), 0.49f, 0.4802f},
    {E(ease_in_cubic), 0.25f, 0.015625f},
    {E(ease_in_cubic), 0.5f, 0.125f},
    {E(ease_in_cubic), 0.75f, 0.421875f},
    {E(ease_out_cubic), 0.25f, 0.578125f},
    {E(ease_out_cubic), 0.5f, 0.875f},
    {E(ease_out_cubic), 0.75f, 0.984375f},
    {E(ease_in_out_cubic), 0.25f, 0.0625f},
    {E(ease_in_out_cubic), 0.5f, 0.5f},
    {E(ease_in_out_cubic), 0.75f, 0.9375f},
    {E(ease_in_out_cubic), 0.49f, 0.470596f},
    {E(ease_in_sine), 0.25f, 0.0761204675f},
    {E(ease_in_sine), 0.5f, 0.292893219f},
    {E(ease_in_sine), 0.75f, 0.617316568f},
    {E(ease_out_sine), 0.25f, 0.382683432f},
    {E(ease_out_sine), 0.5f, 0.707106781f},
    {E(ease_out_sine), 0.75f, 0.923879533f},
    {E(ease_in_out_sine), 0.25f, 0.146446609f},
    {E(ease_in_out_sine), 0.5f, 0.5f},
    {E(ease_in_out_sine), 0.75f, 0.853553391f},
    {E(ease_in_out_sine), 0.49f, 0.48429462f},
    {E(ease_in_expo), 0.25f, 0.00552427173f},
    {E(ease_in_expo), 0.5f, 0.03125f},
    {E(ease_in_expo), 0.75f, 0.176776695f},
    {E(ease_out_expo), 0.25f, 0.823223305f},
    {E(ease_out_expo), 0.5f, 0.96875f},
    {E(ease_out_expo), 0.75f, 0.994475728f},
    {E(ease_in_out_expo), 0.25f, 0.015625f},
    {E(ease_in_out_expo), 0.5f, 0.5f},
    {E(ease_in_out_expo), 0.75f, 0.984375f},
    {E(ease_in_out_expo), 0.49f, 0.435275282f},
    {E(ease_in_elastic), 0.25f, -0.00552427173f},
    {E(ease_in_elastic), 0.5f, -0.015625f},
    {E(ease_in_elastic), 0.75f, 0.0883883476f},
    {E(ease_out_elastic), 0.25f, 0.911611652f},
    {E(ease_out_elastic), 0.5f, 1.015625f},
    {E(ease_out_elastic), 0.75f, 1.00552427f},
    {E(ease_out_bounce), 0.2f, 0.3025f},
    {E(ease_out_bounce), 0.36f, 0.9801f},
    {E(ease_out_bounce), 0.37f, 0.98280625f},
    {E(ease_out_bounce), 0.5f, 0.765625f},
    {E(ease_out_bounce), 0.72f, 0.9804f},
    {E(ease_out_bounce), 0.73f, 0.99630625f},
    {E(ease_out_bounce), 0.9f, 0.988125f},
    {E(ease_out_bounce), 0.91f, 0.99938125f},
    {E(ease_out_bounce), 0.95f, 0.98453125f},
    {E(ease_in_bounce), 0.2f, 0.06f},
    {E(ease_in_bounce), 0.36f, 0.1824f},
    {E(ease_in_bounce), 0.37f, 0.19594375f},
    {E(ease_in_bounce), 0.5f, 0.234375f},
    {E(ease_in_bounce), 0.72f, 0.4071f},
    {E(ease_in_bounce), 0.73f, 0.44869375f},
    {E(ease_in_bounce), 0.9f, 0.924375f},
    {E(ease_in_bounce), 0.91f, 0.93874375f},
    {E(ease_in_bounce), 0.95f, 0.98109375f},
    {E(ease_in_back), 0.25f, -0.0641365625f},
    {E(ease_in_back), 0.5f, -0.0876975f},
    {E(ease_in_back), 0.75f, 0.182590312f},
    {E(ease_out_back), 0.25f, 0.817409688f},
    {E(ease_out_back), 0.5f, 1.0876975f},
    {E(ease_out_back), 0.75f, 1.06413656f},
};

// Every probe uses the shared tolerance except the elastic ones, picked by a substring match on
// the name, so any later curve whose name contains "elastic" also gets the looser 1e-5.
TEST(Easing, CurvesMatchTheirFormulas) {
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.curve.name << "(" << p.t << ")");
        // The elastic's sine argument reaches about -20 rad, where float rounding grows.
        const float tol = std::string_view(p.curve.name).find("elastic") != std::string_view::npos
                              ? 1e-5f
                              : tolerance;
        EXPECT_NEAR(p.curve.curve(p.t), p.expected, tol);
    }
}

TEST(Easing, FalloffSelectsItsCurve) {
    struct Case {
        yox::Falloff kind;
        float t, expected;
    };
    const Case cases[] = {
        {yox::Falloff::LINEAR, 0.5f, 0.5f},           {yox::Falloff::LINEAR, 0.2f, 0.2f},
        {yox::Falloff::SMOOTHSTEP, 0.5f, 0.5f},       {yox::Falloff::SMOOTHSTEP, 0.25f, 0.15625f},
        {yox::Falloff::EASE_OUT, 0.5f, 0.75f},        {yox::Falloff::EASE_OUT, 0.25f, 0.4375f},
        {static_cast<yox::Falloff>(7), 0.25f, 0.25f}, {static_cast<yox::Falloff>(-1), 0.8f, 0.8f},
        {yox::Falloff::SMOOTHSTEP, 2.0f, -4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " at " << c.t);
        // EXPECT_FLOAT_EQ allows four units in the last place, tighter than the absolute tolerance
        // used by the tests above.
        EXPECT_FLOAT_EQ(ez::falloff(c.t, c.kind), c.expected);
    }
}

}  // namespace
