/*
 * Keeps keyboard, mouse, text and controller state in module globals that the underscore handlers
 * update from SDL events and the get functions read. The pressed, released and repeated flags are
 * per-frame edges that stay set until reset clears them, while down flags, mouse position and
 * controller axes persist. Controllers live in slots: controller_id_map turns an SDL joystick id
 * into a slot index, and slot_owner remembers which device last held each slot so a reconnecting
 * pad gets its slot back. The simulate functions push SDL events instead of touching state, so
 * their effect appears only once the queue is processed.
 */
#include "engine/input.h"

#include "engine/display.h"
#include "engine/internal.h"
#include "engine/log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace yox::input {
namespace {

// Maps SDL's signed 16-bit axis readings to roughly -1 to 1; for example, 16384 becomes 0.5.
constexpr float axis_scale = 1.0f / 32768.0f;
// Size of the cursor cache; set_cursor drops any id at or above it.
constexpr int cursor_count = 20;

KeyboardState keyboard;
MouseState mouse;
std::string text_input;
InputDevice last_device = InputDevice::KEYBOARD_MOUSE;
// Each entry is created on first use by set_cursor and destroyed in _shutdown.
SDL_Cursor* cursors[cursor_count] = {};

// Indexed by slot. A disconnected slot below the highest open one stays in place as an empty
// state, so the other pads keep their indices.
std::vector<ControllerState> controller;
std::unordered_map<std::uint32_t, std::uint32_t> controller_id_map;
// Identity of the last pad in each slot, kept through disconnects and _shutdown; it can be longer
// or shorter than controller.
std::vector<std::string> slot_owner;
// Given to each newly added pad; only set_controller_dead_zone with ANY_CONTROLLER changes it.
float default_dead_zone = 0.25f;

bool valid_key(int key) { return key >= 0 && key < key_count; }
bool valid_mouse_button(int button) { return button >= 0 && button < mouse_button_count; }
bool valid_controller_button(std::uint32_t button) { return button < controller_button_count; }

// A dead zone that is not a number counts as none, so NaN never reaches the readings.
float clamp_dead_zone(float dead_zone) {
    if (std::isnan(dead_zone)) return 0.0f;
    // The 0.99 cap keeps 1 - dz above zero, which the divisions in stick_scale and dead_zoned_axis
    // rely on.
    return std::clamp(dead_zone, 0.0f, 0.99f);
}

// Axes 0 and 1 form the left stick and 2 and 3 the right stick, matching dead_zoned_stick.
bool is_stick_axis(int axis) { return axis >= 0 && axis <= 3; }

// Radial dead zone over a stick's two raw readings: the scale that maps (x, y) to its
// dead-zoned vector, 0 inside the zone.
float stick_scale(float x, float y, float dz) {
    const float m = std::hypot(x, y);
    // Written as !(dz < m) so that a NaN length also yields 0.
    if (!(dz < m)) return 0.0f;
    // With dz = 0.25 and (x, y) = (0.3, 0.4), m = 0.5 and s = 0.25 / 0.75 = 1/3, so the returned
    // scale is 2/3 and the vector becomes (0.2, 0.267).
    const float s = std::min((m - dz) / (1.0f - dz), 1.0f);
    return s == 0.0f ? 0.0f : s / m;
}

float dead_zoned_axis(const ControllerState& state, int axis) {
    if (axis < 0 || axis >= controller_axis_count) return 0.0f;
    if (is_stick_axis(axis)) {
        // Clearing the low bit gives the stick's x axis: 3 becomes 2 and 1 becomes 0. The whole
        // stick is dead-zoned, so a pure vertical push still reads 0 on x.
        const int x_axis = axis & ~1;
        const float x = state.axes[x_axis];
        const float y = state.axes[x_axis + 1];
        return state.axes[axis] * stick_scale(x, y, state.dead_zone);
    }
    const float v = state.axes[axis];
    const float a = std::fabs(v);
    // Other axes use a one-sided dead zone. With dz = 0.25 and v = -0.625, r = 0.375 / 0.75 = 0.5,
    // and the sign is restored, giving -0.5.
    if (!(state.dead_zone < a)) return 0.0f;
    const float r = std::min((a - state.dead_zone) / (1.0f - state.dead_zone), 1.0f);
    return std::copysign(r, v);
}

Vec2<float> dead_zoned_stick(const ControllerState& state, ControllerStick stick) {
    const int x_axis = stick == ControllerStick::LEFT ? 0 : 2;
    const float x = state.axes[x_axis];
    const float y = state.axes[x_axis + 1];
    const float k = stick_scale(x, y, state.dead_zone);
    if (k == 0.0f) return {};
    return {x * k, y * k};
}

ControllerState* slot_for(std::uint32_t joystick_id) {
    auto found = controller_id_map.find(joystick_id);
    // Returns null for an unknown id, and also for a mapped slot the vector no longer reaches.
    if (found == controller_id_map.end() || found->second >= controller.size()) return nullptr;
    return &controller[found->second];
}

// Indices past the end count as free, so choose_slot may return controller.size() to append a
// slot.
bool slot_free(std::size_t i) { return i >= controller.size() || !controller[i].gamepad; }

std::string controller_identity(SDL_Gamepad* gamepad, std::uint32_t joystick_id) {
    const char* serial = SDL_GetGamepadSerial(gamepad);
    // Prefers a non-empty serial and otherwise falls back to the GUID; the 33-byte buffer holds
    // SDL's 32-character GUID string plus its terminator.
    if (serial && *serial) return std::string("serial:") + serial;
    char guid[33] = {};
    SDL_GUIDToString(SDL_GetGamepadGUIDForID(joystick_id), guid, sizeof guid);
    return std::string("guid:") + guid;
}

// Tries, in order, the free slot this identity owned before, a free slot nobody has owned, and
// then any free slot; otherwise it appends. With slot 0 open, slot 1 never owned and slot 2 owned
// by B but free, a new pad C gets slot 1 and a returning B gets slot 2.
std::size_t choose_slot(const std::string& identity) {
    for (std::size_t i = 0; i < slot_owner.size(); ++i)
        if (slot_owner[i] == identity && slot_free(i)) return i;
    for (std::size_t i = 0; i < controller.size(); ++i)
        if (slot_free(i) && (i >= slot_owner.size() || slot_owner[i].empty())) return i;
    for (std::size_t i = 0; i < controller.size(); ++i)
        if (slot_free(i)) return i;
    return controller.size();
}

std::uint16_t rumble_strength(float value) {
    if (std::isnan(value)) value = 0.0f;
    // NaN and out-of-range values are first limited to 0 to 1. For example, 0.5 * 65535 = 32767.5,
    // which truncates to 32767.
    return static_cast<std::uint16_t>(std::clamp(value, 0.0f, 1.0f) * 65535.0f);
}

// Applies a per-slot query to one slot, or to every slot for ANY_CONTROLLER.
template <typename Query>
bool any_slot(std::uint32_t index, Query query) {
    if (index == ANY_CONTROLLER) {
        bool result = false;
        // The query comes before || so that it runs on every slot; with short-circuiting, only the
        // first pad that accepted a rumble would rumble.
        for (const ControllerState& state : controller) result = query(state) || result;
        return result;
    }
    return index < controller.size() && query(controller[index]);
}

bool controller_capability(std::uint32_t index, const char* property) {
    return any_slot(index, [property](const ControllerState& state) {
        // True only for an open pad whose properties report the capability.
        return state.gamepad &&
               SDL_GetBooleanProperty(SDL_GetGamepadProperties(state.gamepad), property, false);
    });
}

SDL_WindowID window_id() {
    SDL_Window* window = display::get_window();
    // 0 when there is no window yet.
    return window ? SDL_GetWindowID(window) : 0;
}

// Logical coordinates as the window sees them, so the pump's conversion brings them back.
Vec2<float> to_window(Vec2<float> p) {
    if (SDL_Renderer* renderer = display::get_renderer())
        SDL_RenderCoordinatesToWindow(renderer, p.x, p.y, &p.x, &p.y);
    return p;
}

void push_key(Key key, SDL_EventType type) {
    SDL_Event event{};
    event.key.type = type;
    event.key.windowID = window_id();
    // Key values are used directly as scancodes; an out-of-range one is discarded later by
    // _key_down or _key_up.
    event.key.scancode = static_cast<SDL_Scancode>(key);
    event.key.down = type == SDL_EVENT_KEY_DOWN;
    SDL_PushEvent(&event);
}

void push_mouse_button(MouseButton button, SDL_EventType type) {
    SDL_Event event{};
    // A simulated click lands at the last known mouse position.
    const Vec2<float> at = to_window(mouse.position);
    event.button.type = type;
    event.button.windowID = window_id();
    event.button.button = static_cast<std::uint8_t>(button);
    event.button.down = type == SDL_EVENT_MOUSE_BUTTON_DOWN;
    event.button.clicks = 1;
    event.button.x = at.x;
    event.button.y = at.y;
    SDL_PushEvent(&event);
}

}  // namespace

