/*
 * Puts SDL3-style window, display and OpenGL calls on top of SDL2. Each SDL3 window wraps an SDL2
 * window handle and may own a renderer. Window flags pass through one table in both directions.
 * Display ids are SDL2 indices plus one. Null or bad arguments are reported through `detail::fail`
 * or `fail_null` before SDL2 is called. Window changes that reset the renderer's viewport first
 * flush the window's waiting fills.
 */
#include "platform/backend.h"

#include <cmath>

namespace sdl3 {
namespace {

// One SDL3 window flag bit and the SDL2 flag it stands for.
struct FlagPair {
    SDL_WindowFlags ours;
    Uint32 sdl2;
};

// SDL3's fullscreen is borderless at desktop size; SDL2's plain FULLSCREEN would switch
// the display mode, so windows are made with FULLSCREEN_DESKTOP.
constexpr FlagPair window_flags[] = {
    {0x1u, ::SDL_WINDOW_FULLSCREEN_DESKTOP},
    {0x2u, ::SDL_WINDOW_OPENGL},
    {0x8u, ::SDL_WINDOW_HIDDEN},
    {0x20u, ::SDL_WINDOW_RESIZABLE},
    {0x80u, ::SDL_WINDOW_MAXIMIZED},
    {0x2000u, ::SDL_WINDOW_ALLOW_HIGHDPI},
};

Uint32 to_sdl2_flags(SDL_WindowFlags flags) {
    // SDL3 bits without a table entry are dropped. For example, 0x1 | 0x20 becomes
    // FULLSCREEN_DESKTOP | RESIZABLE.
    Uint32 out = 0;
    for (const FlagPair& pair : window_flags)
        if (flags & pair.ours) out |= pair.sdl2;
    return out;
}

// Either kind of SDL2 fullscreen reads back as SDL3's one kind.
SDL_WindowFlags from_sdl2_flags(Uint32 flags) {
    // `desktop_only` holds the bits FULLSCREEN_DESKTOP adds over FULLSCREEN. Masking them out
    // means the plain FULLSCREEN bit alone decides the 0x1 flag, whichever kind SDL2 reports.
    constexpr Uint32 desktop_only = ::SDL_WINDOW_FULLSCREEN_DESKTOP & ~::SDL_WINDOW_FULLSCREEN;
    SDL_WindowFlags out = 0;
    for (const FlagPair& pair : window_flags)
        if (flags & pair.sdl2 & ~desktop_only) out |= pair.ours;
    return out;
}

}  // namespace

// SDL2 numbers displays from 0; SDL3's ids start at 1, 0 meaning none.
SDL_DisplayID SDL_GetPrimaryDisplay() {
    if (::SDL_GetNumVideoDisplays() < 1) {
        detail::fail("No displays available");
        return 0;
    }
    // Id 1 stands for SDL2's display 0.
    return 1;
}

bool SDL_GetDisplayUsableBounds(SDL_DisplayID display, SDL_Rect* rect) {
    if (!rect) return detail::fail_null("rect");
    // Valid ids run from 1 to the display count. An SDL2 failure returns false and leaves SDL2's
    // own error.
    if (display < 1 || static_cast<int>(display) > ::SDL_GetNumVideoDisplays())
        return detail::fail("Invalid display");
    ::SDL_Rect bounds{};
    if (::SDL_GetDisplayUsableBounds(static_cast<int>(display) - 1, &bounds) != 0) return false;
    *rect = {bounds.x, bounds.y, bounds.w, bounds.h};
    return true;
}

SDL_Window* SDL_CreateWindow(const char* title, int w, int h, SDL_WindowFlags flags) {
    ::SDL_Window* handle = ::SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              w, h, to_sdl2_flags(flags));
    if (!handle) return nullptr;
    // Windows always open centred. A failed SDL2 creation returns null.
    return new SDL_Window{handle};
}

void SDL_DestroyWindow(SDL_Window* window) {
    if (!window) {
        detail::fail_null("window");
        return;
    }
    // The renderer is destroyed while its SDL2 window still exists.
    if (window->renderer) SDL_DestroyRenderer(window->renderer);
    ::SDL_DestroyWindow(window->handle);
    delete window;
}

SDL_WindowID SDL_GetWindowID(SDL_Window* window) {
    if (!window) {
        detail::fail_null("window");
        return 0;
    }
    return ::SDL_GetWindowID(window->handle);
}

SDL_WindowFlags SDL_GetWindowFlags(SDL_Window* window) {
    if (!window) {
        detail::fail_null("window");
        return 0;
    }
    return from_sdl2_flags(::SDL_GetWindowFlags(window->handle));
}

bool SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    if (!window) return detail::fail_null("window");
    ::SDL_GetWindowSize(window->handle, w, h);
    return true;
}

bool SDL_GetWindowSizeInPixels(SDL_Window* window, int* w, int* h) {
    if (!window) return detail::fail_null("window");
    ::SDL_GetWindowSizeInPixels(window->handle, w, h);
    return true;
}

