// Building blocks of the sounds: oscillators, noise, filters, envelopes and clean-up passes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

inline constexpr int RATE = 44100;
inline constexpr float PEAK = 0.5012f;  // −6 dBFS: the music's peak, room for the effects over it
inline constexpr float CEILING = 0.8710f;  // −1.2 dBFS: no effect's peak goes above it
inline constexpr double TAU = 6.283185307179586;

using Samples = std::vector<float>;

// xorshift32: the same stream on every platform and run, unlike the standard distributions.
struct Rng {
    std::uint32_t state;
    explicit Rng(std::uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    std::uint32_t next_u32();
    float uniform();  // 0 … 1
    float between(float a, float b);
};

// A phase accumulator; each call advances it by one sample at the given frequency.
struct Osc {
    double phase = 0;  // cycles, 0 … 1
    float advance(float freq);
    float sine(float freq);
    float square(float freq, float duty = 0.5f);
    float triangle(float freq);
    float saw(float freq);
};

// Sample-and-hold noise: a new random level `freq` times a second, as chip noise channels do.
struct Noise {
    Rng rng;
    float level = 0;
    double phase = 1;
    explicit Noise(std::uint32_t seed) : rng(seed) {}
    float next(float freq);
};

struct LowPass {
    float y = 0;
    float process(float x, float cutoff_hz);
};

struct HighPass {
    float x1 = 0, y1 = 0;
    float process(float x, float cutoff_hz);
};

// 0 → 1 over `attack` s, then an exponential fall reaching 1/1000 at `length` s.
float env_perc(double t, double attack, double length);
// Linear attack, hold at 1, linear release ending at `length` s.
float env_ahr(double t, double attack, double length, double release);
// Exponential glide from f0 at u = 0 to f1 at u = 1.
float glide(float f0, float f1, double u);
double midi_hz(double note);

// Samples of f(t) over `seconds`, t in seconds.
Samples render(double seconds, const std::function<float(double t)>& f);
void mix_into(Samples& dst, const Samples& src, std::size_t offset, float gain = 1);
// RMS in dB over the samples above −50 dBFS: the loudness the effects are matched by.
float loudness_db(const Samples& s);
// Scales to the given loudness, then rounds off any peak above `ceiling` with a soft knee.
void set_loudness(Samples& s, float db, float ceiling = CEILING);
// One-shot effects: DC removed, short fades so neither end clicks, then set to their loudness.
void finish_effect(Samples& s, float db, float ceiling = CEILING);
// Scales so the largest magnitude is `peak`.
void normalise(Samples& s, float peak = PEAK);

}  // namespace assetgen
