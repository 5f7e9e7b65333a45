// Generic scene objects: a rectangle with linear and angular motion, a draw order and
// two flags. Sprite and Text, which draw through the graphics modules, derive from it.
#pragma once

#include "engine/color.h"
#include "engine/draw.h"
#include "engine/types.h"

#include <memory>
#include <string>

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

// Draws its texture stretched into the transform.
class Sprite : public GameObject {
public:
    std::shared_ptr<SDL_Texture> texture;

    void draw() override {
        if (!texture) return;
        if (alpha < 1.0f) draw::set_alpha(texture, alpha);
        // NaN counts as turned, so it takes the rotated draw.
        if (rotation != 0.0f)
            draw::stretch_sprite_rotate(texture, transform, rotation, false, false);
        else
            draw::stretch_sprite(texture, transform);
        // The texture is shared: leave it opaque for its other users.
        if (alpha < 1.0f) draw::set_alpha(texture, 1.0f);
    }
};

// Draws its text at the transform's position; size, rotation and alpha are not used.
class Text : public GameObject {
public:
    std::string text;
    std::shared_ptr<TTF_Font> font;
    Color color{255, 255, 255, 255};
    TextJustify justify = TextJustify::LEFT;

    void draw() override { draw::text(font, text, transform.position, color, justify); }
};

}  // namespace yox::game
