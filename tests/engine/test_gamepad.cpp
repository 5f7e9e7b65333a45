/*
 * Drives virtual SDL gamepads through the platform seam and the core's update pump, then checks
 * the engine's input view of them. The checks cover slot assignment as pads come and go, dead
 * zones (per axis, radial for sticks, clamped, NaN), the last-used device, action bindings fed by
 * axes, rumble scaling, and a random plug and unplug stress run. Every change to a virtual pad
 * becomes visible only after yox::core::update, so each test updates after the pad edits it wants
 * read. SDL and engine state carry over from test to test, so each test unplugs every pad it
 * plugged and restores the dead zone and log output it changed.
 */
#include "engine/action.h"
#include "engine/core.h"
#include "engine/input.h"
#include "engine/internal.h"
#include "engine/log.h"
#include "game/controls.h"
#include "platform/testing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace yox::input;
namespace seam = sdl3::seam;

// Real SDL gamepad traffic from virtual pads, through the core's pump.
struct Pads : ::testing::Test {
    // SDL is started once for the whole suite; a failed init ends the suite's setup before any
    // test touches a pad.
    static void SetUpTestSuite() { ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)); }

    // Attaches a pad and pumps once so the engine has taken the connection. The returned SDL id is
    // what the seam calls take; it is not the engine's slot number.
    SDL_JoystickID plug(Uint16 product) {
        seam::VirtualGamepad pad;
        pad.vendor_id = 0x1209;  // without a vendor, SDL builds the GUID from the name alone
        pad.product_id = product;
        SDL_JoystickID id = 0;
        EXPECT_TRUE(seam::attach_virtual_gamepad(pad, &id));
        yox::core::update();
        return id;
    }
    // Detaching is likewise seen by the engine only after the update pump runs.
    void unplug(SDL_JoystickID id) {
        EXPECT_TRUE(seam::detach_virtual_gamepad(id));
        yox::core::update();
    }
    // Raw value for a wanted reading, as the pad reports it.
    static Sint16 raw(float v) { return static_cast<Sint16>(std::lround(v * 32767.0f)); }
};

// Slot 0 is a's and slot 1 is b's. When a leaves, the count stays 2 with slot 0 empty, c takes
// slot 0, and a, finding it taken, gets a new slot 2. Once every pad is gone the count returns to
// 0.
TEST_F(Pads, SlotsAreKeptForReturningPadsAndTakenOverOnlyWhenFree) {
    const SDL_JoystickID a = plug(1);
    const SDL_JoystickID b = plug(2);
    EXPECT_EQ(get_controller_count(), 2u);
    unplug(a);
    EXPECT_EQ(get_controller_count(), 2u);
    EXPECT_FALSE(is_controller_connected(0));
    // Another pad takes the free slot even though the first pad owned it.
    const SDL_JoystickID c = plug(3);
    EXPECT_TRUE(is_controller_connected(0));
    // The first pad comes back to a new slot at the end.
    const SDL_JoystickID a2 = plug(1);
    EXPECT_EQ(get_controller_count(), 3u);
    EXPECT_TRUE(is_controller_connected(2));
    unplug(a2);
    unplug(c);
    unplug(b);
    EXPECT_EQ(get_controller_count(), 0u);
}

// Even after the count has fallen to 0, b returning gets its old slot 1, which leaves slot 0 empty
// until a returns to it.
TEST_F(Pads, PadsReturningInAnotherOrderFindTheirOwnSlots) {
    const SDL_JoystickID a = plug(1);
    const SDL_JoystickID b = plug(2);
    unplug(b);
    unplug(a);
    EXPECT_EQ(get_controller_count(), 0u);
    const SDL_JoystickID b2 = plug(2);
    EXPECT_EQ(get_controller_count(), 2u);
    EXPECT_FALSE(is_controller_connected(0));
    EXPECT_TRUE(is_controller_connected(1));
    const SDL_JoystickID a2 = plug(1);
    EXPECT_TRUE(is_controller_connected(0));
    unplug(a2);
    unplug(b2);
}

