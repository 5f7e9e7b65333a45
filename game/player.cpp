/*
 * Simulates and draws the player each frame. Input sets the aim and facing, then the dash or the
 * run, brake, jump and gravity physics move the body, which is clamped to the screen edges and the
 * ground. Last comes firing: bullets, or a held laser while that power runs. The player calls back
 * into World to spawn bullets and effects, to sweep the laser and to report damage or death. The
 * power timers, indexed by pickup type, pick the firing mode. reset starts a fresh run, and
 * respawn returns the body after a death.
 */
#include "game/player.h"

#include "engine/action.h"
#include "engine/assets.h"
#include "engine/draw.h"
#include "engine/input.h"
#include "engine/random.h"
#include "game/entities.h"
#include "game/geometry.h"
#include "game/helpers.h"
#include "game/world.h"

#include <algorithm>
#include <cmath>

namespace {

// Seconds added to a power's timer by one crate, by PickupType.
constexpr float POWER_DURATIONS[5] = {0.0f, 8.0f, 10.0f, 10.0f, 6.0f};

// Pivot of the gun relative to pos; the barrel extends GUN_LENGTH from here along aim_angle.
constexpr yox::Vec2<float> GUN_OFFSET{PLAYER_CENTRE.x, 20.5f};
constexpr yox::Vec2<float> FEET_OFFSET{PLAYER_CENTRE.x, PLAYER_SIZE.y};
constexpr float GUN_LENGTH = 26.0f;
// Largest pos.x that keeps the whole body on screen.
constexpr float MAX_X = SCREEN_W - PLAYER_SIZE.x;

constexpr float RUN_SPEED = 400.0f;
// Speed lost per second; at 60 steps a second that is about 53 per step, so a full 400 run stops
// in roughly 8 steps.
constexpr float BRAKING = 3200.0f;
constexpr float DASH_SPEED = 1150.0f;
// A full-strength dash covers 1150 × 0.16 = 184 pixels.
constexpr float DASH_TIME = 0.16f;
constexpr float DASH_COOLDOWN = 0.8f;
constexpr float LASER_REACH = 1400.0f;
constexpr float SOUND_FADE = 0.08f;
constexpr std::size_t GHOST_ROOM = 64;

// A positive value means the power is active; update floors timers at zero.
float get_power(const Player& player, PickupType type) {
    return player.power_timers[static_cast<int>(type)];
}

yox::Vec2<float> get_direction(float angle) { return {std::cos(angle), std::sin(angle)}; }

// What reset and respawn share: the start position and a clean body.
void restart(Player& p) {
    // Centred horizontally and standing on the ground.
    p.pos = {SCREEN_CENTRE.x - PLAYER_CENTRE.x, STAND_Y};
    p.vel = {0.0f, 0.0f};
    p.hp = 100.0f;
    p.alive = true;
    p.on_ground = true;
    p.jumps = 2;
    p.fire_cooldown = 0.0f;
    p.hurt_flash = 0.0f;
    p.dash_timer = 0.0f;
    p.dash_cooldown = 0.0f;
    // Fades the laser loop out if it was on, so a new life never starts with the beam sound
    // playing.
    p.stop_sounds();
}

// A filled bar of the given length and thickness centred on mid, along angle.
void fill_bar(const yox::Vec2<float>& mid, float length, float thickness, float angle,
              yox::Color color) {
    yox::draw::rect_fill_rotate(
        {{mid.x - length / 2.0f, mid.y - thickness / 2.0f}, {length, thickness}}, angle, color);
}

}  // namespace

// Full clear for a new run: powers end and there is no spawn invulnerability.
void Player::reset() {
    std::fill(std::begin(power_timers), std::end(power_timers), 0.0f);
    // A dash leaves about twenty afterimages at once; the room is kept across runs.
    ghosts.reserve(GHOST_ROOM);
    ghosts.clear();
    restart(*this);
    invuln = 0.0f;
}

