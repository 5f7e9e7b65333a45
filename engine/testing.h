// Test seams and probes of the engine. Only tests include this header (the modules
// that define these include it too); nothing in the shipped program calls it, so the
// shipped program can neither seed nor script the generator.
#pragma once

#include "engine/types.h"
#include "platform/sdl.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Lets a test script the generator's 32-bit outputs so that code drawing random numbers
// runs deterministically.
//
// Each real draw takes one output x and maps it to u = float(x) * 2^-32, taking the next
// output when u rounds to 1 (x >= 0xFFFFFF80); so x = u * 2^32 picks a u. Integer draws
// and the fair coin go through the standard uniform integer distribution.
namespace yox::random::testing {

// Every later draw takes its 32-bit outputs from source instead of the generator.
void set_source(std::function<std::uint32_t()> source);
// Back to the generator, which continues where it was.
void reset_source();

}  // namespace yox::random::testing

namespace yox::draw::detail {

// The pure parts of the shapes. Circles keep only what falls in the visible area, and
// their work is bounded by its size whatever the radius.
void circle_points(float cx, float cy, float r, const SDL_FRect& visible,
                   std::vector<SDL_FPoint>& points);
void circle_spans(float cx, float cy, float r, const SDL_FRect& visible,
                  std::vector<SDL_FRect>& spans);
// Triangle indices over the input points (n − 2 triangles for n ≥ 3).
void triangulate(const std::vector<Vec2<float>>& points, std::vector<int>& indices);
std::size_t text_cache_size();
std::size_t scaled_font_cache_size();

}  // namespace yox::draw::detail

namespace yox::sound::detail {

// Shared with the audio thread: the cutoff is written on the main thread and read once
// per block there; reset is raised on the main thread and cleared there before the
// history is touched.
struct FilterState {
    std::atomic<float> cutoff{20000.0f};
    std::atomic<bool> reset{true};
    float history[8] = {};
};

// The voice filter: a one-pole low-pass per channel, in place.
void low_pass(FilterState& filter, const SDL_AudioSpec& spec, float* pcm, int samples);
FilterState& voice_filter(int index);
float voice_gain(int index);
float voice_cutoff(int index);
float sent_music_gain();

// What the module last sent to a voice's track, and how often it sent each setting.
struct Sent {
    MIX_StereoGains stereo{0.0f, 0.0f};
    MIX_Point3D position{0.0f, 0.0f, 0.0f};
    int stereo_sends = 0, position_sends = 0, gain_sends = 0, ratio_sends = 0;
};
const Sent& voice_sent(int index);
MIX_Track* voice_track(int index);

}  // namespace yox::sound::detail
