// Start-up, the per-step event pump, the exit flag and shut-down.
#pragma once

#include "engine/types.h"

#include <functional>

namespace yox::core {

// Starts SDL, configuration, fonts, sound, then the window; never returns on failure.
void init(int width, int height, int scale);
// The same start-up for an OpenGL window without a 2D renderer.
void init_opengl(int width, int height, int scale);
// One pump: time, input edges, events, actions, sound.
void update();
void exit();
bool is_exiting();
float get_delta_time();
// Calls the function again and again until the exit flag is set.
void run(const std::function<void()>& frame);
void print_info();
void shutdown();

// The window size that keeps the logical aspect ratio and fits into the given one,
// or nothing when any size is not positive.
bool fit_aspect(Vec2<int> window, Vec2<int> logical, Vec2<int>& fitted);

}  // namespace yox::core
