/*
 * Tests the play scene of a headless game. Each PlayScene test drives a Game through step(), which
 * presses simulated keys, pumps the engine and then updates the scene, so input arrives the way
 * the main loop delivers it. Checks read the scene's public fields, pixel counts in frames
 * captured after Game::draw, and a list of sound keys from a recording audio backend. The
 * best-score file is written and read through helpers, and one test holds its lock so a save
 * fails. The last test wraps the real Init, Menu and Game scenes in Scripted forwarders and runs
 * the scene loop from the title to game over and back.
 */
#include "engine/yox.h"
#include "game/game.h"
#include "game/helpers.h"
#include "game/menu.h"
#include "platform/testing.h"
#include "tests/support/frame.h"
#include "tests/support/headless_game.h"
#include "tests/support/save_lock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using yox::input::Key;

using namespace test_support;

struct PlayScene : ::testing::Test {
    // The headless game starts once for the whole suite, so engine, display and input state carry
    // over between tests. Each test still gets a fresh manager and Game, and TearDown puts back
    // the hooks that tests swap out.
    static void SetUpTestSuite() { test_support::start_headless_game("game"); }

    // One step as the loop runs it: the pump with the keys pressed, then the scene.
    void step(const std::vector<Key>& keys = {}, float dt = 0.05f) {
        // Keys go down before the pump so this step's update sees them held. They are released
        // after the scene update and pumped again, so the next step starts with nothing held.
        for (Key key : keys) yox::input::simulate_key_down(key);
        yox::core::update();
        // The default dt of 0.05 s is the same step size that step_until_game_over_time divides by
        // when it bounds its loop.
        game.update(dt);
        for (Key key : keys) yox::input::simulate_key_up(key);
        if (!keys.empty()) yox::core::update();
    }

    void end_run(int score) {
        // Only the flags change here; the scene reacts on its next update, which is where the
        // best-score test sees the save happen.
        game.world.score = score;
        game.world.game_over = true;
    }

    // Bounded, so a clock that stops fails here instead of spinning until the suite's timeout.
    void step_until_game_over_time(float t) {
        // For example, t = 1.3 gives 26 + 10 = 36 steps. A fatal assertion in this void helper
        // returns only from the helper: the test is marked failed but goes on.
        const int limit = static_cast<int>(t / 0.05f) + 10;
        // The 1e-4 slack lets 26 sums of 0.05f that land just under 1.3 still count as reaching
        // it.
        for (int i = 0; game.game_over_time < t - 1e-4f; ++i) {
            ASSERT_LT(i, limit) << "the game-over clock stopped at " << game.game_over_time;
            step();
        }
    }

    Frame draw() {
        // Clearing first means pixels this frame leaves untouched keep the clear colour, and the
        // shake test counts on that black edge.
        yox::display::clear();
        game.draw();
        return Frame::capture();
    }

    // Plugs in a pad and presses a button on it, so that the last device is a gamepad.
    static SDL_JoystickID use_gamepad() {
        sdl3::seam::VirtualGamepad pad;
        SDL_JoystickID id = 0;
        // Attaching and then pumping makes the engine see the new device. Pressing the south
        // button and pumping again makes it the last device used.
        EXPECT_TRUE(sdl3::seam::attach_virtual_gamepad(pad, &id));
        yox::core::update();
        EXPECT_TRUE(sdl3::seam::set_virtual_gamepad_button(id, SDL_GAMEPAD_BUTTON_SOUTH, true));
        yox::core::update();
        EXPECT_EQ(yox::input::get_last_device(), yox::input::InputDevice::CONTROLLER);
        return id;
    }

    // Sound effects go to a list of keys instead of the mixer.
    void record_sounds() {
        // The first callable records each played key and returns a default handle. The second
        // swallows the other audio call. Only sounds played after this call are counted, so a test
        // can install it late to skip earlier effects.
        audio::testing::set_backend(
            {[this](const std::string& key, float, const yox::sound::PlayOptions&) {
                 sounds.push_back(key);
                 return yox::sound::SoundHandle{};
             },
             [](yox::sound::Bus, float, float, float) {}});
    }
    int played(const std::string& key) const {
        // Gives the number of times the key was played since record_sounds, and 0 if it never was.
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), key));
    }
    void TearDown() override {
        // The engine outlives each test, so the audio backend and graphics test state are reset
        // here. Otherwise the next test would inherit them.
        audio::testing::reset_backend();
        gfx::testing::reset();
    }

    std::vector<std::string> sounds;

    // Declared before game, so it is built first and destroyed last, because members are
    // constructed in declaration order.
    yox::scene::SceneManager<ProgramState> manager;
    Game game{manager};
};

