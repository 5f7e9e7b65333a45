// Pixels read back from the renderer, for tests of what the player sees.
#pragma once

#include "engine/assets.h"
#include "engine/display.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace test_support {

// The current render target's pixels as the last draw left them.
struct Frame {
    int w = 0;
    int h = 0;
    std::vector<yox::Color> pixels;

    static Frame capture() {
        Frame frame;
        SDL_Surface* surface = SDL_RenderReadPixels(yox::display::get_renderer(), nullptr);
        if (!surface) return frame;
        frame.w = surface->w;
        frame.h = surface->h;
        for (int y = 0; y < surface->h; ++y) {
            const auto* row =
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
            for (int x = 0; x < surface->w; ++x)
                frame.pixels.push_back(
                    {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
        }
        SDL_DestroySurface(surface);
        return frame;
    }

    // Runs the drawing on opaque black in a fresh 1024 × 768 target and keeps the result.
    template <typename Draw>
    static Frame of(Draw draw) {
        auto target = yox::assets::create_texture(1024, 768);
        yox::display::set_render_target(target);
        yox::display::clear({0, 0, 0, 255});
        draw();
        Frame frame = capture();
        yox::display::reset_render_target();
        return frame;
    }

    yox::Color at(int x, int y) const { return pixels[static_cast<std::size_t>(y * w + x)]; }

    // Pixels of exactly this colour in [x0, x1) × [y0, y1), clipped to the frame.
    int count(yox::Color colour, int x0, int y0, int x1, int y1) const {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, w);
        y1 = std::min(y1, h);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y) == colour;
        return n;
    }
};

}  // namespace test_support
