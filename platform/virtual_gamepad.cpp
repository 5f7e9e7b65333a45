/*
 * Attaches virtual joysticks through SDL2 and drives them with gamepad-style axis and button
 * calls, recording any rumble SDL asks of them. Attaching fills a virtual-joystick description,
 * opens the new device and files a Pad under its instance ID. Every later call finds that Pad
 * again through find_pad, which drops an entry whose ID no longer maps to the joystick it opened.
 * The Pad's address is the rumble callbacks' userdata, so it is held by unique_ptr to keep that
 * address fixed while the map changes.
 */
#include "platform/backend.h"
#include "platform/testing.h"

#include <map>
#include <memory>

namespace sdl3::seam {
namespace {

struct Pad {
    ::SDL_Joystick* joystick = nullptr;  // SDL2 moves virtual axes only through an open joystick
    VirtualRumble rumble;
};

std::map<SDL_JoystickID, std::unique_ptr<Pad>> pads;

// Keeps the last motor strengths and counts the request, so a test can check both the values and
// how often they were sent; returning 0 reports success to SDL.
int record_rumble(void* userdata, Uint16 low, Uint16 high) {
    VirtualRumble& r = static_cast<Pad*>(userdata)->rumble;
    r.low_frequency = low;
    r.high_frequency = high;
    ++r.requests;
    return 0;
}

int record_trigger_rumble(void* userdata, Uint16 left, Uint16 right) {
    VirtualRumble& r = static_cast<Pad*>(userdata)->rumble;
    r.left_trigger = left;
    r.right_trigger = right;
    ++r.trigger_requests;
    return 0;
}

// The pad attached under that id, or null with an error; SDL_Quit unplugs every pad.
Pad* find_pad(SDL_JoystickID id) {
    auto entry = pads.find(id);
    if (entry == pads.end()) {
        detail::fail("No virtual gamepad with that instance ID");
        return nullptr;
    }
    // An ID that SDL no longer resolves to the opened joystick is a stale entry, so it is erased
    // and treated as unknown.
    if (::SDL_JoystickFromInstanceID(static_cast<::SDL_JoystickID>(id)) !=
        entry->second->joystick) {
        pads.erase(entry);
        detail::fail("No virtual gamepad with that instance ID");
        return nullptr;
    }
    return entry->second.get();
}

}  // namespace

bool attach_virtual_gamepad(const VirtualGamepad& pad, SDL_JoystickID* id) {
    if (!id) return detail::fail_null("id");
    auto record = std::make_unique<Pad>();
    ::SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = pad.is_gamepad ? ::SDL_JOYSTICK_TYPE_GAMECONTROLLER : ::SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = ::SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = ::SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = pad.vendor_id;
    desc.product_id = pad.product_id;
    desc.name = pad.name;
    desc.userdata = record.get();
    if (pad.has_rumble) desc.Rumble = record_rumble;
    if (pad.has_trigger_rumble) desc.RumbleTriggers = record_trigger_rumble;
    // A negative index means SDL refused the attach and has already set its own error.
    const int index = ::SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return false;
    record->joystick = ::SDL_JoystickOpen(index);
    if (!record->joystick) {
        ::SDL_JoystickDetachVirtual(index);
        return false;
    }
    *id = static_cast<SDL_JoystickID>(::SDL_JoystickInstanceID(record->joystick));
    // Replaces, rather than keeps, any entry left under a reused instance ID.
    pads.insert_or_assign(*id, std::move(record));
    return true;
}

bool detach_virtual_gamepad(SDL_JoystickID id) {
    Pad* pad = find_pad(id);
    if (!pad) return false;
    const int index = detail::device_index_of(id);
    // The result reports only the detach; the joystick is closed and the entry erased in either
    // case.
    const bool detached = index >= 0 && ::SDL_JoystickDetachVirtual(index) == 0;
    ::SDL_JoystickClose(pad->joystick);
    pads.erase(id);
    return detached;
}

bool set_virtual_gamepad_axis(SDL_JoystickID id, SDL_GamepadAxis axis, Sint16 value) {
    Pad* pad = find_pad(id);
    if (!pad) return false;
    // An axis outside the gamepad range is refused before SDL is called.
    if (axis < 0 || axis >= SDL_GAMEPAD_AXIS_COUNT) return detail::fail_null("axis");
    int raw = value;
    if (axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER || axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER) {
        // SDL2 spreads a trigger's 0..32767 over the whole raw range; this is the inverse of
        // its truncating scale, so every value comes back exactly.
        const int v = value < 0 ? 0 : value;
        // Worked: 32767 gives 2147418111 / 32767 = 65535, minus 32768 is 32767; 0 gives 32766 /
        // 32767 = 0, minus 32768 is -32768.
        raw = (v * 65535 + 32766) / 32767 - 32768;
    }
    return ::SDL_JoystickSetVirtualAxis(pad->joystick, axis, static_cast<Sint16>(raw)) == 0;
}

bool set_virtual_gamepad_button(SDL_JoystickID id, SDL_GamepadButton button, bool down) {
    Pad* pad = find_pad(id);
    if (!pad) return false;
    if (button < 0 || button >= int{::SDL_CONTROLLER_BUTTON_MAX})
        return detail::fail_null("button");
    return ::SDL_JoystickSetVirtualButton(pad->joystick, button,
                                          down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool get_virtual_gamepad_rumble(SDL_JoystickID id, VirtualRumble* rumble) {
    // A null output is refused first, so even an unknown ID reports the null rather than the
    // lookup.
    if (!rumble) return detail::fail_null("rumble");
    Pad* pad = find_pad(id);
    if (!pad) return false;
    *rumble = pad->rumble;
    return true;
}

}  // namespace sdl3::seam
