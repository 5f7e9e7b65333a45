/*
 * Tests that named actions bound to keys give held, pressed and released states once per
 * evaluation. step plays one pump: it resets the per-frame input, injects key events, then
 * evaluates the actions. The fixture clears all bindings and releases both keys, so key state from
 * one test cannot make an edge in the next.
 */
#include "engine/action.h"
#include "engine/internal.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace yox::input;

constexpr auto key_w = static_cast<SDL_Scancode>(Key::W);
constexpr auto key_up = static_cast<SDL_Scancode>(Key::UP);

// Fields follow check's order: get_action, get_action_down, get_action_up.
struct Expect {
    bool held, pressed, released;
};

// One pump: reset, the events, then the evaluation the core runs after them.
template <typename Events>
void step(Events events) {
    reset();
    events();
    update_actions();
}

void check(const char* action, Expect e) {
    EXPECT_EQ(get_action(action), e.held);
    EXPECT_EQ(get_action_down(action), e.pressed);
    EXPECT_EQ(get_action_up(action), e.released);
}

struct Actions : ::testing::Test {
    void SetUp() override {
        clear_actions();
        reset();
        _key_up(key_w);
        _key_up(key_up);
    }
    void TearDown() override { clear_actions(); }
};

TEST_F(Actions, AKeyHeldOverSeveralStepsGivesOneEdgeEachWay) {
    bind_action("jump", KeyBinding{Key::W});
    step([] { _key_down(key_w, false); });
    check("jump", {true, true, false});
    EXPECT_FLOAT_EQ(get_action_strength("jump"), 1.0f);
    step([] { _key_down(key_w, true); });
    check("jump", {true, false, false});
    step([] {});
    check("jump", {true, false, false});
    step([] { _key_up(key_w); });
    check("jump", {false, false, true});
    EXPECT_FLOAT_EQ(get_action_strength("jump"), 0.0f);
    step([] {});
    check("jump", {false, false, false});
}

// Press and release inside one pump: both edges appear, yet the action ends up not held.
TEST_F(Actions, ATapBetweenTwoPumpsGivesBothEdgesWithoutHolding) {
    bind_action("jump", KeyBinding{Key::W});
    step([] {
        _key_down(key_w, false);
        _key_up(key_w);
    });
    check("jump", {false, true, true});
}

// The action stays held while any bound key is down, so only the first press and the last release
// make edges.
TEST_F(Actions, TwoKeysOnOneActionEdgeOnlyOnTheFirstPressAndTheLastRelease) {
    bind_action("jump", KeyBinding{Key::W});
    bind_action("jump", KeyBinding{Key::UP});
    step([] { _key_down(key_w, false); });
    check("jump", {true, true, false});
    step([] { _key_down(key_up, false); });
    check("jump", {true, false, false});
    step([] { _key_up(key_w); });
    check("jump", {true, false, false});
    step([] { _key_up(key_up); });
    check("jump", {false, false, true});
}

TEST_F(Actions, AKeyAlreadyHeldWhenBoundPressesAtTheFirstEvaluation) {
    // The key goes down before any binding exists, so that step makes no edge for the action.
    step([] { _key_down(key_w, false); });
    bind_action("jump", KeyBinding{Key::W});
    EXPECT_FALSE(get_action("jump"));  // nothing is evaluated until the next step
    step([] {});
    check("jump", {true, true, false});
}

TEST_F(Actions, BindingTheSameKeyTwiceActsLikeOnce) {
    bind_action("jump", KeyBinding{Key::W});
    bind_action("jump", KeyBinding{Key::W});
    step([] { _key_down(key_w, false); });
    check("jump", {true, true, false});
    step([] { _key_up(key_w); });
    check("jump", {false, false, true});
}

TEST_F(Actions, UnknownNamesReadFalseAndZeroAndUnbindIsImmediate) {
    EXPECT_FALSE(get_action("nothing"));
    EXPECT_FALSE(get_action_down("nothing"));
    EXPECT_FALSE(get_action_up("nothing"));
    EXPECT_FLOAT_EQ(get_action_strength("nothing"), 0.0f);
    bind_action("jump", KeyBinding{Key::W});
    step([] { _key_down(key_w, false); });
    // Unbinding clears the state at once, without waiting for the next step; a name never bound is
    // ignored.
    unbind_action("jump");
    EXPECT_FALSE(get_action("jump"));
    unbind_action("never-bound");
}

}  // namespace
