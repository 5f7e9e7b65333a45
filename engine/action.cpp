/*
 * Keeps a map from action name to its bindings and per-step state. update_actions evaluates every
 * binding of every action against the current key, mouse and controller readings and stores held,
 * strength and the pressed and released edges. The getters only read what the last update_actions
 * call stored, so each step must call it after the input is read. A name never bound reads as not
 * held, with strength 0.
 */
#include "engine/action.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace yox::input {
namespace {

// was_held carries this update's held into the next update_actions, which derives the edges from
// it.
struct Action {
    std::vector<Binding> bindings;
    bool pressed = false;
    bool released = false;
    bool held = false;
    float strength = 0.0f;
    bool was_held = false;
};

// Lets the map be searched by string_view without building a string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        return std::hash<std::string_view>{}(name);
    }
};

// The transparent hash together with std::equal_to<> lets find take a string_view directly.
std::unordered_map<std::string, Action, NameHash, std::equal_to<>> action_map;

const Action* find_action(std::string_view name) {
    auto found = action_map.find(name);
    return found == action_map.end() ? nullptr : &found->second;
}

// Gathers over all of an action's bindings: held if any binding is active, strength the largest
// offered, and down or up if any binding saw that edge this step.
struct Evaluation {
    bool held = false;
    float strength = 0.0f;
    bool down = false;
    bool up = false;

    // A key at 1.0 and an axis at 0.7 give a strength of 1.0.
    void offer(float value) {
        held = true;
        strength = std::max(strength, value);
    }
};

void evaluate_axis(const ControllerAxisBinding& b, std::uint32_t index, Evaluation& e) {
    float v = get_controller_axis(index, b.axis);
    // A stick pushed to -0.8 on a negative binding becomes 0.8, which passes the default threshold
    // of 0.5; a reading exactly at the threshold also counts.
    if (!b.positive) v = -v;
    if (v >= b.threshold) e.offer(v);
}

void evaluate(const Binding& binding, Evaluation& e) {
    if (const auto* b = std::get_if<KeyBinding>(&binding)) {
        if (get_key(b->key)) e.offer(1.0f);
        e.down |= get_key_down(b->key);
        e.up |= get_key_up(b->key);
    } else if (const auto* b = std::get_if<MouseButtonBinding>(&binding)) {
        if (get_mouse_button(b->button)) e.offer(1.0f);
        e.down |= get_mouse_button_down(b->button);
        e.up |= get_mouse_button_up(b->button);
    } else if (const auto* b = std::get_if<ControllerButtonBinding>(&binding)) {
        if (get_controller_button(b->controller_index, b->button)) e.offer(1.0f);
        e.down |= get_controller_button_down(b->controller_index, b->button);
        e.up |= get_controller_button_up(b->controller_index, b->button);
    } else if (const auto* b = std::get_if<ControllerAxisBinding>(&binding)) {
        // Any controller: each slot is tested on its own, so controllers pulling opposite ways
        // cannot hide the one that passes.
        if (b->controller_index != ANY_CONTROLLER) {
            evaluate_axis(*b, b->controller_index, e);
        } else {
            for (std::uint32_t i = 0; i < get_controller_count(); ++i) evaluate_axis(*b, i, e);
        }
    }
}

}  // namespace

void bind_action(std::string_view name, const Binding& binding) {
    auto found = action_map.find(name);
    // The action is created only if missing, so the same binding added twice is kept twice and
    // evaluated twice.
    if (found == action_map.end()) found = action_map.emplace(std::string(name), Action{}).first;
    found->second.bindings.push_back(binding);
}

// Drops the action with all its bindings and state; an unknown name is ignored.
void unbind_action(std::string_view name) {
    auto found = action_map.find(name);
    if (found != action_map.end()) action_map.erase(found);
}

void clear_actions() { action_map.clear(); }

void update_actions() {
    for (auto& [name, action] : action_map) {
        Evaluation e;
        for (const Binding& binding : action.bindings) evaluate(binding, e);
        // Once held, pressed is not raised again, and released fires on the first step it stops
        // being held. A press and release within one step (down and up, not held) gives pressed
        // and released together, and both clear on the next step.
        if (action.was_held) {
            action.pressed = false;
            action.released = !e.held;
        } else if (e.down || e.held) {
            action.pressed = true;
            action.released = e.up && !e.held;
        } else {
            action.pressed = false;
            action.released = e.up;
        }
        action.held = e.held;
        action.strength = e.strength;
        action.was_held = e.held;
    }
}

bool get_action(std::string_view name) {
    const Action* action = find_action(name);
    return action && action->held;
}

bool get_action_down(std::string_view name) {
    const Action* action = find_action(name);
    return action && action->pressed;
}

bool get_action_up(std::string_view name) {
    const Action* action = find_action(name);
    return action && action->released;
}

float get_action_strength(std::string_view name) {
    const Action* action = find_action(name);
    return action ? action->strength : 0.0f;
}

}  // namespace yox::input
