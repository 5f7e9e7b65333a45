// An RGBA canvas with the few shapes the sprites are drawn from.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace assetgen {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

struct Point {
    float x, y;
};

struct Image {
    int w = 0, h = 0;
    std::vector<Rgba> px;  // row-major, straight alpha

    Image() = default;
    Image(int width, int height, Rgba fill = {});
    Rgba& at(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
    const Rgba& at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

Rgba mix(Rgba a, Rgba b, float t);  // a at t = 0, b at t = 1, alpha included
Rgba with_alpha(Rgba c, std::uint8_t a);

void blend(Image& img, int x, int y, Rgba c);  // clipped source-over
void fill_rect(Image& img, int x, int y, int w, int h, Rgba c);
// Every pixel whose centre lies inside the ellipse.
void fill_ellipse(Image& img, float cx, float cy, float rx, float ry, Rgba c);
// Even-odd fill over pixel centres; any simple or convex outline.
void fill_polygon(Image& img, std::initializer_list<Point> pts, Rgba c);
void fill_polygon(Image& img, const std::vector<Point>& pts, Rgba c);
// A line of square pens of the given width along the segment.
void draw_line(Image& img, float x0, float y0, float x1, float y1, float width, Rgba c);
// Replaces every non-transparent pixel by f(pixel, x, y): shading and flash variants.
void recolor(Image& img, const std::function<Rgba(Rgba, int x, int y)>& f);
// Rings every opaque shape with one pixel of `c` on the transparent side (8-neighbourhood).
void outline(Image& img, Rgba c);
// Darkens by `t` toward `c` the opaque pixels that touch the ink `ink` (4-neighbourhood): a
// two-step edge that stays unbroken when the sprite is rotated with nearest filtering.
void inner_rim(Image& img, Rgba ink, Rgba c, float t);

Image upscale(const Image& src, int k);
Image crop(const Image& src, int x, int y, int w, int h);
Image mirror_x(const Image& src);
// Source-over copy of src (optionally multiplied by a tint) with its top-left at (x, y).
void blit(Image& dst, const Image& src, int x, int y, Rgba tint = {255, 255, 255, 255});
// Nearest-neighbour resample to w × h, as the renderer's stretched draws do.
Image resize_nearest(const Image& src, int w, int h);
// Nearest-neighbour rotation by `radians` about the centre, on a canvas large enough to hold it.
Image rotate_nearest(const Image& src, float radians);

}  // namespace assetgen
