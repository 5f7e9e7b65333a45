/*
 * Runs the title screen. init resets the flybys, reads the best score and adds the first flyby.
 * update advances time with a capped step, spawns a flyby every 1.5 to 3.5 s, moves the flybys and
 * drops those far off screen; confirm starts the game and Escape exits. draw layers the
 * background, the flybys, the player, the title, the controls table, a blinking prompt, the best
 * score and the cursor.
 */
#include "game/menu.h"

#include "engine/action.h"
#include "engine/assets.h"
#include "engine/core.h"
#include "engine/draw.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/types.h"
#include "game/geometry.h"
#include "game/helpers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr yox::Color WHITE{255, 255, 255, 255};
constexpr yox::Color GOLD{255, 220, 60, 255};
// The tints of the gunship, scout and bomber rows in the helicopter table, so flybys look like the
// enemies.
constexpr yox::Color FLYBY_TINTS[] = {
    {255, 255, 255, 255}, {255, 225, 150, 255}, {170, 175, 215, 255}};

struct ControlRow {
    const char* label;
    const char* keyboard;
    const char* controller;
};

// draw shows the keyboard or the controller column, depending on the last device used.
constexpr ControlRow CONTROL_ROWS[] = {
    {"MOVE", "A/D  or  ARROWS", "LEFT STICK / DPAD"},
    {"JUMP", "W/SPACE (x2)", "A (x2)"},
    {"AIM", "MOUSE", "RIGHT STICK"},
    {"SHOOT", "LEFT CLICK", "RT / RB"},
    {"DASH", "SHIFT / RIGHT CLICK", "LT / LB / B"},
    {"PAUSE", "P / ESC", "START"},
};

}  // namespace

Menu::Menu(yox::scene::SceneManager<ProgramState>& manager) : Scene(manager) {}

void Menu::init() {
    flybys.clear();
    elapsed = 0.0f;
    // With the timer at 0, the first update adds a second flyby at once.
    flyby_timer = 0.0f;
    best_score = highscore::load();
    add_flyby();
}

void Menu::add_flyby() {
    // One statement per draw: the order of the draws is part of the behaviour.
    const bool rightward = yox::random::chance();
    const float scale = yox::random::between(0.5f, 1.1f);
    const float speed = yox::random::between(120.0f, 260.0f);
    const float y = yox::random::between(60.0f, 420.0f);
    const int tint = yox::random::between(0, 2);
    // It starts 200 px left of the screen or on the far right, with vx pointing across.
    flybys.push_back(Flyby{rightward ? -200.0f : 1224.0f, y, rightward ? speed : -speed, scale,
                           FLYBY_TINTS[tint]});
}

void Menu::update(float dt) {
    // Caps the step at 0.05 s; a 0.2 s frame moves flybys as if 0.05 s had passed.
    const float d = std::min(dt, 0.05f);
    elapsed += d;
    background.update(d);

    flyby_timer -= d;
    if (flyby_timer <= 0.0f) {
        flyby_timer = yox::random::between(1.5f, 3.5f);
        add_flyby();
    }
    for (Flyby& flyby : flybys) flyby.x += flyby.vx * d;
    // Flybys are removed only beyond 300 px past either edge, so the new one at -200 survives.
    std::erase_if(flybys, [](const Flyby& f) { return f.x < -300.0f || f.x > SCREEN_W + 300.0f; });

    if (yox::input::get_action_down("confirm")) {
        audio::play("select", 1.0f, SCREEN_CENTRE.x);
        manager.set_next_scene(ProgramState::GAME);
    }
    if (yox::input::get_key_down(yox::input::Key::ESCAPE)) yox::core::exit();
}

void Menu::draw() {
    background.draw();

    const auto helicopter = yox::assets::get_texture("helicopter");
    for (const Flyby& flyby : flybys) {
        // The phase depends on x, so flybys do not bob in unison; the amplitude is 6 px.
        const float bob = 6.0f * std::sin(2.0f * elapsed + 0.01f * flyby.x);
        const float w = 200.0f * flyby.scale;
        const float h = 62.0f * flyby.scale;
        const bool rightward = flyby.vx > 0.0f;
        yox::draw::set_tint(helicopter, flyby.tint);
        // Tilted 0.1 rad into the direction of travel and mirrored when rightward, as in the
        // helicopter's draw.
        yox::draw::stretch_sprite_rotate(helicopter, {{flyby.x - w * 0.5f, flyby.y + bob}, {w, h}},
                                         rightward ? 0.1f : -0.1f, rightward, false);
    }
    // The play scene's helicopters share this texture.
    yox::draw::set_tint(helicopter, WHITE);

    // The player at twice its size, standing on the ground line.
    const yox::Vec2<float> size = 2.0f * PLAYER_SIZE;
    yox::draw::stretch_sprite(yox::assets::get_texture("player"),
                              {{SCREEN_CENTRE.x - size.x / 2.0f, GROUND_Y - size.y}, size});

    // The title and the subtitle swing in opposite directions by up to 6 px.
    const float b = 6.0f * std::sin(2.5f * elapsed);
    gfx::text_shadow("font_title", "VARNOK", {SCREEN_CENTRE.x, 170.0f + b}, GOLD,
                     yox::TextJustify::CENTER, 7.0f);
    gfx::text_shadow("font_xl", "2.0", {762.0f, 250.0f - b}, yox::Color{255, 70, 50, 255},
                     yox::TextJustify::CENTER, 5.0f);

    // The panel covers the six rows, which are 28 px apart from 350 down to 490.
    yox::draw::rect_fill({{262.0f, 330.0f}, {500.0f, 200.0f}}, yox::Color{0, 0, 0, 150});
    const bool controller = yox::input::get_last_device() == yox::input::InputDevice::CONTROLLER;
    float row_y = 350.0f;
    for (const ControlRow& row : CONTROL_ROWS) {
        gfx::text_shadow("font_s", row.label, {290.0f, row_y}, GOLD, yox::TextJustify::LEFT, 2.0f);
        gfx::text_shadow("font_s", controller ? row.controller : row.keyboard, {400.0f, row_y},
                         WHITE, yox::TextJustify::LEFT, 2.0f);
        row_y += 28.0f;
    }

    // The prompt shows for 0.65 s of each second.
    if (std::fmod(elapsed, 1.0f) < 0.65f)
        gfx::text_shadow("font_m",
                         controller ? "PRESS A TO START" : "CLICK OR PRESS ENTER TO START",
                         {SCREEN_CENTRE.x, 570.0f}, WHITE, yox::TextJustify::CENTER, 3.0f);
    gfx::text_shadow("font_m", "HI SCORE " + std::to_string(best_score), {SCREEN_CENTRE.x, 20.0f},
                     GOLD, yox::TextJustify::CENTER, 3.0f);
    gfx::text_shadow("font_s", "QUILLORA", {1008.0f, 744.0f}, WHITE, yox::TextJustify::RIGHT, 2.0f);

    // With a controller, no pointer is drawn; otherwise the cursor sprite is placed 20 px up and
    // left of the mouse.
    if (!controller) {
        const yox::Vec2<float> mouse = yox::input::get_mouse().position;
        yox::draw::sprite(yox::assets::get_texture("cursor"), {mouse.x - 20.0f, mouse.y - 20.0f});
    }
}
