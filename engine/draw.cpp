/*
 * Immediate-mode drawing through the display's renderer; every call does nothing when there is no
 * renderer. Sprite calls turn quads into SDL rectangles and take angles in radians. Circle
 * outlines and fills generate only the points or spans that reach the visible area, so huge radii
 * cost only what can be seen. Filled polygons are ear-clipped using exact orientation tests. Text
 * is rendered once in white for each renderer, font, string, font generation and output scale,
 * kept in a 256-entry LRU cache, and tinted on every draw. At output scales above 1, a resized
 * font copy from a 32-entry cache renders sharper glyphs, which are then drawn at logical size.
 * Static scratch vectors are reused from call to call.
 */
#include "engine/draw.h"

#include "engine/display.h"
#include "engine/lru_cache.h"
#include "engine/testing.h"
#include "engine/util.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace yox::draw {
namespace {

// 180/π: SDL takes rotation in degrees, while this API takes radians.
constexpr double degrees_per_radian = 57.29577951308232;

SDL_FRect to_rect(const Quad<float>& q) { return {q.position.x, q.position.y, q.size.x, q.size.y}; }

// Both flags set gives horizontal and vertical flipping together.
SDL_FlipMode flip_mode(bool h, bool v) {
    return static_cast<SDL_FlipMode>((h ? SDL_FLIP_HORIZONTAL : 0) | (v ? SDL_FLIP_VERTICAL : 0));
}

// Vertex colours are floats from 0 to 1; for example, 255 maps to 1.0 and 51 to 0.2.
SDL_FColor to_fcolor(Color c) {
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
            static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f};
}

void set_color(SDL_Renderer* renderer, Color c) {
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
}

void draw_rotated(const std::shared_ptr<SDL_Texture>& texture, const SDL_FRect* source,
                  const SDL_FRect& destination, float angle, SDL_FlipMode flip) {
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer) return;
    SDL_RenderTextureRotated(renderer, texture.get(), source, &destination,
                             static_cast<double>(angle) * degrees_per_radian, nullptr, flip);
}

SDL_FRect at_own_size(const std::shared_ptr<SDL_Texture>& texture, const Vec2<float>& position) {
    // Draws at the texture's own pixel size.
    const Vec2<float> size = util::get_texture_size(texture);
    return {position.x, position.y, size.x, size.y};
}

// Sign (-1, 0, +1) of a sum of doubles, exactly: the terms are gathered into an expansion of
// non-overlapping parts (each addition split into its rounded sum and its exact error), whose
// largest nonzero part carries the sign of the whole.
int sign_of_sum(const double* terms, int count) {
    // Each term adds at most one part, so six terms fit in the eight slots.
    double parts[8];
    int kept = 0;
    for (int t = 0; t < count; ++t) {
        double q = terms[t];
        int k = 0;
        for (int i = 0; i < kept; ++i) {
            const double sum = q + parts[i];
            const double b_virtual = sum - q;
            const double a_virtual = sum - b_virtual;
            // The exact rounding error of q + parts[i], recovered from the two virtual operands.
            // For example, 1e16 + 1 rounds to 1e16 and leaves an error of 1.
            const double error = (q - a_virtual) + (parts[i] - b_virtual);
            // Zero errors are not kept, which keeps the expansion short.
            if (error != 0.0) parts[k++] = error;
            q = sum;
        }
        // Parts grow in magnitude, so the last one holds the rounded total.
        parts[k++] = q;
        kept = k;
    }
    // Scans from the largest part down. Because parts do not overlap, the first nonzero part
    // outweighs the sum of all those below it.
    for (int i = kept - 1; i >= 0; --i)
        if (parts[i] != 0.0) return parts[i] > 0.0 ? 1 : -1;
    return 0;
}

