/*
 * Keeps the view's top-left corner in world space in `position`, and keeps a separate
 * `shake_offset` that is added only in `origin()`. Screen mapping and `get_view` go through
 * `origin()`, so they include the shake. Clamping acts on `position` alone, so a shake can push
 * the visible rectangle past the bounds. `follow` and `snap_to` aim `position` so that the target
 * lands at `target_point()`. `update` must run each step to decay the shake and draw a new offset.
 */
#include "engine/camera.h"

#include "engine/random.h"

#include <algorithm>
#include <cmath>

namespace yox {
namespace {

// A view at least as large as the bounds is centred on them; a smaller one is kept inside.
float clamp_axis(float position, float view, float start, float extent) {
    // The position is ignored here. Example: a view of 800 over an extent of 600 starting at 0
    // gives -100, leaving 100 of margin on each side.
    if (view >= extent) return start - (view - extent) * 0.5f;
    // Keeps the view's far edge inside too. Example: start 0, extent 1000, view 400 limits the
    // position to 0..600.
    return std::min(start + extent - view, std::max(start, position));
}

}  // namespace

Camera::Camera(const Vec2<float>& size) : view_size(size) {}

void Camera::set_view_size(const Vec2<float>& size) {
    view_size = size;
    // The allowed range depends on the view size, so a resize can move the view.
    clamp_to_bounds();
}

void Camera::set_bounds(const Quad<float>& world_bounds) {
    bounds = world_bounds;
    has_bounds = true;
    clamp_to_bounds();
}

void Camera::clear_bounds() { has_bounds = false; }

void Camera::set_anchor(const Vec2<float>& point) {
    anchor = point;
    // Nothing moves now; the new anchor takes effect at the next `follow` or `snap_to`.
    has_anchor = true;
}

void Camera::clear_anchor() { has_anchor = false; }

// A NaN fails the comparison too, so it also stores 0.
void Camera::set_follow_speed(float speed) { follow_speed = speed > 0.0f ? speed : 0.0f; }

void Camera::set_shake_decay(float decay) { shake_decay = decay > 0.0f ? decay : 0.0f; }

void Camera::snap_to(const Vec2<float>& target) {
    shake_intensity = 0.0f;
    shake_offset = {};
    // Example: an 800x600 view with no anchor and a target at (1000, 500) gives a position of
    // (600, 200).
    position = target - target_point();
    clamp_to_bounds();
}

void Camera::follow(const Vec2<float>& target, float dt) {
    if (follow_speed <= 0.0f) {
        // Snapping would clear the shake, so its intensity is restored. The offset stays zero
        // until the next `update`.
        const float intensity = shake_intensity;
        snap_to(target);
        shake_intensity = intensity;
        return;
    }
    // k = 1 - e^(-speed*dt). With the default speed of 8 and dt = 1/60, k is about 0.125. Two half
    // steps leave the same remaining gap as one full step, because the (1 - k) factors multiply.
    const float k = 1.0f - std::exp(-follow_speed * dt);
    position += ((target - target_point()) - position) * k;
    clamp_to_bounds();
}

void Camera::update(float dt) {
    // The decay is linear, not exponential. At the default 60 per second, an intensity of 10 is
    // gone in 1/6 s.
    shake_intensity = std::max(0.0f, shake_intensity - dt * shake_decay);
    if (shake_intensity > 0.0f) {
        shake_offset.y = random::between(-1.0f, 1.0f) * shake_intensity;
        shake_offset.x = random::between(-1.0f, 1.0f) * shake_intensity;
    } else {
        // Once the shake ends, the view rests exactly on `position` instead of a last random
        // offset.
        shake_offset = {};
    }
}

// Example: `shake(5)` during a shake of 8 leaves 8; `shake(12)` raises it to 12.
void Camera::shake(float amount) { shake_intensity = std::max(shake_intensity, amount); }

void Camera::set_position(const Vec2<float>& p) {
    position = p;
    clamp_to_bounds();
}

Vec2<float> Camera::get_position() const { return position; }

Quad<float> Camera::get_view() const { return {origin(), view_size}; }

Vec2<float> Camera::world_to_screen(const Vec2<float>& p) const { return p - origin(); }

Quad<float> Camera::world_to_screen(const Quad<float>& q) const {
    return {q.position - origin(), q.size};
}

Vec2<float> Camera::screen_to_world(const Vec2<float>& p) const { return origin() + p; }

void Camera::clamp_to_bounds() {
    // Without bounds, `position` is left wherever it was set, even after `clear_bounds`.
    if (!has_bounds) return;
    position.x = clamp_axis(position.x, view_size.x, bounds.position.x, bounds.size.x);
    position.y = clamp_axis(position.y, view_size.y, bounds.position.y, bounds.size.y);
}

// The anchor is in view coordinates, measured from the view's top-left, not in world coordinates.
Vec2<float> Camera::target_point() const { return has_anchor ? anchor : view_size * 0.5f; }

Vec2<float> Camera::origin() const { return position + shake_offset; }

}  // namespace yox
