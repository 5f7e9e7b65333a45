// The play field's measures and the little maths the world's entities share.
#pragma once

#include "engine/types.h"

#include <cmath>    // std::sqrt
#include <numbers>  // std::numbers::pi_v

constexpr float PI = std::numbers::pi_v<float>;

// Logical pixels, y down.
constexpr float SCREEN_W = 1024.0f;
constexpr float SCREEN_H = 768.0f;
constexpr yox::Vec2<float> SCREEN_SIZE{SCREEN_W, SCREEN_H};
constexpr yox::Vec2<float> SCREEN_CENTRE{SCREEN_W / 2.0f, SCREEN_H / 2.0f};

// Bullets, mines and crates stop here.
constexpr float GROUND_Y = 760.0f;

// The player's body, measured from its pos, the top-left corner.
constexpr yox::Vec2<float> PLAYER_SIZE{49.0f, 45.0f};
constexpr yox::Vec2<float> PLAYER_CENTRE{PLAYER_SIZE.x / 2.0f, PLAYER_SIZE.y / 2.0f};
// The player's pos.y while standing on the ground.
constexpr float STAND_Y = GROUND_Y - PLAYER_SIZE.y;

inline float length(const yox::Vec2<float>& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