// Sign of cross(b − a, c − a), decided exactly: single-precision rounding would read a vertex
// lying on an edge as off it. A double evaluation settles all but near-collinear cases; those
// fall back to the six products of float coordinates, each exact in double.
int orientation(Vec2<float> a, Vec2<float> b, Vec2<float> c) {
    // Uses (a − c) × (b − c), which equals cross(b − a, c − a).
    const double left = (static_cast<double>(a.x) - c.x) * (static_cast<double>(b.y) - c.y);
    const double right = (static_cast<double>(a.y) - c.y) * (static_cast<double>(b.x) - c.x);
    const double det = left - right;
    // The forward error bound of that evaluation (3 + 16ε)ε·(|left| + |right|), ε = 2^-53.
    constexpr double epsilon = 0x1p-53;
    const double bound = (3.0 + 16.0 * epsilon) * epsilon * (std::fabs(left) + std::fabs(right));
    // Outside the error bound, the double result has the right sign.
    if (det > bound) return 1;
    if (-det > bound) return -1;
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
    // The determinant expanded into six products. A float has 24 significant bits, so each product
    // fits in a double's 53 bits, and only the sum needs exact treatment.
    const double terms[6] = {ax * by, -(ax * cy), -(bx * ay), bx * cy, cx * ay, -(cx * by)};
    return sign_of_sum(terms, 6);
}

// Where a shape can be seen, with a margin for points between pixels: the current target, or
// on the window the larger of its output and its logical size.
SDL_FRect visible_area(SDL_Renderer* renderer) {
    int w = 0, h = 0, logical_w = 0, logical_h = 0;
    // Gives the size of the current target when one is set, otherwise the window's output size.
    SDL_GetCurrentRenderOutputSize(renderer, &w, &h);
    SDL_GetRenderLogicalPresentation(renderer, &logical_w, &logical_h, nullptr);
    constexpr float margin = 2.0f;
    return {-margin, -margin, static_cast<float>(std::max(w, logical_w)) + 2.0f * margin,
            static_cast<float>(std::max(h, logical_h)) + 2.0f * margin};
}

// Straight and degenerate corners count as reflex: they can never be ear tips.
bool is_reflex(const std::vector<Vec2<float>>& p, int prev, int at, int next, int sign) {
    // A collinear triple has orientation 0, which times any sign is ≤ 0, so it is marked reflex.
    return orientation(p[prev], p[at], p[next]) * sign <= 0;
}

bool same_point(Vec2<float> a, Vec2<float> b) { return a.x == b.x && a.y == b.y; }

// --- text caches ---------------------------------------------------------------------

std::size_t fold(std::size_t seed, std::size_t h) {
    // Mixes h into seed with shifts, so the order of folding changes the result.
    return seed ^ (h + 0x9e3779b9u + (seed << 6) + (seed >> 2));
}

// The owning form stored in the cache. Its shared font pointer keeps the font alive as long as the
// entry exists.
struct TextCacheKey {
    SDL_Renderer* renderer;
    std::shared_ptr<TTF_Font> font;
    std::string text;
    std::uint32_t generation;
    std::uint32_t scale_percent;
};

// A key's members without owning them: what a lookup hashes and compares.
struct TextCacheKeyView {
    SDL_Renderer* renderer;
    const TTF_Font* font;
    std::string_view text;
    std::uint32_t generation;
    std::uint32_t scale_percent;
    bool operator==(const TextCacheKeyView&) const = default;
};

TextCacheKeyView view_of(const TextCacheKey& k) {
    return {k.renderer, k.font.get(), k.text, k.generation, k.scale_percent};
}
const TextCacheKeyView& view_of(const TextCacheKeyView& k) { return k; }

// The string_view hash equals the string hash of the same bytes, so keys and views agree.
struct TextCacheKeyHash {
    using is_transparent = void;
    // Hashes through view_of, so a key and a view of the same values hash alike.
    template <typename K>
    std::size_t operator()(const K& key) const {
        const TextCacheKeyView& k = view_of(key);
        std::size_t seed = std::hash<const void*>{}(k.renderer);
        seed = fold(seed, std::hash<const void*>{}(k.font));
        seed = fold(seed, std::hash<std::string_view>{}(k.text));
        seed = fold(seed, std::hash<std::uint32_t>{}(k.generation));
        return fold(seed, std::hash<std::uint32_t>{}(k.scale_percent));
    }
};

struct TextCacheKeyEqual {
    using is_transparent = void;
    // Compares any mix of keys and views field by field.
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
        return view_of(a) == view_of(b);
    }
};

struct CachedText {
    std::shared_ptr<SDL_Texture> texture;
    Vec2<float> size;
};