// Init is run twice on one Game. The second run must replace the 1024x768 target, clear pause and
// score, and read the best again. It must also leave the scene clock elapsed as it was.
TEST_F(PlayScene, EveryVisitStartsANewRunOnANewTargetWhileTheSceneClockRunsOn) {
    write_best_score("900");
    game.init();
    const std::shared_ptr<SDL_Texture> first = game.frame_target;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(yox::util::get_texture_size(first).x, 1024.0f);
    EXPECT_EQ(yox::util::get_texture_size(first).y, 768.0f);
    for (int i = 0; i < 5; ++i) step();
    // The run is paused on purpose, so the next init has to clear it.
    step({Key::P});
    game.world.score = 55;
    const float elapsed = game.elapsed;

    game.init();
    EXPECT_NE(game.frame_target, first);
    EXPECT_FALSE(game.paused);
    EXPECT_EQ(game.world.score, 0);
    EXPECT_EQ(game.world.high_score, 900);
    EXPECT_EQ(game.elapsed, elapsed);
}

// Before 1.2 s on the game-over screen both confirm and back are ignored. After that, confirm
// restarts the run with a select sound.
TEST_F(PlayScene, GameOverTakesInputOnlyAfterOnePointTwoSeconds) {
    write_best_score("0");
    record_sounds();
    game.init();
    end_run(300);
    step_until_game_over_time(1.0f);
    step({Key::RETURN});
    EXPECT_TRUE(game.world.game_over);
    EXPECT_EQ(played("select"), 0);
    step({Key::ESCAPE});
    EXPECT_TRUE(game.world.game_over);
    EXPECT_FALSE(manager.change_scene);

    step_until_game_over_time(1.3f);
    // A P pressed during game over must not pause, since that screen reads only confirm and back.
    step({Key::P});  // pause is not looked at here
    EXPECT_FALSE(game.paused);
    step({Key::RETURN});
    EXPECT_EQ(played("select"), 1);
    EXPECT_FALSE(game.world.game_over);
    EXPECT_EQ(game.world.score, 0);
    EXPECT_EQ(game.world.wave, 1);
    // The restart clears the game-over clock and the new-best flag as well as the world.
    EXPECT_EQ(game.game_over_time, 0.0f);
    EXPECT_FALSE(game.new_high_score);
    EXPECT_FALSE(manager.change_scene);
}

TEST_F(PlayScene, AfterTheWaitConfirmRestartsAndBackLeavesButConfirmWins) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        bool restarted;
        bool to_title;
    };
    // In the "both" case Return and Escape land in one step, and the run restarts without leaving,
    // so confirm is checked before back. The "neither" case shows that other keys do nothing.
    const std::vector<Case> cases = {
        {"confirm", {Key::RETURN}, true, false},
        {"back", {Key::ESCAPE}, false, true},
        {"both", {Key::RETURN, Key::ESCAPE}, true, false},
        {"neither", {Key::A}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.init();
        // The manager lives across the loop, and the "back" case leaves change_scene set, so it is
        // cleared before each case.
        manager.change_scene = false;
        end_run(10);
        // 1.25 s is past the 1.2 s wait, so the keys of this step are read.
        step_until_game_over_time(1.25f);
        step(c.keys);
        EXPECT_EQ(!game.world.game_over, c.restarted);
        EXPECT_EQ(manager.change_scene, c.to_title);
        if (c.to_title) {
            EXPECT_EQ(manager.next_scene, ProgramState::MENU);
        }
    }
}

