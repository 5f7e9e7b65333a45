// The character the user steers: running, double jump, dash, free aim, weapons and timed powers.
#pragma once

#include "engine/sound.h"
#include "engine/types.h"

#include <vector>

class World;
enum class PickupType : int;

// One dash afterimage.
struct Ghost {
    yox::Vec2<float> pos;
    float life = 0.25f;
    bool facing_left = false;
};

// The body is PLAYER_SIZE with pos its top-left corner; it stands on the ground at pos.y STAND_Y.
struct Player {
    yox::Vec2<float> pos;
    yox::Vec2<float> vel;
    float hp = 100.0f;
    bool alive = true;
    bool on_ground = true;
    int jumps = 2;
    float aim_angle = 0.0f;
    bool facing_left = false;
    float fire_cooldown = 0.0f;
    float hurt_flash = 0.0f;
    float invuln = 0.0f;
    float dash_timer = 0.0f;
    float dash_cooldown = 0.0f;
    float dash_dir = 1.0f;
    bool laser_on = false;
    yox::sound::SoundHandle laser_sound;
    std::vector<Ghost> ghosts;
    // Seconds left of each timed power, indexed by PickupType.
    float power_timers[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

    void reset();
    // Back at the start after a death; running powers and afterimages carry over.
    void respawn();
    void update(float dt, World& world);
    // 0 right after a dash started, 1 when the next dash is available.
    float get_dash_ready() const;

    yox::Vec2<float> get_gun_tip() const;
    void fire(World& world);
    void set_laser(bool on);
    void update_laser(float dt, World& world);
    void pause_sounds(bool paused);
    void stop_sounds();
    // True when the hit was taken; false while dead, invulnerable or dashing.
    bool hurt(float amount, World& world, const yox::Vec2<float>& from);
    void heal(float amount);
    void give_power(PickupType type);
    void draw() const;
};