// Both pads share product 9 and nothing else tells them apart, yet each gets its own slot. Once
// both are gone, the one that comes back lands in slot 0.
TEST_F(Pads, IdenticalPadsWithoutSerialsTakeTwoSlots) {
    const SDL_JoystickID first = plug(9);
    const SDL_JoystickID second = plug(9);
    EXPECT_EQ(get_controller_count(), 2u);
    unplug(first);
    unplug(second);
    const SDL_JoystickID again = plug(9);
    EXPECT_TRUE(is_controller_connected(0));
    unplug(again);
}

TEST_F(Pads, ButtonsAndAxesReachTheSlotWithDeadZonesAndTheLastDevice) {
    const SDL_JoystickID id = plug(1);
    // State is reset and mouse motion is sent first, so keyboard and mouse are the last device and
    // the switch to the pad can be seen.
    reset();
    _mouse_motion(1, 1, 0, 0);
    ASSERT_EQ(get_last_device(), InputDevice::KEYBOARD_MOUSE);

    // Inside the dead zone: reads 0 and does not switch the device.
    seam::set_virtual_gamepad_axis(id, SDL_GAMEPAD_AXIS_LEFTX, raw(0.2f));
    yox::core::update();
    EXPECT_FLOAT_EQ(get_controller_axis(0, ControllerAxis::LEFTX), 0.0f);
    EXPECT_EQ(get_last_device(), InputDevice::KEYBOARD_MOUSE);

    seam::set_virtual_gamepad_axis(id, SDL_GAMEPAD_AXIS_LEFTX, raw(0.625f));
    yox::core::update();
    EXPECT_NEAR(get_controller_axis(0, ControllerAxis::LEFTX), 0.5f, 1e-4f);
    EXPECT_EQ(get_last_device(), InputDevice::CONTROLLER);

    seam::set_virtual_gamepad_button(id, SDL_GAMEPAD_BUTTON_SOUTH, true);
    yox::core::update();
    EXPECT_TRUE(get_controller_button_down(0, ControllerButton::SOUTH));
    EXPECT_TRUE(get_controller_button(ANY_CONTROLLER, ControllerButton::SOUTH));
    // A second pump with no new pad event clears the press edge while the button still reads as
    // held.
    yox::core::update();
    EXPECT_FALSE(get_controller_button_down(0, ControllerButton::SOUTH));
    EXPECT_TRUE(get_controller_button(0, ControllerButton::SOUTH));
    unplug(id);
}

// The game's bindings route the left stick's x into "right" and "left" with the dead-zoned
// strength, and the right trigger into "fire".
TEST_F(Pads, TheLeftStickDrivesTheMoveActionsWithTheDeadZonedStrength) {
    controls::bind();
    const SDL_JoystickID id = plug(1);
    seam::set_virtual_gamepad_axis(id, SDL_GAMEPAD_AXIS_LEFTX, raw(0.625f));
    yox::core::update();
    EXPECT_TRUE(get_action("right"));
    EXPECT_FALSE(get_action("left"));
    EXPECT_NEAR(get_action_strength("right"), 0.5f, 1e-4f);
    seam::set_virtual_gamepad_axis(id, SDL_GAMEPAD_AXIS_LEFTX, raw(-1.0f));
    yox::core::update();
    EXPECT_TRUE(get_action("left"));
    EXPECT_NEAR(get_action_strength("left"), 1.0f, 1e-4f);
    // A half-pulled trigger holds "fire" with its reading; below 0.3 it does not.
    seam::set_virtual_gamepad_axis(id, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, raw(0.625f));
    yox::core::update();
    EXPECT_NEAR(get_action_strength("fire"), 0.5f, 1e-4f);
    // 0.4 dead-zones to (0.4 − 0.25) / 0.75 = 0.2, under the 0.3 that "fire" needs.
    seam::set_virtual_gamepad_axis(id, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, raw(0.4f));
    yox::core::update();
    EXPECT_FALSE(get_action("fire"));
    unplug(id);
}