// Includes the font's generation, so a font whose generation has moved no longer matches entries
// made earlier.
struct ScaledFontKey {
    std::shared_ptr<TTF_Font> font;
    std::uint32_t generation;
    std::uint32_t scale_percent;
    bool operator==(const ScaledFontKey&) const = default;
};

struct ScaledFontKeyHash {
    std::size_t operator()(const ScaledFontKey& k) const {
        std::size_t seed = std::hash<const void*>{}(k.font.get());
        seed = fold(seed, std::hash<std::uint32_t>{}(k.generation));
        return fold(seed, std::hash<std::uint32_t>{}(k.scale_percent));
    }
};

// Built in this order, so the text cache (holding font copies' users) goes first at exit.
yox::detail::LruCache<ScaledFontKey, std::shared_ptr<TTF_Font>, ScaledFontKeyHash> scaled_fonts(32);
// Holds up to 256 rendered strings; beyond that, the cache evicts entries.
yox::detail::LruCache<TextCacheKey, CachedText, TextCacheKeyHash, TextCacheKeyEqual> text_cache(
    256);

std::shared_ptr<SDL_Texture> make_cached_texture(SDL_Texture* texture) {
    return std::shared_ptr<SDL_Texture>(texture, [](SDL_Texture* t) {
        // After the renderer is gone, its textures are not destroyed again, for example when the
        // cache is emptied at program exit.
        if (display::get_renderer()) SDL_DestroyTexture(t);
    });
}

std::shared_ptr<TTF_Font> get_scaled_font(const std::shared_ptr<TTF_Font>& font,
                                          std::uint32_t generation, std::uint32_t percent) {
    // The key's shared pointer keeps the original font alive while its copy is cached.
    const ScaledFontKey key{font, generation, percent};
    if (auto hit = scaled_fonts.get(key)) return *hit;
    TTF_Font* copy = TTF_CopyFont(font.get());
    if (!copy) return nullptr;
    // The copy's size is the original size times the percentage: a 12-point font at 250 becomes 30
    // points.
    if (!TTF_SetFontSize(copy,
                         static_cast<float>(percent) / 100.0f * TTF_GetFontSize(font.get()))) {
        TTF_CloseFont(copy);
        return nullptr;
    }
    std::shared_ptr<TTF_Font> owned(copy, [](TTF_Font* f) {
        // Skips closing when the font library has already been shut down, as can happen at static
        // destruction.
        if (TTF_WasInit() > 0) TTF_CloseFont(f);
    });
    scaled_fonts.put(key, owned);
    return owned;
}

std::uint32_t scale_percent(SDL_Renderer* renderer, bool pixel_font) {
    // Pixel fonts and off-screen targets always render at 100.
    if (pixel_font || SDL_GetRenderTarget(renderer)) return 100;
    const float s = display::get_scale().x;
    if (s <= 1.0f) return 100;
    // For example, a scale of 2.5 gives 250, and 1.333 gives 133.
    return static_cast<std::uint32_t>(std::lroundf(s * 100.0f));
}

// Renders the text once in white; nothing when the font library or SDL fails.
std::optional<CachedText> render_text(SDL_Renderer* renderer, const std::shared_ptr<TTF_Font>& font,
                                      const std::string& text, std::uint32_t generation,
                                      std::uint32_t percent, bool pixel_font) {
    std::shared_ptr<TTF_Font> scaled;
    float factor = 1.0f;
    if (percent != 100) {
        scaled = get_scaled_font(font, generation, percent);
        // If no copy can be made, factor stays 1 and the original font renders at its own size.
        if (scaled) factor = static_cast<float>(percent) / 100.0f;
    }
    TTF_Font* rendering = scaled ? scaled.get() : font.get();
    const SDL_Color white{255, 255, 255, 255};
    // Length 0 means the text is read up to its terminator. Mono-hinted fonts use the unsmoothed
    // Solid renderer.
    SDL_Surface* surface = pixel_font ? TTF_RenderText_Solid(rendering, text.c_str(), 0, white)
                                      : TTF_RenderText_Blended(rendering, text.c_str(), 0, white);
    if (!surface) return std::nullopt;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (!texture) {
        SDL_DestroySurface(surface);
        return std::nullopt;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Pixel fonts stay crisp with nearest sampling; the others are filtered.
    SDL_SetTextureScaleMode(texture, pixel_font ? SDL_SCALEMODE_NEAREST : SDL_SCALEMODE_LINEAR);
    // The size in logical units: a 300-pixel-wide surface rendered at 250 percent gives 120.
    Vec2<float> size{static_cast<float>(surface->w) / factor,
                     static_cast<float>(surface->h) / factor};
    int w = 0, h = 0;
    // For a scaled render, the original font's own measurement replaces the divided surface size
    // when the font library can provide one.
    if (scaled && TTF_GetStringSize(font.get(), text.c_str(), 0, &w, &h))
        size = {static_cast<float>(w), static_cast<float>(h)};
    SDL_DestroySurface(surface);
    return CachedText{make_cached_texture(texture), size};
}

}  // namespace