TEST_F(PlayScene, ANewBestIsSavedOnceInTheFirstGameOverStepAndReadAgainOnRestart) {
    struct Case {
        int score;
        bool new_best;
        std::string file_after;
    };
    // A score equal to the stored 1000 is not a new best and leaves the file alone. Only 1001,
    // which is greater, is a new best and is written.
    for (const Case& c : {Case{1000, false, "1000"}, Case{1001, true, "1001"}}) {
        SCOPED_TRACE(c.score);
        write_best_score("1000");
        game.init();
        EXPECT_EQ(game.best_score, 1000);
        end_run(c.score);
        // The save happens in this first step after the run ends.
        step();
        EXPECT_EQ(game.new_high_score, c.new_best);
        EXPECT_EQ(read_best_score(), c.file_after);

        // Not written again: a change made meanwhile survives and is what the restart reads.
        write_best_score("777");
        step_until_game_over_time(1.3f);
        // The file still holds 777 after about 26 more steps, so no step after the first writes
        // it. The restart then takes 777, lower than the run's own 1001, which shows it reads the
        // file rather than keeping the old value.
        EXPECT_EQ(read_best_score(), "777");
        step({Key::RETURN});
        EXPECT_EQ(game.best_score, 777);
        EXPECT_EQ(game.world.high_score, 777);
    }
}

// A best the lock kept from the file at its game over is still the best the next run shows,
// and a later game over stores it, though that run scored less.
TEST_F(PlayScene, ABestThatCouldNotBeSavedIsStoredByALaterGameOverThatScoresLess) {
    write_best_score("1000");
    const std::string lock_path = highscore_file() + ".lock";
    // The lock file is the score file's path plus ".lock". A descriptor held here makes the first
    // game-over save fail, so the file keeps 1000.
    const int holder = test_support::hold_lock(lock_path);
    ASSERT_GE(holder, 0);
    game.init();
    end_run(1500);
    step();
    ::close(holder);
    EXPECT_TRUE(game.new_high_score);
    EXPECT_EQ(read_best_score(), "1000");
    step_until_game_over_time(1.3f);
    step({Key::RETURN});
    // After the restart the unsaved 1500 is still the best in memory, though the file says 1000.
    // The run of 500 then writes that 1500 even though it is not a new best.
    EXPECT_EQ(game.best_score, 1500);
    EXPECT_EQ(game.world.high_score, 1500);
    end_run(500);
    step();
    EXPECT_FALSE(game.new_high_score);
    EXPECT_EQ(read_best_score(), "1500");
}

TEST_F(PlayScene, PauseFreezesTheWorldAndTheMusicWhileTheSceneClockRuns) {
    game.init();
    step();
    // Recording starts only now, so the select count covers just the pause and resume presses.
    record_sounds();
    step({Key::P});
    ASSERT_TRUE(game.paused);
    EXPECT_EQ(played("select"), 1);
    EXPECT_TRUE(yox::sound::is_music_paused());
    const float world_time = game.world.time;
    const float elapsed = game.elapsed;
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(game.world.time, world_time);
    // The world time stays frozen while the scene clock gains exactly 10 × 0.05 s. FLOAT_EQ
    // absorbs the rounding of the sum.
    EXPECT_FLOAT_EQ(game.elapsed, elapsed + 10 * 0.05f);

    step({Key::ESCAPE});  // also "pause"
    EXPECT_FALSE(game.paused);
    EXPECT_EQ(played("select"), 2);
    EXPECT_FALSE(yox::sound::is_music_paused());
    // World time has moved after this single step, so unpausing happens before the world update in
    // the same step.
    EXPECT_GT(game.world.time, world_time);
    EXPECT_FALSE(manager.change_scene);
}

TEST_F(PlayScene, PauseAndQuitInOneStepLeaveForTheTitleWithTheLaserStopped) {
    game.init();
    step();
    game.world.player.laser_on = true;
    // No recording backend is set in this test, so the loop goes through the real sound backend
    // and can report that it is playing.
    game.world.player.laser_sound = audio::loop("laser_loop", 0.3f, 512.0f);
    ASSERT_TRUE(game.world.player.laser_sound.is_playing());
    // P and Q in one step: the pause takes effect first, and Q is then read as quit because the
    // game is paused.
    step({Key::P, Key::Q});
    // Paused first, then stopped: a paused loop must not hold its voice for good.
    EXPECT_FALSE(game.world.player.laser_sound.is_playing());
    EXPECT_TRUE(game.paused);
    EXPECT_TRUE(manager.change_scene);
    EXPECT_EQ(manager.next_scene, ProgramState::MENU);
    EXPECT_FALSE(game.world.player.laser_on);
    // The music is no longer paused on the way out, though the scene was paused when it left.
    EXPECT_FALSE(yox::sound::is_music_paused());

    // Quit alone does nothing while the run is on.
    manager.change_scene = false;
    game.init();
    // Q alone is read only while paused, so during play it neither leaves nor pauses.
    step({Key::Q});
    EXPECT_FALSE(manager.change_scene);
    EXPECT_FALSE(game.paused);
}