// The 2.5 seconds of invulnerability give the player time to move after reappearing.
void Player::respawn() {
    restart(*this);
    invuln = 2.5f;
}

void Player::update(float dt, World& world) {
    // Afterimages age even while dead so a trail left at death still fades out.
    for (Ghost& ghost : ghosts) ghost.life -= dt;
    std::erase_if(ghosts, [](const Ghost& ghost) { return ghost.life <= 0.0f; });

    // While dead, every other timer is frozen and nothing moves.
    if (!alive) {
        stop_sounds();
        return;
    }

    // These timers run freely below zero; they are only ever compared against zero.
    fire_cooldown -= dt;
    hurt_flash -= dt;
    invuln -= dt;
    dash_timer -= dt;
    dash_cooldown -= dt;
    // Power timers stop at zero, so a later crate adds its full duration.
    for (float& timer : power_timers) timer = std::max(timer - dt, 0.0f);

    // Analog strength in -1..1; with a stick at half tilt, move is 0.5.
    const float move =
        yox::input::get_action_strength("right") - yox::input::get_action_strength("left");

    // Controller aim uses the right stick. With the stick idle, it falls back to the run
    // direction, and with neither, the angle is kept and only facing is recomputed.
    if (yox::input::get_last_device() == yox::input::InputDevice::CONTROLLER) {
        const yox::Vec2<float> stick = yox::input::get_controller_stick(
            yox::input::ANY_CONTROLLER, yox::input::ControllerStick::RIGHT);
        if (stick.x != 0.0f || stick.y != 0.0f) {
            aim_angle = std::atan2(stick.y, stick.x);
            facing_left = std::cos(aim_angle) < 0.0f;
        } else if (move > 0.0f) {
            aim_angle = 0.0f;
            facing_left = false;
        } else if (move < 0.0f) {
            aim_angle = PI;
            facing_left = true;
        } else {
            facing_left = std::cos(aim_angle) < 0.0f;
        }
    } else {
        const yox::Vec2<float> origin = pos + GUN_OFFSET;
        const yox::Vec2<float> mouse = yox::input::get_mouse().position;
        const yox::Vec2<float> d = mouse - origin;
        // A mouse exactly on the gun pivot would give no direction, so aim falls back to the
        // right.
        aim_angle = (d.x == 0.0f && d.y == 0.0f) ? 0.0f : std::atan2(d.y, d.x);
        facing_left = origin.x > mouse.x;
    }

    if (yox::input::get_action_down("dash") && dash_cooldown <= 0.0f) {
        // The dash takes move's value, not just its sign, so a half-tilted stick dashes at 575
        // instead of 1150; with no input it goes the way the player faces.
        dash_dir = move != 0.0f ? move : (facing_left ? -1.0f : 1.0f);
        dash_timer = DASH_TIME;
        dash_cooldown = DASH_COOLDOWN;
        audio::play("jump", 0.6f, pos.x);
        // The sparks point opposite to the dash, trailing behind it.
        world.effects.sparks(pos + PLAYER_CENTRE, {160, 230, 255, 255}, 10,
                             dash_dir > 0.0f ? PI : 0.0f, 0.5f, 300.0f);
    }

    // During a dash, gravity and jumping are skipped and vertical speed is zero, so the dash is a
    // flat line; one afterimage is left per step.
    if (dash_timer > 0.0f) {
        vel.x = DASH_SPEED * dash_dir;
        vel.y = 0.0f;
        ghosts.push_back({pos, 0.25f, facing_left});
    } else {
        float vx = vel.x;
        const float braking = BRAKING * dt;
        if (move != 0.0f) {
            // Ground control is stronger than air control. The clamp also caps any speed left from
            // a dash the moment input pushes the same way: 900 with move 1 becomes 400.
            const float accel = on_ground ? 4200.0f : 2600.0f;
            vx = std::clamp(vx + accel * move * dt, -RUN_SPEED, RUN_SPEED);
        } else if (on_ground) {
            // Snapping to zero when the braking step would pass it stops the body without
            // reversing.
            if (braking >= std::fabs(vx)) {
                vx = 0.0f;
            } else {
                vx -= std::copysign(braking, vx);
                // Braking is twice as hard above running speed, so a dash's leftover dies quickly.
                if (std::fabs(vx) > RUN_SPEED) vx -= std::copysign(braking, vx);
            }
        } else if (std::fabs(vx) > RUN_SPEED) {
            // In the air, speed up to RUN_SPEED is kept; only dash speed above it decays.
            vx -= std::copysign(braking, vx);
        }
        vel.x = vx;

        // jumps starts at 2 on the ground, giving one ground jump and one air jump. The air jump
        // is weaker and puffs sparks downward, since PI/2 points down on screen.
        if (yox::input::get_action_down("jump") && jumps > 0) {
            if (on_ground) {
                vel.y = -820.0f;
            } else {
                vel.y = -720.0f;
                world.effects.sparks(pos + FEET_OFFSET, {255, 255, 255, 255}, 8, PI / 2.0f, 0.8f,
                                     200.0f);
            }
            --jumps;
            on_ground = false;
            audio::play("jump", 0.5f, pos.x);
        }

        // Releasing jump caps upward speed at 300, so a short press gives a short hop.
        if (!yox::input::get_action("jump")) vel.y = std::max(vel.y, -300.0f);
        vel.y += 2400.0f * dt;
    }

    pos += vel * dt;

    if (pos.x < 0.0f) {
        pos.x = 0.0f;
        vel.x = 0.0f;
    } else if (pos.x > MAX_X) {
        pos.x = MAX_X;
        vel.x = 0.0f;
    }

    // Landing restores both jumps. A hard landing, falling faster than 600, kicks up dust at
    // ground level.
    if (pos.y >= STAND_Y) {
        if (!on_ground && vel.y > 600.0f) {
            world.effects.sparks({pos.x + PLAYER_CENTRE.x, GROUND_Y}, {230, 120, 40, 255}, 6,
                                 -PI / 2.0f, 1.3f, 180.0f);
        }
        pos.y = STAND_Y;
        vel.y = 0.0f;
        on_ground = true;
        jumps = 2;
    }

    const bool firing = yox::input::get_action("fire");
    // While the laser power runs, holding fire drives the beam instead of bullets; set_laser
    // handles the on and off edges before the beam is swept.
    set_laser(firing && get_power(*this, PickupType::LASER) > 0.0f);
    if (laser_on) {
        update_laser(dt, world);
    } else if (firing && fire_cooldown <= 0.0f) {
        fire(world);
    }
}

