#include "tools/assetgen/art.h"

#include "tools/assetgen/synth.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

// One palette for every sprite: a near-black ink, neutral greys, olive, skin, steel and the
// power colours the game uses for labels and glows.
constexpr Rgba INK{26, 22, 34, 255};
constexpr Rgba WHITE{255, 255, 255, 255};
constexpr Rgba GREY_HI{244, 246, 250, 255};
constexpr Rgba GREY_LT{214, 218, 226, 255};
constexpr Rgba GREY_MD{186, 192, 204, 255};
constexpr Rgba GREY_DK{146, 152, 166, 255};
constexpr Rgba GLASS{46, 60, 90, 255};
constexpr Rgba GLASS_HI{130, 170, 210, 255};
constexpr Rgba STEEL_HI{150, 156, 172, 255};
constexpr Rgba STEEL{100, 106, 122, 255};
constexpr Rgba STEEL_DK{64, 68, 84, 255};
constexpr Rgba OLIVE_HI{190, 206, 140, 255};
constexpr Rgba OLIVE{150, 172, 106, 255};
constexpr Rgba OLIVE_DK{108, 128, 76, 255};
constexpr Rgba SKIN{244, 200, 160, 255};
constexpr Rgba SKIN_DK{206, 152, 118, 255};
constexpr Rgba BOOT{84, 70, 60, 255};
constexpr Rgba KHAKI_HI{214, 190, 140, 255};
constexpr Rgba KHAKI{184, 158, 108, 255};
constexpr Rgba KHAKI_DK{140, 116, 78, 255};
constexpr Rgba PANEL{44, 40, 50, 255};
constexpr Rgba GOLD{255, 220, 60, 255};
constexpr Rgba GOLD_DK{200, 150, 30, 255};
constexpr Rgba NAVY{34, 46, 92, 255};
// The power colours, muted into the desert palette; each keeps its hue so the game's glow of
// the same kind still matches, and health and ricochet part by hue as well as by shape.
constexpr Rgba HEALTH{120, 214, 96, 255};
constexpr Rgba RAPID{240, 186, 70, 255};
constexpr Rgba RICOCHET{96, 200, 176, 255};
constexpr Rgba SPREAD{116, 176, 230, 255};
constexpr Rgba LASER{220, 96, 206, 255};
constexpr Rgba LASER_HI{246, 190, 240, 255};

float luminance(Rgba c) { return (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) / 255.0f; }

// Flash variant: same pixels and alpha, the ink turned `ink`, fills ramped from `dark` to `light`.
Image flash(const Image& src, Rgba ink, Rgba dark, Rgba light) {
    Image out = src;
    recolor(out, [&](Rgba c, int, int) {
        if (c == INK) return ink;
        const Rgba m = mix(dark, light, std::min(1.0f, luminance(c) * 1.4f));
        return with_alpha(m, c.a);
    });
    return out;
}

// ---- sky and ground ---------------------------------------------------------------------