TEST_F(PlayScene, TheCursorFollowsTheMouseAlwaysAndTheAimOnlyInPlay) {
    game.init();
    yox::input::simulate_mouse_move({200.0f, 500.0f});
    yox::core::update();
    // Counts white pixels in a 40 px box around the mouse at (200, 500).
    auto at_mouse = [](const Frame& f) { return f.count(WHITE, 180, 480, 220, 520); };
    Player& player = game.world.player;
    // The value is -π/2 in float.
    player.aim_angle = -1.5707964f;  // straight up
    // The aim cursor sits 160 px up from a point offset by (24.5, 22.5) from the player's
    // position. For example, pos (400, 600) would put it at (424, 462).
    const int aim_x = static_cast<int>(player.pos.x + 24.5f);
    const int aim_y = static_cast<int>(player.pos.y + 22.5f - 160.0f);
    auto at_aim = [&](const Frame& f) {
        return f.count(WHITE, aim_x - 20, aim_y - 20, aim_x + 20, aim_y + 20);
    };

    struct State {
        const char* name;
        bool alive, paused, over;
        bool aim_cursor;
    };
    const std::vector<State> states = {
        {"playing", true, false, false, true},
        {"waiting to respawn", false, false, false, false},
        {"paused", true, true, false, false},
        {"game over", true, false, true, false},
    };
    // With the mouse as last device, the mouse cursor is drawn in every state and the aim cursor
    // never is, not even in play.
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        player.alive = s.alive;
        game.paused = s.paused;
        game.world.game_over = s.over;
        // A game-over state gets a clock of 0.5 s, and the other states get 0.
        game.game_over_time = s.over ? 0.5f : 0.0f;
        const Frame frame = draw();
        EXPECT_GT(at_mouse(frame), 20);
        EXPECT_EQ(at_aim(frame), 0);
    }

    // Once a gamepad is the last device, the mouse cursor goes away in every state. The aim cursor
    // then shows only while alive, unpaused and not over.
    const SDL_JoystickID id = use_gamepad();
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        player.alive = s.alive;
        game.paused = s.paused;
        game.world.game_over = s.over;
        game.game_over_time = s.over ? 0.5f : 0.0f;
        const Frame frame = draw();
        EXPECT_EQ(at_mouse(frame), 0);
        EXPECT_EQ(at_aim(frame) > 20, s.aim_cursor);
    }
    // Detached and pumped so the pad does not stay plugged into the shared engine for later tests.
    sdl3::seam::detach_virtual_gamepad(id);
    yox::core::update();
}

