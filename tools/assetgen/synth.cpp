/*
 * Shared by every generated sound, these are the signal-processing primitives. The oscillators and
 * sample-and-hold noise each produce one sample per call at RATE. The filters keep one or two
 * samples of history in their own fields. The envelopes and glide are pure functions of time,
 * which render samples into a buffer. finish_effect then runs DC removal, edge fades and
 * set_loudness, in that order.
 */
#include "tools/assetgen/synth.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

std::uint32_t Rng::next_u32() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// The top 24 bits over 2^24 give a value in [0, 1) with a float-exact step.
float Rng::uniform() { return static_cast<float>(next_u32() >> 8) / 16777216.0f; }

float Rng::between(float a, float b) { return a + (b - a) * uniform(); }

// Returns the phase before stepping, so the first sample of a fresh oscillator is taken at phase
// 0.
float Osc::advance(float freq) {
    const float p = static_cast<float>(phase);
    phase += freq / RATE;
    if (phase >= 1) phase -= std::floor(phase);  // rare: a step is far below one cycle
    return p;
}

float Osc::sine(float freq) { return static_cast<float>(std::sin(TAU * advance(freq))); }

// Offset so that every duty averages to zero: narrow pulses would otherwise carry a DC level.
float Osc::square(float freq, float duty) {
    // With duty 0.25 the high part is 1.5 for a quarter cycle and the low part is −0.5 for three
    // quarters, which averages to zero.
    return (advance(freq) < duty ? 1.0f : -1.0f) + 1 - 2 * duty;
}

float Osc::triangle(float freq) {
    const float p = advance(freq);
    // Rises from −1 at phase 0 to 1 at 0.5, then falls back to −1.
    return p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
}

float Osc::saw(float freq) { return 2 * advance(freq) - 1; }

float Noise::next(float freq) {
    phase += freq / RATE;
    // Because phase starts at 1, the very first call already draws a level instead of returning 0.
    if (phase >= 1) {
        phase -= std::floor(phase);
        level = rng.between(-1, 1);
    }
    return level;
}

float LowPass::process(float x, float cutoff_hz) {
    // A one-pole smoother whose coefficient is recomputed on every call, so the cutoff may change
    // from sample to sample.
    const float a = 1 - std::exp(static_cast<float>(-TAU) * cutoff_hz / RATE);
    y += a * (x - y);
    return y;
}

float HighPass::process(float x, float cutoff_hz) {
    const float rc = 1 / (static_cast<float>(TAU) * cutoff_hz);
    // At 25 Hz, rc ≈ 0.006366 s and a ≈ 0.99645.
    const float a = rc / (rc + 1.0f / RATE);
    y1 = a * (y1 + x - x1);
    x1 = x;
    return y1;
}

float env_perc(double t, double attack, double length) {
    if (t < 0 || t >= length) return 0;
    if (t < attack) return static_cast<float>(t / attack);
    // exp(−6.9077) ≈ 0.001, which is the 1/1000 reached at length.
    return static_cast<float>(std::exp(-6.9077 * (t - attack) / (length - attack)));
}

float env_ahr(double t, double attack, double length, double release) {
    if (t < 0 || t >= length) return 0;
    if (t < attack) return static_cast<float>(t / attack);
    // When attack and release overlap, the attack branch wins until t reaches attack.
    if (t > length - release) return static_cast<float>((length - t) / release);
    return 1;
}

float glide(float f0, float f1, double u) {
    // For example, 100 → 400 Hz at u = 0.5 gives 200 Hz.
    return static_cast<float>(f0 * std::pow(f1 / f0, std::clamp(u, 0.0, 1.0)));
}

// Note 69 gives 440 Hz and note 81 gives 880 Hz.
double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

Samples render(double seconds, const std::function<float(double t)>& f) {
    // 0.5 s gives 22050 samples.
    Samples s(static_cast<std::size_t>(std::lround(seconds * RATE)));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = f(static_cast<double>(i) / RATE);
    return s;
}

void mix_into(Samples& dst, const Samples& src, std::size_t offset, float gain) {
    // Grows dst with zeros so that src can start past its end.
    if (dst.size() < offset + src.size()) dst.resize(offset + src.size());
    for (std::size_t i = 0; i < src.size(); ++i) dst[offset + i] += src[i] * gain;
}

void normalise(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // An all-silent buffer is left unchanged.
    if (m > 0)
        for (float& v : s) v *= peak / m;
}

float loudness_db(const Samples& s) {
    constexpr float gate = 0.0031623f;  // −50 dBFS
    double sum = 0;
    std::size_t n = 0;
    for (float v : s)
        if (std::fabs(v) > gate) sum += static_cast<double>(v) * v, ++n;
    // Mean square to dB, which equals 20·log10 of the RMS; −200 means nothing passed the gate.
    return n ? static_cast<float>(10 * std::log10(sum / static_cast<double>(n))) : -200.0f;
}

void set_loudness(Samples& s, float db, float ceiling) {
    // The gate is absolute, so the level moves what it counts: settle in a few rounds.
    for (int round = 0; round < 4; ++round) {
        const float now = loudness_db(s);
        // Nothing was above the gate, so no gain can be derived.
        if (now < -150) return;
        const float gain = std::pow(10.0f, (db - now) / 20);
        for (float& v : s) v *= gain;
    }
    // With the default ceiling the knee is 0.6 and the room 0.271, so a peak of 0.8 becomes about
    // 0.77 and no peak reaches the ceiling.
    const float knee = ceiling * (0.6f / CEILING), room = ceiling - knee;
    for (float& v : s) {
        const float m = std::fabs(v);
        if (m > knee) v = std::copysign(knee + room * std::tanh((m - knee) / room), v);
    }
}

void finish_effect(Samples& s, float db, float ceiling) {
    HighPass dc;
    for (float& v : s) v = dc.process(v, 25);
    // 1.5 ms in, 6 ms out: short enough to keep the attack, long enough to hide the edges.
    const std::size_t in = RATE * 15 / 10000, out = RATE * 6 / 1000;
    for (std::size_t i = 0; i < std::min(in, s.size()); ++i) s[i] *= static_cast<float>(i) / in;
    // The last sample is scaled by 0; on a very short buffer both fades apply to the same samples.
    for (std::size_t i = 0; i < std::min(out, s.size()); ++i)
        s[s.size() - 1 - i] *= static_cast<float>(i) / out;
    set_loudness(s, db, ceiling);
}

}  // namespace assetgen