Image make_background() {
    Image img(1024, 768);
    static constexpr int bayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Ordered dither on the sprites' 2-px grid: at `level` in 0 … 1 the pixel takes the upper
    // of two neighbouring steps this often.
    const auto dither = [&](int x, int y, float level) {
        return level * 16 > bayer[(y / 2) % 4][(x / 2) % 4] + 0.5f;
    };
    const Rgba sky_top{46, 92, 168, 255}, sky_low{146, 190, 230, 255};
    const Rgba haze{196, 210, 226, 255};
    // The sun sets behind the far range, half hidden, so that no flash in play is taken for it;
    // its halo lights the lower sky only.
    const float sun_x = 792, sun_y = 548;
    constexpr int bands = 18;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const float level = std::min(1.0f, y / 640.0f) * bands;
            int band = static_cast<int>(level);
            if (dither(x, y, level - band)) ++band;
            Rgba c = mix(sky_top, sky_low, static_cast<float>(std::min(band, bands)) / bands);
            const float d = std::hypot((x - sun_x) / 1.6f, y - sun_y);
            const float glow = std::clamp(1 - d / 150, 0.0f, 1.0f);
            const float steps = glow * 4;
            int g = static_cast<int>(steps);
            if (dither(x, y, steps - g)) ++g;
            if (g > 0) c = mix(c, haze, 0.22f * static_cast<float>(g));
            img.at(x, y) = c;
        }
    // The sun's disc, pale so that neither clouds nor bullets are mistaken for it.
    for (int y = 0; y < 768; y += 2)
        for (int x = 0; x < 1024; x += 2) {
            const float d = std::hypot(x + 1 - sun_x, y + 1 - sun_y);
            if (d < 30)
                fill_rect(img, x, y, 2, 2,
                          d < 26 ? Rgba{250, 236, 204, 255} : Rgba{236, 226, 214, 255});
        }
    // Thin haze bands across the sky: long, faint and broken.
    Rng rng(7);
    for (int k = 0; k < 9; ++k) {
        const int y = 300 + k * 34 + static_cast<int>(rng.uniform() * 12) * 2;
        const int x0 = static_cast<int>(rng.uniform() * 512) * 2;
        const int len = 120 + static_cast<int>(rng.uniform() * 160) * 2;
        for (int x = x0; x < x0 + len; x += 2)
            if (dither(x, y, 0.5f - std::fabs(x - x0 - len * 0.5f) / len))
                fill_rect(img, x % 1024, y, 2, 2, mix(img.at(x % 1024, y), haze, 0.35f));
    }
    // Land in four layers, far to near, each a profile of summed sines on 2-px columns. The far
    // two are mesas: flat tops cut from the profile, blue with distance.
    struct Layer {
        float base;
        float waves[3][2];  // amplitude and spatial frequency of each summed sine
        float flat;         // profile quantised to this height: flat tops and steep sides
        Rgba fill, rim, shade;
    };
    const Layer layers[] = {
        {612,
         {{46, 0.0043f}, {20, 0.0131f}, {6, 0.037f}},
         14,
         {136, 160, 204, 255},
         {150, 174, 214, 255},
         {124, 146, 192, 255}},
        {650,
         {{30, 0.0061f}, {14, 0.0189f}, {5, 0.051f}},
         8,
         {128, 140, 178, 255},
         {146, 156, 190, 255},
         {116, 126, 164, 255}},
        {690,
         {{22, 0.0082f}, {12, 0.0231f}, {5, 0.063f}},
         0,
         {150, 134, 136, 255},
         {170, 152, 148, 255},
         {134, 118, 124, 255}},
        {730,
         {{10, 0.0113f}, {6, 0.0357f}, {3, 0.09f}},
         0,
         {174, 144, 110, 255},
         {194, 164, 126, 255},
         {156, 126, 96, 255}},
    };
    for (const Layer& l : layers) {
        int prev = -1;
        for (int x = 0; x < 1024; x += 2) {
            const float fx = static_cast<float>(x);
            float top = l.base;
            const float phases[3] = {1.3f, 0.4f, 2.1f};
            for (int k = 0; k < 3; ++k)
                top += l.waves[k][0] * std::sin(fx * l.waves[k][1] + phases[k]);
            if (l.flat > 0) top = std::round(top / l.flat) * l.flat;
            const int t = static_cast<int>(top) / 2 * 2;
            fill_rect(img, x, t, 2, 760 - t, l.fill);
            // Light from the sun's side (the right): slopes falling toward it are lit, the rest
            // take a dithered shade under the rim.
            const bool lit = prev >= 0 && t > prev;
            fill_rect(img, x, t, 2, 2, l.rim);
            for (int y = t + 2; y < 760; y += 2)
                if (!lit && dither(x, y, 0.5f * std::clamp(1 - (y - t) / 60.0f, 0.0f, 1.0f)))
                    fill_rect(img, x, y, 2, 2, l.shade);
            prev = t;
        }
    }
    // The dusty plain the game stands on, its specks and tufts drawn from a fixed seed.
    const Rgba plain{190, 158, 116, 255}, plain_dk{164, 132, 96, 255}, plain_lt{206, 178, 136, 255};
    fill_rect(img, 0, 744, 1024, 16, plain);
    for (int i = 0; i < 520; ++i) {
        const int x = static_cast<int>(rng.uniform() * 512) * 2;
        const int y = 744 + static_cast<int>(rng.uniform() * 8) * 2;
        fill_rect(img, x, y, 2 + 2 * static_cast<int>(rng.uniform() * 3), 2,
                  rng.uniform() < 0.5f ? plain_dk : plain_lt);
    }
    // Scrub tufts on the plain, dark olive.
    for (int i = 0; i < 22; ++i) {
        const int x = static_cast<int>(rng.uniform() * 500) * 2;
        for (int k = 0; k < 4; ++k)
            fill_rect(img, x + k * 2, 754 - (k % 3) * 2, 2, 6 + (k % 3) * 2 - 2, OLIVE_DK);
    }
    // The ground line at 760 and the soil under it.
    const Rgba soil{112, 78, 54, 255}, soil_dk{84, 58, 42, 255}, soil_lt{138, 100, 70, 255};
    fill_rect(img, 0, 760, 1024, 8, soil);
    fill_rect(img, 0, 760, 1024, 2, soil_dk);
    for (int x = 0; x < 1024; x += 2) {
        const float r = rng.uniform();
        if (r < 0.3f)
            fill_rect(img, x, 764, 2, 2, soil_lt);
        else if (r < 0.5f)
            fill_rect(img, x, 766, 2, 2, soil_dk);
    }
    return img;
}