// A single "right" binding listens on LEFTX of any pad, so the test can tell a per-pad check from
// a check on one merged reading.
TEST_F(Pads, AnAnyPadAxisBindingTestsEachPadOnItsOwn) {
    clear_actions();
    bind_action("right", ControllerAxisBinding{ControllerAxis::LEFTX, ANY_CONTROLLER, 0.05f, true});
    const SDL_JoystickID one = plug(1);
    const SDL_JoystickID two = plug(2);
    // Dead-zoned -0.8 on one pad, +0.6 on the other.
    seam::set_virtual_gamepad_axis(one, SDL_GAMEPAD_AXIS_LEFTX, raw(-0.85f));
    seam::set_virtual_gamepad_axis(two, SDL_GAMEPAD_AXIS_LEFTX, raw(0.7f));
    yox::core::update();
    // The merged any-pad reading follows the larger magnitude, −0.8, yet "right" still holds with
    // pad two's 0.6, so the binding looks at each pad's value rather than this merged one.
    ASSERT_NEAR(get_controller_axis(ANY_CONTROLLER, ControllerAxis::LEFTX), -0.8f, 1e-3f);
    EXPECT_TRUE(get_action("right"));
    EXPECT_NEAR(get_action_strength("right"), 0.6f, 1e-3f);
    unplug(one);
    unplug(two);
}

// Strengths are scaled to SDL's 0–65535 range: 2.0 clamps to 65535 and −1.0 to 0, on every
// connected pad when ANY_CONTROLLER is given.
TEST_F(Pads, RumbleIsScaledClampedAndSentToEveryPad) {
    const SDL_JoystickID one = plug(1);
    const SDL_JoystickID two = plug(2);
    EXPECT_TRUE(controller_has_rumble(ANY_CONTROLLER));
    EXPECT_TRUE(rumble_controller(ANY_CONTROLLER, 2.0f, -1.0f, 100));
    for (SDL_JoystickID id : {one, two}) {
        seam::VirtualRumble r;
        ASSERT_TRUE(seam::get_virtual_gamepad_rumble(id, &r));
        EXPECT_EQ(r.low_frequency, 65535);
        EXPECT_EQ(r.high_frequency, 0);
    }
    // 0.5 becomes 32767 and NaN counts as 0; only slot 1, pad two, is addressed here.
    EXPECT_TRUE(rumble_controller(1, 0.5f, std::nanf(""), 10));
    seam::VirtualRumble r;
    seam::get_virtual_gamepad_rumble(two, &r);
    EXPECT_EQ(r.low_frequency, 32767);
    EXPECT_EQ(r.high_frequency, 0);
    // With two pads connected there is no slot 5, so the call reports failure.
    EXPECT_FALSE(rumble_controller(5, 1.0f, 1.0f, 10));
    unplug(one);
    unplug(two);
    EXPECT_FALSE(rumble_controller(ANY_CONTROLLER, 1.0f, 1.0f, 10));
}

// The first pad's right trigger sits at 0.625 throughout, so each dead-zone change shows up
// without another pump.
TEST_F(Pads, DeadZonesAreClampedAndNotANumberCountsAsNone) {
    const SDL_JoystickID id = plug(1);
    seam::set_virtual_gamepad_axis(id, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, raw(0.625f));
    yox::core::update();
    set_controller_dead_zone(ANY_CONTROLLER, 1.5f);  // 0.99
    EXPECT_FLOAT_EQ(get_controller_axis(0, ControllerAxis::RIGHT_TRIGGER), 0.0f);
    set_controller_dead_zone(0, std::nanf(""));  // none
    EXPECT_NEAR(get_controller_axis(0, ControllerAxis::RIGHT_TRIGGER), 0.625f, 1e-4f);
    set_controller_dead_zone(ANY_CONTROLLER, -0.3f);  // none, also for later pads
    const SDL_JoystickID later = plug(2);
    seam::set_virtual_gamepad_axis(later, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, raw(0.1f));
    yox::core::update();
    EXPECT_NEAR(get_controller_axis(1, ControllerAxis::RIGHT_TRIGGER), 0.1f, 1e-4f);
    // The dead zone goes back to 0.25, which the other tests rely on.
    set_controller_dead_zone(ANY_CONTROLLER, 0.25f);
    unplug(id);
    unplug(later);
}