namespace detail {

// Traces the circle's outline by the midpoint stepping method, one step per row offset y in the
// first octant. Each step is mirrored into all eight octants, and only the points inside the
// visible area are kept.
void circle_points(float cx, float cy, float r, const SDL_FRect& visible,
                   std::vector<SDL_FPoint>& points) {
    points.clear();
    // Negative, NaN or infinite input gives no points.
    if (!(r >= 0.0f) || !std::isfinite(r) || !std::isfinite(cx) || !std::isfinite(cy)) return;
    const float left = visible.x, top = visible.y;
    const float right = visible.x + visible.w, bottom = visible.y + visible.h;
    auto add = [&](float x, float y) {
        if (x >= left && x <= right && y >= top && y <= bottom) points.push_back({x, y});
    };
    // The points of one step, each once: the octants meet on the axes and the diagonals.
    auto add_step = [&](float x, float y) {
        // Only a radius that starts at 0 gets here, giving just the centre.
        if (x == 0.0f) {
            add(cx, cy);
        } else if (y == 0.0f) {
            // On the axes, the two octant mirrors coincide, so four points are added instead of
            // eight.
            add(cx + x, cy), add(cx - x, cy), add(cx, cy + x), add(cx, cy - x);
        } else if (x == y) {
            // On the diagonal, swapping x and y gives the same points, so four are added.
            add(cx + x, cy + y), add(cx - x, cy + y), add(cx + x, cy - y), add(cx - x, cy - y);
        } else {
            add(cx + x, cy + y), add(cx - x, cy + y), add(cx + x, cy - y), add(cx - x, cy - y);
            add(cx + y, cy + x), add(cx - y, cy + x), add(cx + y, cy - x), add(cx - y, cy - x);
        }
    };
    // A circle that can fit the visible area is stepped from its start as always.
    if (r <= visible.w + visible.h) {
        // Example: r = 3 steps through (3,0), (3,1) and (2,2). At the next step x falls to 1,
        // which is below y = 3, so the loop stops.
        float x = r, y = 0.0f, err = 1.0f - r;
        while (true) {
            add_step(x, y);
            y += 1.0f;
            if (err < 0.0f) {
                if (x < y) break;
                err += 2.0f * y + 1.0f;
            } else {
                x -= 1.0f;
                if (x < y) break;
                err += 2.0f * (y - x) + 1.0f;
            }
        }
        return;
    }
    // A larger one only at the steps whose row or column offset can be seen. The step at offset
    // y has x = r − k for the least k with (r − k)² − (r − k) + y² < r², which is where the
    // stepping's error term would have brought it.
    const double r2 = static_cast<double>(r) * r;
    // Every point of a step has ±y either as its row offset or as its column offset. The four
    // ranges are the visible row offsets below and above the centre and the column offsets right
    // and left of it.
    struct Range {
        double low, high;
    };
    Range ranges[4] = {{top - static_cast<double>(cy), bottom - static_cast<double>(cy)},
                       {cy - static_cast<double>(bottom), cy - static_cast<double>(top)},
                       {left - static_cast<double>(cx), right - static_cast<double>(cx)},
                       {cx - static_cast<double>(right), cx - static_cast<double>(left)}};
    // Sorting by low bound makes y rise monotonically through the loop, so done can skip steps
    // that an earlier, overlapping range has already added.
    std::sort(std::begin(ranges), std::end(ranges),
              [](const Range& a, const Range& b) { return a.low < b.low; });
    // Caps the steps taken from one range at roughly the visible extent.
    const double most = static_cast<double>(visible.w) + visible.h + 2.0;
    double done = -1.0;
    for (const Range& range : ranges) {
        const double low = std::max(std::ceil(std::max(range.low, 0.0)), done + 1.0);
        const double high = std::min(std::floor(range.high), static_cast<double>(r));
        if (!(high >= low)) continue;
        const double count = std::min(high - low + 1.0, most);
        for (int i = 0; i < static_cast<int>(count); ++i) {
            const double y = low + i;
            const auto beyond = [&](double k) {
                const double u = r - k;
                return u * u - u + y * y - r2 >= 0.0;
            };
            // A closed-form estimate of k, solving u² − u + y² = r² for u = r − k. The loops below
            // correct it by up to four in each direction, to make up for floating-point rounding.
            double k = std::max(
                0.0, std::floor(r - 0.5 - std::sqrt(std::max(0.0, r2 - y * y + 0.25))) + 1.0);
            // Lowers k while k − 1 still meets the condition, so k ends as the least value that
            // does.
            for (int fix = 0; fix < 4 && k > 0.0 && !beyond(k - 1.0); ++fix) k -= 1.0;
            for (int fix = 0; fix < 4 && beyond(k); ++fix) k += 1.0;
            const float x = static_cast<float>(r - k), fy = static_cast<float>(y);
            // Since y only rises, every later step would also lie past the octant's end.
            if (x < fy) return;  // past the octant's end, where the stepping stops
            add_step(x, fy);
            done = y;
        }
    }
}

// Fills a disc as one-pixel-high spans centred on the rounded centre. Each row dy has a half width
// of floor(√(r² − dy²)); for r = 2, row 0 is 5 wide and row 1 is 3 wide.
void circle_spans(float cx, float cy, float r, const SDL_FRect& visible,
                  std::vector<SDL_FRect>& spans) {
    spans.clear();
    if (!std::isfinite(r) || !std::isfinite(cx) || !std::isfinite(cy)) return;
    // A negative radius gives first > last below, so no spans are made.
    const double n = std::trunc(static_cast<double>(r));
    const float rx = std::round(cx), ry = std::round(cy);
    const float left = std::floor(visible.x), right = std::ceil(visible.x + visible.w);
    // Only the rows that cross the visible area, so the work follows what can be seen.
    const double first = std::max(-n, std::floor(static_cast<double>(visible.y)) - ry);
    const double last =
        std::min(n, std::ceil(static_cast<double>(visible.y) + visible.h) - ry - 1.0);
    if (!(last >= first)) return;
    // Caps the rows at the visible height plus 2.
    const double rows = std::min(last - first + 1.0, static_cast<double>(visible.h) + 2.0);
    for (int i = 0; i < static_cast<int>(rows); ++i) {
        const float fdy = static_cast<float>(first + i);
        const float half = std::floor(std::sqrt(std::max(r * r - fdy * fdy, 0.0f)));
        // A span that lies inside the visible area is added as it is; the others are clipped to
        // the columns from left to right.
        if (rx - half >= left && rx + half + 1.0f <= right) {
            spans.push_back({rx - half, ry + fdy, 2.0f * half + 1.0f, 1.0f});
            continue;
        }
        const float x0 = std::max(rx - half, left), x1 = std::min(rx + half + 1.0f, right);
        if (x1 > x0) spans.push_back({x0, ry + fdy, x1 - x0, 1.0f});
    }
}

// Ear clipping on a ring of vertices linked through prev and next. An ear is a convex vertex whose
// triangle holds no other reflex vertex. Each ear is emitted and unlinked, and its neighbours'
// reflex flags are recomputed.
void triangulate(const std::vector<Vec2<float>>& p, std::vector<int>& indices) {
    static std::vector<int> prev, next;
    static std::vector<unsigned char> reflex;
    indices.clear();
    const int n = static_cast<int>(p.size());
    if (n < 3) return;

    // Each product of two floats is exact in double, so only the sum rounds.
    double area = 0.0;
    for (int i = 0; i < n; ++i) {
        const Vec2<float>& a = p[i];
        const Vec2<float>& b = p[(i + 1) % n];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
    }
    // The winding's sign. Convex corners are those whose orientation matches it; a zero area
    // counts as positive.
    const int sign = area * 0.5 < 0.0 ? -1 : 1;

    prev.resize(n);
    next.resize(n);
    reflex.resize(n);
    bool any_reflex = false;
    for (int i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
        reflex[i] = is_reflex(p, prev[i], i, next[i], sign);
        any_reflex = any_reflex || reflex[i];
    }

    int c = 0;
    // A convex polygon, or a triangle, skips clipping and goes straight to the fan at the end.
    if (any_reflex && n > 3) {
        int m = n, failures = 0;
        // Stops at three vertices, or once failures reaches m, meaning every remaining vertex was
        // tried without finding an ear. Whatever remains is then fanned.
        while (m > std::max(3, failures)) {
            if (reflex[c]) {
                ++failures;
                c = next[c];
                continue;
            }
            const int a = prev[c], b = next[c];
            bool blocked = false;
            // Only reflex vertices can lie inside an ear. Those equal to one of the ear's corners
            // are skipped, so repeated points do not block it.
            for (int q = next[b]; q != a; q = next[q]) {
                if (!reflex[q]) continue;
                if (same_point(p[q], p[a]) || same_point(p[q], p[c]) || same_point(p[q], p[b]))
                    continue;
                const int d1 = orientation(p[a], p[c], p[q]);
                const int d2 = orientation(p[c], p[b], p[q]);
                const int d3 = orientation(p[b], p[a], p[q]);
                const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
                const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
                // If q gives no mix of signs across the three edges, it lies inside the triangle
                // or on its border, which blocks the ear.
                if (!(negative && positive)) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) {
                ++failures;
                c = b;
                continue;
            }
            indices.insert(indices.end(), {a, c, b});
            next[a] = b;
            prev[b] = a;
            reflex[a] = is_reflex(p, prev[a], a, b, sign);
            reflex[b] = is_reflex(p, a, b, next[b], sign);
            --m;
            failures = 0;
            // Retries from the previous vertex, which may have just become an ear.
            c = a;
        }
    }

    // Fans from c over the remaining ring. A square 0 to 3 with c = 0 gives (0,1,2) and (0,2,3).
    for (int x = next[c], y = next[x]; y != c; x = y, y = next[y])
        indices.insert(indices.end(), {c, x, y});
}

std::size_t text_cache_size() { return text_cache.size(); }
std::size_t scaled_font_cache_size() { return scaled_fonts.size(); }

}  // namespace detail