// ---- helicopter: a 100 × 31 grid doubled to 200 × 62, nose to the left ------------------

Image make_helicopter() {
    Image g(100, 31);
    // The main rotor's blurred disc along the hub line, darker toward the tips where the blades
    // move fastest; the game blinks its own blade line over it.
    for (int x = 0; x < 80; ++x) {
        const float d = std::fabs(x + 0.5f - 40) / 40;
        fill_rect(g, x, 4, 1, 2, {70, 74, 88, static_cast<std::uint8_t>(60 + 60 * d)});
    }
    fill_rect(g, 0, 4, 2, 2, {50, 52, 64, 120});
    fill_rect(g, 78, 4, 2, 2, {50, 52, 64, 120});
    // Tail boom, fin, stabiliser and a faint tail rotor disc.
    fill_polygon(g, {{54, 12}, {92, 13}, {92, 17}, {54, 21}}, GREY_LT);
    fill_polygon(g, {{86, 15}, {91, 3}, {97, 3}, {97, 17}, {88, 18}}, GREY_MD);
    fill_rect(g, 80, 17, 9, 2, GREY_DK);
    fill_ellipse(g, 93, 9, 4.5f, 4.5f, {190, 196, 206, 90});
    fill_rect(g, 92, 8, 3, 3, STEEL);
    // Engine housing with the exhaust behind the mast, then the fuselage.
    fill_polygon(g, {{24, 11}, {29, 7}, {66, 7}, {74, 11}, {74, 14}, {24, 14}}, GREY_MD);
    fill_rect(g, 71, 10, 4, 3, STEEL_DK);
    fill_ellipse(g, 34, 19, 28.5f, 9, GREY_LT);
    recolor(g,
            [](Rgba c, int x, int y) { return c == GREY_LT && y >= 23 && x < 64 ? GREY_MD : c; });
    recolor(g, [](Rgba c, int, int y) { return c == GREY_LT && y >= 11 && y <= 12 ? GREY_HI : c; });
    recolor(g, [](Rgba c, int x, int y) {
        return (c == GREY_MD || c == GREY_LT) && y >= 26 && x < 64 ? GREY_DK : c;
    });
    // Glazed nose and a door seam.
    fill_polygon(g, {{7, 18}, {11, 12}, {19, 10}, {27, 10.5f}, {27, 18}}, GLASS);
    fill_polygon(g, {{12, 15}, {15, 12}, {20, 11.5f}, {16, 14}}, GLASS_HI);
    fill_rect(g, 27, 10, 1, 9, GREY_DK);
    fill_rect(g, 40, 12, 1, 11, GREY_DK);
    fill_rect(g, 41, 13, 8, 4, GLASS);
    // Stub wing with a rocket pod.
    fill_rect(g, 30, 21, 20, 2, GREY_DK);
    fill_rect(g, 32, 23, 14, 3, STEEL);
    fill_rect(g, 32, 23, 2, 3, STEEL_DK);
    // Chin gun: turret under the nose with the barrel forward (the shots start at 12, 23).
    fill_ellipse(g, 13, 24, 3.5f, 2.5f, STEEL);
    fill_rect(g, 4, 23, 9, 2, STEEL_DK);
    // Skids and struts.
    fill_rect(g, 20, 25, 2, 4, STEEL);
    fill_rect(g, 46, 25, 2, 4, STEEL);
    fill_rect(g, 12, 29, 46, 2, STEEL_DK);
    fill_rect(g, 10, 28, 2, 2, STEEL_DK);
    // Mast and hub where the rotor line passes (80, 10 on the full-size image).
    fill_rect(g, 39, 5, 3, 3, STEEL_DK);
    fill_rect(g, 35, 4, 11, 2, STEEL);
    outline(g, INK);
    // A second, softer step inside the ink: rotated with nearest filtering, a dropped ink pixel
    // shows this instead of the light body, so the edge stays whole.
    inner_rim(g, INK, STEEL, 0.35f);
    return upscale(g, 2);
}

