/*
 * Starts the engine's services in a fixed order, runs the per-step pump, and tears everything down
 * in shutdown. start_common brings up SDL, configuration, display hints, fonts and sound; init or
 * init_opengl then has the display module create the window. Each update measures the time since
 * the previous one, clears input edges, drains SDL's event queue into the input handlers and
 * window-aspect snapping, and then updates actions and sound. A quit event or exit() sets the
 * shared exit flag, which ends run's loop.
 */
#include "engine/core.h"

#include "engine/action.h"
#include "engine/assets.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/internal.h"
#include "engine/log.h"
#include "engine/util.h"
#include "platform/sdl.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace yox::core {
namespace {

// Seconds between the last two updates. It stays 0 through the first update, which has no earlier
// time to measure against.
float delta_time = 0.0f;
// SDL tick time of the previous update, in nanoseconds; 0 means no update has run yet.
std::uint64_t last_update_ns = 0;
// Set by a quit event or by exit() and never cleared, so once it is set run() returns and
// is_exiting() stays true.
bool exiting = false;

void start_common() {
    // Before anything can log.
    assets::_ignore_file_size_signal();
    // SDL's reason, for instance that there is no display, is the one thing the user can act on.
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD))
        util::abort_on_error(std::string("SDL_Init: ") + SDL_GetError());
    // Must come before display::_configure, which reads the display.* keys from the configuration.
    config::_init();
    // Every hint before the audio thread starts: SDL2's hints are not thread-safe.
    display::_configure();
    if (!TTF_Init()) util::abort_on_error("TTF_Init");
    if (!sound::_init()) util::abort_on_error("Sound initialization failed");
}

// Snaps a resized window back to the logical aspect ratio.
void snap_window_aspect() {
    // Windows without a 2D renderer (the OpenGL start-up) are never snapped.
    if (!display::get_renderer()) return;
    SDL_Window* window = display::get_window();
    Vec2<int> size;
    if (!SDL_GetWindowSize(window, &size.x, &size.y)) return;
    // As with SDL3, a fullscreen or maximised window keeps the size it was given.
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) return;
    Vec2<int> fitted;
    // Example: a 1000×600 window with a 320×180 logical size gives s = min(3.125, 3.333) = 3.125,
    // so the fitted size is 1000×562.
    if (!fit_aspect(size, display::get_logical_size(), fitted)) return;
    // Our own resize comes back as another event. Truncation makes the fit of an already
    // fitting size up to a pixel smaller, so such a size is left alone; otherwise the
    // window would creep smaller on every round trip.
    if (std::abs(fitted.x - size.x) <= 1 && std::abs(fitted.y - size.y) <= 1) return;
    SDL_SetWindowSize(window, fitted.x, fitted.y);
}

void handle_event(SDL_Event& event) {
    switch (event.type) {
        case SDL_EVENT_QUIT:
            exiting = true;
            break;
        case SDL_EVENT_WINDOW_RESIZED:
            snap_window_aspect();
            break;
        case SDL_EVENT_KEY_DOWN:
            // The repeat flag goes along with every key-down; repeated key-ups are dropped below.
            input::_key_down(event.key.scancode, event.key.repeat);
            break;
        case SDL_EVENT_KEY_UP:
            if (!event.key.repeat) input::_key_up(event.key.scancode);
            break;
        case SDL_EVENT_TEXT_INPUT:
            input::_append_text(event.text.text);
            break;
        case SDL_EVENT_MOUSE_MOTION:
            // Converts window coordinates into the renderer's logical coordinates, so input sees
            // positions in the letterboxed space. Without a renderer, window coordinates pass
            // through unchanged.
            if (SDL_Renderer* renderer = display::get_renderer())
                SDL_ConvertEventToRenderCoordinates(renderer, &event);
            input::_mouse_motion(event.motion.x, event.motion.y, event.motion.xrel,
                                 event.motion.yrel);
            break;
        case SDL_EVENT_MOUSE_BUTTON_DOWN:
            input::_mouse_button_down(event.button.button);
            break;
        case SDL_EVENT_MOUSE_BUTTON_UP:
            input::_mouse_button_up(event.button.button);
            break;
        case SDL_EVENT_MOUSE_WHEEL:
            input::_mouse_wheel(event.wheel.y);
            break;
        case SDL_EVENT_GAMEPAD_AXIS_MOTION:
            input::_controller_axis_motion(event.gaxis.which, event.gaxis.axis,
                                           static_cast<float>(event.gaxis.value));
            break;
        case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
            input::_controller_button_down(event.gbutton.which, event.gbutton.button);
            break;
        case SDL_EVENT_GAMEPAD_BUTTON_UP:
            input::_controller_button_up(event.gbutton.which, event.gbutton.button);
            break;
        case SDL_EVENT_GAMEPAD_ADDED:
            input::_controller_added(event.gdevice.which);
            break;
        case SDL_EVENT_GAMEPAD_REMOVED:
            input::_controller_removed(event.gdevice.which);
            break;
        default:
            break;
    }
}

}  // namespace

