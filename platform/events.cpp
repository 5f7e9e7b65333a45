#include "platform/backend.h"
#include "platform/testing.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace sdl3 {
namespace {

// SDL2 sends every window event as one type with a sub-event id; SDL3 gives each its own type.
constexpr std::array<std::pair<Uint8, Uint32>, 14> window_event_types{{
    {::SDL_WINDOWEVENT_SHOWN, SDL_EVENT_WINDOW_SHOWN},
    {::SDL_WINDOWEVENT_HIDDEN, SDL_EVENT_WINDOW_HIDDEN},
    {::SDL_WINDOWEVENT_EXPOSED, SDL_EVENT_WINDOW_EXPOSED},
    {::SDL_WINDOWEVENT_MOVED, SDL_EVENT_WINDOW_MOVED},
    {::SDL_WINDOWEVENT_RESIZED, SDL_EVENT_WINDOW_RESIZED},
    {::SDL_WINDOWEVENT_SIZE_CHANGED, SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED},
    {::SDL_WINDOWEVENT_MINIMIZED, SDL_EVENT_WINDOW_MINIMIZED},
    {::SDL_WINDOWEVENT_MAXIMIZED, SDL_EVENT_WINDOW_MAXIMIZED},
    {::SDL_WINDOWEVENT_RESTORED, SDL_EVENT_WINDOW_RESTORED},
    {::SDL_WINDOWEVENT_ENTER, SDL_EVENT_WINDOW_MOUSE_ENTER},
    {::SDL_WINDOWEVENT_LEAVE, SDL_EVENT_WINDOW_MOUSE_LEAVE},
    {::SDL_WINDOWEVENT_FOCUS_GAINED, SDL_EVENT_WINDOW_FOCUS_GAINED},
    {::SDL_WINDOWEVENT_FOCUS_LOST, SDL_EVENT_WINDOW_FOCUS_LOST},
    {::SDL_WINDOWEVENT_CLOSE, SDL_EVENT_WINDOW_CLOSE_REQUESTED},
}};

constexpr std::size_t text_size = SDL_TEXTINPUTEVENT_TEXT_SIZE;

// SDL3 hands out a pointer to the text; it has to outlive the SDL2 event it came from.
char polled_text[text_size];

// Pads whose added event went out and whose removed event has not.
std::vector<SDL_JoystickID> announced_pads;
// Device events the layer made up so that the pads announced match SDL2's device list.
std::deque<SDL_Event> reconciled;
// SDL2 loses device events: a removal drops the queued added event of a later pad, and a
// full queue drops whatever comes. So the list is compared after a removal or a pile-up.
bool reconcile_due = false;
int events_this_drain = 0;
constexpr int pile_up_events = 256;

// The SDL3 type an SDL2 event becomes, or 0 when the layer drops it.
Uint32 counterpart_type(const ::SDL_Event& e) {
    switch (e.type) {
        case ::SDL_QUIT:
        case ::SDL_KEYDOWN:
        case ::SDL_KEYUP:
        case ::SDL_TEXTINPUT:
        case ::SDL_MOUSEMOTION:
        case ::SDL_MOUSEBUTTONDOWN:
        case ::SDL_MOUSEBUTTONUP:
        case ::SDL_MOUSEWHEEL:
        case ::SDL_CONTROLLERAXISMOTION:
        case ::SDL_CONTROLLERBUTTONDOWN:
        case ::SDL_CONTROLLERBUTTONUP:
        case ::SDL_CONTROLLERDEVICEREMOVED:
            return e.type;  // SDL3 kept these numbers
        case ::SDL_CONTROLLERDEVICEADDED:
            // A device index here; once the device is gone there is no id to report.
            return ::SDL_JoystickGetDeviceInstanceID(e.cdevice.which) < 0 ? 0 : e.type;
        case ::SDL_WINDOWEVENT:
            for (const auto& [sdl2, sdl3] : window_event_types)
                if (sdl2 == e.window.event) return sdl3;
            return 0;
        default:
            return e.type >= ::SDL_USEREVENT && e.type <= ::SDL_LASTEVENT ? e.type : 0;
    }
}

// SDL2 stamps events with its own millisecond clock, which restarts with every SDL_Init;
// SDL3 stamps them with SDL_GetTicksNS. Keep the event's age, on the layer's clock.
Uint64 to_layer_time(Uint32 sdl2_ms) {
    const Uint64 age_ns = Uint64{::SDL_GetTicks() - sdl2_ms} * 1000000u;
    const Uint64 now_ns = SDL_GetTicksNS();
    return now_ns > age_ns ? now_ns - age_ns : 0;
}

// SDL2 passes on whatever scancode the system sent; one outside its enumeration must not
// be loaded as the enum, so the bits are read as a plain int and such a key is unknown.
SDL_Scancode checked_scancode(const ::SDL_Keysym& keysym) {
    int raw = 0;
    static_assert(sizeof raw == sizeof keysym.scancode);
    std::memcpy(&raw, &keysym.scancode, sizeof raw);
    return raw >= 0 && raw < ::SDL_NUM_SCANCODES ? static_cast<SDL_Scancode>(raw)
                                                 : SDL_SCANCODE_UNKNOWN;
}

// Takes an event the layer drops out of the way; SDL2 leaves freeing a drop's string to
// whoever takes the event.
void discard(::SDL_Event& e) {
    if (e.type == ::SDL_DROPFILE || e.type == ::SDL_DROPTEXT) {
        ::SDL_free(e.drop.file);
        e.drop.file = nullptr;
    }
}

// Fills `out` from an SDL2 event that has a counterpart; text is copied into `text`.
void translate_from_sdl2(const ::SDL_Event& in, Uint32 type, SDL_Event* out, char* text) {
    std::memset(out, 0, sizeof *out);
    out->type = type;
    out->common.timestamp = to_layer_time(in.common.timestamp);
    switch (in.type) {
        case ::SDL_WINDOWEVENT:
            out->window.windowID = in.window.windowID;
            out->window.data1 = in.window.data1;
            out->window.data2 = in.window.data2;
            break;
        case ::SDL_KEYDOWN:
        case ::SDL_KEYUP:
            out->key.windowID = in.key.windowID;
            out->key.scancode = checked_scancode(in.key.keysym);
            out->key.key = static_cast<SDL_Keycode>(in.key.keysym.sym);
            out->key.mod = in.key.keysym.mod;
            out->key.down = in.key.state == SDL_PRESSED;
            out->key.repeat = in.key.repeat != 0;
            break;
        case ::SDL_TEXTINPUT:
            std::memcpy(text, in.text.text, text_size);
            text[text_size - 1] = '\0';
            out->text.windowID = in.text.windowID;
            out->text.text = text;
            break;
        case ::SDL_MOUSEMOTION:
            out->motion.windowID = in.motion.windowID;
            out->motion.which = in.motion.which;
            out->motion.state = in.motion.state;
            out->motion.x = static_cast<float>(in.motion.x);
            out->motion.y = static_cast<float>(in.motion.y);
            out->motion.xrel = static_cast<float>(in.motion.xrel);
            out->motion.yrel = static_cast<float>(in.motion.yrel);
            break;
        case ::SDL_MOUSEBUTTONDOWN:
        case ::SDL_MOUSEBUTTONUP:
            out->button.windowID = in.button.windowID;
            out->button.which = in.button.which;
            out->button.button = in.button.button;
            out->button.down = in.button.state == SDL_PRESSED;
            out->button.clicks = in.button.clicks;
            out->button.x = static_cast<float>(in.button.x);
            out->button.y = static_cast<float>(in.button.y);
            break;
        case ::SDL_MOUSEWHEEL:
            out->wheel.windowID = in.wheel.windowID;
            out->wheel.which = in.wheel.which;
            out->wheel.x = in.wheel.preciseX;
            out->wheel.y = in.wheel.preciseY;
            out->wheel.direction = static_cast<SDL_MouseWheelDirection>(in.wheel.direction);
            out->wheel.mouse_x = static_cast<float>(in.wheel.mouseX);
            out->wheel.mouse_y = static_cast<float>(in.wheel.mouseY);
            break;
        case ::SDL_CONTROLLERAXISMOTION:
            out->gaxis.which = static_cast<SDL_JoystickID>(in.caxis.which);
            out->gaxis.axis = in.caxis.axis;
            out->gaxis.value = in.caxis.value;
            break;
        case ::SDL_CONTROLLERBUTTONDOWN:
        case ::SDL_CONTROLLERBUTTONUP:
            out->gbutton.which = static_cast<SDL_JoystickID>(in.cbutton.which);
            out->gbutton.button = in.cbutton.button;
            out->gbutton.down = in.cbutton.state == SDL_PRESSED;
            break;
        case ::SDL_CONTROLLERDEVICEADDED:
            out->gdevice.which =
                static_cast<SDL_JoystickID>(::SDL_JoystickGetDeviceInstanceID(in.cdevice.which));
            break;
        case ::SDL_CONTROLLERDEVICEREMOVED:
            out->gdevice.which = static_cast<SDL_JoystickID>(in.cdevice.which);
            break;
        default:
            if (in.type >= ::SDL_USEREVENT) {
                out->user.windowID = in.user.windowID;
                out->user.code = in.user.code;
                out->user.data1 = in.user.data1;
                out->user.data2 = in.user.data2;
            }
            break;
    }
}

// SDL2 keeps mouse positions in whole pixels: nearest, halves away from zero, NaN as 0.
Sint32 to_pixels(float v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<Sint32>(std::lround(v));
}

Uint8 to_state(bool down) { return down ? SDL_PRESSED : SDL_RELEASED; }

// Length of the longest prefix of `text` (at most `limit` bytes) that ends on a UTF-8
// character boundary; a character longer than `limit` is cut anyway.
std::size_t utf8_prefix(const char* text, std::size_t length, std::size_t limit) {
    if (length <= limit) return length;
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
    return n > 0 ? n : limit;
}

// SDL2 carries at most 31 bytes per text event, so longer text goes in pieces, as SDL2's
// own keyboard code sends it.
bool push_text(const SDL_TextInputEvent& in) {
    if (!in.text) return detail::fail_null("event->text.text");
    const char* rest = in.text;
    std::size_t length = std::strlen(rest);
    do {
        ::SDL_Event out{};
        out.type = ::SDL_TEXTINPUT;
        out.text.windowID = in.windowID;
        const std::size_t n = utf8_prefix(rest, length, text_size - 1);
        std::memcpy(out.text.text, rest, n);
        if (::SDL_PushEvent(&out) != 1) return false;
        rest += n;
        length -= n;
    } while (length > 0);
    return true;
}

// Fills `out` from a layer event; false (with an error) for types SDL2 cannot carry.
bool translate_to_sdl2(const SDL_Event& in, ::SDL_Event* out) {
    std::memset(out, 0, sizeof *out);
    out->type = in.type;  // same number wherever SDL2 has the type
    switch (in.type) {
        case SDL_EVENT_QUIT:
            return true;
        case SDL_EVENT_KEY_DOWN:
        case SDL_EVENT_KEY_UP:
            out->key.windowID = in.key.windowID;
            out->key.state = to_state(in.key.down);
            out->key.repeat = in.key.repeat ? 1 : 0;
            out->key.keysym.scancode = in.key.scancode >= 0 && in.key.scancode < SDL_SCANCODE_COUNT
                                           ? static_cast<::SDL_Scancode>(in.key.scancode)
                                           : ::SDL_SCANCODE_UNKNOWN;
            out->key.keysym.sym = static_cast<::SDL_Keycode>(in.key.key);
            out->key.keysym.mod = in.key.mod;
            return true;
        case SDL_EVENT_MOUSE_MOTION:
            out->motion.windowID = in.motion.windowID;
            out->motion.which = in.motion.which;
            out->motion.state = in.motion.state;
            out->motion.x = to_pixels(in.motion.x);
            out->motion.y = to_pixels(in.motion.y);
            out->motion.xrel = to_pixels(in.motion.xrel);
            out->motion.yrel = to_pixels(in.motion.yrel);
            return true;
        case SDL_EVENT_MOUSE_BUTTON_DOWN:
        case SDL_EVENT_MOUSE_BUTTON_UP:
            out->button.windowID = in.button.windowID;
            out->button.which = in.button.which;
            out->button.button = in.button.button;
            out->button.state = to_state(in.button.down);
            out->button.clicks = in.button.clicks;
            out->button.x = to_pixels(in.button.x);
            out->button.y = to_pixels(in.button.y);
            return true;
        case SDL_EVENT_MOUSE_WHEEL:
            out->wheel.windowID = in.wheel.windowID;
            out->wheel.which = in.wheel.which;
            // SDL2's whole-notch amounts drop the fraction; the precise ones keep it.
            out->wheel.x = std::isnan(in.wheel.x) ? 0 : to_pixels(std::trunc(in.wheel.x));
            out->wheel.y = std::isnan(in.wheel.y) ? 0 : to_pixels(std::trunc(in.wheel.y));
            out->wheel.preciseX = in.wheel.x;
            out->wheel.preciseY = in.wheel.y;
            out->wheel.direction = static_cast<Uint32>(in.wheel.direction);
            out->wheel.mouseX = to_pixels(in.wheel.mouse_x);
            out->wheel.mouseY = to_pixels(in.wheel.mouse_y);
            return true;
        case SDL_EVENT_GAMEPAD_AXIS_MOTION:
            out->caxis.which = static_cast<::SDL_JoystickID>(in.gaxis.which);
            out->caxis.axis = in.gaxis.axis;
            out->caxis.value = in.gaxis.value;
            return true;
        case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
        case SDL_EVENT_GAMEPAD_BUTTON_UP:
            out->cbutton.which = static_cast<::SDL_JoystickID>(in.gbutton.which);
            out->cbutton.button = in.gbutton.button;
            out->cbutton.state = to_state(in.gbutton.down);
            return true;
        case SDL_EVENT_GAMEPAD_ADDED: {
            // SDL2 wants the device index, which exists only for a connected joystick.
            const int index = detail::device_index_of(in.gdevice.which);
            if (index < 0) return false;
            out->cdevice.which = index;
            return true;
        }
        case SDL_EVENT_GAMEPAD_REMOVED:
            out->cdevice.which = static_cast<Sint32>(in.gdevice.which);
            return true;
        default:
            break;
    }
    for (const auto& [sdl2, sdl3] : window_event_types) {
        if (sdl3 != in.type) continue;
        out->type = ::SDL_WINDOWEVENT;
        out->window.event = sdl2;
        out->window.windowID = in.window.windowID;
        out->window.data1 = in.window.data1;
        out->window.data2 = in.window.data2;
        return true;
    }
    if (in.type >= SDL_EVENT_USER && in.type <= SDL_EVENT_LAST) {
        out->user.windowID = in.user.windowID;
        out->user.code = in.user.code;
        out->user.data1 = in.user.data1;
        out->user.data2 = in.user.data2;
        return true;
    }
    return detail::fail("Event type not supported");
}

struct TypeRange {
    Uint32 min, max;
};

// SDL_FilterEvents callback: 0 removes the event.
int keep_outside_range(void* userdata, ::SDL_Event* event) {
    const auto* range = static_cast<const TypeRange*>(userdata);
    Uint32 type = counterpart_type(*event);
    if (type == 0) type = event->type;  // never delivered anyway
    if (type < range->min || type > range->max) return 1;
    discard(*event);
    return 0;
}

bool is_announced(SDL_JoystickID id) {
    return std::find(announced_pads.begin(), announced_pads.end(), id) != announced_pads.end();
}

SDL_Event device_event(Uint32 type, SDL_JoystickID id) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.common.timestamp = SDL_GetTicksNS();
    e.gdevice.which = id;
    return e;
}

