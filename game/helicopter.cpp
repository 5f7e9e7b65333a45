#include "game/helicopter.h"

Helicopter::Helicopter(HeliType type, int wave)
    : type(type), wave(wave), pos{}, cruise_y(0), target_y(0), speed(0), dir(1), scale(1), tint{},
      hp(1), max_hp(1), fire_timer(0), fire_interval(1), mine_timer(0), pause_timer(0),
      retarget_timer(0), hit_flash(0), phase(0), tilt(0), entering(true), spiral_timer(0),
      spiral_angle(0), spiral_shot_timer(0), ring_timer(0) {}
yox::Vec2<float> Helicopter::get_size() const { return {200.0f * scale, 62.0f * scale}; }
yox::Quad<float> Helicopter::get_hitbox() const { return {}; }
int Helicopter::get_score() const { return 0; }
yox::Vec2<float> Helicopter::gun_position() const { return pos; }
bool Helicopter::damage(float) { return false; }
void Helicopter::update(float, World&) {}
void Helicopter::update_boss_attacks(float, World&) {}
void Helicopter::fire_aimed(World&, float, int, float) {}
void Helicopter::fire_ring(World&, int, float, float) {}
void Helicopter::draw() const {}
