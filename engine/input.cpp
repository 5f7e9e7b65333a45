#include "engine/input.h"

// Placeholder bodies until the input module lands.
namespace yox::input {

void reset() {}
void _key_down(SDL_Scancode, bool) {}
void _key_up(SDL_Scancode) {}
void _mouse_button_down(std::uint8_t) {}
void _mouse_button_up(std::uint8_t) {}
void _mouse_motion(float, float, float, float) {}
void _mouse_wheel(float) {}
void _append_text(const char*) {}
void _controller_added(std::uint32_t) {}
void _controller_removed(std::uint32_t) {}
void _controller_axis_motion(std::uint32_t, std::uint32_t, float) {}
void _controller_button_down(std::uint32_t, std::uint32_t) {}
void _controller_button_up(std::uint32_t, std::uint32_t) {}
void _shutdown() {}
void update_actions() {}
void clear_actions() {}

}  // namespace yox::input
