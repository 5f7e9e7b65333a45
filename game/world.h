// One run of the game: entities, waves, collisions, score, lives and the head-up display.
#pragma once

#include "engine/types.h"
#include "game/background.h"
#include "game/effects.h"
#include "game/entities.h"
#include "game/helicopter.h"
#include "game/player.h"

#include <cstddef>
#include <string>
#include <vector>

enum class WaveState : int { INTRO = 0, ACTIVE = 1, CLEARED = 2 };

class World {
public:
    Background background;
    Player player;
    Effects effects;
    std::vector<Helicopter> helicopters;
    std::vector<Bullet> bullets;  // the player's and the enemies', told apart by from_player
    std::vector<Mine> mines;
    std::vector<Pickup> pickups;
    int wave = 0;
    WaveState state = WaveState::INTRO;
    float state_timer = 0.0f;           // seconds left of the announcement or the clear phase
    std::vector<HeliType> spawn_queue;  // front first
    float spawn_timer = 0.0f;
    float spawn_interval = 1.5f;
    std::size_t max_alive = 2;
    float escort_timer = 0.0f;
    bool perfect = true;       // no damage taken this wave: the bonus doubles
    std::string banner_title;  // empty: no banner
    std::string banner_sub;
    bool banner_boss = false;
    int score = 0;
    int high_score = 0;
    int next_life = 0;
    int combo = 0;
    float combo_timer = 0.0f;
    int lives = 3;
    float respawn_timer = 0.0f;
    float hitstop = 0.0f;  // seconds of freeze left
    bool game_over = false;
    float time = 0.0f;  // run clock

    World();

    void reset(int best);
    void update(float dt);
    void draw() const;
    void draw_hud() const;
    void draw_banner() const;

    void spawn_bullet(const Bullet& bullet);
    void spawn_mine(const yox::Vec2<float>& pos, const yox::Vec2<float>& vel);
    // x is kept PICKUP_MARGIN away from the screen's sides.
    void spawn_pickup(const yox::Vec2<float>& pos, PickupType type);
    // Enemy shots burst into gold sparks; the player's fly on.
    void clear_enemy_bullets();
    void on_player_damaged();
    void on_player_death();
    int get_multiplier() const;

    void start_wave(int n);
    void update_waves(float dt);

    void update_collisions();
    // The piercing beam from origin along the unit direction.
    void laser_sweep(const yox::Vec2<float>& origin, const yox::Vec2<float>& dir, float length,
                     float damage);
    void kill_helicopter(Helicopter& heli);
    void drop_pickups(const Helicopter& heli);
    // A mine explodes once; a second call does nothing.
    void explode_mine(Mine& mine, bool by_player);
    // Follows the best score and grants extra lives up to five.
    void add_score(int points);
};
