#include "game/player.h"

void Player::reset() {}
void Player::respawn() {}
void Player::update(float, World&) {}
float Player::get_dash_ready() const { return 1.0f; }
yox::Vec2<float> Player::get_gun_tip() const { return pos; }
void Player::fire(World&) {}
void Player::set_laser(bool) {}
void Player::update_laser(float, World&) {}
void Player::pause_sounds(bool) {}
void Player::stop_sounds() {}
bool Player::hurt(float, World&, const yox::Vec2<float>&) { return false; }
void Player::heal(float) {}
void Player::give_power(PickupType) {}
void Player::draw() const {}