// Queues an added event for every gamepad SDL2 lists that was not announced, and a removed
// one for every announced pad SDL2 no longer lists.
void reconcile_pads() {
    std::vector<SDL_JoystickID> listed;
    const int count = ::SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        const ::SDL_JoystickID id = ::SDL_JoystickGetDeviceInstanceID(index);
        if (id >= 0 && ::SDL_IsGameController(index) == ::SDL_TRUE)
            listed.push_back(static_cast<SDL_JoystickID>(id));
    }
    for (SDL_JoystickID id : announced_pads)
        if (std::find(listed.begin(), listed.end(), id) == listed.end())
            reconciled.push_back(device_event(SDL_EVENT_GAMEPAD_REMOVED, id));
    for (SDL_JoystickID id : listed)
        if (!is_announced(id)) reconciled.push_back(device_event(SDL_EVENT_GAMEPAD_ADDED, id));
}

// Keeps the announced pads in step with what goes out; false for an added event of a pad
// already announced (its second added event would give it a second slot).
bool note_device_event(const SDL_Event& e) {
    if (e.type == SDL_EVENT_GAMEPAD_ADDED) {
        if (is_announced(e.gdevice.which)) return false;
        announced_pads.push_back(e.gdevice.which);
    } else if (e.type == SDL_EVENT_GAMEPAD_REMOVED) {
        std::erase(announced_pads, e.gdevice.which);
    }
    return true;
}

