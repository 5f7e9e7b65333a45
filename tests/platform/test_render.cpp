/*
 * Drives the renderer calls of platform/sdl.h against real windows and judges the results by
 * reading pixels back. The Render fixture initialises video once per suite, and each test opens
 * its own window and renderer, which TearDown closes. Most tests draw into a small texture made
 * current by target(), read it with read_pixels() and inspect single pixels with pixel().
 * Table-driven cases cover primitives, geometry, blend modes, alpha and source rounding, letterbox
 * placement, the conversion of mouse coordinates, and the refusal of null, foreign and dead
 * handles with an error message. Two free helpers, the even-odd inside test and the edge distance,
 * judge polygon fills.
 */
#include "platform/sdl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Channels are plain ints, so the differences taken in near() cannot wrap as Uint8 would. The
// defaulted == compares all four channels, alpha included.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// Lets gtest print a colour as (r, g, b, a) in failure messages, as the blend check does.
std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_DestroySurface)>;

// Owns the read-back surface, so SDL_DestroySurface frees it on every path, ASSERT exits included.
// A failed read, such as a rectangle wholly outside the target, gives a null Surface, which tests
// compare against nullptr.
Surface read_pixels(SDL_Renderer* renderer, const SDL_Rect* rect = nullptr) {
    return {SDL_RenderReadPixels(renderer, rect), SDL_DestroySurface};
}