// ---- player: a 25 × 23 grid doubled and trimmed to 49 × 45, facing right ----------------

// The game draws the barrel from the shoulder at (12.25, 10.75) on this grid, turning with the
// aim: the head sits back from that point so that aiming up never draws the barrel over the
// face. Shapes are blocks of two grid pixels or more, lit from the front, so the figure still
// reads at the HUD's 30 × 28.
Image make_player() {
    Image g(25, 23);
    const Rgba strap{86, 104, 60, 255};
    // Back to front: pack, back leg, front leg, boots, torso and vest, head, helmet, arm.
    fill_rect(g, 4, 8, 3, 7, OLIVE_DK);
    fill_rect(g, 4, 8, 1, 7, strap);
    fill_rect(g, 4, 9, 2, 1, OLIVE);
    fill_rect(g, 7, 15, 4, 6, OLIVE_DK);  // back leg
    fill_rect(g, 12, 15, 4, 5, OLIVE);    // front leg, a step ahead
    fill_rect(g, 14, 15, 2, 4, OLIVE_HI);
    fill_rect(g, 6, 20, 5, 3, BOOT);
    fill_rect(g, 12, 20, 6, 3, BOOT);
    fill_rect(g, 12, 20, 6, 1, {110, 94, 80, 255});
    fill_rect(g, 6, 8, 9, 8, OLIVE);  // torso
    fill_rect(g, 6, 8, 2, 8, OLIVE_DK);
    fill_rect(g, 9, 9, 5, 5, KHAKI);  // vest plate
    fill_rect(g, 12, 9, 2, 5, KHAKI_HI);
    fill_rect(g, 9, 13, 5, 1, KHAKI_DK);
    fill_rect(g, 6, 15, 9, 1, BOOT);       // belt
    fill_rect(g, 11, 15, 2, 1, KHAKI_HI);  // buckle
    // Head and helmet, behind the shoulder.
    fill_rect(g, 6, 3, 6, 5, SKIN);
    fill_rect(g, 12, 5, 1, 2, SKIN);    // nose
    fill_rect(g, 6, 4, 2, 4, SKIN_DK);  // ear side in shade
    fill_rect(g, 8, 7, 4, 1, SKIN_DK);  // jaw
    fill_rect(g, 10, 5, 1, 1, INK);     // eye
    fill_polygon(g, {{4.5f, 4}, {5, 1.5f}, {7, 0}, {11, 0}, {13, 1.5f}, {13.5f, 4}}, OLIVE);
    fill_rect(g, 4, 3, 10, 1, OLIVE_DK);  // rim
    fill_rect(g, 13, 3, 2, 1, OLIVE_DK);  // brim over the eyes
    fill_rect(g, 7, 1, 4, 1, OLIVE_HI);   // shine
    // Arm from the shoulder forward to the gloved hands at the barrel's root, a shadow under it
    // so that it stands off the vest.
    fill_rect(g, 7, 9, 2, 2, OLIVE_HI);
    fill_rect(g, 8, 10, 4, 2, OLIVE_HI);
    fill_rect(g, 8, 12, 4, 1, OLIVE_DK);
    fill_rect(g, 11, 10, 3, 2, BOOT);  // gloves
    fill_rect(g, 12, 10, 1, 1, {110, 94, 80, 255});
    outline(g, INK);
    inner_rim(g, INK, INK, 0.2f);
    return crop(upscale(g, 2), 0, 1, 49, 45);
}

