// Keyboard, mouse, text and gamepad state, and named actions.
// Placeholder: only the hooks the core calls, until the input module lands.
#pragma once

#include "platform/sdl.h"

#include <cstdint>

namespace yox::input {

void reset();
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
void update_actions();
void clear_actions();

}  // namespace yox::input
