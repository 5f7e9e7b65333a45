/*
 * Runs one play session as a scene. update steps the world, handles pause and quit, and on game
 * over records the score once, then waits for a restart or a return to the menu. draw renders the
 * world into an off-screen texture and places it through the camera so shake moves it as one
 * image. The HUD, flash, overlays and aim cursor are then drawn on the window. init creates that
 * texture before the first restart, and draw relies on it.
 */
#include "game/game.h"

#include "engine/action.h"
#include "engine/assets.h"
#include "engine/color.h"
#include "engine/display.h"
#include "engine/draw.h"
#include "engine/easing.h"
#include "engine/input.h"
#include "engine/sound.h"
#include "engine/types.h"
#include "game/geometry.h"
#include "game/helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr yox::Color WHITE{255, 255, 255, 255};
constexpr yox::Color GOLD{255, 220, 60, 255};
constexpr yox::Color BLACK{0, 0, 0, 255};

// The last device used picks the prompt wording and the cursor style.
bool uses_controller() {
    return yox::input::get_last_device() == yox::input::InputDevice::CONTROLLER;
}

}  // namespace

Game::Game(yox::scene::SceneManager<ProgramState>& manager) : Scene(manager) {}

void Game::init() {
    frame_target =
        yox::assets::create_texture(static_cast<int>(SCREEN_W), static_cast<int>(SCREEN_H));
    restart();
}

void Game::restart() {
    // The best score is read again so a score saved at the previous game over counts against the
    // next run.
    best_score = highscore::load();
    world.reset(best_score);
    paused = false;
    game_over_time = 0.0f;
    new_high_score = false;
}

void Game::update(float dt) {
    // Steps are capped at 0.05 s, so a 0.2 s stall advances the world by only 0.05 s.
    const float d = std::min(dt, 0.05f);
    elapsed += d;

    if (world.game_over) {
        // game_over_time is exactly 0 only on the first game-over step, so the save-or-retry runs
        // once per game over. A tie with the best is not a new high score.
        if (game_over_time == 0.0f) {
            new_high_score = best_score < world.score;
            if (new_high_score)
                highscore::save(world.score);
            else
                highscore::retry();
        }
        game_over_time += d;
        // The world keeps updating after game over so its effects can play out.
        world.update(d);
        // Input waits 1.2 s, the same moment draw_game_over shows its prompts.
        if (game_over_time > 1.2f) {
            if (yox::input::get_action_down("confirm")) {
                audio::play("select", 1.0f, SCREEN_CENTRE.x);
                restart();
            } else if (yox::input::get_action_down("back")) {
                manager.set_next_scene(ProgramState::MENU);
            }
        }
        return;
    }

    // Pause is checked before the world steps, and the world stays frozen while paused; the
    // player's sounds and the music follow the toggle.
    if (yox::input::get_action_down("pause")) {
        paused = !paused;
        audio::play("select", 1.0f, SCREEN_CENTRE.x);
        world.player.pause_sounds(paused);
        if (paused)
            yox::sound::pause_music();
        else
            yox::sound::resume_music();
    }
    if (!paused) {
        world.update(d);
        return;
    }
    // Quit works only while paused. It resumes the music that the pause stopped before handing
    // over to the menu.
    if (yox::input::get_action_down("quit")) {
        world.player.stop_sounds();
        yox::sound::resume_music();
        manager.set_next_scene(ProgramState::MENU);
    }
}