float Player::get_dash_ready() const {
    // Example: with 0.4 s of cooldown left, 1 − 0.4/0.8 = 0.5; a negative cooldown clamps to 1.
    return std::clamp(1.0f - dash_cooldown / DASH_COOLDOWN, 0.0f, 1.0f);
}

yox::Vec2<float> Player::get_gun_tip() const {
    return pos + GUN_OFFSET + get_direction(aim_angle) * GUN_LENGTH;
}

// One Bullet template is filled once and copied for each angle. Rapid fire shortens the cooldown
// from 0.17 to 0.065 s, ricochet doubles the life and allows 3 bounces, and spread adds two shots
// 0.14 rad to each side.
void Player::fire(World& world) {
    const bool rapid = get_power(*this, PickupType::RAPID_FIRE) > 0.0f;
    const bool ricochet = get_power(*this, PickupType::RICOCHET) > 0.0f;
    const bool spread = get_power(*this, PickupType::SPREAD_SHOT) > 0.0f;
    fire_cooldown = rapid ? 0.065f : 0.17f;

    const yox::Vec2<float> tip = get_gun_tip();
    Bullet shot;
    shot.pos = tip;
    shot.radius = 3.0f;
    shot.damage = 10.0f;
    shot.life = ricochet ? 3.0f : 1.5f;
    shot.bounces = ricochet ? 3 : 0;
    shot.from_player = true;
    shot.alive = true;

    const float angles[3] = {aim_angle - 0.14f, aim_angle, aim_angle + 0.14f};
    // Without spread only the middle angle, index 1, is used.
    const int first = spread ? 0 : 1;
    const int last = spread ? 3 : 2;
    for (int i = first; i < last; ++i) {
        float angle = angles[i];
        // Rapid fire jitters each shot by up to ±0.04 rad.
        if (rapid) angle += yox::random::between(-0.04f, 0.04f);
        shot.vel = get_direction(angle) * 950.0f;
        world.spawn_bullet(shot);
    }

    world.effects.muzzle_flash(tip, aim_angle);
    audio::play("shoot", rapid ? 0.35f : 0.5f, tip.x);
}