TEST_F(PlayScene, GameOverRowsAppearInTheirTurnAndTheNewBestBlinks) {
    game.init();
    // The mouse is parked at (100, 700), outside all three counted boxes, so its cursor adds no
    // white to them.
    yox::input::simulate_mouse_move({100.0f, 700.0f});
    yox::core::update();
    game.world.game_over = true;
    game.world.score = 4321;
    struct Case {
        float t;
        bool new_best;
        float elapsed;
        bool score_row, best_row, prompt_row;
    };
    // Score and gold best rows show from 0.8 s. The best row hides at 0.9 s only because elapsed
    // is 0.4 there, so its blink follows the scene clock. It is absent whenever the run set no new
    // best. The prompt appears at 1.3 s but not at 1.2 s.
    const std::vector<Case> cases = {
        {0.5f, true, 0.1f, false, false, false}, {0.8f, true, 0.1f, true, true, false},
        {0.9f, true, 0.4f, true, false, false},  {1.2f, false, 0.1f, true, false, false},
        {1.3f, false, 0.1f, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        game.game_over_time = c.t;
        game.new_high_score = c.new_best;
        game.elapsed = c.elapsed;
        const Frame frame = draw();
        EXPECT_EQ(frame.count(WHITE, 300, 330, 724, 354) > 100, c.score_row);
        EXPECT_EQ(frame.count(GOLD, 300, 430, 724, 454) > 100, c.best_row);
        EXPECT_EQ(frame.count(WHITE, 270, 520, 754, 536) > 100, c.prompt_row);
    }
    const fs::path shots = program_dir() / "screenshots";
    // Does nothing if the folder already exists; the screenshots are written for viewing, and only
    // their success is checked.
    fs::create_directories(shots);
    game.new_high_score = true;
    draw();
    EXPECT_TRUE(yox::display::screenshot((shots / "game_over.png").string()));
    game.world.game_over = false;
    game.paused = true;
    draw();
    EXPECT_TRUE(yox::display::screenshot((shots / "paused.png").string()));
}

TEST_F(PlayScene, OverlayTextsAreWordedForTheLastDevice) {
    struct Text {
        std::string font, text;
        yox::Vec2<float> position;
    };
    std::vector<Text> texts;
    // Every overlay text must be centred. The sink keeps font, text and position so the tests can
    // check the game-over title's motion.
    gfx::testing::set_text_sink([&](const std::string& font, const std::string& text,
                                    const yox::Vec2<float>& position, yox::Color,
                                    yox::TextJustify justify, float) {
        EXPECT_EQ(justify, yox::TextJustify::CENTER) << text;
        texts.push_back({font, text, position});
    });
    // Returns the texts collected so far in draw order and empties the list for the next draw.
    auto words = [&] {
        std::vector<std::string> out;
        for (const Text& t : texts) out.push_back(t.text);
        texts.clear();
        return out;
    };
    using Words = std::vector<std::string>;
    game.init();
    game.world.score = 12345;
    game.world.wave = 7;
    game.new_high_score = true;
    game.elapsed = 0.1f;

    game.draw_paused();
    EXPECT_EQ(words(), (Words{"PAUSED", "P / ESC TO RESUME", "Q TO QUIT TO MENU"}));
    game.game_over_time = 0.0f;
    game.draw_game_over();
    ASSERT_EQ(texts.size(), 1u);
    // At clock 0 only the title is drawn, placed 200 px above the top edge.
    EXPECT_EQ(texts[0].position.y, -200.0f);  // drops in from above
    words();
    game.game_over_time = 1.3f;
    game.draw_game_over();
    ASSERT_EQ(texts.size(), 6u);
    // By 1.3 s the title has come to rest at y 230 and all six lines are drawn.
    EXPECT_EQ(texts[0].position.y, 230.0f);  // at rest
    EXPECT_EQ(words(), (Words{"GAME OVER", "SCORE 12345", "REACHED WAVE 7", "NEW HIGH SCORE!",
                              "CLICK OR ENTER TO PLAY AGAIN", "ESC FOR MENU"}));

    // The same texts are drawn again with the pad as last device. Only the hint lines change
    // wording; title, score, wave and best stay the same.
    const SDL_JoystickID id = use_gamepad();
    game.draw_paused();
    EXPECT_EQ(words(), (Words{"PAUSED", "START TO RESUME", "BACK TO QUIT TO MENU"}));
    game.draw_game_over();
    EXPECT_EQ(words(), (Words{"GAME OVER", "SCORE 12345", "REACHED WAVE 7", "NEW HIGH SCORE!",
                              "PRESS A TO PLAY AGAIN", "B FOR MENU"}));
    sdl3::seam::detach_virtual_gamepad(id);
    yox::core::update();
}

TEST_F(PlayScene, TheShakeMovesTheWorldImageButNotTheDisplay) {
    game.init();
    yox::input::simulate_mouse_move({300.0f, 300.0f});
    yox::core::update();
    const Frame still = draw();
    // The offset of 12 px along x is the same one the shake effect produces.
    game.world.effects.camera.shake_offset = {12.0f, 0.0f};
    const Frame shaken = draw();
    game.world.effects.camera.shake_offset = {0.0f, 0.0f};

    // One edge strip is now the window's black clear and the sky moved by 12 px.
    const int row = 600;
    const bool left_bare = shaken.at(5, row) == yox::Color{0, 0, 0, 255};
    const bool right_bare = shaken.at(1018, row) == yox::Color{0, 0, 0, 255};
    // Exactly one edge must be bare, and which one it is gives the direction. The shift then uses
    // that sign, so either direction passes.
    EXPECT_NE(left_bare, right_bare);
    const int shift = left_bare ? 12 : -12;
    int moved = 0;
    for (int x = 100; x < 900; ++x) moved += shaken.at(x + shift, row) == still.at(x, row);
    // More than 790 of the 800 sampled columns must match the still frame shifted by 12 px.
    EXPECT_GT(moved, 790);
    // The health gauge and the score label stay put.
    for (int x = 782; x < 1006; ++x) EXPECT_EQ(shaken.at(x, 42), still.at(x, 42)) << x;
    EXPECT_EQ(shaken.count(GOLD, 20, 16, 80, 28), still.count(GOLD, 20, 16, 80, 28));
    // This makes sure the equal counts above are not just 0 against 0.
    EXPECT_GT(still.count(GOLD, 20, 16, 80, 28), 30);
}

// The boss fight of the README's second screenshot: the boss of wave 5 with escorts, the
// player firing spread shots at it, its gauge under the wave number.
TEST_F(PlayScene, ABossFightShowsTheBossNameAndItsGauge) {
    game.init();
    World& world = game.world;
    // The spawn queue is emptied, so only the three helicopters placed here take part.
    world.start_wave(5);
    world.state = WaveState::ACTIVE;
    world.spawn_queue.clear();
    world.helicopters.emplace_back(HeliType::BOSS, 5);
    world.helicopters.back().pos = {560.0f, 180.0f};
    for (float x : {180.0f, 840.0f}) {
        world.helicopters.emplace_back(HeliType::GUNSHIP, 5);
        world.helicopters.back().pos = {x, 280.0f};
    }
    world.player.power_timers[static_cast<int>(PickupType::SPREAD_SHOT)] = 30.0f;
    // The player is made invulnerable so the escorts' fire during the 90 steps of 0.008 s, 0.72 s
    // in all, cannot end the run.
    world.player.invuln = 30.0f;
    yox::input::simulate_mouse_move({560.0f, 180.0f});
    yox::input::simulate_mouse_button_down(yox::input::MouseButton::LEFT);
    for (int i = 0; i < 90; ++i) step({}, 0.008f);
    yox::input::simulate_mouse_button_up(yox::input::MouseButton::LEFT);
    yox::core::update();
    const auto boss = std::find_if(world.helicopters.begin(), world.helicopters.end(),
                                   [](const Helicopter& h) { return h.type == HeliType::BOSS; });
    ASSERT_NE(boss, world.helicopters.end());
    // The boss's hp is set to 60% after the firing, and its hit flash is cleared, so the gauge
    // shows a known fill whatever the shots did.
    boss->hp = boss->max_hp * 0.6f;
    boss->hit_flash = 0.0f;
    // Indices 1 and 2 are the escorts in the order they were added after the boss.
    world.helicopters[1].pos = {150.0f, 300.0f};
    world.helicopters[2].pos = {880.0f, 320.0f};
    world.player.invuln = 0.0f;
    world.banner_title.clear();
    world.effects.explosion({boss->pos.x - 60.0f, boss->pos.y + 40.0f}, 1.0f);
    world.score = 48210;
    const Frame frame = draw();
    const fs::path shots = program_dir() / "screenshots";
    fs::create_directories(shots);
    EXPECT_TRUE(yox::display::screenshot((shots / "boss.png").string()));

    EXPECT_GT(frame.count({255, 100, 80, 255}, 400, 40, 624, 56), 100);  // "IRON STALLION"
    // The gauge's fill covers 60% of its 500 px track, the rest stays the track's colour.
    EXPECT_GT(frame.count({255, 60, 40, 255}, 262, 64, 562, 78), 300 * 14 * 9 / 10);
    EXPECT_EQ(frame.count({255, 60, 40, 255}, 563, 64, 762, 78), 0);
    // The 199 columns past the fill hold no fill colour, and at least 2507 pixels show the track
    // colour.
    EXPECT_GT(frame.count({40, 20, 20, 255}, 563, 64, 762, 78), 199 * 14 * 9 / 10);
}

TEST_F(PlayScene, ABusyPlayFrameDrawsTheFieldAndTheDisplay) {
    game.init();
    yox::input::simulate_mouse_move({640.0f, 300.0f});
    yox::core::update();
    game.world.player.power_timers[3] = 30.0f;  // spread shot
    // Long enough for the wave to start and helicopters to come in and shoot; the player
    // fires all along.
    for (int i = 0; i < 800 && game.world.helicopters.size() < 2; ++i) step({}, 0.008f);
    yox::input::simulate_mouse_button_down(yox::input::MouseButton::LEFT);
    for (int i = 0; i < 60; ++i) step({}, 0.008f);
    yox::input::simulate_mouse_button_up(yox::input::MouseButton::LEFT);
    yox::core::update();
    ASSERT_FALSE(game.world.helicopters.empty());
    ASSERT_FALSE(game.world.bullets.empty());
    game.world.combo = 5;
    game.world.combo_timer = 2.0f;
    game.world.score = 12345;
    game.world.effects.explosion({400.0f, 300.0f}, 1.0f);
    game.world.player.power_timers[1] = 6.0f;  // rapid fire, a 0.6 gauge
    const Frame frame = draw();
    const fs::path shots = program_dir() / "screenshots";
    fs::create_directories(shots);
    EXPECT_TRUE(yox::display::screenshot((shots / "play.png").string()));

    int black = 0;
    for (const yox::Color& c : frame.pixels) black += c.r == 0 && c.g == 0 && c.b == 0;
    // Fewer than 78643 pixels, a tenth of the frame, may be pure black, so the field must be drawn
    // over most of it.
    EXPECT_LT(black, 1024 * 768 / 10);
    EXPECT_GT(frame.count(GOLD, 20, 16, 80, 28), 30);          // "SCORE"
    EXPECT_GT(frame.count(WHITE, 20, 34, 140, 58), 100);       // the score
    EXPECT_GT(frame.count(WHITE, 464, 18, 560, 34), 100);      // "WAVE 1"
    EXPECT_GT(frame.count(GOLD, 90, 102, 120, 110), 100);      // the combo gauge
    EXPECT_EQ(frame.at(783, 33), (yox::Color{0, 0, 0, 255}));  // the health frame
    EXPECT_GT(frame.count({80, 230, 80, 255}, 784, 34, 1004, 52), 1000);
    // Two power rows stacked from y 110, each with its gauge in the crate's colour.
    const yox::Color rapid = get_pickup_info(PickupType::RAPID_FIRE).color;
    const yox::Color spread = get_pickup_info(PickupType::SPREAD_SHOT).color;
    // The power rows are 32 px apart, at y 126 and 158, and each gauge is counted in its crate's
    // colour.
    EXPECT_GT(frame.count(rapid, 864, 126, 1004, 131), 300);
    EXPECT_GT(frame.count(spread, 864, 158, 1004, 163), 600);

    // The three life icons, right to left from x 974.
    game.world.lives = 0;
    const Frame no_lives = draw();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        int differs = 0;
        // The boxes start at x 974, 940 and 906, 34 px apart.
        const int x0 = 974 - 34 * i;
        for (int y = 70; y < 98; ++y)
            for (int x = x0; x < x0 + 30; ++x) differs += !(frame.at(x, y) == no_lives.at(x, y));
        EXPECT_GT(differs, 200);
    }
}

