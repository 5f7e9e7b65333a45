// The busy moment the world and frame benchmarks measure: a boss wave past 10 with its
// escorts, the player firing rapid spread ricochet shots, particles at the cap.
#pragma once

#include "engine/action.h"
#include "engine/input.h"
#include "engine/internal.h"
#include "game/world.h"

#include <algorithm>

namespace bench {

inline void fill_particles(World& world) {
    while (world.effects.particles.size() < Effects::MAX_PARTICLES)
        world.effects.explosion({512.0f, 400.0f}, 1.0f);
}

inline void make_busy(World& world) {
    world.start_wave(15);
    world.state = WaveState::ACTIVE;
    world.helicopters.emplace_back(HeliType::BOSS, 15);
    world.helicopters.back().hp = world.helicopters.back().max_hp * 0.3f;
    world.helicopters.back().pos = {512.0f, 170.0f};
    for (float x : {200.0f, 800.0f}) {
        world.helicopters.emplace_back(HeliType::GUNSHIP, 15);
        world.helicopters.back().pos = {x, 260.0f};
    }
    world.spawn_queue.clear();
    for (PickupType p : {PickupType::RAPID_FIRE, PickupType::SPREAD_SHOT, PickupType::RICOCHET})
        world.player.power_timers[static_cast<int>(p)] = 1e6f;
    world.player.invuln = 1e6f;  // stays alive through the whole measurement
    fill_particles(world);
    // Hold "fire" and aim at the boss.
    yox::input::reset();
    yox::input::_mouse_motion(512.0f, 170.0f, 0.0f, 0.0f);
    yox::input::_mouse_button_down(1);
    yox::input::update_actions();
}

// One step that keeps the moment busy: the boss and its escorts stay, particles stay at the cap.
inline void step_busy(World& world) {
    yox::input::reset();
    yox::input::update_actions();
    world.update(0.008f);
    for (Helicopter& h : world.helicopters) h.hp = std::max(h.hp, h.max_hp * 0.3f);
    fill_particles(world);
}

}  // namespace bench