// The next SDL2 event that has a counterpart, translated; false once SDL2's queue is empty.
bool poll_sdl2(SDL_Event* event) {
    ::SDL_Event in;
    while (::SDL_PollEvent(&in) == 1) {
        ++events_this_drain;
        const Uint32 type = counterpart_type(in);
        if (in.type == ::SDL_CONTROLLERDEVICEADDED || in.type == ::SDL_CONTROLLERDEVICEREMOVED)
            reconcile_due = true;
        if (type == 0) {
            discard(in);
            continue;
        }
        translate_from_sdl2(in, type, event, polled_text);
        if (!note_device_event(*event)) continue;
        return true;
    }
    return false;
}

// The next made-up device event still in step with the announced pads.
bool poll_reconciled(SDL_Event* event) {
    while (!reconciled.empty()) {
        *event = reconciled.front();
        reconciled.pop_front();
        if (event->type == SDL_EVENT_GAMEPAD_REMOVED && !is_announced(event->gdevice.which))
            continue;
        if (note_device_event(*event)) return true;
    }
    return false;
}

}  // namespace

bool SDL_PollEvent(SDL_Event* event) {
    if (!event) {
        if (!reconciled.empty()) return true;
        // Events the layer drops must not count as waiting, so take them out here.
        ::SDL_Event in;
        ::SDL_PumpEvents();
        while (::SDL_PeepEvents(&in, 1, ::SDL_PEEKEVENT, ::SDL_FIRSTEVENT, ::SDL_LASTEVENT) == 1) {
            if (counterpart_type(in) != 0) return true;
            ::SDL_PeepEvents(&in, 1, ::SDL_GETEVENT, ::SDL_FIRSTEVENT, ::SDL_LASTEVENT);
            discard(in);
        }
        return false;
    }
    if (poll_reconciled(event) || poll_sdl2(event)) return true;
    // SDL2's queue is drained: the moment to catch up with the device list.
    if (reconcile_due || events_this_drain >= pile_up_events) reconcile_pads();
    reconcile_due = false;
    events_this_drain = 0;
    return poll_reconciled(event);
}

