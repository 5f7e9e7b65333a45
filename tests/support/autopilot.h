// What the test autopilots share: the helicopter they go after, and a pilot that plays the
// world through the input hooks.
#pragma once

#include "engine/action.h"
#include "engine/input.h"
#include "engine/internal.h"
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

// Walks under the nearest helicopter, jumps now and then, dashes away from enemy shots and
// fires at its target. Needs the game's bindings.
struct Autopilot {
    bool left = false, right = false, jump = false, dash = false, fire = false;
    int step = 0;

    static void hold(yox::input::Key key, bool& held, bool want) {
        const auto code = static_cast<SDL_Scancode>(key);
        if (want && !held) yox::input::_key_down(code, false);
        if (!want && held) yox::input::_key_up(code);
        held = want;
    }

    // One step of input, fed through the hooks as the pump would.
    void drive(const World& world) {
        using yox::input::Key;
        yox::input::reset();
        const yox::Vec2<float> centre = world.player.pos + yox::Vec2<float>{24.5f, 22.5f};
        const Helicopter* target = nearest_helicopter(world, centre.x);
        bool threatened = false;
        for (const Bullet& b : world.bullets)
            if (!b.from_player && std::fabs(b.pos.x - centre.x) < 60.0f &&
                b.pos.y > centre.y - 120.0f)
                threatened = true;
        const float goal = target ? target->pos.x : 512.0f;
        hold(Key::A, left, goal < centre.x - 40.0f);
        hold(Key::D, right, goal > centre.x + 40.0f);
        hold(Key::W, jump, step % 90 < 20);
        hold(Key::LSHIFT, dash, threatened && step % 50 == 0);
        const yox::Vec2<float> aim = target ? target->pos : yox::Vec2<float>{512.0f, 100.0f};
        yox::input::_mouse_motion(aim.x, aim.y, 0.0f, 0.0f);
        if (!fire && target) yox::input::_mouse_button_down(1);
        if (fire && !target) yox::input::_mouse_button_up(1);
        fire = target != nullptr;
        yox::input::update_actions();
        ++step;
    }
};

}  // namespace test_support