// Reads four bytes as r, g, b, a, the order of SDL_PIXELFORMAT_RGBA32, which the primitives test
// asserts. Rows advance by pitch rather than w × 4, since a row may carry padding; for x 2, y 1
// and pitch 256 the bytes start at 256 + 8.
Rgba pixel(const SDL_Surface* surface, int x, int y) {
    const auto* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Compares red, green and blue within the tolerance and ignores alpha, which is why the blend
// table can put 0 in its alpha column.
bool near(const Rgba& a, const Rgba& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Dark blue with full alpha, far from ink in every colour channel, so a blank pixel cannot pass
// for an inked one.
constexpr Rgba clear_colour{0, 0, 64, 255};
// Opaque red; tests that draw with 255, 0, 0, 255 directly also compare against this value.
constexpr Rgba ink{255, 0, 0, 255};

class Render : public ::testing::Test {
protected:
    // Video is initialised once for the whole suite and shut down after its last test; windows and
    // renderers belong to each test.
    static void SetUpTestSuite() { ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }

    // Runs after each test, including one that stopped at a failed ASSERT, so no window or
    // renderer carries into the next test.
    void TearDown() override { close(); }

    // Destroys the renderer before the window it draws into, then nulls both. A second call, as
    // TearDown makes after a loop that already closed, then does nothing.
    void close() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
    }

    // Every window made here is resizable, which the resize test relies on; passing nullptr lets
    // the library choose the renderer driver.
    void open(int w, int h) {
        window = SDL_CreateWindow("render test", w, h, SDL_WINDOW_RESIZABLE);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer = SDL_CreateRenderer(window, nullptr);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
    }

    // All letterbox tables and mouse cases are computed for this 1024 × 768 logical size.
    void letterbox(int w, int h) {
        open(w, h);
        ASSERT_TRUE(SDL_SetRenderLogicalPresentation(renderer, 1024, 768,
                                                     SDL_LOGICAL_PRESENTATION_LETTERBOX));
    }

    // A target texture of this renderer, set and cleared to the given colour.
    SDL_Texture* target(int w, int h, Rgba colour = clear_colour) {
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
        EXPECT_NE(texture, nullptr) << SDL_GetError();
        // From here on, draws and read_pixels go to this texture until the target changes, so
        // after two calls to target() the newest texture is the one drawn into.
        EXPECT_TRUE(SDL_SetRenderTarget(renderer, texture)) << SDL_GetError();
        fill(colour);
        return texture;
    }

    // Leaves the draw colour at the fill colour, so callers must set ink again before drawing.
    void fill(Rgba colour) {
        SDL_SetRenderDrawColor(renderer, Uint8(colour.r), Uint8(colour.g), Uint8(colour.b),
                               Uint8(colour.a));
        EXPECT_TRUE(SDL_RenderClear(renderer));
    }

    // Null while nothing is open; close() checks these before destroying.
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// One primitive: draw issues the call and returns its result, inked lists pixels that must turn
// ink, and blank lists pixels that must keep the clear colour.
struct PrimitiveCase {
    const char* name;
    std::function<bool(SDL_Renderer*)> draw;
    std::vector<SDL_Point> inked;
    std::vector<SDL_Point> blank;
};

TEST_F(Render, PrimitivesLandOnTheirPixelsInATarget) {
    const std::vector<PrimitiveCase> cases = {
        {"fill rect",
         [](SDL_Renderer* r) {
             // Covers columns 10 to 29 and rows 10 to 14, so (29, 14) is the last inked pixel, and
             // (30, 10) and (10, 15) lie just past it.
             const SDL_FRect rect{10, 10, 20, 5};
             return SDL_RenderFillRect(r, &rect);
         },
         {{10, 10}, {29, 14}},
         {{9, 10}, {30, 10}, {10, 15}, {10, 9}}},
        {"fill rects",
         [](SDL_Renderer* r) {
             // The second rectangle is one row high, covering columns 40 to 42 of row 40 only, so
             // (40, 41) stays blank.
             const SDL_FRect rects[] = {{0, 0, 2, 2}, {40, 40, 3, 1}};
             return SDL_RenderFillRects(r, rects, 2);
         },
         {{1, 1}, {42, 40}},
         {{2, 2}, {43, 40}, {40, 41}}},
        {"zero-width fill, as an empty gauge draws",
         [](SDL_Renderer* r) {
             // A zero width or height still inks one line of pixels: column 50 over rows 20 to 24,
             // and row 20 over columns 54 to 56. (51, 20) and (54, 21) stay blank.
             const SDL_FRect rects[] = {{50, 20, 0, 5}, {54, 20, 3, 0}};
             return SDL_RenderFillRects(r, rects, 2);
         },
         {{50, 20}, {50, 24}, {54, 20}, {56, 20}},
         {{51, 20}, {50, 25}, {54, 21}, {57, 20}}},
        {"line",
         [](SDL_Renderer* r) { return SDL_RenderLine(r, 5, 40, 20, 40); },
         {{5, 40}, {12, 40}, {20, 40}},
         {{4, 40}, {21, 40}, {12, 41}, {12, 39}}},
        {"lines",
         [](SDL_Renderer* r) {
             // Two joined segments: along row 60 from column 0 to 10, then up column 10 to row 50.
             // (9, 55) and (11, 55) straddle the upright segment and stay blank.
             const SDL_FPoint strip[] = {{0, 60}, {10, 60}, {10, 50}};
             return SDL_RenderLines(r, strip, 3);
         },
         {{0, 60}, {10, 55}, {10, 50}},
         {{11, 55}, {5, 59}, {9, 55}}},
        {"point",
         [](SDL_Renderer* r) { return SDL_RenderPoint(r, 50, 50); },
         {{50, 50}},
         {{49, 50}, {51, 50}, {50, 49}, {50, 51}}},
        {"points",
         [](SDL_Renderer* r) {
             // The blank pixel between the two points shows that each point inks exactly one
             // pixel.
             const SDL_FPoint points[] = {{1, 62}, {3, 62}};
             return SDL_RenderPoints(r, points, 2);
         },
         {{1, 62}, {3, 62}},
         {{2, 62}}},
        {"rect outline",
         [](SDL_Renderer* r) {
             // The outline runs along columns and rows 30 and 39 only; (31, 31) just inside and
             // (40, 40) just outside stay blank.
             const SDL_FRect rect{30, 30, 10, 10};
             return SDL_RenderRect(r, &rect);
         },
         {{30, 30}, {39, 30}, {30, 39}, {39, 39}, {35, 30}},
         {{35, 35}, {31, 31}, {40, 40}}},
    };
    // The window is larger than the canvas; every read below comes from the 64 × 64 target, which
    // the width check confirms.
    open(320, 240);
    SDL_Texture* canvas = target(64, 64);
    for (const PrimitiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly cleared canvas. fill() leaves the clear colour as the
        // draw colour, hence the ink set next.
        fill(clear_colour);
        SDL_SetRenderDrawColor(renderer, Uint8(ink.r), Uint8(ink.g), Uint8(ink.b), Uint8(ink.a));
        ASSERT_TRUE(c.draw(renderer)) << SDL_GetError();
        Surface pixels = read_pixels(renderer);
        ASSERT_NE(pixels, nullptr) << SDL_GetError();
        ASSERT_EQ(pixels->w, 64);
        // The texture was made as RGBA8888, yet the read-back is expected in RGBA32, the byte
        // order pixel() relies on.
        ASSERT_EQ(pixels->format, SDL_PIXELFORMAT_RGBA32);
        for (SDL_Point p : c.inked)
            EXPECT_EQ(pixel(pixels.get(), p.x, p.y), ink) << p.x << "," << p.y;
        for (SDL_Point p : c.blank)
            EXPECT_EQ(pixel(pixels.get(), p.x, p.y), clear_colour) << p.x << "," << p.y;
    }
    SDL_DestroyTexture(canvas);
}

// Texture coordinates are zero; every caller of this helper draws without a texture.
SDL_Vertex vertex(float x, float y, SDL_FColor colour) { return {{x, y}, colour, {0, 0}}; }

TEST_F(Render, GeometryConvertsFloatColoursWithAndWithoutIndices) {
    open(320, 240);
    SDL_Texture* canvas = target(64, 64);

    // Channels out of 0..1 clamp; 0.5 rounds to 128.
    const SDL_FColor odd{0.5f, 1.5f, -0.25f, 1.0f};
    // The triangle covers the pixels with x + y below 64. At (5, 5), 0.5 must show as 128 (127.5
    // rounded), 1.5 clamped to 255 and -0.25 clamped to 0.
    const SDL_Vertex triangle[] = {vertex(0, 0, odd), vertex(64, 0, odd), vertex(0, 64, odd)};
    ASSERT_TRUE(SDL_RenderGeometry(renderer, nullptr, triangle, 3, nullptr, 0)) << SDL_GetError();

    const SDL_FColor blue{0, 0, 1, 1};
    const SDL_Vertex square[] = {vertex(32, 32, blue), vertex(64, 32, blue), vertex(64, 64, blue),
                                 vertex(32, 64, blue)};
    // Two triangles cover the square from 32 to 64: (0, 1, 2) takes the upper-right half, holding
    // (60, 40), and (0, 2, 3) the lower-left, holding (36, 60). The square starts where the first
    // triangle ends, at x + y = 64, so nothing overlaps, and (20, 50) lies in neither.
    const int indices[] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(SDL_RenderGeometry(renderer, nullptr, square, 4, indices, 6)) << SDL_GetError();

    Surface pixels = read_pixels(renderer);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixel(pixels.get(), 5, 5), (Rgba{128, 255, 0, 255}));
    EXPECT_EQ(pixel(pixels.get(), 60, 40), (Rgba{0, 0, 255, 255}));  // first triangle
    EXPECT_EQ(pixel(pixels.get(), 36, 60), (Rgba{0, 0, 255, 255}));  // second triangle
    EXPECT_EQ(pixel(pixels.get(), 20, 50), clear_colour);

    // Indices run from 0 to one less than the vertex count.
    struct IndexCase {
        int last;
        bool accepted;
    };
    // With four vertices, only 3 is a valid last index here; 4 and 7 run past the end and -1
    // before it, and each of these makes the whole call fail.
    for (const IndexCase& c :
         {IndexCase{3, true}, IndexCase{4, false}, IndexCase{7, false}, IndexCase{-1, false}}) {
        SCOPED_TRACE(c.last);
        const int triangle_indices[] = {0, 1, c.last};
        EXPECT_EQ(SDL_RenderGeometry(renderer, nullptr, square, 4, triangle_indices, 3),
                  c.accepted);
    }
    SDL_DestroyTexture(canvas);
}

// Even-odd rule: whether the point lies inside the closed outline.
bool inside(const std::vector<SDL_FPoint>& outline, float x, float y) {
    // Casts a ray from the point towards +x and toggles for each edge crossing it. The half-open
    // test (a.y > y) != (b.y > y) counts a vertex lying exactly on the ray's row once, not twice.
    // j starts at the last point, so the first edge closes the outline.
    bool in = false;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const SDL_FPoint a = outline[i], b = outline[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Distance from the point to the outline's nearest edge.
float edge_distance(const std::vector<SDL_FPoint>& outline, float x, float y) {
    // Starts far above any distance on the 100 × 100 canvas, so the first edge always replaces it.
    float best = 1e9f;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const SDL_FPoint a = outline[j], b = outline[i];
        const float dx = b.x - a.x, dy = b.y - a.y;
        // t is where the point projects onto the edge, as a fraction of the edge's length, clamped
        // so that points beyond an end measure to that vertex. For edge (10, 10)–(90, 10) and
        // point (50.5, 12.5), t is about 0.5 and the distance 2.5.
        const float t =
            std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
    }
    return best;
}

struct PolygonCase {
    const char* name;
    std::vector<SDL_FPoint> outline;
    std::vector<int> triangles;  // into the outline; empty: the same fan, as plain vertices
};

// Triangles that tile a polygon fill exactly its pixels (those whose centre is inside by the
// even-odd rule), whatever pairs of them look like to the renderer; pixels within half a
// pixel of an edge may go either way.
TEST_F(Render, TrianglesFillTheirPolygonByTheEvenOddRule) {
    // Each outline is listed in order around its boundary, as inside() and edge_distance() need.
    // The kite and the rectangle appear twice, so the indexed path and the plain vertex path are
    // checked on the same shape. The L and the arrow use triangles that are not all fanned from
    // vertex 0.
    const std::vector<PolygonCase> cases = {
        {"kite", {{50, 50}, {10, 30}, {50, 10}, {90, 50}}, {0, 1, 2, 0, 2, 3}},
        {"kite as plain vertices", {{50, 50}, {10, 30}, {50, 10}, {90, 50}}, {}},
        {"rectangle", {{10, 10}, {90, 10}, {90, 60}, {10, 60}}, {0, 1, 2, 0, 2, 3}},
        {"rectangle as plain vertices", {{10, 10}, {90, 10}, {90, 60}, {10, 60}}, {}},
        {"right trapezoid", {{10, 10}, {60, 10}, {90, 50}, {10, 50}}, {0, 1, 2, 0, 2, 3}},
        {"right triangle pair sharing a leg",
         {{10, 10}, {50, 10}, {90, 50}, {50, 50}},
         {0, 1, 3, 1, 2, 3}},
        {"L shape",
         {{10, 10}, {40, 10}, {40, 40}, {90, 40}, {90, 90}, {10, 90}},
         {0, 1, 2, 0, 2, 5, 2, 3, 4, 2, 4, 5}},
        {"arrow",
         {{50, 5}, {90, 45}, {65, 45}, {65, 95}, {35, 95}, {35, 45}, {10, 45}},
         {0, 1, 2, 0, 2, 5, 0, 5, 6, 2, 3, 4, 2, 4, 5}},
    };
    open(320, 240);
    // The size 100 × 100 matches the loops below, which visit every pixel of the canvas.
    SDL_Texture* canvas = target(100, 100);
    const SDL_FColor white{1, 1, 1, 1};
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.name);
        fill(clear_colour);
        std::vector<SDL_Vertex> vertices;
        for (SDL_FPoint p : c.outline) vertices.push_back(vertex(p.x, p.y, white));
        if (c.triangles.empty()) {
            std::vector<SDL_Vertex> plain;
            // Fans from vertex 0, so n outline points give n − 2 triangles. The four-point kite
            // becomes (0, 1, 2) and (0, 2, 3), the same triangles as its index list.
            for (std::size_t i = 1; i + 1 < vertices.size(); ++i)
                plain.insert(plain.end(), {vertices[0], vertices[i], vertices[i + 1]});
            ASSERT_TRUE(
                SDL_RenderGeometry(renderer, nullptr, plain.data(), int(plain.size()), nullptr, 0));
        } else {
            ASSERT_TRUE(SDL_RenderGeometry(renderer, nullptr, vertices.data(), int(vertices.size()),
                                           c.triangles.data(), int(c.triangles.size())));
        }
        Surface pixels = read_pixels(renderer);
        ASSERT_NE(pixels, nullptr);
        int wrong = 0, filled = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                // Each pixel is judged at its centre, the point the even-odd rule is tested at.
                const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
                // Only exact opaque white counts as lit; partly covered pixels along an edge are
                // left to the margin below.
                const bool lit = pixel(pixels.get(), x, y) == Rgba{255, 255, 255, 255};
                filled += lit;
                // The cut-off 0.75 exceeds 0.707, half a pixel's diagonal, the farthest a centre
                // can be from an edge that still touches its square. Any pixel an edge passes
                // through is therefore left out of the count.
                if (edge_distance(c.outline, cx, cy) > 0.75f && lit != inside(c.outline, cx, cy))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(filled, 0);
    }
    SDL_DestroyTexture(canvas);
}