// Forwards to a real scene and runs a script before each of its steps; events the script
// pushes reach the scene through the loop's next pump.
class Scripted : public yox::scene::Scene<ProgramState> {
public:
    using Script = std::function<void(int step)>;
    // visits refers to the test's vector, so all the wrappers append to one list in the order
    // their scenes are entered.
    Scripted(yox::scene::SceneManager<ProgramState>& manager, std::shared_ptr<Scene> scene,
             ProgramState id, std::vector<ProgramState>& visits, Script script)
        : Scene(manager),
          scene(std::move(scene)),
          id(id),
          visits(visits),
          script(std::move(script)) {}

    void init() override {
        visits.push_back(id);
        // steps restarts at each init, so a script's step numbers count from the start of each
        // visit, not from the start of the program.
        steps = 0;
        scene->init();
    }
    void update(float dt) override {
        // The script runs before the wrapped update. Keys it presses are seen only after the next
        // pump, so the scene reacts one step later.
        script(steps++);
        scene->update(dt);
    }
    void draw() override { scene->draw(); }
    void cleanup() override {
        // Counts how many times the manager tears this scene down.
        ++cleanups;
        scene->cleanup();
    }

    std::shared_ptr<Scene> scene;
    ProgramState id;
    std::vector<ProgramState>& visits;
    Script script;
    int steps = 0;
    int cleanups = 0;
};