void clear_color(Color color) {
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer) return;
    set_color(renderer, color);
    SDL_RenderClear(renderer);
}

void sprite(const std::shared_ptr<SDL_Texture>& texture, const Vec2<float>& position) {
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer) return;
    const SDL_FRect destination = at_own_size(texture, position);
    SDL_RenderTexture(renderer, texture.get(), nullptr, &destination);
}

void sprite_flip(const std::shared_ptr<SDL_Texture>& texture, const Vec2<float>& position,
                 bool flip_h, bool flip_v) {
    if (!display::get_renderer()) return;
    draw_rotated(texture, nullptr, at_own_size(texture, position), 0.0f, flip_mode(flip_h, flip_v));
}

void stretch_sprite(const std::shared_ptr<SDL_Texture>& texture, const Quad<float>& destination) {
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer) return;
    const SDL_FRect rect = to_rect(destination);
    SDL_RenderTexture(renderer, texture.get(), nullptr, &rect);
}

void rotate_sprite(const std::shared_ptr<SDL_Texture>& texture, const Vec2<float>& position,
                   float angle) {
    if (!display::get_renderer()) return;
    draw_rotated(texture, nullptr, at_own_size(texture, position), angle, SDL_FLIP_NONE);
}

void stretch_sprite_rotate(const std::shared_ptr<SDL_Texture>& texture,
                           const Quad<float>& destination, float angle, bool flip_h, bool flip_v) {
    draw_rotated(texture, nullptr, to_rect(destination), angle, flip_mode(flip_h, flip_v));
}

