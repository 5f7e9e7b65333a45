/*
 * Drives the game's control bindings through real input paths: keyboard and mouse events go
 * through the engine's internal hooks, and one virtual gamepad goes through SDL's gamepad layer,
 * with each change followed by yox::core::update to pump it. Every test starts from
 * controls::bind, and the table test compares the full set of held actions for each control, so an
 * extra binding fails as surely as a missing one. The pad is attached once per suite and shared,
 * so each test must leave its buttons and axes released.
 */
#include "engine/action.h"
#include "engine/core.h"
#include "engine/input.h"
#include "engine/internal.h"
#include "game/controls.h"
#include "platform/testing.h"

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace yox::input;
namespace seam = sdl3::seam;

// Every action name that held_actions polls; an action bound but left out of this list would go
// unchecked.
const char* const actions[] = {"left",  "right",   "jump", "fire", "dash",
                               "pause", "confirm", "back", "quit"};

std::set<std::string> held_actions() {
    std::set<std::string> held;
    for (const char* action : actions)
        if (get_action(action)) held.insert(action);
    return held;
}

// One real pad through SDL's gamepad layer and the core's pump.
struct Controls : ::testing::Test {
    // Joystick id filled in by attach_virtual_gamepad and shared by every test in the suite.
    static inline SDL_JoystickID pad = 0;

    static void SetUpTestSuite() {
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
        seam::VirtualGamepad virtual_pad;
        virtual_pad.vendor_id = 0x1209;
        virtual_pad.product_id = 7;
        ASSERT_TRUE(seam::attach_virtual_gamepad(virtual_pad, &pad));
        // One pump lets the core see the newly attached pad before controller 0 is checked.
        yox::core::update();
        ASSERT_TRUE(is_controller_connected(0));
    }
    static void TearDownTestSuite() {
        seam::detach_virtual_gamepad(pad);
        // Pumping after the detach lets the core take in the removal before the suite ends.
        yox::core::update();
    }

    void SetUp() override {
        // A stale action must not survive the table's own clear, and binding twice must
        // behave like binding once.
        bind_action("jump", KeyBinding{Key::Q});
        controls::bind();
        controls::bind();
    }

    static void button(SDL_GamepadButton b, bool down) {
        seam::set_virtual_gamepad_button(pad, b, down);
    }
    // Sets an axis so that its dead-zoned reading (dead zone 0.25) is the given value.
    static void axis(SDL_GamepadAxis a, float reading) {
        // Inverts the dead zone: raw = sign × (0.25 + 0.75 × |reading|), so a reading of 0.5 needs
        // raw 0.625, or 20479 once scaled. Zero is handled separately because the formula would
        // give 0.25, the very edge of the dead zone.
        const float raw =
            (reading == 0.0f) ? 0.0f : std::copysign(0.25f + 0.75f * std::fabs(reading), reading);
        // Scaling by 32767 keeps a full reading of ±1 inside Sint16.
        seam::set_virtual_gamepad_axis(pad, a, static_cast<Sint16>(std::lround(raw * 32767.0f)));
    }
};

// One row of the table: a name for SCOPED_TRACE, a way to press and let go of the control, and the
// exact set of actions it must hold.
struct Control {
    const char* name;
    std::function<void(bool)> hold;  // true: press, false: let go
    std::set<std::string> expected;
};

std::function<void(bool)> key(Key k) {
    return [k](bool down) {
        // Key values are passed straight through as SDL scancodes.
        const auto scancode = static_cast<SDL_Scancode>(k);
        if (down)
            _key_down(scancode, false);
        else
            _key_up(scancode);
    };
}

std::function<void(bool)> mouse(MouseButton b) {
    return [b](bool down) {
        const auto number = static_cast<std::uint8_t>(b);
        if (down)
            _mouse_button_down(number);
        else
            _mouse_button_up(number);
    };
}

std::function<void(bool)> pad_button(SDL_GamepadButton b) {
    return [b](bool down) { Controls::button(b, down); };
}

std::function<void(bool)> pad_axis(SDL_GamepadAxis a, float reading) {
    // Letting go always returns the axis to a reading of exactly zero.
    return [a, reading](bool down) { Controls::axis(a, down ? reading : 0.0f); };
}

// Up with a raw x of 0.04: read radially, x stays below 0.05.
void stick_up_slightly_right(bool down) {
    // 0.04 × 32767 rounds to 1311, while the y axis goes fully up at −32768.
    const Sint16 x = down ? static_cast<Sint16>(std::lround(0.04f * 32767.0f)) : 0;
    seam::set_virtual_gamepad_axis(Controls::pad, SDL_GAMEPAD_AXIS_LEFTX, x);
    seam::set_virtual_gamepad_axis(Controls::pad, SDL_GAMEPAD_AXIS_LEFTY, down ? -32768 : 0);
}

