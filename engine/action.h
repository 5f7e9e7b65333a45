// Named actions ("jump", "confirm") over key, mouse-button and controller bindings,
// evaluated once per step after the events.
#pragma once

#include "engine/input.h"

#include <cstdint>
#include <string_view>
#include <variant>

namespace yox::input {

struct KeyBinding {
    Key key;
};

struct MouseButtonBinding {
    MouseButton button;
};

struct ControllerButtonBinding {
    ControllerButton button;
    std::uint32_t controller_index = ANY_CONTROLLER;
};

// Active when the dead-zoned reading, negated for the negative direction, reaches the
// threshold.
struct ControllerAxisBinding {
    ControllerAxis axis;
    std::uint32_t controller_index = ANY_CONTROLLER;
    float threshold = 0.5f;
    bool positive = true;
};

using Binding =
    std::variant<KeyBinding, MouseButtonBinding, ControllerButtonBinding, ControllerAxisBinding>;

void bind_action(std::string_view name, const Binding& binding);
void unbind_action(std::string_view name);
void clear_actions();
void update_actions();
bool get_action(std::string_view name);
bool get_action_down(std::string_view name);
bool get_action_up(std::string_view name);
float get_action_strength(std::string_view name);

}  // namespace yox::input