// ---- cursor: 20 × 20 grid doubled; symmetric about the centre corner ---------------------

Image make_cursor() {
    Image g(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const float d = std::hypot(x + 0.5f - 10, y + 0.5f - 10);
            if (d >= 5.2f && d < 6.6f) g.at(x, y) = WHITE;
        }
    for (int k : {2, 14}) {
        fill_rect(g, 9, k, 2, 4, WHITE);
        fill_rect(g, k, 9, 4, 2, WHITE);
    }
    fill_rect(g, 9, 9, 2, 2, WHITE);
    outline(g, INK);
    return upscale(g, 2);
}

// ---- mine: drawn at full size, 45 × 20, symmetric about x = 22.5 -------------------------

Image make_mine() {
    Image img(45, 20);
    fill_rect(img, 3, 14, 39, 6, STEEL_DK);               // base plate, sitting on the bottom row
    fill_ellipse(img, 22.5f, 14.5f, 19.5f, 7, STEEL);     // dome
    fill_ellipse(img, 22.5f, 12.5f, 14, 3.5f, STEEL_HI);  // its light
    fill_rect(img, 3, 16, 39, 4, STEEL_DK);
    fill_rect(img, 3, 16, 39, 1, {44, 46, 58, 255});  // seam
    for (int x : {7, 15, 28, 36}) fill_rect(img, x, 17, 2, 2, STEEL_HI);
    fill_ellipse(img, 22.5f, 5.5f, 6.5f, 3.5f, STEEL_DK);  // socket for the warning light
    fill_ellipse(img, 22.5f, 4.5f, 4, 3, {28, 24, 30, 255});
    outline(img, INK);
    outline(img, INK);
    return img;
}

// ---- crates: 16 × 16 grid doubled to 32 × 32, opaque to the edges ------------------------

Image crate_body() {
    Image g(16, 16, INK);
    fill_rect(g, 1, 1, 14, 14, KHAKI);
    fill_rect(g, 1, 1, 14, 1, KHAKI_HI);
    fill_rect(g, 1, 14, 14, 1, KHAKI_DK);
    fill_rect(g, 14, 1, 1, 14, KHAKI_DK);
    fill_rect(g, 2, 2, 12, 12, KHAKI_DK);
    fill_rect(g, 3, 3, 10, 10, PANEL);
    for (int x : {1, 13})
        for (int y : {1, 13}) fill_rect(g, x, y, 2, 2, STEEL_HI);
    return g;
}

Image make_crate_health() {
    Image g = crate_body();
    fill_rect(g, 6, 3, 4, 10, HEALTH);
    fill_rect(g, 3, 6, 10, 4, HEALTH);
    return upscale(g, 2);
}

Image make_crate_rapidfire() {
    Image g = crate_body();
    fill_polygon(
        g,
        {{9.5f, 3}, {4.5f, 8.5f}, {7.5f, 8.5f}, {5.5f, 13}, {11.5f, 6.5f}, {8.5f, 6.5f}, {11, 3}},
        RAPID);
    return upscale(g, 2);
}

// A shot that comes down, bounces off the bar and flies up to the right.
Image make_crate_ricochet() {
    Image g = crate_body();
    fill_rect(g, 3, 12, 10, 1, GREY_MD);
    draw_line(g, 4.5f, 4.5f, 7.5f, 10.5f, 1, RICOCHET);
    draw_line(g, 7.5f, 10.5f, 11.5f, 4.5f, 1, RICOCHET);
    fill_rect(g, 9, 4, 3, 1, RICOCHET);  // arrowhead
    fill_rect(g, 11, 4, 1, 3, RICOCHET);
    return upscale(g, 2);
}