void stretch_sprite_blit(const std::shared_ptr<SDL_Texture>& texture, const Quad<float>& source,
                         const Quad<float>& destination) {
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer) return;
    const SDL_FRect src = to_rect(source), dst = to_rect(destination);
    SDL_RenderTexture(renderer, texture.get(), &src, &dst);
}

void stretch_sprite_rotate_blit(const std::shared_ptr<SDL_Texture>& texture,
                                const Quad<float>& source, const Quad<float>& destination,
                                float angle, bool flip_h, bool flip_v) {
    const SDL_FRect src = to_rect(source);
    draw_rotated(texture, &src, to_rect(destination), angle, flip_mode(flip_h, flip_v));
}

void point(const Vec2<float>& position, Color color) {
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer) return;
    set_color(renderer, color);
    SDL_RenderPoint(renderer, position.x, position.y);
}

void line(const Vec2<float>& start, const Vec2<float>& end, Color color) {
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer) return;
    set_color(renderer, color);
    SDL_RenderLine(renderer, start.x, start.y, end.x, end.y);
}

void rect(const Quad<float>& quad, Color color, float thickness) {
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer) return;
    set_color(renderer, color);
    const SDL_FRect r = to_rect(quad);
    if (thickness <= 1.0f) {
        SDL_RenderRect(renderer, &r);
        return;
    }
    // Clamps the thickness to half of each side, so the bands never overlap. For a 10×6 rectangle
    // with thickness 4, k = 3 and the side bands have zero height.
    const float k = std::min(r.h * 0.5f, std::min(r.w * 0.5f, thickness));
    const SDL_FRect bands[4] = {{r.x, r.y, r.w, k},
                                {r.x, r.y + r.h - k, r.w, k},
                                {r.x, r.y + k, k, r.h - 2.0f * k},
                                {r.x + r.w - k, r.y + k, k, r.h - 2.0f * k}};
    // Empty bands stay out of the call: a software renderer fills an empty rectangle as
    // one pixel, which would blend that row twice.
    SDL_FRect kept[4];
    int count = 0;
    for (const SDL_FRect& band : bands)
        if (band.w > 0.0f && band.h > 0.0f) kept[count++] = band;
    SDL_RenderFillRects(renderer, kept, count);
}