bool SDL_PushEvent(SDL_Event* event) {
    if (!event) return detail::fail_null("event");
    if (event->type == SDL_EVENT_TEXT_INPUT) return push_text(event->text);
    ::SDL_Event out;
    if (!translate_to_sdl2(*event, &out)) return false;
    return ::SDL_PushEvent(&out) == 1;
}

void SDL_PumpEvents() { ::SDL_PumpEvents(); }

bool SDL_HasEvent(Uint32 type) {
    for (const SDL_Event& event : reconciled)
        if (event.type == type) return true;
    const int count =
        ::SDL_PeepEvents(nullptr, 0, ::SDL_PEEKEVENT, ::SDL_FIRSTEVENT, ::SDL_LASTEVENT);
    if (count <= 0) return false;
    std::vector<::SDL_Event> queued(static_cast<std::size_t>(count));
    const int peeked =
        ::SDL_PeepEvents(queued.data(), count, ::SDL_PEEKEVENT, ::SDL_FIRSTEVENT, ::SDL_LASTEVENT);
    return std::any_of(queued.begin(), queued.begin() + std::max(peeked, 0),
                       [type](const ::SDL_Event& e) { return counterpart_type(e) == type; });
}

void SDL_FlushEvents(Uint32 min_type, Uint32 max_type) {
    TypeRange range{min_type, max_type};
    ::SDL_FilterEvents(keep_outside_range, &range);
    std::erase_if(reconciled,
                  [&](const SDL_Event& e) { return e.type >= min_type && e.type <= max_type; });
}