struct BlendCase {
    SDL_BlendMode mode;
    Rgba expected;
};

// A white texture tinted (255, 128, 0) at alpha 0.5 over (100, 100, 200).
TEST_F(Render, TextureCopyAppliesColourAlphaAndBlendMode) {
    // Tint (255, 128, 0) at alpha 0.5 over (100, 100, 200). BLEND: 255 × 0.5 + 100 × 0.5 = 177.5 →
    // 178, 64 + 50 = 114, 0 + 100 = 100. ADD: 127.5 + 100 → 228, 64 + 100 = 164, 200. MOD
    // multiplies source by destination: 100, 128 × 100 / 255 ≈ 50, 0. MUL adds destination × (1 −
    // alpha) to that: 150, 100, 100. NONE copies the tint.
    const BlendCase cases[] = {
        {SDL_BLENDMODE_NONE, {255, 128, 0, 0}},  {SDL_BLENDMODE_BLEND, {178, 114, 100, 0}},
        {SDL_BLENDMODE_ADD, {228, 164, 200, 0}}, {SDL_BLENDMODE_MOD, {100, 50, 0, 0}},
        {SDL_BLENDMODE_MUL, {150, 100, 100, 0}},
    };
    open(320, 240);
    // Made first, so the canvas created next becomes the target and the white texture is only
    // drawn from.
    SDL_Texture* white = target(4, 4, {255, 255, 255, 255});
    SDL_Texture* canvas = target(8, 8);
    ASSERT_TRUE(SDL_SetTextureColorMod(white, 255, 128, 0));
    ASSERT_TRUE(SDL_SetTextureAlphaModFloat(white, 0.5f));
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // Restores the destination colour before each mode, since every case draws over the same
        // pixels.
        fill({100, 100, 200, 255});
        ASSERT_TRUE(SDL_SetTextureBlendMode(white, c.mode));
        SDL_BlendMode got;
        ASSERT_TRUE(SDL_GetTextureBlendMode(white, &got));
        EXPECT_EQ(got, c.mode);
        const SDL_FRect dst{0, 0, 4, 4};
        // Only the 4 × 4 corner is drawn, so (6, 6) outside it must keep the fill colour.
        ASSERT_TRUE(SDL_RenderTexture(renderer, white, nullptr, &dst)) << SDL_GetError();
        Surface pixels = read_pixels(renderer);
        ASSERT_NE(pixels, nullptr);
        const Rgba got_pixel = pixel(pixels.get(), 1, 1);
        EXPECT_TRUE(near(got_pixel, c.expected, 2)) << got_pixel << " want " << c.expected;
        EXPECT_EQ(pixel(pixels.get(), 6, 6), (Rgba{100, 100, 200, 255}));
    }
    SDL_DestroyTexture(canvas);
    SDL_DestroyTexture(white);
}

// The float is kept as given; SDL2 gets it as a rounded, clamped byte, which an unblended
// copy writes into the target's alpha.
TEST_F(Render, AlphaModFloatReachesSdl2AsARoundedClampedByte) {
    struct Case {
        float alpha;
        int byte;
    };
    // 0.3 × 255 = 76.5 rounds to 77, and 0.5 × 255 = 127.5 rounds to 128; 1.7 and -1.0 clamp to
    // 255 and 0.
    const Case cases[] = {{0.3f, 77}, {0.5f, 128}, {1.7f, 255}, {-1.0f, 0}, {1.0f, 255}};
    open(320, 240);
    SDL_Texture* white = target(2, 2, {255, 255, 255, 255});
    SDL_Texture* canvas = target(2, 2);
    // With no blending, the texture's alpha, as set by the alpha mod, is written straight into the
    // target's alpha byte, where the loop reads it.
    ASSERT_TRUE(SDL_SetTextureBlendMode(white, SDL_BLENDMODE_NONE));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        ASSERT_TRUE(SDL_SetTextureAlphaModFloat(white, c.alpha));
        float kept = 0;
        ASSERT_TRUE(SDL_GetTextureAlphaModFloat(white, &kept));
        EXPECT_EQ(kept, c.alpha);
        ASSERT_TRUE(SDL_RenderTexture(renderer, white, nullptr, nullptr));
        Surface pixels = read_pixels(renderer);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixel(pixels.get(), 0, 0).a, c.byte);
    }
    // A byte reads back as byte / 255, so 51 / 255 = 0.2.
    ASSERT_TRUE(SDL_SetTextureAlphaMod(white, 51));
    float kept = 0;
    ASSERT_TRUE(SDL_GetTextureAlphaModFloat(white, &kept));
    EXPECT_FLOAT_EQ(kept, 0.2f);
    SDL_DestroyTexture(canvas);
    SDL_DestroyTexture(white);
}