TEST_F(Pads, SticksAreDeadZonedRadiallyWithTheirPartnerAxis) {
    const SDL_JoystickID id = plug(1);
    struct Case {
        float x, y, read_x, read_y, length;
    };
    const Case cases[] = {
        {0.2f, 0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 0.0f, 1.0f, 0.0f, 1.0f},
        {0.8f, 0.8f, 0.7071f, 0.7071f, 1.0f},  // the diagonal is capped at length 1
        // x alone is inside the dead zone, but the stick as a whole is not.
        {0.1f, 0.6f, 0.0785f, 0.4712f, 0.4777f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        seam::set_virtual_gamepad_axis(id, SDL_GAMEPAD_AXIS_LEFTX, raw(c.x));
        seam::set_virtual_gamepad_axis(id, SDL_GAMEPAD_AXIS_LEFTY, raw(c.y));
        yox::core::update();
        EXPECT_NEAR(get_controller_axis(0, ControllerAxis::LEFTX), c.read_x, 2e-4f);
        EXPECT_NEAR(get_controller_axis(0, ControllerAxis::LEFTY), c.read_y, 2e-4f);
        // The stick query has to agree with the per-axis readings above.
        const yox::Vec2<float> stick = get_controller_stick(0, ControllerStick::LEFT);
        EXPECT_NEAR(std::hypot(stick.x, stick.y), c.length, 2e-4f);
        EXPECT_NEAR(stick.x, c.read_x, 2e-4f);
    }
    // The right stick is untouched by all of this.
    EXPECT_FLOAT_EQ(get_controller_stick(0, ControllerStick::RIGHT).x, 0.0f);
    unplug(id);
}

// The cases run in order and each expectation depends on the device the one before left. Wheel,
// key repeat, releases and text all keep the controller set by the pad button, while the pad
// release and the trigger inside its dead zone leave keyboard and mouse in place.
TEST_F(Pads, TheLastDeviceFollowsOnlyTheEventsThatCount) {
    const SDL_JoystickID id = plug(1);
    struct Case {
        const char* what;
        std::function<void()> event;
        InputDevice expected;
    };
    const Case cases[] = {
        {"pad button",
         [&] { seam::set_virtual_gamepad_button(id, SDL_GAMEPAD_BUTTON_SOUTH, true); },
         InputDevice::CONTROLLER},
        {"wheel", [] { _mouse_wheel(1.0f); }, InputDevice::CONTROLLER},
        {"key repeat", [] { _key_down(SDL_SCANCODE_A, true); }, InputDevice::CONTROLLER},
        {"key release", [] { _key_up(SDL_SCANCODE_A); }, InputDevice::CONTROLLER},
        {"mouse release", [] { _mouse_button_up(1); }, InputDevice::CONTROLLER},
        {"text", [] { _append_text("x"); }, InputDevice::CONTROLLER},
        {"motion without distance", [] { _mouse_motion(5, 5, 0, 0); }, InputDevice::KEYBOARD_MOUSE},
        {"pad release",
         [&] { seam::set_virtual_gamepad_button(id, SDL_GAMEPAD_BUTTON_SOUTH, false); },
         InputDevice::KEYBOARD_MOUSE},
        {"x inside the dead zone, stick outside",
         [&] {
             // Y is set first, so both stick axes hold their new values when the pump reads them.
             seam::set_virtual_gamepad_axis(id, SDL_GAMEPAD_AXIS_LEFTY, raw(0.6f));
             seam::set_virtual_gamepad_axis(id, SDL_GAMEPAD_AXIS_LEFTX, raw(0.1f));
         },
         InputDevice::CONTROLLER},
        {"mouse press", [] { _mouse_button_down(1); }, InputDevice::KEYBOARD_MOUSE},
        {"trigger inside the dead zone",
         [&] { seam::set_virtual_gamepad_axis(id, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, raw(0.1f)); },
         InputDevice::KEYBOARD_MOUSE},
        {"first key press", [] { _key_down(static_cast<SDL_Scancode>(Key::B), false); },
         InputDevice::KEYBOARD_MOUSE},
    };
    // Each event is pumped on its own before the last device is read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.event();
        yox::core::update();
        EXPECT_EQ(get_last_device(), c.expected);
    }
    // B is released so its held state does not reach later tests.
    _key_up(static_cast<SDL_Scancode>(Key::B));
    unplug(id);
}

