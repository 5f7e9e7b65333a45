// Stand-ins for the game tests: a sound log in place of the mixer, fixed texture sizes in
// place of the registry, and a scripted random source. Header only, so engine tests that
// do not link the game are untouched.
#pragma once

#include "engine/random.h"
#include "engine/testing.h"
#include "game/helpers.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace game_fakes {

struct PlayedSound {
    std::string key;
    float x = 0.0f;
    yox::sound::PlayOptions options;
};

struct Duck {
    yox::sound::Bus bus = yox::sound::Bus::SFX;
    float level = 0.0f;
    float hold = 0.0f;
    float ramp = 0.0f;
};

// Every game sound and music duck, in order; answers with `handle`.
class SoundLog {
public:
    SoundLog() {
        audio::testing::set_backend(
            {[this](const std::string& key, float x, const yox::sound::PlayOptions& options) {
                 played.push_back({key, x, options});
                 return handle;
             },
             [this](yox::sound::Bus bus, float level, float hold, float ramp) {
                 ducks.push_back({bus, level, hold, ramp});
             }});
    }
    ~SoundLog() { audio::testing::reset_backend(); }
    SoundLog(const SoundLog&) = delete;
    SoundLog& operator=(const SoundLog&) = delete;

    int count(const std::string& key) const {
        int n = 0;
        for (const PlayedSound& s : played) n += s.key == key ? 1 : 0;
        return n;
    }

    std::vector<PlayedSound> played;
    std::vector<Duck> ducks;
    yox::sound::SoundHandle handle;
};

// Every texture measures `size`; texts are dropped.
class FixedTextures {
public:
    explicit FixedTextures(yox::Vec2<float> size = {40.0f, 40.0f}) {
        gfx::testing::set_texture_sizes([size](const std::string&) { return size; });
    }
    ~FixedTextures() { gfx::testing::reset(); }
    FixedTextures(const FixedTextures&) = delete;
    FixedTextures& operator=(const FixedTextures&) = delete;
};

// The raw 32-bit output that makes a real draw see the unit value u (u a float in [0, 1)).
inline std::uint32_t raw_for_unit(float u) {
    return static_cast<std::uint32_t>(std::ldexp(static_cast<double>(u), 32));
}

// Queued raw outputs first, then a fixed linear congruential sequence; counts every output.
class ScriptedRandom {
public:
    ScriptedRandom() {
        yox::random::testing::set_source([this] {
            ++draws;
            if (!queue.empty()) {
                const std::uint32_t x = queue.front();
                queue.pop_front();
                return x;
            }
            state = state * 1664525u + 1013904223u;
            return state;
        });
    }
    ~ScriptedRandom() { yox::random::testing::reset_source(); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    // The next real draw sees u.
    void push_unit(float u) { queue.push_back(raw_for_unit(u)); }
    // The next between(low, high) on integers answers r; found by trying, so the
    // standard library's mapping need not be known.
    void push_int(int low, int high, int r) {
        const double width = static_cast<double>(high) - low + 1.0;
        const auto raw = static_cast<std::uint32_t>(std::ldexp((r - low + 0.5) / width, 32));
        const std::deque<std::uint32_t> saved = queue;
        const std::size_t saved_draws = draws;
        const std::uint32_t saved_state = state;
        queue = {raw};
        const int got = yox::random::between(low, high);
        EXPECT_EQ(got, r) << "the integer mapping needs another raw value";
        queue = saved;
        draws = saved_draws;
        state = saved_state;
        queue.push_back(raw);
    }

    std::deque<std::uint32_t> queue;
    std::size_t draws = 0;
    std::uint32_t state = 12345u;
};

}  // namespace game_fakes
