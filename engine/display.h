// The window and its 2D renderer, with letterboxed logical presentation.
#pragma once

#include "engine/color.h"
#include "engine/types.h"
#include "platform/sdl.h"

#include <memory>
#include <string>

namespace yox::display {

SDL_Renderer* get_renderer();
SDL_Window* get_window();
void set_title(const std::string& title);
// Loads the icon from the path as given, relative to the working directory.
void set_icon(const std::string& path);
void set_fullscreen(bool on);
bool is_fullscreen();
void set_resolution(int width, int height);
void set_resizable(bool on);
Vec2<int> get_size();
Vec2<int> get_logical_size();
// Output pixels per logical pixel, the same on both axes.
Vec2<float> get_scale();
void set_render_target(const std::shared_ptr<SDL_Texture>& target);
void reset_render_target();
void clear();
void clear(const Color& color);
void present();
void set_blend_mode(BlendMode mode);
void warp_mouse(float x, float y);
void swap_window();
// Writes the current render target as a PNG.
bool screenshot(const std::string& path);

}  // namespace yox::display
