// Shots, mines and parachute crates, held by value in the world's vectors.
#pragma once

#include "engine/color.h"
#include "engine/types.h"

#include <string>

class World;

enum class PickupType : int {
    HEALTH = 0,
    RAPID_FIRE = 1,
    RICOCHET = 2,
    SPREAD_SHOT = 3,
    LASER = 4
};

struct Bullet {
    yox::Vec2<float> pos;  // centre
    yox::Vec2<float> vel;
    float radius = 3.0f;
    float damage = 10.0f;
    float life = 0.0f;
    int bounces = 0;  // screen-edge bounces left
    bool from_player = false;
    bool alive = true;

    void update(float dt);
    void draw() const;
};

constexpr yox::Vec2<float> MINE_SIZE{45.0f, 20.0f};

struct Mine {
    yox::Vec2<float> pos;  // bottom centre of the body
    yox::Vec2<float> vel;
    float fuse = 5.0f;  // runs only once landed
    float blink = 0.0f;
    bool landed = false;
    bool alive = true;

    // True when the mine must explode now.
    bool update(float dt, World& world);
    void draw() const;
};

// Crates keep this far from the screen's sides.
constexpr float PICKUP_MARGIN = 40.0f;

struct Pickup {
    PickupType type = PickupType::HEALTH;
    yox::Vec2<float> pos;  // bottom centre
    float vy = 0.0f;
    float ground_timer = 9.0f;
    float phase = 0.0f;  // sway and glow clock
    bool landed = false;
    bool alive = true;

    void update(float dt);
    void draw() const;
    // The texture's size with its bottom centre at pos.
    yox::Quad<float> get_bounds() const;
};

struct PickupInfo {
    std::string texture;
    std::string label;
    yox::Color color;
};

const PickupInfo& get_pickup_info(PickupType type);