// Three shots fanning out from one muzzle.
Image make_crate_spread() {
    Image g = crate_body();
    const Point ends[] = {{4, 5}, {7.5f, 4}, {11, 5}};
    for (const Point& e : ends) {
        draw_line(g, 7.5f, 12, e.x, e.y, 1, SPREAD);
        fill_rect(g, static_cast<int>(std::lround(e.x - 1)), static_cast<int>(std::lround(e.y - 1)),
                  2, 2, SPREAD);
    }
    fill_rect(g, 6, 11, 3, 2, STEEL_HI);  // the muzzle
    return upscale(g, 2);
}

Image make_box_laserbeam() {
    Image g = crate_body();
    fill_rect(g, 3, 6, 4, 6, STEEL_HI);  // emitter body
    fill_rect(g, 3, 11, 4, 1, STEEL);
    fill_rect(g, 7, 7, 2, 4, LASER);  // lens
    fill_rect(g, 9, 8, 4, 2, LASER);  // beam
    fill_rect(g, 9, 8, 4, 1, LASER_HI);
    fill_rect(g, 11, 5, 1, 1, LASER);  // sparkle at the far end
    fill_rect(g, 11, 12, 1, 1, LASER);
    return upscale(g, 2);
}

// ---- laser beam: 1600 × 40, left half a soft glow, right half empty -----------------------

Image make_laserbeam() {
    Image img(1600, 40);
    for (int y = 0; y < 40; ++y) {
        const float d =
            std::fabs(y + 0.5f - 20) / 19.5f;  // 0 at the centre rows, 1 on the edge rows
        const float a = 190 * std::pow(1 - d, 1.6f);
        const Rgba c = mix(LASER, LASER_HI, std::pow(1 - d, 3.0f));
        for (int x = 0; x < 800; ++x)
            img.at(x, y) = with_alpha(c, static_cast<std::uint8_t>(std::lround(a)));
    }
    return img;
}

// ---- icon: a gold V on a navy tile, 32 × 32 grid doubled --------------------------------

Image make_icon() {
    Image g(32, 32);
    fill_rect(g, 2, 1, 28, 30, NAVY);
    fill_rect(g, 1, 2, 30, 28, NAVY);
    fill_polygon(g, {{5, 6}, {12, 6}, {16, 19}, {20, 6}, {27, 6}, {19.5f, 27}, {12.5f, 27}},
                 GOLD_DK);
    fill_polygon(g, {{6, 6}, {11.5f, 6}, {16, 19.5f}, {15, 24}, {13, 24}}, GOLD);
    fill_polygon(g, {{20.5f, 6}, {26, 6}, {19, 24}, {17, 24}, {16.5f, 19}}, GOLD);
    outline(g, INK);
    return upscale(g, 2);
}

// ---- preview ---------------------------------------------------------------------------

void checkerboard(Image& img) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            img.at(x, y) =
                ((x / 8 + y / 8) % 2) ? Rgba{156, 156, 164, 255} : Rgba{196, 196, 204, 255};
}

const Image& find(const std::vector<Picture>& pics, const std::string& key) {
    for (const Picture& p : pics)
        if (p.key == key) return p.image;
    return pics.front().image;
}

}  // namespace

std::vector<Picture> make_pictures() {
    const Image heli = make_helicopter();
    const Image player = make_player();
    return {
        {"background", make_background()},
        {"box_laserbeam", make_box_laserbeam()},
        {"crate", make_crate_spread()},
        {"crate_health", make_crate_health()},
        {"crate_rapidfire", make_crate_rapidfire()},
        {"crate_ricochet", make_crate_ricochet()},
        {"cursor", make_cursor()},
        {"helicopter", heli},
        {"helicopter_hurt",
         flash(heli, {150, 40, 40, 255}, {255, 150, 130, 255}, {255, 255, 250, 255})},
        {"icon", make_icon()},
        {"laserbeam", make_laserbeam()},
        {"mine", make_mine()},
        {"player", player},
        {"player_hurt", flash(player, {110, 0, 0, 255}, {230, 40, 40, 255}, {255, 235, 235, 255})},
    };
}