TEST_F(Render, RotatedCopyFlipsAndTurnsAboutTheCentre) {
    open(320, 240);
    // A 2 × 1 texture: red on the left, green on the right.
    SDL_Texture* pair = target(2, 1);
    // The pair texture is the current target here, so these points fill its two texels; target(8,
    // 8) below then switches drawing to the canvas.
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    SDL_RenderPoint(renderer, 0, 0);
    SDL_SetRenderDrawColor(renderer, 0, 255, 0, 255);
    SDL_RenderPoint(renderer, 1, 0);
    SDL_Texture* canvas = target(8, 8);
    // Copies texels unblended so the expected colours are exact.
    ASSERT_TRUE(SDL_SetTextureBlendMode(pair, SDL_BLENDMODE_NONE));

    // Each source texel stretches over 4 columns. Flipped, green fills columns 0 to 3 and red 4 to
    // 7, hence (1, 1) and (6, 1).
    const SDL_FRect dst{0, 0, 8, 4};
    ASSERT_TRUE(
        SDL_RenderTextureRotated(renderer, pair, nullptr, &dst, 0, nullptr, SDL_FLIP_HORIZONTAL));
    Surface flipped = read_pixels(renderer);
    EXPECT_EQ(pixel(flipped.get(), 1, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(flipped.get(), 6, 1), (Rgba{255, 0, 0, 255}));

    // A quarter turn clockwise of an 8 × 2 strip at rows 3..4 stands it up at columns 3..4:
    // the left (red) half goes to the top.
    fill(clear_colour);
    // Turning about the rectangle's centre (4, 4) maps an 8 × 2 block at rows 3 to 4 onto a 2 × 8
    // block at columns 3 to 4. Red ends in rows 0 to 3 and green in rows 4 to 7, while (0, 3), now
    // outside, stays clear.
    const SDL_FRect strip{0, 3, 8, 2};
    ASSERT_TRUE(
        SDL_RenderTextureRotated(renderer, pair, nullptr, &strip, 90.0, nullptr, SDL_FLIP_NONE));
    Surface turned = read_pixels(renderer);
    EXPECT_EQ(pixel(turned.get(), 3, 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(turned.get(), 4, 6), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(turned.get(), 0, 3), clear_colour);

    // A source rectangle picks the texel; fractions round to the nearest edge.
    fill(clear_colour);
    // Edges 0.9 and 2.1 round to 1 and 2, picking only the green texel, which a null destination
    // stretches over the whole 8 × 8 canvas.
    const SDL_FRect right_texel{0.9f, 0, 1.2f, 1};
    ASSERT_TRUE(SDL_RenderTexture(renderer, pair, &right_texel, nullptr));
    Surface picked = read_pixels(renderer);
    EXPECT_EQ(pixel(picked.get(), 0, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(picked.get(), 7, 7), (Rgba{0, 255, 0, 255}));
    SDL_DestroyTexture(canvas);
    SDL_DestroyTexture(pair);
}

struct SourceCase {
    SDL_FRect src;
    SDL_Point first, last;  // the texels the copy starts and ends with
};

// SDL2 copies whole texels: each edge of a fractional source rounds to the nearest one, rows
// as well as columns.
TEST_F(Render, FractionalSourceRectanglesRoundEachEdge) {
    // For {1.4, 2.5, 1.2, 1.4}, columns run from 1.4 → 1 to 2.6 → 3, giving texels 1 and 2. Rows
    // run from 2.5 → 3 to 3.9 → 4, giving row 3 only, so the copy starts at (1, 3) and ends at (2,
    // 3). Half a texel rounds up, as 2.5 shows.
    const SourceCase cases[] = {
        {{0.9f, 0, 1.2f, 1}, {1, 0}, {1, 0}},       {{0, 0.6f, 1, 1}, {0, 1}, {0, 1}},
        {{1.4f, 2.5f, 1.2f, 1.4f}, {1, 3}, {2, 3}}, {{0.2f, 0.4f, 2.6f, 2.2f}, {0, 0}, {2, 2}},
        {{2.5f, 1.2f, 1.4f, 0.6f}, {3, 1}, {3, 1}},
    };
    open(320, 240);
    SDL_Texture* texels = target(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Each texel gets its own colour, red 60 × x + 10 and green 60 × y + 10, from (10, 10)
            // up to (190, 190), so a pixel names the texel it came from.
            SDL_SetRenderDrawColor(renderer, Uint8(60 * x + 10), Uint8(60 * y + 10), 0, 255);
            SDL_RenderPoint(renderer, float(x), float(y));
        }
    ASSERT_TRUE(SDL_SetTextureBlendMode(texels, SDL_BLENDMODE_NONE));
    // Nearest sampling keeps stretched texels at their exact colours; linear sampling would mix
    // neighbours at the corners checked below.
    ASSERT_TRUE(SDL_SetTextureScaleMode(texels, SDL_SCALEMODE_NEAREST));
    SDL_Texture* canvas = target(8, 8);
    // Maps an expected texel back to the colour drawn into it.
    const auto texel = [](SDL_Point p) { return Rgba{60 * p.x + 10, 60 * p.y + 10, 0, 255}; };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.src.x) + "," + std::to_string(c.src.y) + " " +
                     std::to_string(c.src.w) + "x" + std::to_string(c.src.h));
        fill(clear_colour);
        ASSERT_TRUE(SDL_RenderTexture(renderer, texels, &c.src, nullptr));
        Surface pixels = read_pixels(renderer);
        ASSERT_NE(pixels, nullptr);
        // With a null destination the copy fills the 8 × 8 canvas, so (0, 0) shows the first texel
        // taken and (7, 7) the last.
        EXPECT_EQ(pixel(pixels.get(), 0, 0), texel(c.first));
        EXPECT_EQ(pixel(pixels.get(), 7, 7), texel(c.last));
    }
    SDL_DestroyTexture(canvas);
    SDL_DestroyTexture(texels);
}

TEST_F(Render, TextureKeepsSizeAndSettings) {
    open(320, 240);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 33, 17);
    ASSERT_NE(texture, nullptr) << SDL_GetError();
    float w = 0, h = 0;
    ASSERT_TRUE(SDL_GetTextureSize(texture, &w, &h));
    EXPECT_EQ(w, 33.0f);
    EXPECT_EQ(h, 17.0f);

    SDL_ScaleMode scale;
    ASSERT_TRUE(SDL_GetTextureScaleMode(texture, &scale));
    EXPECT_EQ(scale, SDL_SCALEMODE_LINEAR);  // SDL3's default
    ASSERT_TRUE(SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST));
    ASSERT_TRUE(SDL_GetTextureScaleMode(texture, &scale));
    EXPECT_EQ(scale, SDL_SCALEMODE_NEAREST);
    EXPECT_FALSE(SDL_SetTextureScaleMode(texture, static_cast<SDL_ScaleMode>(2)));

    ASSERT_TRUE(SDL_SetTextureColorMod(texture, 1, 2, 3));
    Uint8 r = 0, g = 0, b = 0;
    ASSERT_TRUE(SDL_GetTextureColorMod(texture, &r, &g, &b));
    EXPECT_EQ((Rgba{r, g, b, 0}), (Rgba{1, 2, 3, 0}));

    SDL_Surface* surface = SDL_CreateSurface(5, 3, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Texture* from_surface = SDL_CreateTextureFromSurface(renderer, surface);
    // The surface is freed before the texture is used, so the texture must not depend on it.
    SDL_DestroySurface(surface);
    ASSERT_NE(from_surface, nullptr) << SDL_GetError();
    ASSERT_TRUE(SDL_GetTextureSize(from_surface, &w, &h));
    EXPECT_EQ(w, 5.0f);
    EXPECT_EQ(h, 3.0f);
    // A texture made from a surface has no target access, so it cannot become the render target.
    EXPECT_FALSE(SDL_SetRenderTarget(renderer, from_surface));  // not a target texture

    // A texture of zero width is refused.
    EXPECT_EQ(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 0, 4),
              nullptr);
    SDL_DestroyTexture(from_surface);
    SDL_DestroyTexture(texture);
}

