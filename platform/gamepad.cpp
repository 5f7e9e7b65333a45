/*
 * Gives SDL3-style gamepad calls on top of SDL2's game controllers. Each pad SDL2 has open is one
 * SDL_Gamepad in open_gamepads; a repeat open returns that same object with its refcount raised,
 * and the object is freed only when closes bring the count to zero. Every call that takes a
 * gamepad goes through controller_of, which refuses pointers not in the list and drops entries
 * SDL2 no longer has open. Instance ids become SDL2 device indices by scanning the attached
 * joysticks.
 */
#include "platform/backend.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sdl3 {

struct SDL_Gamepad {
    ::SDL_GameController* handle = nullptr;
    ::SDL_JoystickID id = -1;
    SDL_PropertiesID props = 0;
    int refcount = 1;  // SDL3 hands out one object per pad however often it is opened
};

namespace {

// Owns every SDL_Gamepad it lists; an entry leaves only through forget, which also deletes it.
std::vector<SDL_Gamepad*> open_gamepads;

// The iterator must come from open_gamepads; the object is deleted, so any pointer to it still
// held elsewhere is dead afterwards.
void forget(std::vector<SDL_Gamepad*>::iterator entry) {
    SDL_DestroyProperties((*entry)->props);
    delete *entry;
    open_gamepads.erase(entry);
}

// SDL2 still has this pad open under that id; false once SDL_Quit closed everything.
bool still_open(const SDL_Gamepad* gamepad) {
    return ::SDL_GameControllerFromInstanceID(gamepad->id) == gamepad->handle;
}

void forget_stale() {
    // Walks from the end so that erasing entry i leaves the lower indices, still to be visited, in
    // place.
    for (std::size_t i = open_gamepads.size(); i-- > 0;)
        if (!still_open(open_gamepads[i])) forget(open_gamepads.begin() + static_cast<long>(i));
}

// The SDL2 controller behind a handle the layer gave out and SDL2 still knows, else
// null with an error.
::SDL_GameController* controller_of(SDL_Gamepad* gamepad) {
    auto entry = std::find(open_gamepads.begin(), open_gamepads.end(), gamepad);
    // Membership is checked before anything is read through the pointer, so a handle already
    // forgotten is refused rather than followed.
    if (!gamepad || entry == open_gamepads.end()) {
        detail::fail_null("gamepad");
        return nullptr;
    }
    if (!still_open(gamepad)) {
        forget(entry);
        detail::fail_null("gamepad");
        return nullptr;
    }
    return gamepad->handle;
}

}  // namespace

namespace detail {

int device_index_of(SDL_JoystickID instance_id) {
    const int count = ::SDL_NumJoysticks();
    // A linear scan, repeated on each call, because SDL2 addresses devices by index rather than by
    // instance id.
    for (int index = 0; index < count; ++index)
        if (static_cast<SDL_JoystickID>(::SDL_JoystickGetDeviceInstanceID(index)) == instance_id)
            return index;
    fail("No joystick with that instance ID");
    return -1;
}

}  // namespace detail

bool SDL_IsGamepad(SDL_JoystickID instance_id) {
    const int index = detail::device_index_of(instance_id);
    return index >= 0 && ::SDL_IsGameController(index) == ::SDL_TRUE;
}