Image make_preview(const std::vector<Picture>& pics) {
    Image sheet(1640, 1570);
    checkerboard(sheet);
    const Image& bg = find(pics, "background");
    blit(sheet, resize_nearest(bg, 512, 384), 10, 10);

    // A 1:1 slice of the play field's lower part with sprites where the game puts them.
    Image field = crop(bg, 0, 480, 1024, 288);
    const Image& heli = find(pics, "helicopter");
    blit(field, resize_nearest(heli, 120, 37), 80, 30, {255, 225, 150, 255});
    blit(field, mirror_x(resize_nearest(heli, 160, 50)), 560, 60, {170, 175, 215, 255});
    blit(field, find(pics, "player"), 300, 715 - 480);
    blit(field, mirror_x(find(pics, "player_hurt")), 380, 715 - 480);
    blit(field, find(pics, "mine"), 480, 740 - 480);
    const char* crates[] = {"crate_health", "crate_rapidfire", "crate_ricochet", "crate",
                            "box_laserbeam"};
    for (int i = 0; i < 5; ++i) blit(field, find(pics, crates[i]), 620 + 60 * i, 728 - 480);
    // Aimed right, the beam is turned by a half turn about the gun tip (350, 255).
    blit(field, mirror_x(find(pics, "laserbeam")), 350 - 800, 255 - 20);
    blit(field, find(pics, "cursor"), 900, 100);
    blit(sheet, field, 540, 10);

    blit(sheet, find(pics, "laserbeam"), 10, 410);

    const Rgba tints[] = {{255, 255, 255, 255},
                          {255, 225, 150, 255},
                          {170, 175, 215, 255},
                          {255, 140, 130, 255},
                          {255, 110, 100, 255}};
    for (int i = 0; i < 5; ++i) blit(sheet, heli, 10 + 210 * i, 470, tints[i]);
    blit(sheet, find(pics, "helicopter_hurt"), 10 + 210 * 5, 470);
    blit(sheet, mirror_x(heli), 10 + 210 * 6, 470);
    blit(sheet, upscale(heli, 2), 10, 550);
    blit(sheet, upscale(find(pics, "helicopter_hurt"), 2), 430, 550);
    blit(sheet, resize_nearest(heli, 360, 112), 850, 550, tints[3]);

    // The tilts the game gives helicopters in play (±0.14 rad) and on the title (±0.1), at the
    // boss's 1.8× and the gunship's 1×, and the gunship's 1× tilt again at 3×.
    const float tilts[] = {-0.14f, -0.1f, 0.1f, 0.14f};
    for (int i = 0; i < 4; ++i) {
        const Image one = rotate_nearest(heli, tilts[i]);
        blit(sheet, one, 10 + 210 * i, 1000);
        blit(sheet, rotate_nearest(resize_nearest(heli, 360, 112), tilts[i]), 10 + 400 * i, 1100,
             tints[3]);
        blit(sheet, upscale(crop(one, 0, 0, 110, one.h), 3), 10 + 340 * i, 1280);
    }
    const Image& player = find(pics, "player");
    blit(sheet, upscale(player, 3), 10, 700);
    blit(sheet, upscale(find(pics, "player_hurt"), 3), 170, 700);
    blit(sheet, upscale(player, 3), 330, 700, {120, 220, 255, 102});
    blit(sheet, upscale(mirror_x(player), 3), 490, 700);
    blit(sheet, resize_nearest(player, 30, 28), 650, 700);
    blit(sheet, resize_nearest(player, 98, 90), 690, 700);

    for (int i = 0; i < 5; ++i) blit(sheet, upscale(find(pics, crates[i]), 3), 10 + 106 * i, 860);
    blit(sheet, upscale(find(pics, "mine"), 3), 550, 860);
    blit(sheet, upscale(find(pics, "cursor"), 3), 680, 860);
    blit(sheet, find(pics, "cursor"), 1000, 860);
    const Image& icon = find(pics, "icon");
    blit(sheet, icon, 1060, 860);
    blit(sheet, resize_nearest(icon, 32, 32), 1140, 860);
    blit(sheet, resize_nearest(icon, 16, 16), 1180, 860);
    blit(sheet, upscale(icon, 3), 1220, 800);
    return sheet;
}

}  // namespace assetgen
