/*
 * Drawing primitives on a row-major, straight-alpha Image. The fills overwrite pixels, while blend
 * and blit composite source-over. Ellipses, polygons and rotations all test pixel centres at i +
 * 0.5. The transforms (upscale, crop, mirror_x, resize_nearest, rotate_nearest) return new images
 * and leave their source untouched. outline and inner_rim read from a copy, so pixels they write
 * in a pass never count as shape for their neighbours.
 */
#include "tools/assetgen/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace assetgen {

Image::Image(int width, int height, Rgba fill)
    : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}

namespace {

std::uint8_t lerp_byte(std::uint8_t a, std::uint8_t b, float t) {
    // t is clamped to [0, 1] and the result is rounded, so a = 0, b = 255, t = 0.5 gives 127.5,
    // which rounds to 128.
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * std::clamp(t, 0.0f, 1.0f)));
}

}  // namespace

Rgba mix(Rgba a, Rgba b, float t) {
    return {lerp_byte(a.r, b.r, t), lerp_byte(a.g, b.g, t), lerp_byte(a.b, b.b, t),
            lerp_byte(a.a, b.a, t)};
}

Rgba with_alpha(Rgba c, std::uint8_t a) { return {c.r, c.g, c.b, a}; }

void blend(Image& img, int x, int y, Rgba c) {
    // A fully transparent source is skipped, so oa is at least sa > 0 below and the division never
    // sees zero.
    if (!img.inside(x, y) || c.a == 0) return;
    Rgba& d = img.at(x, y);
    const float sa = c.a / 255.0f, da = d.a / 255.0f;
    // oa is the usual source-over alpha: 128 over an opaque pixel gives sa ≈ 0.502 and oa = 1, so
    // the colour is an even mix and the result stays opaque.
    const float oa = sa + da * (1 - sa);
    auto ch = [&](std::uint8_t s, std::uint8_t t) {
        return static_cast<std::uint8_t>(std::lround((s * sa + t * da * (1 - sa)) / oa));
    };
    d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b),
         static_cast<std::uint8_t>(std::lround(oa * 255))};
}

void fill_rect(Image& img, int x, int y, int w, int h, Rgba c) {
    // The rectangle is clipped to the image; a zero or negative width or height draws nothing.
    for (int j = std::max(y, 0); j < std::min(y + h, img.h); ++j)
        for (int i = std::max(x, 0); i < std::min(x + w, img.w); ++i) img.at(i, j) = c;
}

void fill_ellipse(Image& img, float cx, float cy, float rx, float ry, Rgba c) {
    for (int j = 0; j < img.h; ++j) {
        const float dy = (j + 0.5f - cy) / ry;
        // A row whose centre lies outside the vertical radius is skipped whole.
        if (dy * dy > 1) continue;
        for (int i = 0; i < img.w; ++i) {
            const float dx = (i + 0.5f - cx) / rx;
            if (dx * dx + dy * dy <= 1) img.at(i, j) = c;
        }
    }
}

void fill_polygon(Image& img, const std::vector<Point>& pts, Rgba c) {
    const std::size_t n = pts.size();
    for (int j = 0; j < img.h; ++j) {
        const float y = j + 0.5f;
        std::vector<float> xs;
        for (std::size_t k = 0; k < n; ++k) {
            const Point a = pts[k], b = pts[(k + 1) % n];
            // An edge counts only when exactly one endpoint is at or above the scanline.
            // Horizontal edges are therefore never counted and never divide by zero, and a vertex
            // shared by two edges is counted once.
            if ((a.y <= y) != (b.y <= y)) xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings pair up into even-odd spans; a lone last crossing is ignored.
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Pixel i is inside when its centre i + 0.5 lies within [x0, x1).
            const int i0 = static_cast<int>(std::ceil(xs[k] - 0.5f));
            // For the span [2.3, 5.5), i0 = ceil(1.8) = 2 and i1 = ceil(5.0) = 5, so pixels 2 to 4
            // (centres 2.5 to 4.5) are filled.
            const int i1 = static_cast<int>(std::ceil(xs[k + 1] - 0.5f));
            for (int i = std::max(i0, 0); i < std::min(i1, img.w); ++i) img.at(i, j) = c;
        }
    }
}

void fill_polygon(Image& img, std::initializer_list<Point> pts, Rgba c) {
    fill_polygon(img, std::vector<Point>(pts), c);
}