namespace detail {

void forget_announced_pads() {
    announced_pads.clear();
    reconciled.clear();
    reconcile_due = false;
    events_this_drain = 0;
}

}  // namespace detail

// SDL2 keeps one text-input state for the process; the window only has to be real.
bool SDL_StartTextInput(SDL_Window* window) {
    if (!window) return detail::fail_null("window");
    ::SDL_StartTextInput();
    return true;
}

bool SDL_StopTextInput(SDL_Window* window) {
    if (!window) return detail::fail_null("window");
    ::SDL_StopTextInput();
    return true;
}

bool SDL_TextInputActive(SDL_Window* window) {
    if (!window) return detail::fail_null("window");
    return ::SDL_IsTextInputActive() == ::SDL_TRUE;
}

SDL_Cursor* SDL_CreateSystemCursor(SDL_SystemCursor id) {
    // SDL3's first twelve cursors are SDL2's in the same order; SDL2 has no edge cursors,
    // so they share the matching two-way arrows.
    constexpr std::array<::SDL_SystemCursor, SDL_SYSTEM_CURSOR_COUNT - 12> edges{
        ::SDL_SYSTEM_CURSOR_SIZENWSE, ::SDL_SYSTEM_CURSOR_SIZENS,  // NW, N
        ::SDL_SYSTEM_CURSOR_SIZENESW, ::SDL_SYSTEM_CURSOR_SIZEWE,  // NE, E
        ::SDL_SYSTEM_CURSOR_SIZENWSE, ::SDL_SYSTEM_CURSOR_SIZENS,  // SE, S
        ::SDL_SYSTEM_CURSOR_SIZENESW, ::SDL_SYSTEM_CURSOR_SIZEWE,  // SW, W
    };
    if (id < 0 || id >= SDL_SYSTEM_CURSOR_COUNT) {
        detail::fail_null("id");
        return nullptr;
    }
    const ::SDL_SystemCursor sdl2_id =
        id < 12 ? static_cast<::SDL_SystemCursor>(id) : edges[static_cast<std::size_t>(id - 12)];
    ::SDL_Cursor* handle = ::SDL_CreateSystemCursor(sdl2_id);
    if (!handle) return nullptr;
    return new SDL_Cursor{handle};
}

