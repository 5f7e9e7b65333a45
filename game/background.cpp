#include "game/background.h"

#include "engine/assets.h"
#include "engine/draw.h"
#include "engine/random.h"
#include "game/geometry.h"

namespace {

constexpr yox::Color CLOUD_COLOR{245, 255, 255, 255};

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
        const float s = cloud.scale;
        yox::draw::rect_fill({{cloud.x - 60.0f * s, cloud.y}, {120.0f * s, 20.0f * s}},
                             CLOUD_COLOR);
        yox::draw::rect_fill({{cloud.x - 35.0f * s, cloud.y - 14.0f * s}, {60.0f * s, 16.0f * s}},
                             CLOUD_COLOR);
        yox::draw::rect_fill({{cloud.x + 5.0f * s, cloud.y - 24.0f * s}, {34.0f * s, 26.0f * s}},
                             CLOUD_COLOR);
    }
}