void draw_line(Image& img, float x0, float y0, float x1, float y1, float width, Rgba c) {
    const float len = std::hypot(x1 - x0, y1 - y0);
    // Two stamps per unit of length keep the squares overlapping. A zero-length segment still
    // stamps at both ends, which are the same point.
    const int steps = std::max(1, static_cast<int>(std::ceil(len * 2)));
    const float half = width * 0.5f;
    for (int s = 0; s <= steps; ++s) {
        const float t = static_cast<float>(s) / steps;
        const float x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
        const int i0 = static_cast<int>(std::lround(x - half)),
                  j0 = static_cast<int>(std::lround(y - half));
        // The pen side rounds the width, with a minimum of one pixel.
        const int k = std::max(1, static_cast<int>(std::lround(width)));
        fill_rect(img, i0, j0, k, k, c);
    }
}

void recolor(Image& img, const std::function<Rgba(Rgba, int, int)>& f) {
    for (int j = 0; j < img.h; ++j)
        for (int i = 0; i < img.w; ++i)
            if (img.at(i, j).a != 0) img.at(i, j) = f(img.at(i, j), i, j);
}

void outline(Image& img, Rgba c) {
    const Image src = img;
    for (int j = 0; j < img.h; ++j)
        for (int i = 0; i < img.w; ++i) {
            if (src.at(i, j).a != 0) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = src.inside(i + dx, j + dy) && src.at(i + dx, j + dy).a >= 128;
            if (near) img.at(i, j) = c;
        }
}

void inner_rim(Image& img, Rgba ink, Rgba c, float t) {
    const Image src = img;
    for (int j = 0; j < img.h; ++j)
        for (int i = 0; i < img.w; ++i) {
            const Rgba p = src.at(i, j);
            if (p.a == 0 || p == ink) continue;
            bool edge = false;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                edge = edge || (src.inside(i + dx, j + dy) && src.at(i + dx, j + dy) == ink);
            // The rim keeps the pixel's own alpha; only its colour moves toward c.
            if (edge) img.at(i, j) = with_alpha(mix(p, c, t), p.a);
        }
}

Image upscale(const Image& src, int k) {
    Image out(src.w * k, src.h * k);
    for (int j = 0; j < out.h; ++j)
        for (int i = 0; i < out.w; ++i) out.at(i, j) = src.at(i / k, j / k);
    return out;
}

Image crop(const Image& src, int x, int y, int w, int h) {
    Image out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (src.inside(x + i, y + j)) out.at(i, j) = src.at(x + i, y + j);
    return out;
}

Image mirror_x(const Image& src) {
    Image out(src.w, src.h);
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i) out.at(i, j) = src.at(src.w - 1 - i, j);
    return out;
}

void blit(Image& dst, const Image& src, int x, int y, Rgba tint) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i) {
            Rgba c = src.at(i, j);
            // A white, opaque tint leaves the pixel unchanged; each product fits in int before the
            // division.
            c.r = static_cast<std::uint8_t>(c.r * tint.r / 255);
            c.g = static_cast<std::uint8_t>(c.g * tint.g / 255);
            c.b = static_cast<std::uint8_t>(c.b * tint.b / 255);
            c.a = static_cast<std::uint8_t>(c.a * tint.a / 255);
            blend(dst, x + i, y + j, c);
        }
}

Image resize_nearest(const Image& src, int w, int h) {
    Image out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out.at(i, j) = src.at(i * src.w / w, j * src.h / h);
    return out;
}

Image rotate_nearest(const Image& src, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    // The output is the bounding box of the rotated rectangle.
    const int w = static_cast<int>(std::ceil(std::fabs(src.w * c) + std::fabs(src.h * s)));
    const int h = static_cast<int>(std::ceil(std::fabs(src.w * s) + std::fabs(src.h * c)));
    Image out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const float x = i + 0.5f - w * 0.5f, y = j + 0.5f - h * 0.5f;
            // Each output centre is rotated back into the source; output pixels that land outside
            // it stay transparent.
            const int u = static_cast<int>(std::floor(c * x + s * y + src.w * 0.5f));
            const int v = static_cast<int>(std::floor(-s * x + c * y + src.h * 0.5f));
            if (src.inside(u, v)) out.at(i, j) = src.at(u, v);
        }
    return out;
}

}  // namespace assetgen
