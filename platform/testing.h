// Seams for tests of the layer and of the code above it. Nothing in the shipped
// program calls these.
#pragma once

#include "platform/sdl.h"

namespace sdl3::seam {

// While frozen, SDL_GetTicksNS returns the given value instead of the clock.
void freeze_ticks_ns(Uint64 ns);
void unfreeze_ticks();

// Virtual gamepads, over SDL2's virtual joysticks: real hot-plug, axis, button and rumble
// traffic without hardware. SDL2's virtual joysticks carry no serial number.
struct VirtualGamepad {
    const char* name = "Virtual Gamepad";
    Uint16 vendor_id = 0;
    Uint16 product_id = 0;
    bool has_rumble = true;
    bool has_trigger_rumble = false;
    bool is_gamepad = true;  // false: a plain joystick that SDL does not map as a gamepad
};
// The latest rumble each motor pair was asked for, and how many requests came.
struct VirtualRumble {
    Uint16 low_frequency = 0, high_frequency = 0;
    Uint16 left_trigger = 0, right_trigger = 0;
    int requests = 0, trigger_requests = 0;
};

// Plugs a pad in; SDL queues its added event. `id` receives the joystick instance id.
bool attach_virtual_gamepad(const VirtualGamepad& pad, SDL_JoystickID* id);
// Unplugs it; SDL queues its removed event.
bool detach_virtual_gamepad(SDL_JoystickID id);
// Values as the gamepad reports them: sticks -32768..32767, triggers 0..32767.
bool set_virtual_gamepad_axis(SDL_JoystickID id, SDL_GamepadAxis axis, Sint16 value);
bool set_virtual_gamepad_button(SDL_JoystickID id, SDL_GamepadButton button, bool down);
bool get_virtual_gamepad_rumble(SDL_JoystickID id, VirtualRumble* rumble);

// Events only the system makes, queued as SDL2 would queue them: a file (or, with `is_text`,
// a piece of text) dropped on a window, with the string allocated the way SDL2 does; and a
// key with any scancode, also one SDL2 does not know.
bool queue_system_drop(const char* payload, bool is_text);
bool queue_system_key(int scancode, bool down);

// Renderers created while the shortcuts are off send every drawing call to SDL2 at once, in
// the plainest form SDL2 draws as given: no waiting fills, no unblended copies, no opacity
// scan; on the software renderer one geometry call per triangle. On by default.
void set_render_shortcuts(bool on);

// The mixer's streamed reads: how many times a mixing pass has had to wait for one, and
// whether one is queued or under way now.
Uint64 stream_read_waits();
bool stream_reads_pending();

// Moves a track with audio to an input frame within it, as if it had played up to there: the
// end of an audio hours long is reached at once. False for a frame past its audio.
bool set_track_frame(MIX_Track* track, Uint64 frame);

}  // namespace sdl3::seam
