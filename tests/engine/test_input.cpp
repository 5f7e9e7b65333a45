/*
 * Drives the input module's event hooks directly, with no event loop, and checks what its getters
 * report for each pump. A test calls reset to start a pump, feeds key, mouse or text events
 * through the underscore hooks, then reads the queries. reset clears edges, mouse deltas, wheel
 * and text, while key levels and the mouse position carry over. The getters read one shared state,
 * so each test starts with reset.
 */
#include "engine/input.h"
#include "engine/internal.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace yox::input;

constexpr auto space = static_cast<SDL_Scancode>(Key::SPACE);

struct KeyStep {
    std::function<void()> events;
    bool down, pressed, released, held_repeat, any;
};

// One pump per row: reset, then the row's events, then the expected state.
TEST(Keyboard, EdgesLastOneStepAndLevelsPersist) {
    // Rows run in order against the same state, so a row's expectations depend on those before it:
    // row 3 still sees the key held from row 2 but with its edges gone.
    const std::vector<KeyStep> steps = {
        // Tap within one pump: both edges, not held.
        {[] {
             _key_down(space, false);
             _key_up(space);
         },
         true, true, true, true, true},
        {[] {}, false, false, false, false, false},
        // Hold with system repeats, then release.
        {[] { _key_down(space, false); }, true, true, false, true, true},
        {[] {}, false, false, false, false, false},
        {[] { _key_down(space, true); }, false, false, false, true, false},
        {[] { _key_up(space); }, false, false, true, false, false},
    };
    // The "down" column is the level after the row; computed here to keep rows short.
    const bool levels[] = {false, false, true, true, true, false};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        reset();
        steps[i].events();
        EXPECT_EQ(get_key(Key::SPACE), levels[i]);
        EXPECT_EQ(get_key_down(Key::SPACE), steps[i].pressed);
        EXPECT_EQ(get_key_up(Key::SPACE), steps[i].released);
        // The repeat query is true on a first press and on a system repeat (second hook argument
        // true), but not on a pump where the held key sent no event.
        EXPECT_EQ(get_key_repeat(Key::SPACE), steps[i].held_repeat);
        EXPECT_EQ(get_keyboard().any_pressed, steps[i].any);
        // last_pressed follows any_pressed: it is the space key's code on rows with a fresh press,
        // -1 otherwise.
        EXPECT_EQ(get_keyboard().last_pressed, steps[i].any ? 44 : -1);
    }
}

// Scancodes that are negative or 512 and up are dropped by the hooks, and getters asked about such
// keys answer false.
TEST(Keyboard, OutOfRangeScancodesAreIgnored) {
    reset();
    _key_down(static_cast<SDL_Scancode>(600), false);
    _key_down(static_cast<SDL_Scancode>(-3), false);
    _key_up(static_cast<SDL_Scancode>(512));
    EXPECT_FALSE(get_keyboard().any_pressed);
    EXPECT_FALSE(get_key(static_cast<Key>(600)));
    EXPECT_FALSE(get_key_down(static_cast<Key>(-1)));
}

TEST(Mouse, MotionSumsPositionPersistsAndWheelAccumulates) {
    reset();
    EXPECT_FLOAT_EQ(get_mouse().position.x, 0.0f);
    // Each motion sets the absolute position and adds its deltas: change sums 1.5 + 2.0 = 3.5 and
    // 2.0 + 5.0 = 7.0, and the wheel sums 1.0 - 0.25 = 0.75.
    _mouse_motion(10.0f, 20.0f, 1.5f, 2.0f);
    _mouse_motion(12.0f, 25.0f, 2.0f, 5.0f);
    _mouse_wheel(1.0f);
    _mouse_wheel(-0.25f);
    EXPECT_FLOAT_EQ(get_mouse().position.x, 12.0f);
    EXPECT_FLOAT_EQ(get_mouse().position.y, 25.0f);
    EXPECT_FLOAT_EQ(get_mouse().change.x, 3.5f);
    EXPECT_FLOAT_EQ(get_mouse().change.y, 7.0f);
    EXPECT_FLOAT_EQ(get_mouse().z, 0.75f);
    // reset zeroes change and wheel but leaves the position where the last motion put it.
    reset();
    EXPECT_FLOAT_EQ(get_mouse().change.x, 0.0f);
    EXPECT_FLOAT_EQ(get_mouse().z, 0.0f);
    EXPECT_FLOAT_EQ(get_mouse().position.y, 25.0f);
}

TEST(Mouse, ButtonsAboveFiveAreIgnoredAndQueriesOutsideTheRangeAreFalse) {
    reset();
    // Buttons 6 and up are dropped without raising any_pressed; button 3 is the right button.
    _mouse_button_down(6);
    _mouse_button_down(255);
    EXPECT_FALSE(get_mouse().any_pressed);
    _mouse_button_down(3);
    EXPECT_TRUE(get_mouse_button(MouseButton::RIGHT));
    EXPECT_TRUE(get_mouse_button_down(MouseButton::RIGHT));
    EXPECT_EQ(get_mouse().last_pressed, 3);
    EXPECT_FALSE(get_mouse_button(static_cast<MouseButton>(7)));
    EXPECT_FALSE(get_mouse_button(static_cast<MouseButton>(-1)));
    reset();
    _mouse_button_up(3);
    EXPECT_FALSE(get_mouse_button(MouseButton::RIGHT));
    EXPECT_TRUE(get_mouse_button_up(MouseButton::RIGHT));
}

TEST(Text, EventsOfAStepConcatenateAndResetEmpties) {
    reset();
    // Text from several events in one pump is joined byte for byte, and reset empties it.
    _append_text("h\xC3\xA9");
    _append_text("llo");
    EXPECT_EQ(get_text_input(), "h\xC3\xA9llo");
    reset();
    EXPECT_TRUE(get_text_input().empty());
}

}  // namespace