// Clears only the per-frame edges and accumulators. Down flags, mouse position and controller axes
// carry over, so reset must run once per frame before new events arrive, or a press would read as
// fresh on later frames too.
void reset() {
    std::memset(keyboard.pressed, 0, sizeof keyboard.pressed);
    std::memset(keyboard.released, 0, sizeof keyboard.released);
    std::memset(keyboard.repeated, 0, sizeof keyboard.repeated);
    keyboard.any_pressed = false;
    keyboard.last_pressed = -1;

    mouse.any_pressed = false;
    mouse.last_pressed = -1;
    // change and z accumulate across the events of one frame, so each frame starts them from zero.
    mouse.change = {};
    mouse.z = 0.0f;
    std::memset(mouse.pressed, 0, sizeof mouse.pressed);
    std::memset(mouse.released, 0, sizeof mouse.released);

    text_input.clear();

    for (ControllerState& state : controller) {
        std::memset(state.pressed, 0, sizeof state.pressed);
        std::memset(state.released, 0, sizeof state.released);
        state.any_pressed = false;
        state.last_pressed = -1;
    }
}

// Scancodes come from outside (and from simulate_key_down): out-of-range ones are ignored.
void _key_down(SDL_Scancode scancode, bool repeat) {
    const int key = static_cast<int>(scancode);
    if (!valid_key(key)) return;
    // A repeat still marks the key as down, but it counts neither as a fresh press nor as a switch
    // of the last device.
    keyboard.down[key] = true;
    if (repeat) {
        keyboard.repeated[key] = true;
        return;
    }
    keyboard.pressed[key] = true;
    keyboard.any_pressed = true;
    keyboard.last_pressed = key;
    last_device = InputDevice::KEYBOARD_MOUSE;
}

