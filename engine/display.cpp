/*
 * Holds the one window and either a 2D renderer or an OpenGL context as file state. _configure
 * must run first: it reads the display.fullscreen, display.vsync and display.scale keys and sets
 * the vsync hint. Afterwards _init or _init_opengl creates the window through the shared
 * create_window. Configured values beat the program's choices: the configured scale replaces the
 * requested one and is shrunk to fit the display, and a configured fullscreen value overrides
 * every set_fullscreen call. Renderer-dependent calls return early or give defaults when there is
 * no renderer. _shutdown destroys everything after emptying the text cache.
 */
#include "engine/display.h"

#include "engine/config.h"
#include "engine/core.h"  // fit_aspect
#include "engine/draw.h"
#include "engine/internal.h"
#include "engine/log.h"
#include "engine/util.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace yox::display {
namespace {

// Configured scales outside 1 to this bound are warned about and ignored.
constexpr int max_scale = 16;

std::optional<bool> fullscreen_override;
std::optional<bool> vsync_override;
std::optional<int> scale_override;
Vec2<int> logical_size;
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_GLContext gl_context = nullptr;

void read_overrides() {
    fullscreen_override = config::get_bool("display.fullscreen");
    vsync_override = config::get_bool("display.vsync");
    scale_override = config::get_int("display.scale");
    // For example, display.scale = 0 or 20 is dropped, and the program's own scale is used.
    if (scale_override && (*scale_override < 1 || *scale_override > max_scale)) {
        log::warn("Ignoring config display.scale = {}, use 1 to {}", *scale_override, max_scale);
        scale_override.reset();
    }
}

// The scaled size, shrunk to the largest of the same shape that fits the display's usable
// area: a configured scale the display cannot hold would make a window of gigabytes that
// no one sees.
Vec2<int> fit_to_display(Vec2<int> size) {
    SDL_Rect usable{};
    // If the usable area cannot be read, the size is kept as it is.
    if (!SDL_GetDisplayUsableBounds(SDL_GetPrimaryDisplay(), &usable)) return size;
    if (size.x <= usable.w && size.y <= usable.h) return size;
    Vec2<int> fitted;
    // Example: 5120×2880 on a 1920×1040 usable area gives s = min(0.375, 0.361) = 0.361, so the
    // window becomes 1848×1040.
    if (!core::fit_aspect({usable.w, usable.h}, size, fitted) || fitted.x < 1 || fitted.y < 1)
        return size;
    return fitted;
}

// Steps shared by both start-ups: scale and the window itself.
void create_window(int width, int height, int scale, SDL_WindowFlags extra_flags) {
    // A configured scale replaces the one the program passed in.
    if (scale_override) scale = *scale_override;
    SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY | extra_flags;
    // When the key is absent, the window starts windowed.
    if (fullscreen_override.value_or(false)) flags |= SDL_WINDOW_FULLSCREEN;
    // The scale the program asks for is its own choice; the user's may outgrow the display.
    const Vec2<int> scaled{width * scale, height * scale};
    const Vec2<int> size = scale_override ? fit_to_display(scaled) : scaled;
    window = SDL_CreateWindow("", size.x, size.y, flags);
    if (!window) util::abort_on_error("WINDOW");
}

}  // namespace

void _configure() {
    read_overrides();
    // With no configured value, vsync is on for the 2D renderer.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, vsync_override.value_or(true) ? "1" : "0");
}

void _init(int width, int height, int scale) {
    create_window(width, height, scale, 0);
    // A null name lets SDL pick the rendering driver.
    renderer = SDL_CreateRenderer(window, nullptr);
    // A missing renderer is not fatal: every drawing call then does nothing.
    if (renderer) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        // The game draws at width×height, and SDL letterboxes that area into whatever size the
        // window has.
        SDL_SetRenderLogicalPresentation(renderer, width, height,
                                         SDL_LOGICAL_PRESENTATION_LETTERBOX);
    }
    // Recorded whether or not a renderer exists, but get_logical_size reports zeros without one.
    // The OpenGL start-up never sets it.
    logical_size = {width, height};
}

