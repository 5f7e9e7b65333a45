#include "platform/backend.h"
#include "platform/testing.h"

#include <atomic>
#include <cstring>
#include <string>

namespace sdl3 {
namespace {

// Performance-counter reading at SDL_Init; SDL_GetTicksNS counts from here.
std::atomic<Uint64> tick_base{0};
std::atomic<bool> ticks_frozen{false};
std::atomic<Uint64> frozen_ticks{0};

void take_tick_base() {
    Uint64 expected = 0;
    tick_base.compare_exchange_strong(expected, ::SDL_GetPerformanceCounter());
}

constexpr const char* no_display_message =
    "No display available: set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER for a headless run";

// Drivers that show nothing anywhere; only a run that names one gets it.
bool draws_nowhere(const char* driver) {
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

bool is_set(const char* value) { return value && *value; }

// Left to itself SDL2 falls back to a driver without output, and the program then runs
// unseen; so each driver with an output is tried in SDL's order, and none is an error.
bool init_video_with_output() {
    std::string reasons;
    for (int i = 0; i < ::SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = ::SDL_GetVideoDriver(i);
        if (!driver || draws_nowhere(driver)) continue;
        ::SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        const bool started = ::SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        ::SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started) return true;
        // SDL2 says only "<driver> not available" when the driver finds nothing to open.
        const std::string reason = ::SDL_GetError();
        if (reason != std::string(driver) + " not available")
            reasons += std::string(reasons.empty() ? "" : "; ") + driver + ": " + reason;
    }
    // With a display named, the advice to name one would mislead: say that the one named
    // could not be opened, with anything more the drivers said.
    const char* x11 = ::SDL_getenv("DISPLAY");
    const char* wayland = ::SDL_getenv("WAYLAND_DISPLAY");
    if (is_set(x11) || is_set(wayland)) {
        const std::string named = std::string(is_set(x11) ? "DISPLAY=" : "WAYLAND_DISPLAY=") +
                                  (is_set(x11) ? x11 : wayland);
        std::string message = "No display available: " + named + " could not be opened";
        if (!reasons.empty()) message += " (" + reasons + ")";
        return detail::fail(message.c_str());
    }
    return detail::fail(no_display_message);
}

}  // namespace

namespace detail {

bool fail(const char* message) {
    ::SDL_SetError("%s", message);
    return false;
}

bool fail_null(const char* what) {
    ::SDL_SetError("Parameter '%s' is invalid", what);
    return false;
}

}  // namespace detail

bool SDL_Init(SDL_InitFlags flags) {
    take_tick_base();
    // SDL3 numbers gamepad buttons by position (south, east, ...), never by label.
    ::SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    const bool video = (flags & 0x20u) != 0;
    Uint32 rest = flags;
    if (video && !is_set(::SDL_GetHint(SDL_HINT_VIDEODRIVER)) && !::SDL_WasInit(SDL_INIT_VIDEO)) {
        if (!init_video_with_output()) return false;
        rest &= ~Uint32{0x20u};
    }
    // The gamepad bit has the same value as SDL2's game-controller bit.
    if (::SDL_InitSubSystem(rest) != 0) return false;
    // SDL3 starts with text input off; SDL2 turns it on with the video subsystem.
    if (video) ::SDL_StopTextInput();
    return true;
}

void SDL_Quit() {
    ::SDL_Quit();
    detail::forget_announced_pads();
}

SDL_InitFlags SDL_WasInit(SDL_InitFlags flags) { return ::SDL_WasInit(flags); }

const char* SDL_GetError() { return ::SDL_GetError(); }

bool SDL_SetError(const char* message) { return detail::fail(message ? message : ""); }

bool SDL_SetHint(const char* name, const char* value) {
    if (!name) return detail::fail_null("name");
    return ::SDL_SetHint(name, value) == ::SDL_TRUE;
}

const char* SDL_GetHint(const char* name) { return name ? ::SDL_GetHint(name) : nullptr; }

const char* SDL_getenv(const char* name) { return name ? ::SDL_getenv(name) : nullptr; }

void SDL_free(void* memory) { ::SDL_free(memory); }

Uint64 SDL_GetTicksNS() {
    if (ticks_frozen.load()) return frozen_ticks.load();
    take_tick_base();
    const Uint64 frequency = ::SDL_GetPerformanceFrequency();
    const Uint64 elapsed = ::SDL_GetPerformanceCounter() - tick_base.load();
    // Split so that elapsed × 1e9 cannot overflow.
    return (elapsed / frequency) * 1000000000ull +
           (elapsed % frequency) * 1000000000ull / frequency;
}

Uint64 SDL_GetTicks() { return SDL_GetTicksNS() / 1000000ull; }

bool SDL_ShowSimpleMessageBox(SDL_MessageBoxFlags flags, const char* title, const char* message,
                              SDL_Window* window) {
    // Without a display SDL2 would still try its helpers (X11, zenity): nothing to show on.
    if (!window && !is_set(::SDL_getenv("DISPLAY")) && !is_set(::SDL_getenv("WAYLAND_DISPLAY")))
        return detail::fail(no_display_message);
    return ::SDL_ShowSimpleMessageBox(flags, title, message, window ? window->handle : nullptr) ==
           0;
}

bool SDL_OpenURL(const char* url) {
    if (!url) return detail::fail_null("url");
    return ::SDL_OpenURL(url) == 0;
}

namespace seam {

void freeze_ticks_ns(Uint64 ns) {
    frozen_ticks.store(ns);
    ticks_frozen.store(true);
}

void unfreeze_ticks() { ticks_frozen.store(false); }

}  // namespace seam
}  // namespace sdl3