void _key_up(SDL_Scancode scancode) {
    const int key = static_cast<int>(scancode);
    if (!valid_key(key)) return;
    keyboard.released[key] = true;
    keyboard.down[key] = false;
}

void _mouse_button_down(std::uint8_t button) {
    // Button numbers above 5 are dropped.
    if (button > 5) return;
    mouse.pressed[button] = true;
    mouse.down[button] = true;
    mouse.any_pressed = true;
    mouse.last_pressed = button;
    last_device = InputDevice::KEYBOARD_MOUSE;
}

void _mouse_button_up(std::uint8_t button) {
    if (button > 5) return;
    mouse.released[button] = true;
    mouse.down[button] = false;
}

void _mouse_motion(float x, float y, float dx, float dy) {
    last_device = InputDevice::KEYBOARD_MOUSE;
    mouse.position = {x, y};
    // Relative motion adds up over the frame, while position keeps only the latest event.
    mouse.change.x += dx;
    mouse.change.y += dy;
}

// Wheel steps from several events in one frame are summed.
void _mouse_wheel(float y) { mouse.z += y; }

void _append_text(const char* text) {
    if (text) text_input += text;
}

void _controller_added(std::uint32_t joystick_id) {
    // A second ADDED for a controller that already has a slot would leave that slot holding an
    // open controller that nothing can ever remove: free it first.
    if (controller_id_map.count(joystick_id)) _controller_removed(joystick_id);

    // A joystick that SDL does not treat as a gamepad is not opened; it is logged and given no
    // slot.
    SDL_Gamepad* gamepad = SDL_IsGamepad(joystick_id) ? SDL_OpenGamepad(joystick_id) : nullptr;
    if (!gamepad) {
        log::warn("Failed to open gamepad: {}", joystick_id);
        return;
    }
    const std::string identity = controller_identity(gamepad, joystick_id);
    const std::size_t i = choose_slot(identity);
    // Both vectors grow when choose_slot appends, and slot_owner may already be longer than
    // controller.
    if (i >= controller.size()) controller.resize(i + 1);
    if (i >= slot_owner.size()) slot_owner.resize(i + 1);
    slot_owner[i] = identity;

    ControllerState& state = controller[i];
    // The fresh state drops any axes and buttons left by the slot's previous pad.
    state = ControllerState{};
    state.gamepad = gamepad;
    state.dead_zone = default_dead_zone;
    const char* name = SDL_GetGamepadName(gamepad);
    state.name = name ? name : "";
    controller_id_map[joystick_id] = static_cast<std::uint32_t>(i);
    log::info(fmt::format("Gamepad added: {} (ID: {}, index: {})", state.name, joystick_id, i));
}

