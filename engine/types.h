// Plain value types shared by every module: vectors, rectangles and small enums.
#pragma once

#include "platform/sdl.h"

namespace yox {

template <typename T>
struct Vec2 {
    T x{};
    T y{};

    constexpr Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(T s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vec2& operator/=(T s) {
        x /= s;
        y /= s;
        return *this;
    }

    friend constexpr Vec2 operator+(Vec2 a, const Vec2& b) { return a += b; }
    friend constexpr Vec2 operator-(Vec2 a, const Vec2& b) { return a -= b; }
    friend constexpr Vec2 operator-(const Vec2& a) { return {-a.x, -a.y}; }
    friend constexpr Vec2 operator*(Vec2 a, T s) { return a *= s; }
    friend constexpr Vec2 operator*(T s, Vec2 a) { return a *= s; }
    friend constexpr Vec2 operator/(Vec2 a, T s) { return a /= s; }
    friend constexpr bool operator==(const Vec2&, const Vec2&) = default;
};

// Axis-aligned rectangle; laid out flat it reads x, y, w, h.
template <typename T>
struct Quad {
    Vec2<T> position;  // top-left corner
    Vec2<T> size;

    friend constexpr bool operator==(const Quad&, const Quad&) = default;
};

// Values are SDL's, so they are handed to SDL unchanged.
enum class BlendMode : Uint32 {
    NONE = SDL_BLENDMODE_NONE,
    BLEND = SDL_BLENDMODE_BLEND,
    ADD = SDL_BLENDMODE_ADD,
    MOD = SDL_BLENDMODE_MOD,
    MUL = SDL_BLENDMODE_MUL,
};

enum class ScaleMode : int {
    NEAREST = SDL_SCALEMODE_NEAREST,
    LINEAR = SDL_SCALEMODE_LINEAR,
};

enum class Falloff : int { LINEAR = 0, SMOOTHSTEP = 1, EASE_OUT = 2 };

enum class TextJustify : int { LEFT = 0, CENTER = 1, RIGHT = 2 };

enum class FontStyle : int { NORMAL = 0, PIXEL = 1 };

}  // namespace yox
