// Easing curves: progress t, normally 0 to 1, to an eased value. Nothing is clamped.
#pragma once

#include "engine/types.h"

namespace yox::easing {

float linear(float t);
float smoothstep(float t);
float ease_in_quad(float t);
float ease_out_quad(float t);
float ease_in_out_quad(float t);
float ease_in_cubic(float t);
float ease_out_cubic(float t);
float ease_in_out_cubic(float t);
float ease_in_sine(float t);
float ease_out_sine(float t);
float ease_in_out_sine(float t);
float ease_in_expo(float t);
float ease_out_expo(float t);
float ease_in_out_expo(float t);
float ease_in_elastic(float t);
float ease_out_elastic(float t);
float ease_out_bounce(float t);
float ease_in_bounce(float t);
float ease_in_back(float t);
float ease_out_back(float t);

// The curve a radial gradient fades by; an unknown kind is linear.
float falloff(float t, Falloff kind);

}  // namespace yox::easing