// SDL3 takes null as "redraw the current cursor", so null is no error here.
bool SDL_SetCursor(SDL_Cursor* cursor) {
    ::SDL_SetCursor(cursor ? cursor->handle : nullptr);
    return true;
}

void SDL_DestroyCursor(SDL_Cursor* cursor) {
    if (!cursor) {
        detail::fail_null("cursor");
        return;
    }
    ::SDL_FreeCursor(cursor->handle);
    delete cursor;
}

bool SDL_ShowCursor() { return ::SDL_ShowCursor(SDL_ENABLE) >= 0; }

bool SDL_HideCursor() { return ::SDL_ShowCursor(SDL_DISABLE) >= 0; }

bool SDL_CursorVisible() { return ::SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

namespace seam {

bool queue_system_drop(const char* payload, bool is_text) {
    if (!payload) return detail::fail_null("payload");
    ::SDL_Event e{};
    e.type = is_text ? ::SDL_DROPTEXT : ::SDL_DROPFILE;
    e.drop.file = ::SDL_strdup(payload);
    if (::SDL_PushEvent(&e) == 1) return true;
    ::SDL_free(e.drop.file);
    return false;
}

bool queue_system_key(int scancode, bool down) {
    ::SDL_Event e{};
    e.type = down ? ::SDL_KEYDOWN : ::SDL_KEYUP;
    e.key.state = to_state(down);
    // Written as bits: a value outside the enumeration must not pass through the enum type.
    static_assert(sizeof scancode == sizeof e.key.keysym.scancode);
    std::memcpy(&e.key.keysym.scancode, &scancode, sizeof scancode);
    return ::SDL_PushEvent(&e) == 1;
}

}  // namespace seam
}  // namespace sdl3
