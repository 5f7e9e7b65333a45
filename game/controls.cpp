/*
 * Sets each named action to its keys, mouse buttons and controller inputs, calling clear_actions
 * first and then one of four small helpers per binding. An action may list several inputs, and one
 * input may serve several actions, such as SPACE for both jump and confirm.
 */
#include "game/controls.h"

#include "engine/action.h"

namespace controls {
namespace {

using namespace yox::input;

void key(const char* action, Key k) { bind_action(action, KeyBinding{k}); }

void mouse(const char* action, MouseButton b) { bind_action(action, MouseButtonBinding{b}); }

// Controller buttons and axes bind for ANY_CONTROLLER rather than one pad.
void button(const char* action, ControllerButton b) {
    bind_action(action, ControllerButtonBinding{b, ANY_CONTROLLER});
}

// `positive` picks the side of the axis, which lets left and right share LEFTX with opposite
// signs.
void axis(const char* action, ControllerAxis a, float threshold, bool positive) {
    bind_action(action, ControllerAxisBinding{a, ANY_CONTROLLER, threshold, positive});
}

}  // namespace

void bind() {
    clear_actions();

    key("left", Key::A);
    key("left", Key::LEFT);
    button("left", ControllerButton::DPAD_LEFT);
    // The sticks trip at 0.05 of their travel, while the triggers below need 0.3.
    axis("left", ControllerAxis::LEFTX, 0.05f, false);

    key("right", Key::D);
    key("right", Key::RIGHT);
    button("right", ControllerButton::DPAD_RIGHT);
    axis("right", ControllerAxis::LEFTX, 0.05f, true);

    key("jump", Key::W);
    key("jump", Key::SPACE);
    key("jump", Key::UP);
    button("jump", ControllerButton::SOUTH);

    mouse("fire", MouseButton::LEFT);
    button("fire", ControllerButton::RIGHT_SHOULDER);
    axis("fire", ControllerAxis::RIGHT_TRIGGER, 0.3f, true);

    key("dash", Key::LSHIFT);
    key("dash", Key::RSHIFT);
    mouse("dash", MouseButton::RIGHT);
    button("dash", ControllerButton::LEFT_SHOULDER);
    button("dash", ControllerButton::EAST);
    axis("dash", ControllerAxis::LEFT_TRIGGER, 0.3f, true);

    key("pause", Key::P);
    key("pause", Key::ESCAPE);
    button("pause", ControllerButton::START);

    // Confirm reuses inputs that gameplay also binds (RETURN aside): SPACE and SOUTH from jump,
    // the left mouse button from fire, and START from pause.
    key("confirm", Key::RETURN);
    key("confirm", Key::SPACE);
    mouse("confirm", MouseButton::LEFT);
    button("confirm", ControllerButton::SOUTH);
    button("confirm", ControllerButton::START);

    // ESCAPE also pauses and EAST also dashes, and BACK is shared with quit.
    key("back", Key::ESCAPE);
    button("back", ControllerButton::EAST);
    button("back", ControllerButton::BACK);

    key("quit", Key::Q);
    button("quit", ControllerButton::BACK);
}

}  // namespace controls