void rect_fill(const Quad<float>& quad, Color color) {
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer) return;
    set_color(renderer, color);
    const SDL_FRect r = to_rect(quad);
    SDL_RenderFillRect(renderer, &r);
}

void rect_fill_rotate(const Quad<float>& quad, float angle, Color color) {
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer) return;
    // Rotates by the angle in radians about the quad's centre.
    const float s = std::sin(angle), c = std::cos(angle);
    const float hw = quad.size.x * 0.5f, hh = quad.size.y * 0.5f;
    const float cx = quad.position.x + hw, cy = quad.position.y + hh;
    const SDL_FColor fc = to_fcolor(color);
    auto corner = [&](float lx, float ly) {
        return SDL_Vertex{{cx + lx * c - ly * s, cy + lx * s + ly * c}, fc, {0.0f, 0.0f}};
    };
    const SDL_Vertex vertices[4] = {corner(-hw, -hh), corner(hw, -hh), corner(hw, hh),
                                    corner(-hw, hh)};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, nullptr, vertices, 4, indices, 6);
}

void circle(const Vec2<float>& centre, float radius, Color color) {
    static std::vector<SDL_FPoint> points;
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer) return;
    set_color(renderer, color);
    detail::circle_points(centre.x, centre.y, radius, visible_area(renderer), points);
    SDL_RenderPoints(renderer, points.data(), static_cast<int>(points.size()));
}

void circle_fill(const Vec2<float>& centre, float radius, Color color) {
    static std::vector<SDL_FRect> spans;
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer) return;
    set_color(renderer, color);
    detail::circle_spans(centre.x, centre.y, radius, visible_area(renderer), spans);
    SDL_RenderFillRects(renderer, spans.data(), static_cast<int>(spans.size()));
}

void triangle_fill(const Vec2<float>& a, const Vec2<float>& b, const Vec2<float>& c, Color color) {
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer) return;
    const SDL_FColor fc = to_fcolor(color);
    const SDL_Vertex vertices[3] = {
        {{a.x, a.y}, fc, {0, 0}}, {{b.x, b.y}, fc, {0, 0}}, {{c.x, c.y}, fc, {0, 0}}};
    // With no index list, the three vertices form a single triangle.
    SDL_RenderGeometry(renderer, nullptr, vertices, 3, nullptr, 0);
}