// The largest logical-shaped size inside the window, truncated to whole pixels. Example: window
// 1000×600, logical 320×180 gives 1000×562; window 999×562 gives min(3.122, 3.122)·320 = 999 by
// 561 after truncation.
bool fit_aspect(Vec2<int> window, Vec2<int> logical, Vec2<int>& fitted) {
    if (logical.x <= 0 || logical.y <= 0 || window.x <= 0 || window.y <= 0) return false;
    const float s = std::min(static_cast<float>(window.x) / static_cast<float>(logical.x),
                             static_cast<float>(window.y) / static_cast<float>(logical.y));
    fitted = {static_cast<int>(static_cast<float>(logical.x) * s),
              static_cast<int>(static_cast<float>(logical.y) * s)};
    return true;
}

void init(int width, int height, int scale) {
    start_common();
    display::_init(width, height, scale);
}

void init_opengl(int width, int height, int scale) {
    start_common();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    display::_init_opengl(width, height, scale);
}

void update() {
    const std::uint64_t now = SDL_GetTicksNS();
    // The first update leaves delta_time at 0. A long gap, such as two seconds between updates, is
    // capped at 0.25 s, so one step never advances more than that.
    if (last_update_ns != 0)
        delta_time =
            std::min(static_cast<float>(static_cast<double>(now - last_update_ns) / 1e9), 0.25f);
    last_update_ns = now;

    // Clears the previous update's input edges before this update's events can set new ones.
    input::reset();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event);
    // Runs only after every pending event has reached input, so actions see this step's complete
    // state.
    input::update_actions();
    sound::_update();
}

void exit() { exiting = true; }

bool is_exiting() { return exiting; }

float get_delta_time() { return delta_time; }

// run pumps no events itself. The frame must call update(), or exit(), for a quit request to stop
// the loop.
void run(const std::function<void()>& frame) {
    while (!exiting) frame();
}

void print_info() {
    log::info("YOX Info");
    log::info("========");
    log::info(fmt::format("SDL Version: {}.{}.{}", SDL_MAJOR_VERSION, SDL_MINOR_VERSION,
                          SDL_MICRO_VERSION));
    SDL_Renderer* renderer = display::get_renderer();
    const char* name = renderer ? SDL_GetRendererName(renderer) : nullptr;
    log::info(fmt::format("Renderer: {}", name ? name : "none"));
}

// Input and assets shut down before the display. The display empties the text cache and its font
// copies, which must happen before TTF_Quit. SDL_Quit comes last, after every module holding SDL
// objects has shut down.
void shutdown() {
    input::clear_actions();
    input::_shutdown();
    assets::clear_all();
    display::_shutdown();
    sound::_shutdown();
    config::_shutdown();
    TTF_Quit();
    SDL_Quit();
}

}  // namespace yox::core