bool SDL_SetWindowSize(SDL_Window* window, int w, int h) {
    if (!window) return detail::fail_null("window");
    // A non-positive size fails and names the bad argument.
    if (w <= 0) return detail::fail_null("w");
    if (h <= 0) return detail::fail_null("h");
    // SDL3 leaves fullscreen and maximised windows alone; SDL2 would un-maximise.
    if (::SDL_GetWindowFlags(window->handle) & (::SDL_WINDOW_FULLSCREEN | ::SDL_WINDOW_MAXIMIZED))
        return true;
    // SDL2 resets the renderer's viewport as the window changes; waiting fills go out first.
    detail::flush_window_fills(window);
    ::SDL_SetWindowSize(window->handle, w, h);
    return true;
}

bool SDL_SetWindowTitle(SDL_Window* window, const char* title) {
    if (!window) return detail::fail_null("window");
    ::SDL_SetWindowTitle(window->handle, title ? title : "");
    return true;
}

const char* SDL_GetWindowTitle(SDL_Window* window) {
    if (!window) {
        detail::fail_null("window");
        return "";
    }
    return ::SDL_GetWindowTitle(window->handle);
}

bool SDL_SetWindowIcon(SDL_Window* window, SDL_Surface* icon) {
    if (!window) return detail::fail_null("window");
    if (!icon) return detail::fail_null("icon");
    ::SDL_SetWindowIcon(window->handle, detail::unwrap_surface(icon));
    return true;
}

bool SDL_SetWindowFullscreen(SDL_Window* window, bool fullscreen) {
    if (!window) return detail::fail_null("window");
    // The fills are flushed here for the same viewport reset as in `SDL_SetWindowSize`.
    detail::flush_window_fills(window);
    // Fullscreen is always the desktop kind. SDL2 returns 0 on success.
    return ::SDL_SetWindowFullscreen(
               window->handle, fullscreen ? Uint32{::SDL_WINDOW_FULLSCREEN_DESKTOP} : 0u) == 0;
}

bool SDL_SetWindowResizable(SDL_Window* window, bool resizable) {
    if (!window) return detail::fail_null("window");
    ::SDL_SetWindowResizable(window->handle, resizable ? ::SDL_TRUE : ::SDL_FALSE);
    return true;
}

// SDL2 applies window changes at once, so there is nothing to wait for.
bool SDL_SyncWindow(SDL_Window* window) {
    // Only the null check can fail.
    if (!window) return detail::fail_null("window");
    return true;
}

void SDL_WarpMouseInWindow(SDL_Window* window, float x, float y) {
    ::SDL_WarpMouseInWindow(window ? window->handle : nullptr, static_cast<int>(std::lround(x)),
                            static_cast<int>(std::lround(y)));
}

bool SDL_GL_SetAttribute(SDL_GLAttr attr, int value) {
    ::SDL_GLattr sdl2_attr;
    // Only these four attributes are mapped. Any other fails before SDL2 is called.
    switch (attr) {
        case SDL_GL_DOUBLEBUFFER:
            sdl2_attr = ::SDL_GL_DOUBLEBUFFER;
            break;
        case SDL_GL_CONTEXT_MAJOR_VERSION:
            sdl2_attr = ::SDL_GL_CONTEXT_MAJOR_VERSION;
            break;
        case SDL_GL_CONTEXT_MINOR_VERSION:
            sdl2_attr = ::SDL_GL_CONTEXT_MINOR_VERSION;
            break;
        case SDL_GL_CONTEXT_PROFILE_MASK:
            sdl2_attr = ::SDL_GL_CONTEXT_PROFILE_MASK;
            break;
        default:
            return detail::fail("Unknown OpenGL attribute");
    }
    return ::SDL_GL_SetAttribute(sdl2_attr, value) == 0;
}

SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
    if (!window) {
        detail::fail_null("window");
        return nullptr;
    }
    // SDL2's context pointer is returned as is, null on failure.
    return static_cast<SDL_GLContext>(::SDL_GL_CreateContext(window->handle));
}

// A null context releases the current one, as in SDL3.
bool SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
    // SDL2 would call into a video driver without OpenGL (the dummy one) and crash; with
    // nothing current there is nothing to release.
    if (!context && !::SDL_GL_GetCurrentContext()) return true;
    // Otherwise the call goes to SDL2, with a null window passed as a null handle.
    return ::SDL_GL_MakeCurrent(window ? window->handle : nullptr, context) == 0;
}

bool SDL_GL_SetSwapInterval(int interval) { return ::SDL_GL_SetSwapInterval(interval) == 0; }

// SDL2's swap reports nothing, so its two refusals are checked here first.
bool SDL_GL_SwapWindow(SDL_Window* window) {
    if (!window) return detail::fail_null("window");
    // The window must have been made with OpenGL and must be current, or the swap fails.
    if (!(::SDL_GetWindowFlags(window->handle) & ::SDL_WINDOW_OPENGL))
        return detail::fail("The specified window isn't an OpenGL window");
    if (::SDL_GL_GetCurrentWindow() != window->handle)
        return detail::fail("The specified window has not been made current");
    ::SDL_GL_SwapWindow(window->handle);
    return true;
}

bool SDL_GL_DestroyContext(SDL_GLContext context) {
    // A null context fails rather than being passed to SDL2.
    if (!context) return detail::fail_null("context");
    ::SDL_GL_DeleteContext(context);
    return true;
}

}  // namespace sdl3