void Player::set_laser(bool on) {
    // Acts only on a change of state: turning on plays a one-shot start sound and begins the loop,
    // turning off fades the loop.
    if (on && !laser_on) {
        const float x = get_gun_tip().x;
        audio::play("laser", 0.4f, x);
        laser_sound = audio::loop("laser_loop", 0.3f, x);
        laser_on = true;
    } else if (!on && laser_on) {
        laser_sound.stop(SOUND_FADE);
        laser_on = false;
    }
}

void Player::update_laser(float dt, World& world) {
    const yox::Vec2<float> tip = get_gun_tip();
    // The damage is scaled by dt, giving 150 damage per second to anything the beam touches.
    world.laser_sweep(tip, get_direction(aim_angle), LASER_REACH, 150.0f * dt);
    // The sweep may have set off a mine that killed the player and stopped the laser.
    if (!laser_on) return;
    // Another sound may have taken the loop's voice.
    if (!laser_sound.is_playing()) laser_sound = audio::loop("laser_loop", 0.3f, tip.x);
    // Pans with the gun tip: at the screen centre it gives 0, and at either edge ±0.7.
    laser_sound.set_pan(
        std::clamp((tip.x - SCREEN_CENTRE.x) / SCREEN_CENTRE.x * 0.7f, -1.0f, 1.0f));
    if (yox::random::chance(0.5f))
        world.effects.sparks(tip, {255, 120, 255, 255}, 1, aim_angle, 0.4f, 250.0f);
    world.effects.shake(1.5f);
}

void Player::pause_sounds(bool paused) {
    if (paused) {
        laser_sound.pause();
    } else {
        laser_sound.resume();
    }
}

void Player::stop_sounds() {
    if (laser_on) laser_sound.stop(SOUND_FADE);
    laser_on = false;
}

// A hit sets 1 s of invulnerability, so overlapping sources in the same moment deal damage once.
// The knockback pushes away from the source and upward, leaving the ground.
bool Player::hurt(float amount, World& world, const yox::Vec2<float>& from) {
    if (!alive || invuln > 0.0f || dash_timer > 0.0f) return false;

    hurt_flash = 0.15f;
    invuln = 1.0f;
    hp -= amount;

    const bool from_right = from.x > pos.x + PLAYER_CENTRE.x;
    vel = from_right ? yox::Vec2<float>{-350.0f, -380.0f} : yox::Vec2<float>{350.0f, -380.0f};
    on_ground = false;

    world.effects.shake(10.0f);
    world.effects.flash({255, 0, 0, 90}, 0.25f);
    world.effects.sparks(pos + PLAYER_CENTRE, {255, 60, 60, 255}, 14, from_right ? PI : 0.0f, 1.2f,
                         350.0f);
    audio::play("hurt", 0.8f, pos.x);

    // Health is floored at zero on death so the gauge never shows a negative fill; World handles
    // lives and respawn timing.
    if (hp <= 0.0f) {
        alive = false;
        hp = 0.0f;
        stop_sounds();
        world.on_player_death();
    } else {
        world.on_player_damaged();
    }
    return true;
}

// Health never exceeds 100: 80 plus a 35 heal gives 100.
void Player::heal(float amount) { hp = std::min(hp + amount, 100.0f); }

