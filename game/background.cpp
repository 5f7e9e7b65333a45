#include "game/background.h"

#include "engine/assets.h"
#include "engine/draw.h"
#include "engine/random.h"
#include "game/geometry.h"

#include <array>
#include <cmath>

namespace {

// Clouds in the sky's own blue, a few shades lighter: white ones would swallow the display's
// white and gold texts that pass over them. A soft rim against the sky, a lit top and a
// shaded underside make them read as clouds all the same.
constexpr yox::Color CLOUD_EDGE{86, 124, 188, 255};
constexpr yox::Color CLOUD_LIGHT{156, 184, 226, 255};
constexpr yox::Color CLOUD_BODY{116, 148, 204, 255};
constexpr yox::Color CLOUD_SHADE{98, 132, 194, 255};

// The base and its two puffs on whole pixels, so that the rims come out even as the cloud
// drifts. The puffs reach down into the base, where they are hidden, so that the base's lit
// top never shows beneath them.
std::array<yox::Quad<float>, 3> blocks_of(const Cloud& cloud) {
    const float s = cloud.scale;
    const auto block = [&](float left, float top, float w, float h) {
        return yox::Quad<float>{{std::round(cloud.x + left * s), std::round(cloud.y + top * s)},
                                {std::round(w * s), std::round(h * s)}};
    };
    return {block(-60.0f, 0.0f, 120.0f, 20.0f), block(-35.0f, -14.0f, 60.0f, 24.0f),
            block(5.0f, -24.0f, 34.0f, 34.0f)};
}

}  // namespace

Background::Background() {
    clouds.reserve(6);
    for (int i = 0; i < 6; ++i) {
        Cloud cloud;
        cloud.x = yox::random::between(0.0f, SCREEN_W);
        cloud.y = yox::random::between(30.0f, 170.0f);
        cloud.speed = yox::random::between(8.0f, 25.0f);
        cloud.scale = yox::random::between(0.6f, 1.4f);
        clouds.push_back(cloud);
    }
}

void Background::update(float dt) {
    for (Cloud& cloud : clouds) {
        const float x = cloud.x + cloud.speed * dt;
        const float r = 120.0f * cloud.scale;
        if (x - r > SCREEN_W) {
            cloud.x = -r;
            cloud.y = yox::random::between(30.0f, 170.0f);
        } else {
            cloud.x = x;
        }
    }
}

void Background::draw() const {
    yox::draw::sprite(yox::assets::get_texture("background"), {0.0f, 0.0f});
    for (const Cloud& cloud : clouds) {
        const std::array<yox::Quad<float>, 3> blocks = blocks_of(cloud);
        // The blocks grown by `grow` on every side, less `top` rows at the top and, for the
        // base alone (the puffs' bottoms are hidden in it), `bottom` rows at the bottom.
        const auto layer = [&](float grow, float top, float bottom, yox::Color colour) {
            for (std::size_t i = 0; i < blocks.size(); ++i) {
                const yox::Quad<float>& b = blocks[i];
                const float cut = i == 0 ? bottom : 0.0f;
                yox::draw::rect_fill({{b.position.x - grow, b.position.y - grow + top},
                                      {b.size.x + 2.0f * grow, b.size.y + 2.0f * grow - top - cut}},
                                     colour);
            }
        };
        layer(2.0f, 0.0f, 0.0f, CLOUD_EDGE);
        layer(0.0f, 0.0f, 0.0f, CLOUD_LIGHT);
        layer(0.0f, 2.0f, 0.0f, CLOUD_SHADE);
        layer(0.0f, 2.0f, 4.0f, CLOUD_BODY);
    }
}