TEST_F(Render, DestroyingTheTargetTextureFallsBackToTheWindow) {
    open(320, 240);
    SDL_Texture* texture = target(8, 8);
    ASSERT_EQ(SDL_GetRenderTarget(renderer), texture);
    // Destroying the current target sets the target back to the window, whose 320 × 240 then
    // becomes the current output size.
    SDL_DestroyTexture(texture);
    EXPECT_EQ(SDL_GetRenderTarget(renderer), nullptr);
    int w = 0, h = 0;
    ASSERT_TRUE(SDL_GetCurrentRenderOutputSize(renderer, &w, &h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
}

TEST_F(Render, TexturesOfAnotherRendererAreRefused) {
    open(320, 240);
    // A second window and renderer, whose texture is then offered to the first renderer.
    SDL_Window* other_window = SDL_CreateWindow("other", 64, 64, 0);
    ASSERT_NE(other_window, nullptr);
    SDL_Renderer* other = SDL_CreateRenderer(other_window, nullptr);
    ASSERT_NE(other, nullptr);
    SDL_Texture* foreign =
        SDL_CreateTexture(other, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
    ASSERT_NE(foreign, nullptr);
    const SDL_Vertex triangle[] = {vertex(0, 0, {1, 1, 1, 1}), vertex(4, 0, {1, 1, 1, 1}),
                                   vertex(0, 4, {1, 1, 1, 1})};

    // Each call passes the other renderer's texture to this one; each must fail with an error that
    // mentions the renderer.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"texture", [&] { return SDL_RenderTexture(renderer, foreign, nullptr, nullptr); }},
        {"rotated",
         [&] {
             return SDL_RenderTextureRotated(renderer, foreign, nullptr, nullptr, 0, nullptr,
                                             SDL_FLIP_NONE);
         }},
        {"target", [&] { return SDL_SetRenderTarget(renderer, foreign); }},
        {"geometry",
         [&] { return SDL_RenderGeometry(renderer, foreign, triangle, 3, nullptr, 0); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // Clearing the error first means the text found below comes from this call.
        SDL_SetError("");
        EXPECT_FALSE(call());
        EXPECT_NE(std::string(SDL_GetError()).find("renderer"), std::string::npos);
    }
    // The refused SetRenderTarget left the window as the target.
    EXPECT_EQ(SDL_GetRenderTarget(renderer), nullptr);
    // The window renderer still draws and the foreign texture still works where it belongs.
    EXPECT_TRUE(SDL_RenderTexture(other, foreign, nullptr, nullptr));
    SDL_DestroyRenderer(other);  // takes the foreign texture with it
    SDL_DestroyWindow(other_window);
}

// A texture outlived by its renderer is a dead handle: refused by every call (and never
// followed into freed memory), and destroying it frees only the handle.
TEST_F(Render, TexturesOfADestroyedRendererAreDeadHandles) {
    open(320, 240);
    SDL_Window* other_window = SDL_CreateWindow("other", 64, 64, 0);
    ASSERT_NE(other_window, nullptr);
    SDL_Renderer* other = SDL_CreateRenderer(other_window, nullptr);
    ASSERT_NE(other, nullptr);
    SDL_Texture* dead =
        SDL_CreateTexture(other, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
    ASSERT_NE(dead, nullptr);
    // The renderer and window go before the texture, leaving dead as a handle whose renderer no
    // longer exists.
    SDL_DestroyRenderer(other);
    SDL_DestroyWindow(other_window);

    float w = 0, h = 0, alpha = 0;
    Uint8 r, g, b;
    SDL_BlendMode blend;
    SDL_ScaleMode scale;
    const SDL_Vertex triangle[] = {vertex(0, 0, {1, 1, 1, 1}), vertex(4, 0, {1, 1, 1, 1}),
                                   vertex(0, 4, {1, 1, 1, 1})};
    // Every texture call, getters included, must fail with an error that mentions the texture,
    // unlike the foreign case, whose error mentions the renderer.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"size", [&] { return SDL_GetTextureSize(dead, &w, &h); }},
        {"set colour", [&] { return SDL_SetTextureColorMod(dead, 1, 2, 3); }},
        {"get colour", [&] { return SDL_GetTextureColorMod(dead, &r, &g, &b); }},
        {"set alpha", [&] { return SDL_SetTextureAlphaMod(dead, 9); }},
        {"set alpha float", [&] { return SDL_SetTextureAlphaModFloat(dead, 0.5f); }},
        {"get alpha", [&] { return SDL_GetTextureAlphaModFloat(dead, &alpha); }},
        {"set blend", [&] { return SDL_SetTextureBlendMode(dead, SDL_BLENDMODE_ADD); }},
        {"get blend", [&] { return SDL_GetTextureBlendMode(dead, &blend); }},
        {"set scale", [&] { return SDL_SetTextureScaleMode(dead, SDL_SCALEMODE_NEAREST); }},
        {"get scale", [&] { return SDL_GetTextureScaleMode(dead, &scale); }},
        {"copy", [&] { return SDL_RenderTexture(renderer, dead, nullptr, nullptr); }},
        {"rotated",
         [&] {
             return SDL_RenderTextureRotated(renderer, dead, nullptr, nullptr, 0, nullptr,
                                             SDL_FLIP_NONE);
         }},
        {"target", [&] { return SDL_SetRenderTarget(renderer, dead); }},
        {"geometry", [&] { return SDL_RenderGeometry(renderer, dead, triangle, 3, nullptr, 0); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        SDL_SetError("");
        EXPECT_FALSE(call());
        EXPECT_NE(std::string(SDL_GetError()).find("texture"), std::string::npos);
    }
    EXPECT_EQ(SDL_GetRenderTarget(renderer), nullptr);
    SDL_DestroyTexture(dead);
    // The live renderer is untouched.
    SDL_Texture* canvas = target(4, 4, ink);
    Surface pixels = read_pixels(renderer);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixel(pixels.get(), 2, 2), ink);
    SDL_DestroyTexture(canvas);
}

struct LetterboxCase {
    int window_w, window_h;
    SDL_Rect area;  // where the 1024 × 768 logical area lands, in window pixels
};

// 1300 × 700: the height limits, so 1024 × 700 / 768 ≈ 933.3 gives a width of 933, and the spare
// 367 splits as 183 on the left. 1024 × 1001: the width limits at scale 1, giving height 768, and
// the spare 233 gives 116 above. 2048 × 1536 is exactly 2×, with no bars.
const LetterboxCase letterbox_cases[] = {
    {2048, 1536, {0, 0, 2048, 1536}},   // exact 2×
    {1300, 700, {183, 0, 933, 700}},    // pillarbox, odd spare width
    {1024, 1001, {0, 116, 1024, 768}},  // letterbox, odd spare height
};

// Logical (0, 0, 1024, 768) must cover exactly the area and leave the bars alone.
void expect_area(const SDL_Surface* pixels, const SDL_Rect& area, Rgba inside, Rgba bars) {
    // right and bottom are the last pixels inside the area, both inclusive.
    const int right = area.x + area.w - 1, bottom = area.y + area.h - 1;
    EXPECT_EQ(pixel(pixels, area.x, area.y), inside);
    EXPECT_EQ(pixel(pixels, right, bottom), inside);
    EXPECT_EQ(pixel(pixels, right, area.y), inside);
    EXPECT_EQ(pixel(pixels, area.x, bottom), inside);
    // Each bar check runs only when a bar exists on that side, which keeps reads inside the window
    // in the exact 2× case.
    if (area.x > 0) {
        EXPECT_EQ(pixel(pixels, area.x - 1, area.y), bars);
    }
    if (right + 1 < pixels->w) {
        EXPECT_EQ(pixel(pixels, right + 1, bottom), bars);
    }
    if (area.y > 0) {
        EXPECT_EQ(pixel(pixels, area.x, area.y - 1), bars);
    }
    if (bottom + 1 < pixels->h) {
        EXPECT_EQ(pixel(pixels, right, bottom + 1), bars);
    }
}

TEST_F(Render, LetterboxPlacesTheLogicalAreaAsSdl3Does) {
    for (const LetterboxCase& c : letterbox_cases) {
        SCOPED_TRACE(std::to_string(c.window_w) + "x" + std::to_string(c.window_h));
        // Each case opens its own window; close() at the end of the loop frees it before the next
        // case.
        letterbox(c.window_w, c.window_h);
        fill({0, 0, 0, 255});
        SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
        // Fills the whole logical area, which must land exactly on the table's area.
        const SDL_FRect all{0, 0, 1024, 768};
        ASSERT_TRUE(SDL_RenderFillRect(renderer, &all));
        // Drawing up to the logical area's edge from outside stays out of the bars.
        const SDL_FRect beyond[] = {{-50, -50, 50, 2000},
                                    {-50, -50, 2000, 50},
                                    {1024, -50, 50, 2000},
                                    {-50, 768, 2000, 50}};
        // Each rectangle starts outside the logical area and is clipped at its edge, so the bars
        // must stay black.
        ASSERT_TRUE(SDL_RenderFillRects(renderer, beyond, 4));
        Surface pixels = read_pixels(renderer);
        ASSERT_NE(pixels, nullptr) << SDL_GetError();
        EXPECT_EQ(pixels->w, c.window_w);  // the whole window, bars included
        EXPECT_EQ(pixels->h, c.window_h);
        expect_area(pixels.get(), c.area, {255, 0, 0, 255}, {0, 0, 0, 255});

        // A logical pixel one step in from the corner lands one scale step in.
        fill({0, 0, 0, 255});
        SDL_SetRenderDrawColor(renderer, 0, 255, 0, 255);
        // The last logical pixel must land on the area's last window pixel: (1115, 699) for 1300 ×
        // 700, and (2047, 1535) at 2×.
        const SDL_FRect corner{1023, 767, 1, 1};
        ASSERT_TRUE(SDL_RenderFillRect(renderer, &corner));
        Surface corner_pixels = read_pixels(renderer);
        EXPECT_EQ(pixel(corner_pixels.get(), c.area.x + c.area.w - 1, c.area.y + c.area.h - 1),
                  (Rgba{0, 255, 0, 255}));

        // Clearing reaches the bars too.
        fill({9, 9, 9, 255});
        Surface cleared = read_pixels(renderer);
        // The cleared colour reaches both window corners, which lie in bars in the 1300 × 700 and
        // 1024 × 1001 cases.
        EXPECT_EQ(pixel(cleared.get(), 0, 0), (Rgba{9, 9, 9, 255}));
        EXPECT_EQ(pixel(cleared.get(), c.window_w - 1, c.window_h - 1), (Rgba{9, 9, 9, 255}));
        close();
    }
}

TEST_F(Render, LetterboxFollowsTheWindowSize) {
    letterbox(2048, 1536);
    const auto draw_all = [this] {
        fill({0, 0, 0, 255});
        SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
        const SDL_FRect all{0, 0, 1024, 768};
        EXPECT_TRUE(SDL_RenderFillRect(renderer, &all));
        return read_pixels(renderer);
    };
    Surface first = draw_all();
    ASSERT_NE(first, nullptr);
    expect_area(first.get(), {0, 0, 2048, 1536}, {255, 0, 0, 255}, {0, 0, 0, 255});

    // After the resize, the area must match the table's 1300 × 700 case.
    ASSERT_TRUE(SDL_SetWindowSize(window, 1300, 700));
    Surface shrunk = draw_all();
    ASSERT_NE(shrunk, nullptr);
    ASSERT_EQ(shrunk->w, 1300);
    expect_area(shrunk.get(), {183, 0, 933, 700}, {255, 0, 0, 255}, {0, 0, 0, 255});

    // Away and back between two frames: SDL2 reset its viewport, yet the size looks unchanged.
    ASSERT_TRUE(SDL_SetWindowSize(window, 800, 600));
    // The second resize restores the size last drawn at, so the area must still be worked out
    // afresh for the next frame.
    ASSERT_TRUE(SDL_SetWindowSize(window, 1300, 700));
    Surface back = draw_all();
    ASSERT_NE(back, nullptr);
    expect_area(back.get(), {183, 0, 933, 700}, {255, 0, 0, 255}, {0, 0, 0, 255});
}

TEST_F(Render, TargetsDrawInTheirOwnPixelsAndTheWindowKeepsItsLetterbox) {
    letterbox(1300, 700);
    int w = 0, h = 0;
    // Setting a target changes what GetCurrentRenderOutputSize and the presentation report, but
    // not what GetRenderOutputSize reports.
    SDL_Texture* canvas = target(64, 64);
    ASSERT_TRUE(SDL_GetRenderOutputSize(renderer, &w, &h));
    EXPECT_EQ(w, 1300);  // the window's, whatever the target
    EXPECT_EQ(h, 700);
    ASSERT_TRUE(SDL_GetCurrentRenderOutputSize(renderer, &w, &h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    SDL_RendererLogicalPresentation mode;
    ASSERT_TRUE(SDL_GetRenderLogicalPresentation(renderer, &w, &h, &mode));
    // Presentation reads as disabled while a target is set; it reads as letterbox again once the
    // window is the target.
    EXPECT_EQ(mode, SDL_LOGICAL_PRESENTATION_DISABLED);

    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    const SDL_FRect ten{0, 0, 10, 10};
    ASSERT_TRUE(SDL_RenderFillRect(renderer, &ten));
    Surface in_target = read_pixels(renderer);
    ASSERT_NE(in_target, nullptr);
    EXPECT_EQ(in_target->w, 64);
    // (9, 9) is the last pixel of the 10 × 10 fill and (10, 10) the first pixel past it.
    EXPECT_EQ(pixel(in_target.get(), 9, 9), ink);
    EXPECT_EQ(pixel(in_target.get(), 10, 10), clear_colour);
    const SDL_Rect part{60, 60, 10, 10};  // clipped to the target
    Surface corner = read_pixels(renderer, &part);
    ASSERT_NE(corner, nullptr);
    // Columns 60 to 69, clipped to the 64-wide target, leave 60 to 63, which is four pixels.
    EXPECT_EQ(corner->w, 4);
    const SDL_Rect outside{100, 100, 4, 4};
    // A rectangle wholly outside the target reads back as null.
    EXPECT_EQ(read_pixels(renderer, &outside), nullptr);

    ASSERT_TRUE(SDL_SetRenderTarget(renderer, nullptr));
    ASSERT_TRUE(SDL_GetRenderLogicalPresentation(renderer, &w, &h, &mode));
    EXPECT_EQ(mode, SDL_LOGICAL_PRESENTATION_LETTERBOX);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    fill({0, 0, 0, 255});
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    const SDL_FRect all{0, 0, 1024, 768};
    ASSERT_TRUE(SDL_RenderFillRect(renderer, &all));
    // The target's texture drawn at logical size lands in the window's letterbox.
    ASSERT_TRUE(SDL_RenderTexture(renderer, canvas, nullptr, &all));
    Surface window_pixels = read_pixels(renderer);
    ASSERT_NE(window_pixels, nullptr);
    // The canvas spans columns 183 to 1115. Its red top-left square is about 10 × 933 / 1024 ≈ 9
    // window pixels wide, so (183, 0) is red, while (182, 0) lies in the left bar.
    EXPECT_EQ(pixel(window_pixels.get(), 182, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel(window_pixels.get(), 183, 0), ink);
    // (1115, 699) shows the canvas's clear colour at its bottom-right corner, and (1116, 699) is
    // already in the right bar.
    EXPECT_EQ(pixel(window_pixels.get(), 1115, 699), (Rgba{0, 0, 64, 255}));
    EXPECT_EQ(pixel(window_pixels.get(), 1116, 699), (Rgba{0, 0, 0, 255}));
    ASSERT_TRUE(SDL_GetRenderOutputSize(renderer, &w, &h));
    EXPECT_EQ(w, 1300);
    SDL_DestroyTexture(canvas);
}

TEST_F(Render, OutputSizeIgnoresTheTarget) {
    letterbox(2048, 1536);
    SDL_Texture* canvas = target(1024, 768);
    int w = 0, h = 0;
    ASSERT_TRUE(SDL_GetRenderOutputSize(renderer, &w, &h));
    EXPECT_EQ(w, 2048);
    EXPECT_EQ(h, 1536);
    ASSERT_TRUE(SDL_GetCurrentRenderOutputSize(renderer, &w, &h));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // Changing the presentation while a target is set is refused.
    EXPECT_FALSE(
        SDL_SetRenderLogicalPresentation(renderer, 10, 10, SDL_LOGICAL_PRESENTATION_LETTERBOX));
    SDL_DestroyTexture(canvas);
}

// at and rel are in window pixels; logical and logical_rel are what conversion must give.
struct MouseCase {
    int window_w, window_h;
    SDL_FPoint at, logical;
    SDL_FPoint rel, logical_rel;
};

// 1300 × 700 scales by 933 / 1024 across and 700 / 768 down, so (183, 0) maps to (0, 0), (1116,
// 700) to (1024, 768), and a move of 93.3 × 70 to 102.4 × 76.8. At 2× every value halves. In the
// 1024 × 1001 bar, (512, 0) lies 116 above the area and gives -116.
const MouseCase mouse_cases[] = {
    {2048, 1536, {1001, 601}, {500.5f, 300.5f}, {5, 3}, {2.5f, 1.5f}},
    {1300, 700, {183, 0}, {0, 0}, {93.3f, 70}, {102.4f, 76.8f}},
    {1300, 700, {1116, 700}, {1024, 768}, {-9.33f, 0}, {-10.24f, 0}},
    {1024, 1001, {0, 116}, {0, 0}, {1, 1}, {1, 1}},
    {1024, 1001, {512, 0}, {512, -116}, {0, 0}, {0, 0}},  // in the bar: outside, unclamped
};

TEST_F(Render, MouseEventsConvertOnceToLogicalFloats) {
    for (const MouseCase& c : mouse_cases) {
        SCOPED_TRACE(std::to_string(c.window_w) + "x" + std::to_string(c.window_h) + " at " +
                     std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        letterbox(c.window_w, c.window_h);
        const SDL_WindowID id = SDL_GetWindowID(window);

        SDL_Event motion{};
        motion.type = SDL_EVENT_MOUSE_MOTION;
        motion.motion.windowID = id;
        motion.motion.x = c.at.x;
        motion.motion.y = c.at.y;
        motion.motion.xrel = c.rel.x;
        motion.motion.yrel = c.rel.y;
        // Each event type keeps its position in different fields. Motion also carries a relative
        // move, which is scaled without the bar offset.
        ASSERT_TRUE(SDL_ConvertEventToRenderCoordinates(renderer, &motion));
        EXPECT_NEAR(motion.motion.x, c.logical.x, 1e-3);
        EXPECT_NEAR(motion.motion.y, c.logical.y, 1e-3);
        EXPECT_NEAR(motion.motion.xrel, c.logical_rel.x, 1e-3);
        EXPECT_NEAR(motion.motion.yrel, c.logical_rel.y, 1e-3);

        SDL_Event button{};
        button.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
        button.button.windowID = id;
        button.button.x = c.at.x;
        button.button.y = c.at.y;
        ASSERT_TRUE(SDL_ConvertEventToRenderCoordinates(renderer, &button));
        EXPECT_NEAR(button.button.x, c.logical.x, 1e-3);
        EXPECT_NEAR(button.button.y, c.logical.y, 1e-3);

        SDL_Event wheel{};
        wheel.type = SDL_EVENT_MOUSE_WHEEL;
        wheel.wheel.windowID = id;
        wheel.wheel.y = 1;
        wheel.wheel.mouse_x = c.at.x;
        wheel.wheel.mouse_y = c.at.y;
        ASSERT_TRUE(SDL_ConvertEventToRenderCoordinates(renderer, &wheel));
        EXPECT_NEAR(wheel.wheel.mouse_x, c.logical.x, 1e-3);
        EXPECT_NEAR(wheel.wheel.mouse_y, c.logical.y, 1e-3);
        EXPECT_EQ(wheel.wheel.y, 1.0f);  // the amount is not a position

        float wx = 0, wy = 0;
        // Converting back to window pixels and forward again must return the same points, the bar
        // case included.
        ASSERT_TRUE(SDL_RenderCoordinatesToWindow(renderer, c.logical.x, c.logical.y, &wx, &wy));
        EXPECT_NEAR(wx, c.at.x, 1e-3);
        EXPECT_NEAR(wy, c.at.y, 1e-3);
        float lx = 0, ly = 0;
        ASSERT_TRUE(SDL_RenderCoordinatesFromWindow(renderer, wx, wy, &lx, &ly));
        EXPECT_NEAR(lx, c.logical.x, 1e-3);
        EXPECT_NEAR(ly, c.logical.y, 1e-3);
        close();
    }
}

TEST_F(Render, OnlyMouseEventsOfTheRenderersWindowConvert) {
    letterbox(2048, 1536);
    SDL_Event other_window{};
    other_window.type = SDL_EVENT_MOUSE_MOTION;
    // An id one past the renderer's window names another window, so the call succeeds but leaves
    // the event unchanged.
    other_window.motion.windowID = SDL_GetWindowID(window) + 1;
    other_window.motion.x = 100;
    other_window.motion.xrel = 4;
    ASSERT_TRUE(SDL_ConvertEventToRenderCoordinates(renderer, &other_window));
    EXPECT_EQ(other_window.motion.x, 100.0f);
    EXPECT_EQ(other_window.motion.xrel, 4.0f);

    SDL_Event key{};
    key.type = SDL_EVENT_KEY_DOWN;
    key.key.windowID = SDL_GetWindowID(window);
    key.key.scancode = SDL_SCANCODE_A;
    const SDL_Event before = key;
    ASSERT_TRUE(SDL_ConvertEventToRenderCoordinates(renderer, &key));
    // Events that are not mouse events must come back byte for byte the same.
    EXPECT_EQ(std::memcmp(&key, &before, sizeof key), 0);

    // Converting while drawing into a target still maps onto the window's letterbox.
    SDL_Texture* canvas = target(16, 16);
    SDL_Event motion{};
    motion.type = SDL_EVENT_MOUSE_MOTION;
    motion.motion.windowID = SDL_GetWindowID(window);
    motion.motion.x = 1000;
    ASSERT_TRUE(SDL_ConvertEventToRenderCoordinates(renderer, &motion));
    // At 2× scale, 1000 halves to 500, even though drawing goes into a 16 × 16 target.
    EXPECT_EQ(motion.motion.x, 500.0f);
    SDL_DestroyTexture(canvas);
}

TEST_F(Render, WithoutPresentationCoordinatesPassThrough) {
    open(640, 480);
    float x = 0, y = 0;
    ASSERT_TRUE(SDL_RenderCoordinatesFromWindow(renderer, 12.5f, 7.25f, &x, &y));
    EXPECT_EQ(x, 12.5f);
    EXPECT_EQ(y, 7.25f);
    ASSERT_TRUE(
        SDL_SetRenderLogicalPresentation(renderer, 320, 240, SDL_LOGICAL_PRESENTATION_STRETCH));
    // A stretch of 640 × 480 onto 320 × 240 halves both axes: 12.5 → 6.25 and 7.25 → 3.625.
    ASSERT_TRUE(SDL_RenderCoordinatesFromWindow(renderer, 12.5f, 7.25f, &x, &y));
    EXPECT_EQ(x, 6.25f);
    EXPECT_EQ(y, 3.625f);
    // Disabling the presentation restores the identity mapping.
    ASSERT_TRUE(
        SDL_SetRenderLogicalPresentation(renderer, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED));
    ASSERT_TRUE(SDL_RenderCoordinatesFromWindow(renderer, 12.5f, 7.25f, &x, &y));
    EXPECT_EQ(x, 12.5f);
    // And drawing covers the whole window again.
    fill({0, 0, 0, 255});
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    // Reaching (639, 479) shows that drawing is no longer confined to a logical area.
    const SDL_FRect corner{630, 470, 10, 10};
    ASSERT_TRUE(SDL_RenderFillRect(renderer, &corner));
    Surface pixels = read_pixels(renderer);
    EXPECT_EQ(pixel(pixels.get(), 639, 479), ink);
    EXPECT_FALSE(SDL_SetRenderLogicalPresentation(renderer, 320, 240,
                                                  static_cast<SDL_RendererLogicalPresentation>(9)));
}

TEST_F(Render, DrawStateRoundTrips) {
    open(64, 64);
    ASSERT_TRUE(SDL_SetRenderDrawColor(renderer, 1, 2, 3, 4));
    Uint8 r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a));
    EXPECT_EQ((Rgba{r, g, b, a}), (Rgba{1, 2, 3, 4}));
    ASSERT_TRUE(SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_ADD));
    SDL_BlendMode mode;
    ASSERT_TRUE(SDL_GetRenderDrawBlendMode(renderer, &mode));
    EXPECT_EQ(mode, SDL_BLENDMODE_ADD);
    const char* name = SDL_GetRendererName(renderer);
    ASSERT_NE(name, nullptr);
    EXPECT_STRNE(name, "");
}

TEST_F(Render, ANamedDriverIsFoundOrRefused) {
    // Made here rather than through open() in order to choose the driver by name. Both window and
    // renderer are stored in the fixture so TearDown frees them.
    window = SDL_CreateWindow("named", 64, 64, 0);
    ASSERT_NE(window, nullptr);
    // An unknown driver name gives no renderer.
    EXPECT_EQ(SDL_CreateRenderer(window, "no such driver"), nullptr);
    renderer = SDL_CreateRenderer(window, "software");
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    EXPECT_STREQ(SDL_GetRendererName(renderer), "software");
    EXPECT_EQ(SDL_CreateRenderer(window, nullptr), nullptr);  // one renderer a window
}

TEST_F(Render, NullHandlesAreRefusedWithAReason) {
    open(64, 64);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
    SDL_FPoint point{0, 0};
    SDL_FRect rect{0, 0, 1, 1};
    SDL_Vertex vertices[3] = {};
    SDL_Event event{};
    float f = 0;
    int i = 0;
    Uint8 u = 0;
    SDL_BlendMode blend;
    SDL_ScaleMode scale;
    SDL_RendererLogicalPresentation presentation;
    // Each entry returns true only if the call claimed success, so calls that return pointers
    // compare with nullptr. Entries whose names carry a second word pass a valid renderer and put
    // the null in that argument instead.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"CreateRenderer", [] { return SDL_CreateRenderer(nullptr, nullptr) != nullptr; }},
        {"GetRendererName", [] { return SDL_GetRendererName(nullptr) != nullptr; }},
        {"SetRenderLogicalPresentation",
         [] {
             return SDL_SetRenderLogicalPresentation(nullptr, 1, 1,
                                                     SDL_LOGICAL_PRESENTATION_LETTERBOX);
         }},
        {"GetRenderLogicalPresentation",
         [&] { return SDL_GetRenderLogicalPresentation(nullptr, &i, &i, &presentation); }},
        {"GetRenderOutputSize", [&] { return SDL_GetRenderOutputSize(nullptr, &i, &i); }},
        {"GetCurrentRenderOutputSize",
         [&] { return SDL_GetCurrentRenderOutputSize(nullptr, &i, &i); }},
        {"SetRenderTarget", [&] { return SDL_SetRenderTarget(nullptr, texture); }},
        {"GetRenderTarget", [] { return SDL_GetRenderTarget(nullptr) != nullptr; }},
        {"SetRenderDrawColor", [] { return SDL_SetRenderDrawColor(nullptr, 1, 2, 3, 4); }},
        {"GetRenderDrawColor", [&] { return SDL_GetRenderDrawColor(nullptr, &u, &u, &u, &u); }},
        {"SetRenderDrawBlendMode",
         [] { return SDL_SetRenderDrawBlendMode(nullptr, SDL_BLENDMODE_BLEND); }},
        {"GetRenderDrawBlendMode", [&] { return SDL_GetRenderDrawBlendMode(nullptr, &blend); }},
        {"RenderClear", [] { return SDL_RenderClear(nullptr); }},
        {"RenderPresent", [] { return SDL_RenderPresent(nullptr); }},
        {"RenderPoint", [] { return SDL_RenderPoint(nullptr, 0, 0); }},
        {"RenderPoints", [&] { return SDL_RenderPoints(nullptr, &point, 1); }},
        {"RenderPoints points", [&] { return SDL_RenderPoints(renderer, nullptr, 1); }},
        {"RenderLine", [] { return SDL_RenderLine(nullptr, 0, 0, 1, 1); }},
        {"RenderLines", [&] { return SDL_RenderLines(nullptr, &point, 1); }},
        {"RenderRect", [&] { return SDL_RenderRect(nullptr, &rect); }},
        {"RenderFillRect", [&] { return SDL_RenderFillRect(nullptr, &rect); }},
        {"RenderFillRects", [&] { return SDL_RenderFillRects(nullptr, &rect, 1); }},
        {"RenderFillRects rects", [&] { return SDL_RenderFillRects(renderer, nullptr, 1); }},
        {"RenderTexture", [&] { return SDL_RenderTexture(nullptr, texture, nullptr, nullptr); }},
        {"RenderTexture texture",
         [&] { return SDL_RenderTexture(renderer, nullptr, nullptr, nullptr); }},
        {"RenderTextureRotated",
         [&] {
             return SDL_RenderTextureRotated(nullptr, texture, nullptr, nullptr, 0, nullptr,
                                             SDL_FLIP_NONE);
         }},
        {"RenderTextureRotated texture",
         [&] {
             return SDL_RenderTextureRotated(renderer, nullptr, nullptr, nullptr, 0, nullptr,
                                             SDL_FLIP_NONE);
         }},
        {"RenderGeometry",
         [&] { return SDL_RenderGeometry(nullptr, nullptr, vertices, 3, nullptr, 0); }},
        {"RenderGeometry vertices",
         [&] { return SDL_RenderGeometry(renderer, nullptr, nullptr, 3, nullptr, 0); }},
        {"RenderReadPixels", [] { return SDL_RenderReadPixels(nullptr, nullptr) != nullptr; }},
        {"CreateTexture",
         [] {
             return SDL_CreateTexture(nullptr, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET,
                                      4, 4) != nullptr;
         }},
        {"CreateTextureFromSurface",
         [] { return SDL_CreateTextureFromSurface(nullptr, nullptr) != nullptr; }},
        {"CreateTextureFromSurface surface",
         [&] { return SDL_CreateTextureFromSurface(renderer, nullptr) != nullptr; }},
        {"GetTextureSize", [&] { return SDL_GetTextureSize(nullptr, &f, &f); }},
        {"SetTextureColorMod", [] { return SDL_SetTextureColorMod(nullptr, 1, 1, 1); }},
        {"GetTextureColorMod", [&] { return SDL_GetTextureColorMod(nullptr, &u, &u, &u); }},
        {"SetTextureAlphaMod", [] { return SDL_SetTextureAlphaMod(nullptr, 1); }},
        {"SetTextureAlphaModFloat", [] { return SDL_SetTextureAlphaModFloat(nullptr, 1); }},
        {"GetTextureAlphaModFloat", [&] { return SDL_GetTextureAlphaModFloat(nullptr, &f); }},
        {"SetTextureBlendMode",
         [] { return SDL_SetTextureBlendMode(nullptr, SDL_BLENDMODE_BLEND); }},
        {"GetTextureBlendMode", [&] { return SDL_GetTextureBlendMode(nullptr, &blend); }},
        {"SetTextureScaleMode",
         [] { return SDL_SetTextureScaleMode(nullptr, SDL_SCALEMODE_LINEAR); }},
        {"GetTextureScaleMode", [&] { return SDL_GetTextureScaleMode(nullptr, &scale); }},
        {"ConvertEventToRenderCoordinates",
         [&] { return SDL_ConvertEventToRenderCoordinates(nullptr, &event); }},
        {"ConvertEventToRenderCoordinates event",
         [&] { return SDL_ConvertEventToRenderCoordinates(renderer, nullptr); }},
        {"RenderCoordinatesToWindow",
         [&] { return SDL_RenderCoordinatesToWindow(nullptr, 0, 0, &f, &f); }},
        {"RenderCoordinatesFromWindow",
         [&] { return SDL_RenderCoordinatesFromWindow(nullptr, 0, 0, &f, &f); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // Cleared first, so the "is invalid" text can only come from this call.
        SDL_SetError("");
        EXPECT_FALSE(call());
        EXPECT_NE(std::string(SDL_GetError()).find("is invalid"), std::string::npos)
            << SDL_GetError();
    }
    // The void ones say so too.
    for (const auto& destroy : std::vector<std::function<void()>>{
             [] { SDL_DestroyRenderer(nullptr); }, [] { SDL_DestroyTexture(nullptr); }}) {
        SDL_SetError("");
        destroy();
        EXPECT_NE(std::string(SDL_GetError()).find("is invalid"), std::string::npos);
    }
    SDL_DestroyTexture(texture);
}

TEST_F(Render, LetterboxedWindowSmoke) {
    // High pixel density may give the window more pixels than its 1024 × 768 size. At 1× or 2×
    // alike, (150, 150) falls inside the box (logical 100 to 300 by 100 to 200) and (50, 50)
    // outside it.
    window = SDL_CreateWindow("", 1024, 768, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_TRUE(SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1"));
    renderer = SDL_CreateRenderer(window, nullptr);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    ASSERT_TRUE(SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND));
    ASSERT_TRUE(
        SDL_SetRenderLogicalPresentation(renderer, 1024, 768, SDL_LOGICAL_PRESENTATION_LETTERBOX));
    ASSERT_TRUE(SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255));
    ASSERT_TRUE(SDL_RenderClear(renderer));
    ASSERT_TRUE(SDL_SetRenderDrawColor(renderer, 255, 255, 255, 128));
    const SDL_FRect box{100, 100, 200, 100};
    ASSERT_TRUE(SDL_RenderFillRect(renderer, &box));
    ASSERT_TRUE(SDL_RenderPresent(renderer));
    Surface pixels = read_pixels(renderer);
    ASSERT_NE(pixels, nullptr);
    // White at alpha 128 blended over black gives 255 × 128 / 255 = 128 per channel; the tolerance
    // of 1 allows for rounding.
    EXPECT_TRUE(near(pixel(pixels.get(), 150, 150), {128, 128, 128, 255}, 1));
    EXPECT_EQ(pixel(pixels.get(), 50, 50), (Rgba{0, 0, 0, 255}));
}

}  // namespace
