// A 2D view of the world: smooth follow, world bounds and a decaying random shake.
#pragma once

#include "engine/types.h"

namespace yox {

class Camera {
public:
    explicit Camera(const Vec2<float>& view_size);

    void set_view_size(const Vec2<float>& size);
    void set_bounds(const Quad<float>& world_bounds);
    // The view stays where it is.
    void clear_bounds();
    // Where in the view a followed or snapped target sits; without one, the view's centre.
    void set_anchor(const Vec2<float>& point);
    void clear_anchor();
    // Negative speeds store 0, which makes follow snap.
    void set_follow_speed(float speed);
    void set_shake_decay(float decay);

    // Puts the target at the anchor point at once and stops any shake.
    void snap_to(const Vec2<float>& target);
    // Closes the same share of the distance per second whatever the step.
    void follow(const Vec2<float>& target, float dt);
    // Advances the shake; once per simulation step.
    void update(float dt);
    // Shakes do not add up: the stronger one wins.
    void shake(float amount);

    void set_position(const Vec2<float>& p);
    Vec2<float> get_position() const;
    // The visible rectangle, shake included.
    Quad<float> get_view() const;
    Vec2<float> world_to_screen(const Vec2<float>& p) const;
    Quad<float> world_to_screen(const Quad<float>& q) const;
    Vec2<float> screen_to_world(const Vec2<float>& p) const;
    void clamp_to_bounds();

    Vec2<float> position;
    Vec2<float> view_size;
    Vec2<float> anchor;
    Vec2<float> shake_offset;
    Quad<float> bounds;
    bool has_bounds = false;
    bool has_anchor = false;
    float follow_speed = 8.0f;
    float shake_intensity = 0.0f;
    float shake_decay = 60.0f;

private:
    Vec2<float> target_point() const;
    Vec2<float> origin() const;
};

}  // namespace yox