// HEALTH heals at once. Every other kind adds to its timer, so 4 s left of a 10 s power becomes 14
// s.
void Player::give_power(PickupType type) {
    const int index = static_cast<int>(type);
    if (type == PickupType::HEALTH) {
        heal(35.0f);
    } else if (index > 0 && index < 5) {
        // A value outside the five kinds would index past the timers; it is ignored.
        power_timers[index] = std::max(power_timers[index], 0.0f) + POWER_DURATIONS[index];
    }
}

void Player::draw() const {
    const auto body = yox::assets::get_texture("player");
    if (!ghosts.empty()) {
        for (const Ghost& ghost : ghosts) {
            // Alpha follows remaining life, starting at 0.25 × 1.6 = 0.4 and fading to nothing.
            yox::draw::set_alpha(body, ghost.life * 1.6f);
            yox::draw::set_tint(body, {120, 220, 255, 255});
            yox::draw::stretch_sprite_rotate(body, {ghost.pos, PLAYER_SIZE}, 0.0f,
                                             ghost.facing_left, false);
        }
        // Alpha and tint are set on the shared texture, so they are restored before the body is
        // drawn with it.
        yox::draw::set_alpha(body, 1.0f);
        yox::draw::set_tint(body, {255, 255, 255, 255});
    }

    // Afterimages are drawn even after death; the body and gun are not.
    if (!alive) return;
    // Invulnerability blinks the body, hidden for 0.08 s of every 0.16 s, except during a dash
    // where the afterimages already mark it.
    if (invuln > 0.0f && dash_timer <= 0.0f && std::fmod(invuln, 0.16f) < 0.08f) return;

    const yox::Vec2<float> d = get_direction(aim_angle);
    const yox::Vec2<float> origin = pos + GUN_OFFSET;
    const yox::Vec2<float> tip = get_gun_tip();

    if (laser_on) {
        // j in 0..2 drives a perpendicular wobble of ±1 pixel and a glow radius of 7 to 9 each
        // frame.
        const float j = yox::random::between(0.0f, 2.0f);
        // The beam texture is 1600 × 40, centred on the tip.
        yox::draw::stretch_sprite_rotate(yox::assets::get_texture("laserbeam"),
                                         {tip - yox::Vec2<float>{800.0f, 20.0f}, {1600.0f, 40.0f}},
                                         aim_angle + PI, false, false);
        const yox::Vec2<float> wobble =
            yox::Vec2<float>{-std::sin(aim_angle), std::cos(aim_angle)} * (j - 1.0f);
        const yox::Vec2<float> start = tip + wobble;
        const yox::Vec2<float> end = tip + d * LASER_REACH + wobble;
        const yox::Vec2<float> mid = (start + end) / 2.0f;
        // Three nested bars, wide and translucent to thin and white, form the beam core out to
        // LASER_REACH.
        fill_bar(mid, LASER_REACH, 9.0f, aim_angle, {200, 40, 200, 160});
        fill_bar(mid, LASER_REACH, 5.0f, aim_angle, {255, 150, 255, 255});
        fill_bar(mid, LASER_REACH, 3.0f, aim_angle, {255, 255, 255, 255});
        yox::draw::circle_fill(tip, 7.0f + j, {255, 200, 255, 255});
    }

    // The hurt sprite shows for 0.15 s after a hit.
    const auto look = hurt_flash > 0.0f ? yox::assets::get_texture("player_hurt") : body;
    yox::draw::stretch_sprite_rotate(look, {pos, PLAYER_SIZE}, 0.0f, facing_left, false);

    const yox::Vec2<float> gun_mid = (origin + tip) / 2.0f;
    // The gun is a dark 5-pixel bar with a lighter 3-pixel bar on top, from pivot to tip.
    fill_bar(gun_mid, GUN_LENGTH, 5.0f, aim_angle, {20, 20, 20, 255});
    fill_bar(gun_mid, GUN_LENGTH, 3.0f, aim_angle, {70, 70, 80, 255});
}