void _controller_removed(std::uint32_t joystick_id) {
    auto found = controller_id_map.find(joystick_id);
    if (found == controller_id_map.end()) return;
    const std::uint32_t slot = found->second;
    controller_id_map.erase(found);
    // A map entry can outlive its slot, so the slot is checked against the vector before it is
    // touched.
    if (slot < controller.size()) {
        if (controller[slot].gamepad) SDL_CloseGamepad(controller[slot].gamepad);
        controller[slot] = ControllerState{};
    }
    while (!controller.empty() && !controller.back().gamepad) controller.pop_back();
}

void _controller_axis_motion(std::uint32_t joystick_id, std::uint32_t axis, float value) {
    ControllerState* state = slot_for(joystick_id);
    if (!state || axis >= controller_axis_count) return;
    // A NaN reading is stored as rest.
    state->axes[axis] = std::isnan(value) ? 0.0f : value * axis_scale;
    // Only movement beyond the dead zone switches the last device, so a drifting stick does not
    // take it from the keyboard and mouse.
    if (dead_zoned_axis(*state, static_cast<int>(axis)) != 0.0f)
        last_device = InputDevice::CONTROLLER;
}

void _controller_button_down(std::uint32_t joystick_id, std::uint32_t button) {
    ControllerState* state = slot_for(joystick_id);
    if (!state || !valid_controller_button(button)) return;
    // Presses switch the last device, but releases do not.
    last_device = InputDevice::CONTROLLER;
    state->pressed[button] = true;
    state->down[button] = true;
    state->any_pressed = true;
    state->last_pressed = static_cast<int>(button);
}

void _controller_button_up(std::uint32_t joystick_id, std::uint32_t button) {
    ControllerState* state = slot_for(joystick_id);
    if (!state || !valid_controller_button(button)) return;
    state->released[button] = true;
    state->down[button] = false;
}

