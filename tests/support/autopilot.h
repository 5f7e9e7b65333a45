// What the test autopilots share: the helicopter they go after.
#pragma once

#include "game/world.h"

#include <cmath>
#include <limits>

namespace test_support {

// The living helicopter nearest in x to the player's centre, or null.
inline const Helicopter* nearest_helicopter(const World& world, float centre_x) {
    const Helicopter* target = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const Helicopter& h : world.helicopters) {
        const float d = std::fabs(h.pos.x - centre_x);
        if (h.hp > 0.0f && d < best) {
            best = d;
            target = &h;
        }
    }
    return target;
}

}  // namespace test_support
