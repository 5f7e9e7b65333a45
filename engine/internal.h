// The engine's own hooks: start-up, shut-down and the event pump's entry points, called by
// the core (and _get_session by the asset registries, which also ignore SIGXFSZ before a
// save). A game calls none of them; the engine's sources and the tests that drive the hooks
// directly include this header.
#pragma once

#include "platform/sdl.h"

#include <cstdint>

namespace yox::config {

// Start-up hook: forgets all settings, then loads YOX_CONFIG's file when the variable is set.
void _init();
void _shutdown();

}  // namespace yox::config

namespace yox::display {

// _configure reads the display keys and sets the hints the renderer is made with; it runs
// before the sound starts SDL's audio thread, which reads SDL2's unguarded hints.
void _configure();
void _init(int width, int height, int scale);
void _init_opengl(int width, int height, int scale);
void _shutdown();

}  // namespace yox::display

namespace yox::input {

// The event pump's entry points.
void _key_down(SDL_Scancode scancode, bool repeat);
void _key_up(SDL_Scancode scancode);
void _mouse_button_down(std::uint8_t button);
void _mouse_button_up(std::uint8_t button);
void _mouse_motion(float x, float y, float dx, float dy);
void _mouse_wheel(float y);
void _append_text(const char* text);
void _controller_added(std::uint32_t joystick_id);
void _controller_removed(std::uint32_t joystick_id);
void _controller_axis_motion(std::uint32_t joystick_id, std::uint32_t axis, float value);
void _controller_button_down(std::uint32_t joystick_id, std::uint32_t button);
void _controller_button_up(std::uint32_t joystick_id, std::uint32_t button);
void _shutdown();

}  // namespace yox::input

namespace yox::sound {

bool _init();
void _shutdown();
void _update();
// Number of mixer shut-downs so far; audio remembers the one it was loaded in.
int _get_session();

}  // namespace yox::sound

namespace yox::assets {

// Past the file-size limit (ulimit -f) a write raises SIGXFSZ, which by default ends the
// process without a word, at the first log line into a file as at a save; ignored from the
// start, the write fails with its reason like any other. A handler of the program's own is
// left alone. Once per process; the core calls it first of all.
void _ignore_file_size_signal();

}  // namespace yox::assets
