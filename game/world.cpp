#include "game/world.h"

void World::reset(int best) { high_score = best; }
void World::update(float dt) { time += dt; }
void World::draw() const {}
void World::draw_hud() const {}
void World::draw_banner() const {}
void World::spawn_bullet(const Bullet& bullet) { bullets.push_back(bullet); }
void World::spawn_mine(const yox::Vec2<float>& pos, const yox::Vec2<float>& vel) {
    mines.push_back({pos, vel, 5.0f, 0.0f, false, true});
}
void World::spawn_pickup(const yox::Vec2<float>& pos, PickupType type) {
    pickups.push_back({type, pos, 0.0f, 9.0f, 0.0f, false, true});
}
void World::clear_enemy_bullets() {}
void World::on_player_damaged() {}
void World::on_player_death() {}
int World::get_multiplier() const { return 1; }
void World::start_wave(int n) { wave = n; }
void World::update_waves(float) {}
void World::update_collisions() {}
void World::laser_sweep(const yox::Vec2<float>&, const yox::Vec2<float>&, float, float) {}
void World::kill_helicopter(Helicopter&) {}
void World::drop_pickups(const Helicopter&) {}
void World::explode_mine(Mine&, bool) {}
void World::add_score(int) {}
