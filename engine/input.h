// Keyboard, mouse, text and controller state for the current step, the last device used,
// system cursors and synthetic events. The core's event pump feeds it.
#pragma once

#include "engine/types.h"
#include "platform/sdl.h"

#include <cstdint>
#include <string>

namespace yox::input {

// Numbered as SDL's scancodes; digits carry a NUM_ prefix to be identifiers.
enum class Key : int {
    // UNKNOWN is 0 as in SDL, and the letters start at 4, so values 1 to 3 name no key.
    UNKNOWN = 0,
    A = 4,
    B = 5,
    C = 6,
    D = 7,
    E = 8,
    F = 9,
    G = 10,
    H = 11,
    I = 12,
    J = 13,
    K = 14,
    L = 15,
    M = 16,
    N = 17,
    O = 18,
    P = 19,
    Q = 20,
    R = 21,
    S = 22,
    T = 23,
    U = 24,
    V = 25,
    W = 26,
    X = 27,
    Y = 28,
    Z = 29,
    // The digits run from 1 to 9 and then 0, so NUM_0 is 39 and not 30. Arithmetic that maps a
    // digit to a Key must treat zero apart.
    NUM_1 = 30,
    NUM_2 = 31,
    NUM_3 = 32,
    NUM_4 = 33,
    NUM_5 = 34,
    NUM_6 = 35,
    NUM_7 = 36,
    NUM_8 = 37,
    NUM_9 = 38,
    NUM_0 = 39,
    RETURN = 40,
    ESCAPE = 41,
    BACKSPACE = 42,
    TAB = 43,
    SPACE = 44,
    MINUS = 45,
    EQUALS = 46,
    LEFTBRACKET = 47,
    RIGHTBRACKET = 48,
    BACKSLASH = 49,
    NONUSHASH = 50,
    SEMICOLON = 51,
    APOSTROPHE = 52,
    GRAVE = 53,
    COMMA = 54,
    PERIOD = 55,
    SLASH = 56,
    CAPSLOCK = 57,
    F1 = 58,
    F2 = 59,
    F3 = 60,
    F4 = 61,
    F5 = 62,
    F6 = 63,
    F7 = 64,
    F8 = 65,
    F9 = 66,
    F10 = 67,
    F11 = 68,
    F12 = 69,
    PRINTSCREEN = 70,
    SCROLLLOCK = 71,
    PAUSE = 72,
    INSERT = 73,
    HOME = 74,
    PAGEUP = 75,
    DELETE = 76,
    END = 77,
    PAGEDOWN = 78,
    RIGHT = 79,
    LEFT = 80,
    DOWN = 81,
    UP = 82,
    NUMLOCKCLEAR = 83,
    KP_DIVIDE = 84,
    KP_MULTIPLY = 85,
    KP_MINUS = 86,
    KP_PLUS = 87,
    KP_ENTER = 88,
    KP_1 = 89,
    KP_2 = 90,
    KP_3 = 91,
    KP_4 = 92,
    KP_5 = 93,
    KP_6 = 94,
    KP_7 = 95,
    KP_8 = 96,
    KP_9 = 97,
    KP_0 = 98,
    KP_PERIOD = 99,
    NONUSBACKSLASH = 100,
    APPLICATION = 101,
    POWER = 102,
    KP_EQUALS = 103,
    F13 = 104,
    F14 = 105,
    F15 = 106,
    F16 = 107,
    F17 = 108,
    F18 = 109,
    F19 = 110,
    F20 = 111,
    F21 = 112,
    F22 = 113,
    F23 = 114,
    F24 = 115,
    EXECUTE = 116,
    HELP = 117,
    MENU = 118,
    SELECT = 119,
    STOP = 120,
    AGAIN = 121,
    UNDO = 122,
    CUT = 123,
    COPY = 124,
    PASTE = 125,
    FIND = 126,
    MUTE = 127,
    VOLUMEUP = 128,
    VOLUMEDOWN = 129,
    LOCKINGCAPSLOCK = 130,
    LOCKINGNUMLOCK = 131,
    LOCKINGSCROLLLOCK = 132,
    KP_COMMA = 133,
    KP_EQUALSAS400 = 134,
    INTERNATIONAL1 = 135,
    INTERNATIONAL2 = 136,
    INTERNATIONAL3 = 137,
    INTERNATIONAL4 = 138,
    INTERNATIONAL5 = 139,
    INTERNATIONAL6 = 140,
    INTERNATIONAL7 = 141,
    INTERNATIONAL8 = 142,
    INTERNATIONAL9 = 143,
    LANG1 = 144,
    LANG2 = 145,
    LANG3 = 146,
    LANG4 = 147,
    LANG5 = 148,
    LANG6 = 149,
    LANG7 = 150,
    LANG8 = 151,
    LANG9 = 152,
    ALTERASE = 153,
    SYSREQ = 154,
    CANCEL = 155,
    CLEAR = 156,
    PRIOR = 157,
    RETURN2 = 158,
    SEPARATOR = 159,
    OUT = 160,
    OPER = 161,
    CLEARAGAIN = 162,
    CRSEL = 163,
    EXSEL = 164,
    // The values jump from 164 to 176 here, from 221 to 224 at LCTRL and from 231 to 257 at MODE.
    // A Key is therefore not a dense index, and a loop over every code should run to key_count
    // rather than step through the enum.
    KP_00 = 176,
    KP_000 = 177,
    THOUSANDSSEPARATOR = 178,
    DECIMALSEPARATOR = 179,
    CURRENCYUNIT = 180,
    CURRENCYSUBUNIT = 181,
    KP_LEFTPAREN = 182,
    KP_RIGHTPAREN = 183,
    KP_LEFTBRACE = 184,
    KP_RIGHTBRACE = 185,
    KP_TAB = 186,
    KP_BACKSPACE = 187,
    KP_A = 188,
    KP_B = 189,
    KP_C = 190,
    KP_D = 191,
    KP_E = 192,
    KP_F = 193,
    KP_XOR = 194,
    KP_POWER = 195,
    KP_PERCENT = 196,
    KP_LESS = 197,
    KP_GREATER = 198,
    KP_AMPERSAND = 199,
    KP_DBLAMPERSAND = 200,
    KP_VERTICALBAR = 201,
    KP_DBLVERTICALBAR = 202,
    KP_COLON = 203,
    KP_HASH = 204,
    KP_SPACE = 205,
    KP_AT = 206,
    KP_EXCLAM = 207,
    KP_MEMSTORE = 208,
    KP_MEMRECALL = 209,
    KP_MEMCLEAR = 210,
    KP_MEMADD = 211,
    KP_MEMSUBTRACT = 212,
    KP_MEMMULTIPLY = 213,
    KP_MEMDIVIDE = 214,
    KP_PLUSMINUS = 215,
    KP_CLEAR = 216,
    KP_CLEARENTRY = 217,
    KP_BINARY = 218,
    KP_OCTAL = 219,
    KP_DECIMAL = 220,
    KP_HEXADECIMAL = 221,
    LCTRL = 224,
    LSHIFT = 225,
    LALT = 226,
    LGUI = 227,
    RCTRL = 228,
    RSHIFT = 229,
    RALT = 230,
    RGUI = 231,
    MODE = 257,
    AUDIONEXT = 258,
    AUDIOPREV = 259,
    AUDIOSTOP = 260,
    AUDIOPLAY = 261,
    AUDIOMUTE = 262,
    MEDIASELECT = 263,
    WWW = 264,
    MAIL = 265,
    CALCULATOR = 266,
    COMPUTER = 267,
    AC_SEARCH = 268,
    AC_HOME = 269,
    AC_BACK = 270,
    AC_FORWARD = 271,
    AC_STOP = 272,
    AC_REFRESH = 273,
    AC_BOOKMARKS = 274,
    BRIGHTNESSDOWN = 275,
    BRIGHTNESSUP = 276,
    DISPLAYSWITCH = 277,
    KBDILLUMTOGGLE = 278,
    KBDILLUMDOWN = 279,
    KBDILLUMUP = 280,
    EJECT = 281,
    SLEEP = 282,
    APP1 = 283,
    APP2 = 284,
    AUDIOREWIND = 285,
    AUDIOFASTFORWARD = 286,
    SOFTLEFT = 287,
    SOFTRIGHT = 288,
    CALL = 289,
    ENDCALL = 290,
};

// The buttons are numbered from 1. An array indexed by the value itself needs mouse_button_count,
// 6, slots, and its slot 0 matches no button.
enum class MouseButton : int { LEFT = 1, MIDDLE = 2, RIGHT = 3, X1 = 4, X2 = 5 };

// The values follow the declaration order, from 0 for DEFAULT to 19 for W_RESIZE. set_cursor takes
// one of them.
enum class CursorId : int {
    DEFAULT,
    TEXT,
    WAIT,
    CROSSHAIR,
    PROGRESS,
    NWSE_RESIZE,
    NESW_RESIZE,
    EW_RESIZE,
    NS_RESIZE,
    MOVE,
    NOT_ALLOWED,
    POINTER,
    NW_RESIZE,
    N_RESIZE,
    NE_RESIZE,
    E_RESIZE,
    SE_RESIZE,
    S_RESIZE,
    SW_RESIZE,
    W_RESIZE
};

// This is the value get_last_device reports.
enum class InputDevice : int { KEYBOARD_MOUSE = 0, CONTROLLER = 1 };

// Numbered as SDL_GamepadButton: positional, SOUTH is the bottom face button.
enum class ControllerButton : int {
    SOUTH,
    EAST,
    WEST,
    NORTH,
    BACK,
    GUIDE,
    START,
    LEFT_STICK,
    RIGHT_STICK,
    LEFT_SHOULDER,
    RIGHT_SHOULDER,
    DPAD_UP,
    DPAD_DOWN,
    DPAD_LEFT,
    DPAD_RIGHT,
    MISC1,
    RIGHT_PADDLE1,
    LEFT_PADDLE1,
    RIGHT_PADDLE2,
    LEFT_PADDLE2,
    TOUCHPAD,
    MISC2,
    MISC3,
    MISC4,
    MISC5,
    MISC6
};

// The axes take indices 0 to 5 in this order, matching controller_axis_count. The triggers are
// axes here, not buttons, so they are read through get_controller_axis.
enum class ControllerAxis : int { LEFTX, LEFTY, RIGHTX, RIGHTY, LEFT_TRIGGER, RIGHT_TRIGGER };

// Any value other than LEFT selects the right stick.
enum class ControllerStick : int { LEFT = 0, RIGHT = 1 };

// Slot index that means every controller.
inline constexpr std::uint32_t ANY_CONTROLLER = 0xFFFFFFFFu;

// This is larger than the largest Key value, 290, so every Key is below it and can index an array
// of this size.
inline constexpr int key_count = 512;
inline constexpr int mouse_button_count = 6;
// This equals the number of ControllerButton values, SOUTH at 0 to MISC6 at 25. The enum and this
// count must change together.
inline constexpr int controller_button_count = 26;
// This equals the number of ControllerAxis values, LEFTX at 0 to RIGHT_TRIGGER at 5.
inline constexpr int controller_axis_count = 6;

// get_keyboard hands this out by const reference, so a caller can read it but not change it.
struct KeyboardState {
    bool pressed[key_count] = {};
    bool released[key_count] = {};
    bool down[key_count] = {};
    bool repeated[key_count] = {};
    bool any_pressed = false;
    // The value -1 is below every Key value, so it cannot be taken for a key.
    int last_pressed = -1;
};

struct MouseState {
    bool any_pressed = false;
    // The value -1 is below every MouseButton value, which start at 1.
    int last_pressed = -1;
    Vec2<float> change{};
    Vec2<float> position{};
    float z = 0.0f;
    bool pressed[mouse_button_count] = {};
    bool released[mouse_button_count] = {};
    bool down[mouse_button_count] = {};
};

struct ControllerState {
    bool pressed[controller_button_count] = {};
    bool released[controller_button_count] = {};
    bool down[controller_button_count] = {};
    bool any_pressed = false;
    // The value -1 is below every ControllerButton value, which start at 0.
    int last_pressed = -1;
    // This is the starting value for each slot. set_controller_dead_zone replaces it by slot
    // index, and get_controller_axis readings are dead-zoned.
    float dead_zone = 0.25f;
    float axes[controller_axis_count] = {};
    // This is a raw pointer, so destroying a ControllerState does not close the gamepad it points
    // to.
    SDL_Gamepad* gamepad = nullptr;
    std::string name;
};

// Clears the last step's edges; the core's event pump calls it before the events.
void reset();

// Keyboard, mouse and text.
const KeyboardState& get_keyboard();
const MouseState& get_mouse();
const std::string& get_text_input();
bool get_key(Key key);
bool get_key_down(Key key);
bool get_key_up(Key key);
// True on the first press and on every system repeat.
bool get_key_repeat(Key key);
bool get_mouse_button(MouseButton button);
bool get_mouse_button_down(MouseButton button);
bool get_mouse_button_up(MouseButton button);
InputDevice get_last_device();
void set_cursor(CursorId id);
void set_cursor_visible(bool visible);

// Synthetic events: pushed into SDL's queue, seen at the next pump like real ones.
void simulate_key_down(Key key);
// As with simulate_key_down, the event goes through SDL's queue, so get_key in the same step still
// reports the old state. A down and an up simulated in one step both reach the next pump, in the
// order they were pushed.
void simulate_key_up(Key key);
void simulate_mouse_move(const Vec2<float>& position);
void simulate_mouse_button_down(MouseButton button);
void simulate_mouse_button_up(MouseButton button);

// Controllers, by slot index or ANY_CONTROLLER.
bool get_controller_button(std::uint32_t index, ControllerButton button);
// These accept a slot index or ANY_CONTROLLER, which asks every controller at once.
bool get_controller_button_down(std::uint32_t index, ControllerButton button);
bool get_controller_button_up(std::uint32_t index, ControllerButton button);
// Dead-zoned reading; for any controller, the one of largest magnitude.
float get_controller_axis(std::uint32_t index, ControllerAxis axis);
Vec2<float> get_controller_stick(std::uint32_t index, ControllerStick stick);
void set_controller_dead_zone(std::uint32_t index, float dead_zone);
bool rumble_controller(std::uint32_t index, float low, float high, std::uint32_t duration_ms);
bool rumble_controller_triggers(std::uint32_t index, float left, float right,
                                std::uint32_t duration_ms);
bool controller_has_rumble(std::uint32_t index);
bool controller_has_trigger_rumble(std::uint32_t index);
std::uint32_t get_controller_count();
bool is_controller_connected(std::uint32_t index);
std::string get_controller_name(std::uint32_t index);

}  // namespace yox::input
