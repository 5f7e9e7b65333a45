// The enemies: scouts, gunships, bombers and the boss with its attack phases.
#pragma once

#include "engine/color.h"
#include "engine/types.h"

class World;

enum class HeliType : int { SCOUT = 0, GUNSHIP = 1, BOMBER = 2, BOSS = 3 };

// pos is the centre of a 200 x 62 body times scale.
struct Helicopter {
    HeliType type;
    int wave;
    yox::Vec2<float> pos;
    float cruise_y;
    float target_y;
    float speed;
    float dir;
    float scale;
    yox::Color tint;
    float hp;
    float max_hp;
    float fire_timer;
    float fire_interval;
    float mine_timer;
    float pause_timer;
    float retarget_timer;
    float hit_flash;
    float phase;
    float tilt;
    bool entering;
    float spiral_timer;
    float spiral_angle;
    float spiral_shot_timer;
    float ring_timer;

    Helicopter(HeliType type, int wave);

    yox::Vec2<float> get_size() const;
    // Narrower than the body and shifted down, for bullet hits.
    yox::Quad<float> get_hitbox() const;
    int get_score() const;
    // Where aimed shots start: ahead of the centre in the direction of travel, below it.
    yox::Vec2<float> gun_position() const;
    // True only for the hit that brings hp to 0 or below.
    bool damage(float amount);
    void update(float dt, World& world);
    void update_boss_attacks(float dt, World& world);
    // A fan of count bullets aimed at the player's centre.
    void fire_aimed(World& world, float spread, int count, float speed);
    void fire_ring(World& world, int count, float speed, float offset);
    void draw() const;
};