void polygon(const std::vector<Vec2<float>>& points, Color color) {
    static std::vector<SDL_FPoint> line_points;
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer || points.size() < 2) return;
    line_points.clear();
    for (const Vec2<float>& p : points) line_points.push_back({p.x, p.y});
    // Repeats the first point, so the outline closes.
    line_points.push_back({points.front().x, points.front().y});
    set_color(renderer, color);
    SDL_RenderLines(renderer, line_points.data(), static_cast<int>(line_points.size()));
}

void polygon_fill(const std::vector<Vec2<float>>& points, Color color) {
    static std::vector<int> indices;
    static std::vector<SDL_Vertex> vertices;
    SDL_Renderer* renderer = display::get_renderer();
    // Fewer than three points have no area, so nothing is drawn.
    if (!renderer || points.size() < 3) return;
    detail::triangulate(points, indices);
    const SDL_FColor fc = to_fcolor(color);
    vertices.clear();
    for (const Vec2<float>& p : points) vertices.push_back({{p.x, p.y}, fc, {0.0f, 0.0f}});
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

void set_blend_mode(const std::shared_ptr<SDL_Texture>& texture, BlendMode mode) {
    SDL_SetTextureBlendMode(texture.get(), static_cast<SDL_BlendMode>(mode));
}

void set_alpha(const std::shared_ptr<SDL_Texture>& texture, float alpha) {
    SDL_SetTextureAlphaModFloat(texture.get(), alpha);
}

void set_tint(const std::shared_ptr<SDL_Texture>& texture, Color color) {
    SDL_SetTextureColorMod(texture.get(), color.r, color.g, color.b);
}

void set_scale_mode(const std::shared_ptr<SDL_Texture>& texture, ScaleMode mode) {
    SDL_SetTextureScaleMode(texture.get(), static_cast<SDL_ScaleMode>(mode));
}

void text(const std::shared_ptr<TTF_Font>& font, const std::string& text,
          const Vec2<float>& position, Color color, TextJustify justify) {
    SDL_Renderer* renderer = display::get_renderer();
    if (text.empty() || !font || !renderer) return;
    // A mono-hinted font is treated as a pixel font: no upscaled copy, nearest sampling.
    const bool pixel_font = TTF_GetFontHinting(font.get()) == TTF_HINTING_MONO;
    const std::uint32_t generation = TTF_GetFontGeneration(font.get());
    const std::uint32_t percent = scale_percent(renderer, pixel_font);

    // The lookup uses a view, so the caller's string is not copied on a hit.
    std::optional<CachedText> cached =
        text_cache.get(TextCacheKeyView{renderer, font.get(), text, generation, percent});
    if (!cached) {
        cached = render_text(renderer, font, text, generation, percent, pixel_font);
        if (!cached) return;
        // The owning key copies the text and shares the font.
        text_cache.put(TextCacheKey{renderer, font, text, generation, percent}, *cached);
    }

    float x = position.x;
    if (justify == TextJustify::CENTER)
        x -= cached->size.x / 2.0f;
    else if (justify == TextJustify::RIGHT)
        x -= cached->size.x;
    // Only the position is rounded, to whole logical pixels; the size keeps the fractional logical
    // value.
    const SDL_FRect destination{std::round(x), std::round(position.y), cached->size.x,
                                cached->size.y};
    SDL_Texture* texture = cached->texture.get();
    // The cached texture is white, so these mods give it the requested colour on every draw.
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_RenderTexture(renderer, texture, nullptr, &destination);
}

void text_shadow(const std::shared_ptr<TTF_Font>& font, const std::string& content,
                 const Vec2<float>& position, Color color, Color shadow, const Vec2<float>& offset,
                 TextJustify justify) {
    Color shade = shadow;
    // The shadow fades with the text: shadow alpha 128 with text alpha 128 gives 128·128/255 =
    // 64.25, truncated to 64.
    shade.a = static_cast<std::uint8_t>(
        std::trunc(static_cast<float>(shadow.a) * static_cast<float>(color.a) / 255.0f));
    // The shadow is drawn first, so the text covers it.
    text(font, content, {position.x + offset.x, position.y + offset.y}, shade, justify);
    text(font, content, position, color, justify);
}

void clear_text_cache() {
    text_cache.clear();
    scaled_fonts.clear();
}

}  // namespace yox::draw