void _shutdown() {
    for (SDL_Cursor*& cursor : cursors) {
        if (cursor) SDL_DestroyCursor(cursor);
        cursor = nullptr;
    }
    // The pads and the buttons held now belong to the SDL that is about to stop: a pad kept
    // open past it dangles, and a held button would never see its release. Slot owners stay,
    // so a pad that comes back after a restart finds its old slot.
    for (ControllerState& state : controller)
        if (state.gamepad) SDL_CloseGamepad(state.gamepad);
    // With the map and slots emptied, later events for old joystick ids find no slot and are
    // ignored until the pads are added again.
    controller.clear();
    controller_id_map.clear();
    keyboard = KeyboardState{};
    mouse = MouseState{};
    text_input.clear();
}

// These are references to the live state, so values read through them change with each event and
// each reset.
const KeyboardState& get_keyboard() { return keyboard; }
const MouseState& get_mouse() { return mouse; }
const std::string& get_text_input() { return text_input; }

bool get_key(Key key) {
    const int k = static_cast<int>(key);
    return valid_key(k) && keyboard.down[k];
}

bool get_key_down(Key key) {
    const int k = static_cast<int>(key);
    return valid_key(k) && keyboard.pressed[k];
}

bool get_key_up(Key key) {
    const int k = static_cast<int>(key);
    return valid_key(k) && keyboard.released[k];
}

bool get_key_repeat(Key key) {
    const int k = static_cast<int>(key);
    // True on the first press and on every repeat after it, but never while the key is simply
    // held.
    return valid_key(k) && (keyboard.pressed[k] || keyboard.repeated[k]);
}

bool get_mouse_button(MouseButton button) {
    const int b = static_cast<int>(button);
    return valid_mouse_button(b) && mouse.down[b];
}

bool get_mouse_button_down(MouseButton button) {
    const int b = static_cast<int>(button);
    return valid_mouse_button(b) && mouse.pressed[b];
}

bool get_mouse_button_up(MouseButton button) {
    const int b = static_cast<int>(button);
    return valid_mouse_button(b) && mouse.released[b];
}

InputDevice get_last_device() { return last_device; }

void set_cursor(CursorId id) {
    const int i = static_cast<int>(id);
    if (i < 0 || i >= cursor_count) return;
    // Created on first use and cached. If creation fails, the slot stays null and the current
    // cursor is left unchanged, so the next call tries again.
    if (!cursors[i]) cursors[i] = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(i));
    if (cursors[i]) SDL_SetCursor(cursors[i]);
}

void set_cursor_visible(bool visible) {
    if (visible)
        SDL_ShowCursor();
    else
        SDL_HideCursor();
}

void simulate_key_down(Key key) { push_key(key, SDL_EVENT_KEY_DOWN); }

void simulate_key_up(Key key) { push_key(key, SDL_EVENT_KEY_UP); }

void simulate_mouse_move(const Vec2<float>& position) {
    // Both points are converted so that the relative motion matches the window-space position that
    // the event carries.
    const Vec2<float> to = to_window(position);
    const Vec2<float> from = to_window(mouse.position);
    SDL_Event event{};
    event.motion.type = SDL_EVENT_MOUSE_MOTION;
    event.motion.windowID = window_id();
    event.motion.x = to.x;
    event.motion.y = to.y;
    event.motion.xrel = to.x - from.x;
    event.motion.yrel = to.y - from.y;
    SDL_PushEvent(&event);
}

void simulate_mouse_button_down(MouseButton button) {
    push_mouse_button(button, SDL_EVENT_MOUSE_BUTTON_DOWN);
}

void simulate_mouse_button_up(MouseButton button) {
    push_mouse_button(button, SDL_EVENT_MOUSE_BUTTON_UP);
}

bool get_controller_button(std::uint32_t index, ControllerButton button) {
    const auto b = static_cast<std::uint32_t>(button);
    if (!valid_controller_button(b)) return false;
    return any_slot(index, [b](const ControllerState& s) { return s.down[b]; });
}

