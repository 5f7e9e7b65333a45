// Visual feedback: particles, rising texts, queued explosions, screen shake and flash.
#pragma once

#include "engine/camera.h"
#include "engine/color.h"
#include "engine/types.h"

#include <string>
#include <vector>

struct FloatText {
    yox::Vec2<float> pos;  // centre of the text
    std::string text;
    yox::Color color{0, 0, 0, 255};  // alpha unused: it follows the timer
    float timer = 0.0f;
    float life = 1.0f;
    bool big = false;
};

struct PendingExplosion {
    yox::Vec2<float> pos;
    float delay = 0.0f;
    float size = 1.0f;
};

class Effects {
public:
    struct Particle {
        yox::Vec2<float> pos;  // centre
        yox::Vec2<float> vel;
        float life = 0.0f;
        float max_life = 0.0f;
        float size = 0.0f;
        float end_size = 0.0f;
        yox::Color color;
        yox::Color end_color;
        float drag = 0.0f;     // share of the velocity lost per second
        float gravity = 0.0f;  // added to vel.y per second; negative rises
    };

    static constexpr std::size_t MAX_PARTICLES = 2500;

    Effects();

    void clear();
    void update(float dt);
    void draw_particles() const;
    void draw_text() const;
    void draw_flash() const;

    // Dropped silently once the cap is reached.
    void add(const Particle& particle);
    void explosion(const yox::Vec2<float>& pos, float size);
    // Explosions at random points within ±spread of center, spread evenly over the duration.
    void chain_explosion(const yox::Vec2<float>& center, const yox::Vec2<float>& spread, int count,
                         float duration);
    void sparks(const yox::Vec2<float>& pos, yox::Color color, int count, float angle, float spread,
                float speed);
    void muzzle_flash(const yox::Vec2<float>& pos, float angle);
    void smoke_puff(const yox::Vec2<float>& pos);
    void float_text(const yox::Vec2<float>& pos, const std::string& text, yox::Color color,
                    bool big);
    // Shakes do not add up: the stronger one wins, at most 30.
    void shake(float amount);
    // Replaces a running flash; the colour's alpha is the peak.
    void flash(yox::Color color, float duration);

    std::vector<Particle> particles;
    std::vector<FloatText> texts;
    std::vector<PendingExplosion> pending;
    yox::Camera camera;  // only its shake is used
    yox::Color flash_color{0, 0, 0, 255};
    float flash_timer = 0.0f;
    float flash_duration = 1.0f;
};
