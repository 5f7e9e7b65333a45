/*
 * Updates and draws the world's bullets, mines and parachute crates, each a plain struct ticked
 * with dt. Bullets move, bounce off the screen sides, the top and the ground while bounces remain,
 * and mark themselves dead when their life ends or they leave the area. Mines fall, land, count
 * down and report when they must explode, leaving the blast to the caller. Crates drift down, lie
 * on the ground for a while and then expire. get_pickup_info maps each crate type to its texture,
 * label and colour.
 */
#include "game/entities.h"

#include "engine/assets.h"
#include "engine/draw.h"
#include "engine/util.h"
#include "game/geometry.h"
#include "game/helpers.h"
#include "game/world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

void Bullet::update(float dt) {
    pos += vel * dt;
    life -= dt;
    // The edge test uses the radius, so a bullet bounces when its edge touches; the ground, not
    // the screen bottom, is the lower wall.
    if (bounces > 0) {
        const float r = radius;
        const bool off_y = pos.y < r || pos.y > GROUND_Y - r;
        // A corner hit flips both axes but spends one bounce. Clamping back inside stops a second
        // flip on the next step: radius 3 at x 1025 flips vx and sets x to 1021.
        if (pos.x < r || pos.x > SCREEN_W - r) {
            vel.x = -vel.x;
            pos.x = std::clamp(pos.x, r, SCREEN_W - r);
            if (off_y) {
                vel.y = -vel.y;
                pos.y = std::clamp(pos.y, r, GROUND_Y - r);
            }
            bounces -= 1;
        } else if (off_y) {
            vel.y = -vel.y;
            pos.y = std::clamp(pos.y, r, GROUND_Y - r);
            bounces -= 1;
        }
    }
    // Horizontally the limits lie 40 px beyond each screen side, and the top limit is 40 px above.
    // A bullet with bounces left is clamped inside, so it usually ends by its life.
    if (life <= 0.0f || pos.x < -40.0f || pos.x > 1064.0f || pos.y < -40.0f || pos.y > 764.0f) {
        alive = false;
    }
}

void Bullet::draw() const {
    if (from_player) {
        const yox::Color c =
            bounces > 0 ? yox::Color{120, 255, 120, 255} : yox::Color{255, 240, 120, 255};
        // The tail is where the bullet was 0.025 s earlier, so a speed of 800 gives a 20 px
        // streak; the second line, a pixel lower, doubles the thickness.
        const yox::Vec2<float> tail = pos - vel * 0.025f;
        yox::draw::line(tail, pos, c);
        yox::draw::line(tail + yox::Vec2<float>{0.0f, 1.0f}, pos + yox::Vec2<float>{0.0f, 1.0f}, c);
        yox::draw::rect_fill(
            {pos - yox::Vec2<float>{radius, radius}, {2.0f * radius, 2.0f * radius}},
            {255, 255, 255, 255});
        return;
    }
    yox::draw::circle_fill(pos, radius + 2.0f, {120, 0, 0, 255});
    yox::draw::circle_fill(pos, radius, {255, 40, 40, 255});
    yox::draw::circle_fill(pos, 0.4f * radius, {255, 220, 200, 255});
}

bool Mine::update(float dt, World& world) {
    if (!landed) {
        // Falls under gravity 900 until it reaches the ground; the fuse does not run until the
        // mine has landed.
        vel.y += 900.0f * dt;
        pos += vel * dt;
        if (pos.y >= GROUND_Y) {
            pos.y = GROUND_Y;
            vel = {0.0f, 0.0f};
            landed = true;
            world.effects.sparks(pos, {200, 160, 100, 255}, 8, -PI / 2.0f, 1.2f, 200.0f);
        }
        return false;
    }
    fuse -= dt;
    blink += dt;
    // In the last 1.5 s of the fuse, the blink clock resets every 0.1 s with a beep; before that
    // it resets every 0.4 s in silence. draw reads the same clock for the light.
    if (fuse < 1.5f) {
        if (blink > 0.1f) {
            blink = 0.0f;
            audio::play("mine", 0.3f, pos.x);
        }
    } else if (blink > 0.4f) {
        blink = 0.0f;
    }
    const yox::Vec2<float> centre = world.player.pos + PLAYER_CENTRE;
    const yox::Vec2<float> trigger{pos.x, pos.y - 10.0f};
    // The fuse is cut to at most 0.25 when the player is alive, their centre is within 70 px of a
    // point 10 px above the base, and the fuse is below 4.4. With the default fuse of 5, that is
    // at least 0.6 s after landing. std::min keeps a fuse that is already shorter.
    if (length(centre - trigger) < 70.0f && world.player.alive && fuse < 4.4f) {
        fuse = std::min(fuse, 0.25f);
    }
    return fuse <= 0.0f;
}