SDL_Gamepad* SDL_OpenGamepad(SDL_JoystickID instance_id) {
    const int index = detail::device_index_of(instance_id);
    if (index < 0) return nullptr;
    ::SDL_GameController* handle = ::SDL_GameControllerOpen(index);
    if (!handle) return nullptr;
    // Stale entries go first, so that a controller SDL2 freed and then handed out again at the
    // same address is never matched to an old entry below.
    forget_stale();
    // SDL2 counts a second open of the same pad and returns the same controller.
    for (SDL_Gamepad* open : open_gamepads) {
        if (open->handle == handle) {
            ++open->refcount;
            return open;
        }
    }
    auto* gamepad = new SDL_Gamepad;
    gamepad->handle = handle;
    gamepad->id = ::SDL_JoystickInstanceID(::SDL_GameControllerGetJoystick(handle));
    gamepad->props = SDL_CreateProperties();
    // Rumble capabilities are read once here and kept in the properties for the object's whole
    // life.
    SDL_SetBooleanProperty(gamepad->props, SDL_PROP_GAMEPAD_CAP_RUMBLE_BOOLEAN,
                           ::SDL_GameControllerHasRumble(handle) == ::SDL_TRUE);
    SDL_SetBooleanProperty(gamepad->props, SDL_PROP_GAMEPAD_CAP_TRIGGER_RUMBLE_BOOLEAN,
                           ::SDL_GameControllerHasRumbleTriggers(handle) == ::SDL_TRUE);
    open_gamepads.push_back(gamepad);
    return gamepad;
}

void SDL_CloseGamepad(SDL_Gamepad* gamepad) {
    ::SDL_GameController* handle = controller_of(gamepad);
    if (!handle) return;
    ::SDL_GameControllerClose(handle);
    // SDL2 is closed once per call, matching its own count of opens; the layer object stays until
    // the last close, and the caller's pointer is invalid after it.
    if (--gamepad->refcount == 0)
        forget(std::find(open_gamepads.begin(), open_gamepads.end(), gamepad));
}

const char* SDL_GetGamepadName(SDL_Gamepad* gamepad) {
    ::SDL_GameController* handle = controller_of(gamepad);
    return handle ? ::SDL_GameControllerName(handle) : nullptr;
}

const char* SDL_GetGamepadSerial(SDL_Gamepad* gamepad) {
    ::SDL_GameController* handle = controller_of(gamepad);
    return handle ? ::SDL_GameControllerGetSerial(handle) : nullptr;
}

SDL_JoystickID SDL_GetGamepadID(SDL_Gamepad* gamepad) {
    // 0 stands for a refused handle; a stale id is never returned.
    return controller_of(gamepad) ? static_cast<SDL_JoystickID>(gamepad->id) : 0;
}

SDL_GUID SDL_GetGamepadGUIDForID(SDL_JoystickID instance_id) {
    SDL_GUID guid{};
    const int index = detail::device_index_of(instance_id);
    if (index < 0) return guid;
    const ::SDL_JoystickGUID sdl2_guid = ::SDL_JoystickGetDeviceGUID(index);
    // The bytes are copied as they stand, so the two GUID types must be the same size; the
    // assertion stops the build otherwise.
    static_assert(sizeof sdl2_guid.data == sizeof guid.data);
    std::memcpy(guid.data, sdl2_guid.data, sizeof guid.data);
    return guid;
}

void SDL_GUIDToString(SDL_GUID guid, char* text, int text_size) {
    if (!text) {
        detail::fail_null("text");
        return;
    }
    ::SDL_GUID sdl2_guid;
    std::memcpy(sdl2_guid.data, guid.data, sizeof sdl2_guid.data);
    ::SDL_GUIDToString(sdl2_guid, text, text_size);
}

SDL_PropertiesID SDL_GetGamepadProperties(SDL_Gamepad* gamepad) {
    return controller_of(gamepad) ? gamepad->props : 0;
}

bool SDL_RumbleGamepad(SDL_Gamepad* gamepad, Uint16 low_frequency, Uint16 high_frequency,
                       Uint32 duration_ms) {
    ::SDL_GameController* handle = controller_of(gamepad);
    return handle &&
           ::SDL_GameControllerRumble(handle, low_frequency, high_frequency, duration_ms) == 0;
}

bool SDL_RumbleGamepadTriggers(SDL_Gamepad* gamepad, Uint16 left, Uint16 right,
                               Uint32 duration_ms) {
    ::SDL_GameController* handle = controller_of(gamepad);
    return handle && ::SDL_GameControllerRumbleTriggers(handle, left, right, duration_ms) == 0;
}

}  // namespace sdl3