void Game::draw() {
    yox::display::set_render_target(frame_target);
    yox::draw::clear_color(BLACK);
    world.draw();

    yox::display::reset_render_target();
    yox::draw::clear_color(BLACK);
    // The full-screen quad is mapped through the camera, so its shake offsets where the world
    // image is stretched.
    const yox::Quad<float> shaken =
        world.effects.camera.world_to_screen(yox::Quad<float>{{0.0f, 0.0f}, SCREEN_SIZE});
    yox::draw::stretch_sprite(frame_target, shaken);

    // On the window target, so the shake moves neither.
    world.draw_hud();
    world.effects.draw_flash();

    if (world.game_over)
        draw_game_over();
    else if (paused)
        draw_paused();

    yox::Vec2<float> point;
    // With a controller, the cursor sits 160 px along the aim from the player's centre and is
    // hidden when there is no aim. The mouse cursor is always drawn.
    if (uses_controller()) {
        if (!world.player.alive || world.game_over || paused) return;
        const float angle = world.player.aim_angle;
        point = world.player.pos + PLAYER_CENTRE +
                yox::Vec2<float>{160.0f * std::cos(angle), 160.0f * std::sin(angle)};
    } else {
        point = yox::input::get_mouse().position;
    }
    yox::draw::sprite(yox::assets::get_texture("cursor"), point - yox::Vec2<float>{20.0f, 20.0f});
}

void Game::draw_paused() const {
    const bool controller = uses_controller();
    yox::draw::rect_fill({{0.0f, 0.0f}, SCREEN_SIZE}, yox::Color{0, 0, 0, 150});
    gfx::text_shadow("font_xl", "PAUSED", {SCREEN_CENTRE.x, 300.0f}, GOLD, yox::TextJustify::CENTER,
                     5.0f);
    gfx::text_shadow("font_m", controller ? "START TO RESUME" : "P / ESC TO RESUME",
                     {SCREEN_CENTRE.x, 390.0f}, WHITE, yox::TextJustify::CENTER, 3.0f);
    gfx::text_shadow("font_m", controller ? "BACK TO QUIT TO MENU" : "Q TO QUIT TO MENU",
                     {SCREEN_CENTRE.x, 425.0f}, WHITE, yox::TextJustify::CENTER, 3.0f);
}

void Game::draw_game_over() const {
    const float t = game_over_time;
    // The overlay darkens from alpha 0 to 170 over the first 0.8 s.
    const float shade = 170.0f * std::min(t / 0.8f, 1.0f);
    yox::draw::rect_fill({{0.0f, 0.0f}, SCREEN_SIZE},
                         yox::Color{0, 0, 0, static_cast<std::uint8_t>(shade)});

    // The title falls from y -200 to 230 with a bounce over 0.8 s.
    const float drop = yox::easing::ease_out_bounce(std::clamp(t / 0.8f, 0.0f, 1.0f));
    gfx::text_shadow("font_xl", "GAME OVER", {SCREEN_CENTRE.x, 430.0f * drop - 200.0f},
                     yox::Color{255, 70, 50, 255}, yox::TextJustify::CENTER, 5.0f);

    if (t >= 0.8f) {
        gfx::text_shadow("font_l", "SCORE " + std::to_string(world.score),
                         {SCREEN_CENTRE.x, 330.0f}, WHITE, yox::TextJustify::CENTER, 3.0f);
        gfx::text_shadow("font_m", "REACHED WAVE " + std::to_string(world.wave),
                         {SCREEN_CENTRE.x, 375.0f}, yox::Color{200, 200, 200, 255},
                         yox::TextJustify::CENTER, 3.0f);
        // The banner blinks on elapsed rather than game_over_time: it shows for 0.3 s of every 0.5
        // s.
        if (new_high_score && std::fmod(elapsed, 0.5f) < 0.3f)
            gfx::text_shadow("font_l", "NEW HIGH SCORE!", {SCREEN_CENTRE.x, 430.0f}, GOLD,
                             yox::TextJustify::CENTER, 3.0f);
    }
    // Prompts appear after 1.2 s, when update starts accepting confirm and back.
    if (t > 1.2f) {
        const bool controller = uses_controller();
        gfx::text_shadow("font_m",
                         controller ? "PRESS A TO PLAY AGAIN" : "CLICK OR ENTER TO PLAY AGAIN",
                         {SCREEN_CENTRE.x, 520.0f}, WHITE, yox::TextJustify::CENTER, 3.0f);
        gfx::text_shadow("font_m", controller ? "B FOR MENU" : "ESC FOR MENU",
                         {SCREEN_CENTRE.x, 555.0f}, WHITE, yox::TextJustify::CENTER, 3.0f);
    }
}