void Mine::draw() const {
    yox::draw::sprite(yox::assets::get_texture("mine"),
                      {pos.x - MINE_SIZE.x / 2.0f, pos.y - MINE_SIZE.y});
    // The light is on for the first half of each blink cycle: 0.05 of 0.1 near the end, 0.2 of 0.4
    // before.
    const float lit_below = fuse < 1.5f ? 0.05f : 0.2f;
    const bool lit = landed && blink < lit_below;
    yox::draw::circle_fill({pos.x, pos.y - 16.0f}, 3.0f,
                           lit ? yox::Color{255, 60, 60, 255} : yox::Color{90, 20, 20, 255});
}

void Pickup::update(float dt) {
    if (!landed) {
        // Fall speed is capped at 110 px per second; the sway is sin(phase) times 30 px per
        // second, kept within PICKUP_MARGIN of the sides.
        vy = std::min(vy + 400.0f * dt, 110.0f);
        phase += 3.0f * dt;
        pos.x = std::clamp(pos.x + std::sin(phase) * 30.0f * dt, PICKUP_MARGIN,
                           SCREEN_W - PICKUP_MARGIN);
        pos.y += vy * dt;
        if (pos.y >= GROUND_Y) {
            pos.y = GROUND_Y;
            landed = true;
        }
        return;
    }
    ground_timer -= dt;
    // The crate lies on the ground for ground_timer seconds, 9 by default.
    if (ground_timer <= 0.0f) alive = false;
}

yox::Quad<float> Pickup::get_bounds() const {
    const yox::Vec2<float> size = gfx::get_texture_size(get_pickup_info(type).texture);
    return {{pos.x - size.x / 2.0f, pos.y - size.y}, size};
}

void Pickup::draw() const {
    // In its last 2 s on the ground, the crate is hidden for 0.1 s of every 0.2 s. Falling crates
    // keep a timer of 9, so they never blink.
    if (landed && ground_timer < 2.0f && std::fmod(ground_timer, 0.2f) < 0.1f) return;
    const yox::Quad<float> b = get_bounds();
    const PickupInfo& info = get_pickup_info(type);
    const float bx = b.position.x;
    const float by = b.position.y;
    const float bw = b.size.x;
    const float x = pos.x;
    if (!landed) {
        const yox::Color cord{60, 60, 60, 255};
        const yox::Color canopy{240, 240, 240, 255};
        // Cords run from the box's top corners to points 30 px either side of centre and 44 px up;
        // the canopy sits above, with tinted ends.
        yox::draw::line({bx, by}, {x - 30.0f, by - 44.0f}, cord);
        yox::draw::line({bx + bw, by}, {x + 30.0f, by - 44.0f}, cord);
        yox::draw::rect_fill({{x - 34.0f, by - 58.0f}, {68.0f, 12.0f}}, canopy);
        yox::draw::rect_fill({{x - 24.0f, by - 66.0f}, {48.0f, 8.0f}}, canopy);
        yox::draw::rect_fill({{x - 34.0f, by - 58.0f}, {12.0f, 12.0f}}, info.color);
        yox::draw::rect_fill({{x + 22.0f, by - 58.0f}, {12.0f, 12.0f}}, info.color);
    }
    // Outline alpha pulses between 120 and 255. phase stops once the crate lands, and from then on
    // ground_timer keeps the pulse moving.
    const float glow = 120.0f + 135.0f * (0.5f + 0.5f * std::sin(8.0f * (phase + ground_timer)));
    yox::Color outline = info.color;
    outline.a = static_cast<std::uint8_t>(glow);
    yox::draw::rect(
        {b.position - yox::Vec2<float>{3.0f, 3.0f}, b.size + yox::Vec2<float>{6.0f, 6.0f}},
        outline);
    yox::draw::sprite(yox::assets::get_texture(info.texture), {bx, by});
}

const PickupInfo& get_pickup_info(PickupType type) {
    static const std::array<PickupInfo, 5> infos{{
        {"crate_health", "HEALTH", {80, 255, 80, 255}},
        {"crate_rapidfire", "RAPID FIRE", {255, 200, 60, 255}},
        {"crate_ricochet", "RICOCHET", {120, 255, 120, 255}},
        {"crate", "SPREAD SHOT", {120, 200, 255, 255}},
        {"box_laserbeam", "LASER", {255, 80, 255, 255}},
    }};
    // The index is the enum value, so the array's order must match PickupType. Any other value
    // aborts, including a negative one, which becomes huge after the conversion.
    const auto index = static_cast<std::size_t>(static_cast<int>(type));
    if (index >= infos.size()) {
        yox::util::abort_on_error("Unknown pickup type " + std::to_string(static_cast<int>(type)));
    }
    return infos[index];
}
