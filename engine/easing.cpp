/*
 * Pure curves that map progress t onto an eased value, most of them fixed at 0 and 1. The in and
 * out variants mirror each other, and ease_in_bounce does this by calling ease_out_bounce on 1 -
 * t. falloff picks one of three of them by kind.
 */
#include "engine/easing.h"

#include <cmath>

namespace yox::easing {
namespace {

constexpr float pi = 3.1415927f;
constexpr float two_pi = 6.2831855f;
constexpr float elastic_period = 0.3f;
constexpr float back_overshoot = 1.70158f;
constexpr float back_scale = back_overshoot + 1.0f;
constexpr float bounce_scale = 7.5625f;

}  // namespace

float linear(float t) { return t; }

float smoothstep(float t) { return t * t * (3.0f - 2.0f * t); }

float ease_in_quad(float t) { return t * t; }

float ease_out_quad(float t) { return t * (2.0f - t); }

// The two halves meet at t = 0.5: 2 * 0.25 = 0.5, and (4 - 1) * 0.5 - 1 = 0.5.
float ease_in_out_quad(float t) { return t < 0.5f ? 2.0f * t * t : (4.0f - 2.0f * t) * t - 1.0f; }

float ease_in_cubic(float t) { return t * t * t; }

float ease_out_cubic(float t) {
    const float s = t - 1.0f;
    return s * s * s + 1.0f;
}

float ease_in_out_cubic(float t) {
    if (t < 0.5f) return 4.0f * t * t * t;
    return (t - 1.0f) * (2.0f * t - 2.0f) * (2.0f * t - 2.0f) + 1.0f;
}

float ease_in_sine(float t) { return 1.0f - std::cos(t * pi * 0.5f); }

float ease_out_sine(float t) { return std::sin(t * pi * 0.5f); }

float ease_in_out_sine(float t) { return (1.0f - std::cos(t * pi)) * 0.5f; }

// The formula alone gives 2^-10, about 0.001, at t = 0, so the guard makes the start exact.
float ease_in_expo(float t) { return t == 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f)); }

float ease_out_expo(float t) { return t == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t); }

float ease_in_out_expo(float t) {
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    if (t < 0.5f) return std::exp2(20.0f * t - 10.0f) * 0.5f;
    return (2.0f - std::exp2(10.0f - 20.0f * t)) * 0.5f;
}

float ease_in_elastic(float t) {
    // At t = 0 the formula gives about -0.0005, so both ends are returned as given.
    if (t == 0.0f || t == 1.0f) return t;
    return -std::exp2(10.0f * (t - 1.0f)) * std::sin(two_pi * (t - 1.075f) / elastic_period);
}

float ease_out_elastic(float t) {
    // Without the guard, t = 1 would give 1 + 2^-10 * 0.5, about 1.0005, rather than exactly 1.
    if (t == 0.0f || t == 1.0f) return t;
    return std::exp2(-10.0f * t) * std::sin(two_pi * (t - 0.075f) / elastic_period) + 1.0f;
}

// Four parabolic arcs of the same curvature, and the last ends on 1. At t = 1, s = 0.125 / 2.75,
// and 7.5625 * s * s + 0.984375 = 0.015625 + 0.984375 = 1.
float ease_out_bounce(float t) {
    if (t < 1.0f / 2.75f) return bounce_scale * t * t;
    if (t < 2.0f / 2.75f) {
        const float s = t - 1.5f / 2.75f;
        return bounce_scale * s * s + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        const float s = t - 2.25f / 2.75f;
        return bounce_scale * s * s + 0.9375f;
    }
    const float s = t - 2.625f / 2.75f;
    return bounce_scale * s * s + 0.984375f;
}

float ease_in_bounce(float t) { return 1.0f - ease_out_bounce(1.0f - t); }

// Dips below 0 before reaching exactly 1 at t = 1, where 2.70158 - 1.70158 = 1; ease_out_back
// mirrors it and gives 0 at t = 0.
float ease_in_back(float t) { return t * t * (back_scale * t - back_overshoot); }

float ease_out_back(float t) {
    const float s = t - 1.0f;
    return 1.0f + back_scale * s * s * s + back_overshoot * s * s;
}

float falloff(float t, Falloff kind) {
    switch (kind) {
        case Falloff::SMOOTHSTEP:
            return smoothstep(t);
        case Falloff::EASE_OUT:
            return ease_out_quad(t);
        default:
            return t;
    }
}

}  // namespace yox::easing