TEST(SceneFlow, TitleToPlayToGameOverAndBackThroughTheRealLoop) {
    test_support::start_headless_game("game");
    write_best_score("50");
    yox::scene::SceneManager<ProgramState> manager;
    auto init = std::make_shared<Init>(manager);
    auto menu = std::make_shared<Menu>(manager);
    auto game = std::make_shared<Game>(manager);
    std::vector<ProgramState> visits;
    int menu_visits = 0;
    bool ended_run = false;

    auto on_menu = [&](int step) {
        // menu_visits goes up at the first step of each title visit, which tells the two visits
        // apart.
        if (step == 0) ++menu_visits;
        // On the first title visit Return is pressed at step 3 and released at step 4, which
        // starts the game.
        if (menu_visits == 1 && step == 3) yox::input::simulate_key_down(Key::RETURN);
        if (menu_visits == 1 && step == 4) yox::input::simulate_key_up(Key::RETURN);
        // Back on the title: the Escape that left the game-over screen did not end the program.
        if (menu_visits == 2 && step == 5) {
            EXPECT_FALSE(yox::core::is_exiting());
            // Escape is still held from leaving the game-over screen, so it is released here. The
            // press at step 8 is then a fresh one, which exits the program.
            yox::input::simulate_key_up(Key::ESCAPE);
        }
        if (menu_visits == 2 && step == 8) yox::input::simulate_key_down(Key::ESCAPE);
        // 2000 steps is the bound after which the loop is told to exit, so the test ends instead
        // of hanging.
        if (step > 2000) yox::core::exit();  // a stuck script must not hang the test
    };
    auto on_game = [&](int step) {
        if (step == 10) {
            // 70 beats the stored 50, so this game over sets a new best and writes it.
            game->world.score = 70;
            game->world.game_over = true;
            ended_run = true;
        }
        // The press comes after the 1.2 s wait, so back is read and the game returns to the title.
        if (step == 10 + 170) yox::input::simulate_key_down(Key::ESCAPE);  // 1.36 s later
        if (step > 2000) yox::core::exit();
    };
    auto menu_scene =
        std::make_shared<Scripted>(manager, menu, ProgramState::MENU, visits, on_menu);
    auto game_scene =
        std::make_shared<Scripted>(manager, game, ProgramState::GAME, visits, on_game);
    manager.register_scene(
        ProgramState::INIT,
        std::make_shared<Scripted>(manager, init, ProgramState::INIT, visits, [](int) {}));
    manager.register_scene(ProgramState::MENU, menu_scene);
    manager.register_scene(ProgramState::GAME, game_scene);
    manager.set_next_scene(ProgramState::INIT);
    // start runs the loop until exit and returns only after that.
    manager.start();

    EXPECT_TRUE(yox::core::is_exiting());
    EXPECT_EQ(visits, (std::vector<ProgramState>{ProgramState::INIT, ProgramState::MENU,
                                                 ProgramState::GAME, ProgramState::MENU}));
    EXPECT_TRUE(ended_run);
    EXPECT_TRUE(game->new_high_score);
    EXPECT_EQ(read_best_score(), "70");
    // The title read 70 when it was entered again, so the game's write was already done.
    EXPECT_EQ(menu->best_score, 70);
    // steps counts only the last title visit, which ended at the second Escape long before the
    // 2000-step bound.
    EXPECT_LT(menu_scene->steps, 100);
    // The title is torn down twice, once on leaving for the game and once at exit. The game is
    // torn down once.
    EXPECT_EQ(menu_scene->cleanups, 2);
    EXPECT_EQ(game_scene->cleanups, 1);
}

}  // namespace