TEST_F(Controls, EachControlHoldsExactlyItsActions) {
    // Thresholds are tested from both sides, with the stick counting past 0.05 and the triggers
    // past 0.3 on the dead-zoned reading. Pushing the stick up holds nothing, middle mouse and
    // north hold nothing, and Q holds only quit despite the jump binding SetUp gave it.
    const std::vector<Control> table = {
        {"A", key(Key::A), {"left"}},
        {"left arrow", key(Key::LEFT), {"left"}},
        {"d-pad left", pad_button(SDL_GAMEPAD_BUTTON_DPAD_LEFT), {"left"}},
        {"stick left past 0.05", pad_axis(SDL_GAMEPAD_AXIS_LEFTX, -0.06f), {"left"}},
        {"stick left below 0.05", pad_axis(SDL_GAMEPAD_AXIS_LEFTX, -0.04f), {}},
        {"D", key(Key::D), {"right"}},
        {"right arrow", key(Key::RIGHT), {"right"}},
        {"d-pad right", pad_button(SDL_GAMEPAD_BUTTON_DPAD_RIGHT), {"right"}},
        {"stick right past 0.05", pad_axis(SDL_GAMEPAD_AXIS_LEFTX, 0.06f), {"right"}},
        {"stick right below 0.05", pad_axis(SDL_GAMEPAD_AXIS_LEFTX, 0.04f), {}},
        {"stick up, x a little off", stick_up_slightly_right, {}},
        {"W", key(Key::W), {"jump"}},
        {"Space", key(Key::SPACE), {"jump", "confirm"}},
        {"up arrow", key(Key::UP), {"jump"}},
        {"south", pad_button(SDL_GAMEPAD_BUTTON_SOUTH), {"jump", "confirm"}},
        {"left mouse", mouse(MouseButton::LEFT), {"fire", "confirm"}},
        {"right shoulder", pad_button(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER), {"fire"}},
        {"right trigger past 0.3", pad_axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 0.31f), {"fire"}},
        {"right trigger below 0.3", pad_axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 0.29f), {}},
        {"left shift", key(Key::LSHIFT), {"dash"}},
        {"right shift", key(Key::RSHIFT), {"dash"}},
        {"right mouse", mouse(MouseButton::RIGHT), {"dash"}},
        {"left shoulder", pad_button(SDL_GAMEPAD_BUTTON_LEFT_SHOULDER), {"dash"}},
        {"east", pad_button(SDL_GAMEPAD_BUTTON_EAST), {"dash", "back"}},
        {"left trigger past 0.3", pad_axis(SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 0.31f), {"dash"}},
        {"left trigger below 0.3", pad_axis(SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 0.29f), {}},
        {"P", key(Key::P), {"pause"}},
        {"Escape", key(Key::ESCAPE), {"pause", "back"}},
        {"start", pad_button(SDL_GAMEPAD_BUTTON_START), {"pause", "confirm"}},
        {"Return", key(Key::RETURN), {"confirm"}},
        {"back", pad_button(SDL_GAMEPAD_BUTTON_BACK), {"back", "quit"}},
        {"Q", key(Key::Q), {"quit"}},
        {"middle mouse", mouse(MouseButton::MIDDLE), {}},
        {"north", pad_button(SDL_GAMEPAD_BUTTON_NORTH), {}},
    };
    // Each row presses, pumps, checks, lets go and pumps again, so the next row starts with
    // nothing held; the empty-set check catches a release that leaves an action stuck.
    for (const Control& control : table) {
        SCOPED_TRACE(control.name);
        control.hold(true);
        yox::core::update();
        EXPECT_EQ(held_actions(), control.expected);
        control.hold(false);
        yox::core::update();
        EXPECT_EQ(held_actions(), std::set<std::string>{});
    }
}

TEST_F(Controls, StickAndTriggerStrengthsAreTheirDeadZonedReadings) {
    axis(SDL_GAMEPAD_AXIS_LEFTX, -0.5f);
    axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 0.5f);
    yox::core::update();
    // Strength follows the dead-zoned reading, not the raw axis value.
    EXPECT_NEAR(get_action_strength("left"), 0.5f, 1e-3f);
    // A negative x reading feeds only left.
    EXPECT_FLOAT_EQ(get_action_strength("right"), 0.0f);
    EXPECT_NEAR(get_action_strength("fire"), 0.5f, 1e-3f);
    // A digital control on the same action reaches full strength.
    _key_down(static_cast<SDL_Scancode>(Key::A), false);
    yox::core::update();
    EXPECT_FLOAT_EQ(get_action_strength("left"), 1.0f);
    _key_up(static_cast<SDL_Scancode>(Key::A));
    // Releasing everything and pumping keeps the shared pad neutral for later tests.
    axis(SDL_GAMEPAD_AXIS_LEFTX, 0.0f);
    axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 0.0f);
    yox::core::update();
}

}  // namespace