// Pad one's right stick points along x and pad two's along y, both at length 1. The any-pad query
// returns pad one's (1, 0) whole rather than a mix of the two.
TEST_F(Pads, AnyPadQueriesPreferTheLowerSlotOnATieAndASlotForgetsItsDeadZone) {
    const SDL_JoystickID one = plug(1);
    const SDL_JoystickID two = plug(2);
    seam::set_virtual_gamepad_axis(one, SDL_GAMEPAD_AXIS_RIGHTX, raw(1.0f));
    seam::set_virtual_gamepad_axis(two, SDL_GAMEPAD_AXIS_RIGHTY, raw(1.0f));
    yox::core::update();
    const yox::Vec2<float> stick = get_controller_stick(ANY_CONTROLLER, ControllerStick::RIGHT);
    EXPECT_NEAR(stick.x, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(stick.y, 0.0f);

    // A dead zone set on slot 1 alone applies to that slot's current reading at once: a full 1.0
    // still reads 1.
    set_controller_dead_zone(1, 0.9f);
    EXPECT_NEAR(get_controller_axis(1, ControllerAxis::RIGHTY), 1.0f, 1e-3f);
    seam::set_virtual_gamepad_axis(two, SDL_GAMEPAD_AXIS_RIGHTY, raw(0.625f));
    yox::core::update();
    // 0.625 falls inside slot 1's dead zone of 0.9, so it reads 0.
    EXPECT_FLOAT_EQ(get_controller_axis(1, ControllerAxis::RIGHTY), 0.0f);
    unplug(two);
    const SDL_JoystickID three = plug(3);
    seam::set_virtual_gamepad_axis(three, SDL_GAMEPAD_AXIS_RIGHTY, raw(0.625f));
    yox::core::update();
    // Pad three takes the freed slot 1 and reads 0.5, the 0.25 default, so the 0.9 did not stay
    // with the slot.
    EXPECT_NEAR(get_controller_axis(1, ControllerAxis::RIGHTY), 0.5f, 1e-4f);
    unplug(one);
    unplug(three);
}

// Pads plugged and unplugged in random bursts, several within one step and sometimes into a
// full queue: after every burst the engine's connected pads must be exactly the plugged
// ones, each fed by its own pad's buttons.
TEST_F(Pads, TheEnginesPadsConvergeToThePluggedOnesAfterEveryBurst) {
    // Output is sent into a string stream for the run and set back to std::cerr at the end.
    std::ostringstream quiet;  // thousands of "Gamepad added" lines
    yox::log::set_output(quiet);
    std::mt19937 rng(15);
    std::map<SDL_JoystickID, std::string> plugged;  // id -> the pad's unique name
    int made = 0;
    // Each pad gets a unique name and product id, so the engine's name for a slot identifies the
    // SDL pad behind it. A failing ASSERT here only returns from the lambda, so the pad is then
    // not recorded as plugged.
    auto plug_one = [&] {
        const std::string name = "Burst Pad " + std::to_string(++made);
        seam::VirtualGamepad pad;
        pad.name = name.c_str();  // SDL copies it
        pad.vendor_id = 0x1209;
        pad.product_id = static_cast<Uint16>(made);  // SDL names pads of one GUID alike
        SDL_JoystickID id = 0;
        ASSERT_TRUE(seam::attach_virtual_gamepad(pad, &id)) << SDL_GetError();
        plugged[id] = name;
    };
    // Removes a random plugged pad. It needs plugged to be non-empty, which the add rule below
    // ensures.
    auto unplug_one = [&] {
        auto it = std::next(plugged.begin(),
                            std::uniform_int_distribution<long>(0, std::ssize(plugged) - 1)(rng));
        ASSERT_TRUE(seam::detach_virtual_gamepad(it->first));
        plugged.erase(it);
    };
    // Pushes user events until SDL_PushEvent returns false, so the plug events that follow meet a
    // full queue.
    auto fill_queue = [] {
        SDL_Event user{};
        user.type = SDL_EVENT_USER;
        while (SDL_PushEvent(&user)) {
        }
    };
    // Slot of each connected pad, by name.
    auto engine_pads = [] {
        // Slots are keyed by name, so only connected slots are listed and empty ones drop out.
        std::map<std::string, std::uint32_t> slots;
        for (std::uint32_t i = 0; i < get_controller_count(); ++i)
            if (is_controller_connected(i)) slots[get_controller_name(i)] = i;
        return slots;
    };

    int operations = 0;
    // Each burst makes 1 to 8 changes and pumps after any one of them with chance 1/4, so several
    // changes often land within one step.
    for (int burst = 0; burst < 600; ++burst) {
        if (burst % 150 == 149) fill_queue();
        const int length = std::uniform_int_distribution<int>(1, 8)(rng);
        for (int k = 0; k < length; ++k) {
            // A pad is added whenever none is plugged, never beyond five pads, and otherwise with
            // even odds.
            const bool add = plugged.empty() || (plugged.size() < 5 && rng() % 2 == 0);
            add ? plug_one() : unplug_one();
            ++operations;
            if (rng() % 4 == 0) yox::core::update();
        }
        yox::core::update();

        SCOPED_TRACE(::testing::Message() << "burst " << burst);
        const auto slots = engine_pads();
        // The counts must agree and every plugged name must be present, which makes the two sets
        // equal.
        ASSERT_EQ(slots.size(), plugged.size());
        for (const auto& [id, name] : plugged)
            ASSERT_TRUE(slots.contains(name)) << name << " is plugged but the engine lacks it";
        // Every plugged pad presses SOUTH, and the press must show on the slot the engine holds
        // under that pad's name, so a slot fed by the wrong pad is caught.
        for (const auto& [id, name] : plugged)
            seam::set_virtual_gamepad_button(id, SDL_GAMEPAD_BUTTON_SOUTH, true);
        yox::core::update();
        for (const auto& [id, name] : plugged)
            ASSERT_TRUE(get_controller_button_down(slots.at(name), ControllerButton::SOUTH))
                << name;
        // The buttons are released and pumped, so the next burst's presses are fresh edges.
        for (const auto& [id, name] : plugged)
            seam::set_virtual_gamepad_button(id, SDL_GAMEPAD_BUTTON_SOUTH, false);
        yox::core::update();
    }
    // 600 bursts averaging 4.5 changes give about 2700, so this checks that the run really
    // exercised the engine.
    EXPECT_GT(operations, 2000);
    while (!plugged.empty()) unplug_one();
    // One last pump lets the engine take the final removals before the count is checked.
    yox::core::update();
    EXPECT_EQ(get_controller_count(), 0u);
    // Engine logging goes back to std::cerr for the tests that follow.
    yox::log::set_output(std::cerr);
}

}  // namespace