void _init_opengl(int width, int height, int scale) {
    create_window(width, height, scale, SDL_WINDOW_OPENGL);
    gl_context = SDL_GL_CreateContext(window);
    if (!gl_context) util::abort_on_error("SDL_GL_CreateContext");
    if (!SDL_GL_MakeCurrent(window, gl_context)) util::abort_on_error("SDL_GL_MakeCurrent");
    // With no configured vsync value, the driver's default swap interval is left in place.
    if (vsync_override) SDL_GL_SetSwapInterval(*vsync_override ? 1 : 0);
}

void _shutdown() {
    // Cached text textures belong to the renderer.
    draw::clear_text_cache();
    // Each handle is swapped to null before it is destroyed, so the getters return null afterwards
    // and a second shutdown destroys nothing. The renderer and GL context go before the window
    // they were made for.
    if (SDL_Renderer* old = std::exchange(renderer, nullptr)) SDL_DestroyRenderer(old);
    if (SDL_GLContext old = std::exchange(gl_context, nullptr)) SDL_GL_DestroyContext(old);
    if (SDL_Window* old = std::exchange(window, nullptr)) SDL_DestroyWindow(old);
}

SDL_Renderer* get_renderer() { return renderer; }

SDL_Window* get_window() { return window; }

void set_title(const std::string& title) { SDL_SetWindowTitle(window, title.c_str()); }

void set_icon(const std::string& path) {
    SDL_Surface* icon = IMG_Load(path.c_str());
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_DestroySurface(icon);
}

void set_fullscreen(bool on) {
    // A configured fullscreen value wins over the argument.
    if (fullscreen_override) on = *fullscreen_override;
    SDL_SetWindowFullscreen(window, on);
    // Waits for the window change to apply, so is_fullscreen called right after reports the new
    // state.
    SDL_SyncWindow(window);
}

bool is_fullscreen() { return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

void set_resolution(int width, int height) { SDL_SetWindowSize(window, width, height); }

void set_resizable(bool on) { SDL_SetWindowResizable(window, on); }

Vec2<int> get_size() {
    Vec2<int> size;
    if (!SDL_GetWindowSize(window, &size.x, &size.y)) return {};
    return size;
}

// Zeros without a renderer; snap_window_aspect already returns early in that case.
Vec2<int> get_logical_size() { return renderer ? logical_size : Vec2<int>{}; }

Vec2<float> get_scale() {
    // Example: an output of 1280×800 for a 320×180 logical size gives min(4, 4.44) = 4, returned
    // as {4, 4}.
    if (!renderer || logical_size.x <= 0 || logical_size.y <= 0) return {1.0f, 1.0f};
    int ow = 0, oh = 0;
    // If the output size cannot be read, the scale comes out as 0.
    if (!SDL_GetRenderOutputSize(renderer, &ow, &oh)) ow = oh = 0;
    const float s = std::min(static_cast<float>(ow) / static_cast<float>(logical_size.x),
                             static_cast<float>(oh) / static_cast<float>(logical_size.y));
    return {s, s};
}

void set_render_target(const std::shared_ptr<SDL_Texture>& target) {
    if (renderer) SDL_SetRenderTarget(renderer, target.get());
}

void reset_render_target() {
    if (renderer) SDL_SetRenderTarget(renderer, nullptr);
}

void clear() {
    if (!renderer) return;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

void clear(const Color& color) {
    if (!renderer) return;
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer);
}

void present() {
    if (renderer) SDL_RenderPresent(renderer);
}

void set_blend_mode(BlendMode mode) {
    SDL_SetRenderDrawBlendMode(renderer, static_cast<SDL_BlendMode>(mode));
}

void warp_mouse(float x, float y) { SDL_WarpMouseInWindow(window, x, y); }

void swap_window() { SDL_GL_SwapWindow(window); }

bool screenshot(const std::string& path) {
    if (!renderer) return false;
    // A null rectangle reads the whole current render target.
    SDL_Surface* surface = SDL_RenderReadPixels(renderer, nullptr);
    if (!surface) return false;
    const bool saved = IMG_SavePNG(surface, path.c_str());
    SDL_DestroySurface(surface);
    return saved;
}

}  // namespace yox::display
