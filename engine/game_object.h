// Generic scene objects: a rectangle with linear and angular motion, a draw order and
// two flags. Sprite and Text, which draw through the graphics modules, derive from it.
#pragma once

#include "engine/types.h"

namespace yox::game {

class GameObject {
public:
    Quad<float> transform{};
    float rotation = 0.0f;  // radians, clockwise on screen
    int z_index = 0;
    bool active = true;
    float alpha = 1.0f;
    Vec2<float> velocity{};
    Vec2<float> acceleration{};
    float angular_velocity = 0.0f;
    float angular_acceleration = 0.0f;
    bool alive = true;

    virtual ~GameObject() = default;

    // Semi-implicit Euler: the new velocity moves the object.
    virtual void update(float dt) {
        velocity.x += acceleration.x * dt;
        velocity.y += acceleration.y * dt;
        transform.position.x += velocity.x * dt;
        transform.position.y += velocity.y * dt;
        angular_velocity += angular_acceleration * dt;
        rotation += angular_velocity * dt;
    }

    virtual void draw() {}
};

}  // namespace yox::game
