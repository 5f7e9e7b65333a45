// The generated images, read back through the layer's image loader: sizes the game's geometry
// assumes, transparency where the game draws over or around them, and shapes that hold.
#include "platform/sdl.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace sdl3;

namespace {

struct Px {
    int r, g, b, a;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<Px> px;
    const Px& at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

// Loads through IMG_Load and reads every pixel by the surface's own format description.
::testing::AssertionResult load(const std::string& key, Picture& out) {
    const std::string path = "assets/images/" + key + ".png";
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return ::testing::AssertionFailure() << "IMG_Load failed for " << path;
    const SDL_PixelFormatDetails* d = SDL_GetPixelFormatDetails(s->format);
    if (!d || d->bytes_per_pixel != 4 || d->Amask == 0) {
        SDL_DestroySurface(s);
        return ::testing::AssertionFailure() << path << " did not load as 32-bit with alpha";
    }
    out.w = s->w;
    out.h = s->h;
    out.px.clear();
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint32 v;
            std::memcpy(&v,
                        static_cast<const unsigned char*>(s->pixels) +
                            static_cast<std::ptrdiff_t>(y) * s->pitch +
                            static_cast<std::ptrdiff_t>(x) * 4,
                        4);
            auto ch = [&](Uint32 mask, Uint8 shift) {
                return static_cast<int>((v & mask) >> shift);
            };
            out.px.push_back({ch(d->Rmask, d->Rshift), ch(d->Gmask, d->Gshift),
                              ch(d->Bmask, d->Bshift), ch(d->Amask, d->Ashift)});
        }
    SDL_DestroySurface(s);
    return ::testing::AssertionSuccess();
}

enum class Edges { OPAQUE, CLEAR_CORNERS };

struct ImageCase {
    const char* key;
    int w, h;
    Edges edges;
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.key; }

// Sizes: the background and the own-size sprites are layout and collision (mine 45 × 20,
// cursor centred on its (20, 20) corner); stretched sprites match their drawn aspect exactly.
const ImageCase IMAGES[] = {
    {"background", 1024, 768, Edges::OPAQUE},
    {"box_laserbeam", 32, 32, Edges::OPAQUE},
    {"crate", 32, 32, Edges::OPAQUE},
    {"crate_health", 32, 32, Edges::OPAQUE},
    {"crate_rapidfire", 32, 32, Edges::OPAQUE},
    {"crate_ricochet", 32, 32, Edges::OPAQUE},
    {"cursor", 40, 40, Edges::CLEAR_CORNERS},
    {"helicopter", 200, 62, Edges::CLEAR_CORNERS},
    {"helicopter_hurt", 200, 62, Edges::CLEAR_CORNERS},
    {"icon", 64, 64, Edges::CLEAR_CORNERS},
    {"laserbeam", 1600, 40, Edges::CLEAR_CORNERS},
    {"mine", 45, 20, Edges::CLEAR_CORNERS},
    {"player", 49, 45, Edges::CLEAR_CORNERS},
    {"player_hurt", 49, 45, Edges::CLEAR_CORNERS},
};

class Images : public ::testing::TestWithParam<ImageCase> {};

TEST_P(Images, SizeAndEdges) {
    const ImageCase& c = GetParam();
    Picture p;
    ASSERT_TRUE(load(c.key, p));
    ASSERT_EQ(p.w, c.w);
    ASSERT_EQ(p.h, c.h);
    if (c.edges == Edges::OPAQUE) {
        // Crates: a transparent margin would enlarge the pickup and float the glow off the box.
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                ASSERT_EQ(p.at(x, y).a, 255) << c.key << " at " << x << "," << y;
    } else {
        for (auto [x, y] : {std::pair{0, 0}, {p.w - 1, 0}, {0, p.h - 1}, {p.w - 1, p.h - 1}})
            EXPECT_EQ(p.at(x, y).a, 0) << c.key << " corner " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(All, Images, ::testing::ValuesIn(IMAGES),
                         [](const auto& info) { return std::string(info.param.key); });

std::vector<bool> mask(const Picture& p) {
    std::vector<bool> m;
    for (const Px& q : p.px) m.push_back(q.a != 0);
    return m;
}

// The flash variants replace the sprite for a moment: any change of outline would jump.
TEST(Images, HurtVariantsKeepTheSilhouette) {
    for (const char* key : {"helicopter", "player"}) {
        Picture base, hurt;
        ASSERT_TRUE(load(key, base));
        ASSERT_TRUE(load(std::string(key) + "_hurt", hurt));
        EXPECT_EQ(mask(base), mask(hurt)) << key;
        EXPECT_NE(base.px.size(), 0u);
        int changed = 0;
        for (std::size_t i = 0; i < base.px.size(); ++i)
            changed +=
                base.px[i].a != 0 && (base.px[i].r != hurt.px[i].r || base.px[i].g != hurt.px[i].g);
        EXPECT_GT(changed, static_cast<int>(base.px.size() / 10))
            << key << " hardly changes colour";
    }
}

// Turned by a half turn about its centre, the beam's left half points forward; the right half
// would lie back through the player.
TEST(Images, LaserBeamGlowsForwardOnly) {
    Picture p;
    ASSERT_TRUE(load("laserbeam", p));
    ASSERT_EQ(p.w, 1600);
    for (int y = 0; y < p.h; ++y)
        for (int x = 800; x < p.w; ++x) ASSERT_EQ(p.at(x, y).a, 0) << x << "," << y;
    for (int y = 0; y < p.h; ++y)
        for (int x = 1; x < 800; ++x)
            ASSERT_EQ(p.at(x, y).a, p.at(0, y).a) << "not uniform along " << x << "," << y;
    EXPECT_GE(p.at(0, 19).a, 150);
    EXPECT_LE(p.at(0, 19).a, 200);
    EXPECT_LE(p.at(0, 0).a, 10);
    EXPECT_LE(p.at(0, 39).a, 10);
}

bool opaque_in(const Picture& p, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (p.at(x, y).a != 0) return true;
    return false;
}

// Where the game anchors things on the sprites: feet on the bottom row, hands at the gun
// origin, the helicopter's hub under its rotor line and its gun, the mine's resting row.
TEST(Images, SpritesMeetTheGameAnchors) {
    Picture player, heli, mine;
    ASSERT_TRUE(load("player", player));
    ASSERT_TRUE(load("helicopter", heli));
    ASSERT_TRUE(load("mine", mine));
    EXPECT_TRUE(opaque_in(player, 12, 44, 37, 44)) << "feet on the bottom row";
    EXPECT_EQ(player.at(24, 20).a, 255) << "hands at the gun origin";
    EXPECT_FALSE(opaque_in(player, 0, 0, 4, 44)) << "nothing far outside the body's hitbox";
    EXPECT_FALSE(opaque_in(player, 44, 0, 48, 44));
    EXPECT_EQ(heli.at(80, 10).a, 255) << "rotor hub";
    EXPECT_EQ(heli.at(24, 46).a, 255) << "chin gun";
    EXPECT_TRUE(opaque_in(mine, 0, 19, 44, 19)) << "mine rests on its bottom row";
    EXPECT_EQ(mine.at(22, 4).a, 255) << "socket under the warning light";
}

double luminance(const Px& p) { return (0.3 * p.r + 0.59 * p.g + 0.11 * p.b) / 255; }

// The helicopter is colour-modulated (multiplied) by its kind's tint: it must be light.
TEST(Images, HelicopterIsLightEnoughToTint) {
    Picture p;
    ASSERT_TRUE(load("helicopter", p));
    double sum = 0;
    int n = 0;
    for (const Px& q : p.px)
        if (q.a == 255) sum += luminance(q), ++n;
    ASSERT_GT(n, 200 * 62 / 4);
    EXPECT_GT(sum / n, 0.55);
}

// The crate emblems must differ in shape, not only in colour: compare where the emblem is,
// inside the dark panel, ignoring what colour it has.
TEST(Images, CrateEmblemsDifferInShape) {
    const char* keys[] = {"crate_health", "crate_rapidfire", "crate_ricochet", "crate",
                          "box_laserbeam"};
    std::vector<std::vector<bool>> shapes;
    for (const char* key : keys) {
        Picture p;
        ASSERT_TRUE(load(key, p));
        const Px panel = p.at(6, 6);
        std::vector<bool> shape;
        for (int y = 6; y < 26; ++y)
            for (int x = 6; x < 26; ++x) {
                const Px& q = p.at(x, y);
                shape.push_back(q.r != panel.r || q.g != panel.g || q.b != panel.b);
            }
        shapes.push_back(shape);
    }
    for (std::size_t i = 0; i < shapes.size(); ++i)
        for (std::size_t j = i + 1; j < shapes.size(); ++j) {
            int differ = 0;
            for (std::size_t k = 0; k < shapes[i].size(); ++k)
                differ += shapes[i][k] != shapes[j][k];
            EXPECT_GE(differ, 40) << keys[i] << " and " << keys[j];
        }
}

// The cursor is drawn with its (20, 20) corner on the aim point: symmetric about that corner.
TEST(Images, CursorIsCentredOnItsMiddleCorner) {
    Picture p;
    ASSERT_TRUE(load("cursor", p));
    int white = 0, dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const Px& q = p.at(x, y);
            EXPECT_EQ(q.a, p.at(39 - x, y).a) << x << "," << y;
            EXPECT_EQ(q.a, p.at(x, 39 - y).a) << x << "," << y;
            if (q.a == 255) (luminance(q) > 0.9 ? white : dark) += 1;
        }
    EXPECT_GT(white, 40);
    EXPECT_GT(dark, 40) << "a dark outline keeps it readable on the sky";
}

// Sky over dusty ground: blue at the top, earth from the ground line down, and no clouds
// painted in (the game draws its own, drifting over it).
TEST(Images, BackgroundIsSkyOverGround) {
    Picture p;
    ASSERT_TRUE(load("background", p));
    for (int x = 0; x < 1024; x += 16) {
        for (int y = 0; y < 400; y += 8) {
            const Px& q = p.at(x, y);
            ASSERT_GT(q.b, q.r + 40) << "sky at " << x << "," << y;
            ASSERT_FALSE(q.r > 230 && q.g > 230 && q.b > 230) << "cloud-white at " << x << "," << y;
        }
        for (int y = 760; y < 768; ++y) {
            const Px& q = p.at(x, y);
            ASSERT_GT(q.r, q.b + 30) << "soil at " << x << "," << y;
        }
    }
}

}  // namespace