bool get_controller_button_down(std::uint32_t index, ControllerButton button) {
    const auto b = static_cast<std::uint32_t>(button);
    if (!valid_controller_button(b)) return false;
    return any_slot(index, [b](const ControllerState& s) { return s.pressed[b]; });
}

bool get_controller_button_up(std::uint32_t index, ControllerButton button) {
    const auto b = static_cast<std::uint32_t>(button);
    if (!valid_controller_button(b)) return false;
    return any_slot(index, [b](const ControllerState& s) { return s.released[b]; });
}

float get_controller_axis(std::uint32_t index, ControllerAxis axis) {
    const int a = static_cast<int>(axis);
    // Out-of-range indices read as 0.
    if (index != ANY_CONTROLLER)
        return index < controller.size() ? dead_zoned_axis(controller[index], a) : 0.0f;
    float best = 0.0f;
    for (const ControllerState& state : controller) {
        const float v = dead_zoned_axis(state, a);
        // ANY_CONTROLLER returns the reading with the largest magnitude, sign kept, and an earlier
        // slot wins ties. For example, -0.8 and 0.5 give -0.8.
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

Vec2<float> get_controller_stick(std::uint32_t index, ControllerStick stick) {
    if (index != ANY_CONTROLLER)
        return index < controller.size() ? dead_zoned_stick(controller[index], stick)
                                         : Vec2<float>{};
    Vec2<float> best{};
    float best_length = 0.0f;
    for (const ControllerState& state : controller) {
        const Vec2<float> v = dead_zoned_stick(state, stick);
        const float length = std::hypot(v.x, v.y);
        // ANY_CONTROLLER returns the longest dead-zoned vector among all slots.
        if (length > best_length) {
            best = v;
            best_length = length;
        }
    }
    return best;
}

void set_controller_dead_zone(std::uint32_t index, float dead_zone) {
    const float dz = clamp_dead_zone(dead_zone);
    // ANY_CONTROLLER also becomes the default for pads added later. A single-slot setting is
    // replaced by that default when a pad is next added to the slot.
    if (index == ANY_CONTROLLER) {
        default_dead_zone = dz;
        for (ControllerState& state : controller) state.dead_zone = dz;
    } else if (index < controller.size()) {
        controller[index].dead_zone = dz;
    }
}

bool rumble_controller(std::uint32_t index, float low, float high, std::uint32_t duration_ms) {
    const std::uint16_t l = rumble_strength(low), h = rumble_strength(high);
    // Returns true if at least one addressed pad accepted the rumble; empty slots count as
    // failures.
    return any_slot(index, [&](const ControllerState& s) {
        return s.gamepad && SDL_RumbleGamepad(s.gamepad, l, h, duration_ms);
    });
}

bool rumble_controller_triggers(std::uint32_t index, float left, float right,
                                std::uint32_t duration_ms) {
    const std::uint16_t l = rumble_strength(left), r = rumble_strength(right);
    return any_slot(index, [&](const ControllerState& s) {
        return s.gamepad && SDL_RumbleGamepadTriggers(s.gamepad, l, r, duration_ms);
    });
}

bool controller_has_rumble(std::uint32_t index) {
    return controller_capability(index, SDL_PROP_GAMEPAD_CAP_RUMBLE_BOOLEAN);
}

bool controller_has_trigger_rumble(std::uint32_t index) {
    return controller_capability(index, SDL_PROP_GAMEPAD_CAP_TRIGGER_RUMBLE_BOOLEAN);
}

// Counts every slot up to the highest open one, including empty slots in between;
// is_controller_connected tells which ones hold a pad.
std::uint32_t get_controller_count() { return static_cast<std::uint32_t>(controller.size()); }

bool is_controller_connected(std::uint32_t index) {
    return index < controller.size() && controller[index].gamepad;
}

std::string get_controller_name(std::uint32_t index) {
    return index < controller.size() ? controller[index].name : std::string();
}

}  // namespace yox::input
