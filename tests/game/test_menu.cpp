/*
 * Tests the title scene headlessly. The fixture starts the headless game once per suite and gives
 * each test a fresh scene manager and a Menu bound to it. Tests call menu.init, update and
 * add_flyby directly and check the fields they change. Input is simulated and then pumped through
 * the core before update, so the menu reads it as the loop would. Drawn results are checked in
 * three ways: by capturing frames and counting coloured pixels inside screen rectangles, by
 * recording played sounds through a replaced audio backend, and by recording drawn strings through
 * a text sink.
 */
#include "engine/yox.h"
#include "game/helpers.h"
#include "game/menu.h"
#include "platform/testing.h"
#include "tests/support/frame.h"
#include "tests/support/headless_game.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using yox::input::Key;

using namespace test_support;

// The headless game starts once for the whole suite, so the display, input state and sounds are
// shared by every test in it. gtest builds a new fixture for each test, so each test gets its own
// manager and menu.
struct TitleScene : ::testing::Test {
    static void SetUpTestSuite() { test_support::start_headless_game("menu"); }

    // One pump, as the loop runs it before a scene's update.
    static void pump() { yox::core::update(); }

    // The elapsed time is set before drawing because the prompt's blink depends on it: at 0.64 s
    // the prompt shows, at 0.66 s it is hidden. Clearing first means the captured frame holds only
    // this draw.
    Frame draw(float elapsed) {
        menu.elapsed = elapsed;
        yox::display::clear();
        menu.draw();
        return Frame::capture();
    }

    // Declared before menu, so it is built first; menu is constructed with a reference to it.
    yox::scene::SceneManager<ProgramState> manager;
    Menu menu{manager};
};

// On entry, init reads the best score, sets elapsed and flyby_timer back to zero and leaves one
// flyby. Because the timer starts at zero, the first update adds a second flyby and draws a new
// delay in [1.5, 3.5).
TEST_F(TitleScene, EntryReadsTheBestAndTheFirstStepAddsASecondHelicopter) {
    write_best_score("12345");
    // These values are set beforehand so that the checks show init overwriting them.
    menu.elapsed = 7.0f;
    menu.flybys.resize(4);
    menu.init();
    EXPECT_EQ(menu.best_score, 12345);
    EXPECT_EQ(menu.elapsed, 0.0f);
    EXPECT_EQ(menu.flybys.size(), 1u);
    EXPECT_EQ(menu.flyby_timer, 0.0f);

    menu.update(0.008f);
    EXPECT_EQ(menu.flybys.size(), 2u);
    EXPECT_GE(menu.flyby_timer, 1.5f);
    EXPECT_LT(menu.flyby_timer, 3.5f);

    // With no highscore file, init reads a best score of 0.
    fs::remove(test_support::highscore_file());
    menu.init();
    EXPECT_EQ(menu.best_score, 0);
}

// 400 new flybys give enough draws to expect both directions and all three tints. A rightward
// flyby starts at -200, and a leftward one starts at 1224, which is 200 px past the right edge of
// the 1024-wide frame.
TEST_F(TitleScene, NewHelicoptersComeInFromEitherSideWithinTheirRanges) {
    bool seen_left = false, seen_right = false;
    std::vector<yox::Color> tints_seen;
    const std::vector<yox::Color> tints = {
        {255, 255, 255, 255}, {255, 225, 150, 255}, {170, 175, 215, 255}};
    for (int i = 0; i < 400; ++i) menu.add_flyby();
    ASSERT_EQ(menu.flybys.size(), 400u);
    for (const Flyby& f : menu.flybys) {
        if (f.vx > 0) {
            seen_right = true;
            EXPECT_EQ(f.x, -200.0f);
        } else {
            seen_left = true;
            EXPECT_EQ(f.x, 1224.0f);
        }
        EXPECT_GE(std::abs(f.vx), 120.0f);
        EXPECT_LT(std::abs(f.vx), 260.0f);
        EXPECT_GE(f.scale, 0.5f);
        EXPECT_LT(f.scale, 1.1f);
        EXPECT_GE(f.y, 60.0f);
        EXPECT_LT(f.y, 420.0f);
        EXPECT_NE(std::find(tints.begin(), tints.end(), f.tint), tints.end());
        if (std::find(tints_seen.begin(), tints_seen.end(), f.tint) == tints_seen.end())
            tints_seen.push_back(f.tint);
    }
    EXPECT_TRUE(seen_left);
    EXPECT_TRUE(seen_right);
    EXPECT_EQ(tints_seen.size(), 3u);
}

// An update of 0.3 s is cut to 0.05 s. The checks follow from that: elapsed becomes 0.05, the
// timer goes from 10 to 9.95, and each flyby and cloud moves by its speed times 0.05.
TEST_F(TitleScene, ALongFrameCountsAsFiftyMilliseconds) {
    menu.init();
    // A timer of 10 s keeps this step from adding a flyby, so the list can be compared with its
    // earlier copy index by index.
    menu.flyby_timer = 10.0f;
    const std::vector<Flyby> before = menu.flybys;
    const Background clouds_before = menu.background;

    menu.update(0.3f);
    EXPECT_FLOAT_EQ(menu.elapsed, 0.05f);
    EXPECT_FLOAT_EQ(menu.flyby_timer, 9.95f);
    ASSERT_EQ(menu.flybys.size(), before.size());
    EXPECT_FLOAT_EQ(menu.flybys[0].x, before[0].x + before[0].vx * 0.05f);
    EXPECT_EQ(menu.flybys[0].y, before[0].y);
    for (std::size_t i = 0; i < menu.background.clouds.size(); ++i) {
        const auto& was = clouds_before.clouds[i];
        // A cloud that wrapped round jumps back to a smaller x, so the speed check does not apply
        // to it.
        if (menu.background.clouds[i].x < was.x) continue;  // wrapped round
        EXPECT_FLOAT_EQ(menu.background.clouds[i].x, was.x + was.speed * 0.05f);
    }
}

// The fields of Flyby are given in order as x, y, vx, scale and tint. The two still flybys (vx 0)
// never leave. Their y values, 1 and 2, tag them, so that after the middle one is removed the test
// can check that they kept their order.
TEST_F(TitleScene, HelicoptersLeaveOnlyPastTheFarEdgeAndTheRestKeepTheirOrder) {
    struct Case {
        const char* name;
        Flyby flyby;
    };
    const std::vector<Case> cases = {
        {"slowest rightward", {-200.0f, 100.0f, 120.0f, 1.0f, WHITE}},
        {"slowest leftward", {1224.0f, 100.0f, -120.0f, 1.0f, WHITE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu.init();
        const Flyby steady_a{500.0f, 1.0f, 0.0f, 1.0f, WHITE};
        const Flyby steady_b{600.0f, 2.0f, 0.0f, 1.0f, WHITE};
        menu.flybys = {steady_a, c.flyby, steady_b};
        // A timer of 1000 s keeps new flybys from appearing during the 256 steps.
        menu.flyby_timer = 1000.0f;
        // 1524 px at 6 px a step: gone after about 254 steps (12.7 s), not before.
        for (int step = 0; step < 250; ++step) menu.update(0.05f);
        // After 250 steps a flyby has moved 1500 px, to x 1300 going right or x -276 going left.
        // It is still inside the bound at that point.
        EXPECT_EQ(menu.flybys.size(), 3u);
        // After 256 steps it has moved 1536 px, to x 1336 or x -312. That is past the 1524 px
        // bound, so it has been removed.
        for (int step = 0; step < 6; ++step) menu.update(0.05f);
        ASSERT_EQ(menu.flybys.size(), 2u);
        EXPECT_EQ(menu.flybys[0].y, 1.0f);
        EXPECT_EQ(menu.flybys[1].y, 2.0f);
    }
}

// The backend is replaced so that each sound is recorded as key@x. The "select" sound plays at x
// 512. Confirming asks the manager for the GAME scene without setting the exit flag.
TEST_F(TitleScene, ConfirmAsksForThePlaySceneAndEscapeEndsTheProgram) {
    menu.init();
    std::vector<std::string> sounds;
    audio::testing::set_backend(
        {[&](const std::string& key, float x, const yox::sound::PlayOptions&) {
             sounds.push_back(key + "@" + std::to_string(static_cast<int>(x)));
             return yox::sound::SoundHandle{};
         },
         [](yox::sound::Bus, float, float, float) {}});
    yox::input::simulate_key_down(Key::RETURN);
    pump();
    menu.update(0.008f);
    audio::testing::reset_backend();
    EXPECT_EQ(sounds, std::vector<std::string>{"select@512"});
    EXPECT_TRUE(manager.change_scene);
    EXPECT_EQ(manager.next_scene, ProgramState::GAME);
    EXPECT_FALSE(yox::core::is_exiting());
    // RETURN is released and pumped, so the second part starts with the key up.
    yox::input::simulate_key_up(Key::RETURN);
    pump();

    // Both in one step: the request and the exit flag.
    manager.change_scene = false;
    yox::input::simulate_key_down(Key::RETURN);
    yox::input::simulate_key_down(Key::ESCAPE);
    pump();
    menu.update(0.008f);
    EXPECT_TRUE(manager.change_scene);
    EXPECT_TRUE(yox::core::is_exiting());
}

// The prompt and the controls panel follow the device that was used last. With keyboard and mouse,
// the prompt uses its long wording, the aim row reads "MOUSE", and a cursor is drawn at the mouse
// position (150, 650). A gamepad press switches to the short wording, "RIGHT STICK" and no cursor.
// Moving the mouse switches everything back.
TEST_F(TitleScene, PromptBlinksAndTheScreenFollowsTheLastDevice) {
    menu.init();
    menu.flybys.clear();
    yox::input::simulate_mouse_move({150.0f, 650.0f});
    pump();
    ASSERT_EQ(yox::input::get_last_device(), yox::input::InputDevice::KEYBOARD_MOUSE);

    // The prompt's band; its long wording starts at x 280, the short one at 384.
    auto prompt_start = [](const Frame& f) { return f.count(WHITE, 285, 570, 375, 586); };
    auto prompt_middle = [](const Frame& f) { return f.count(WHITE, 400, 570, 620, 586); };
    // Row 2's value: "MOUSE" ends at x 460, "RIGHT STICK" runs on to 532.
    auto aim_value_tail = [](const Frame& f) { return f.count(WHITE, 470, 406, 530, 418); };
    auto cursor = [](const Frame& f) { return f.count(WHITE, 130, 630, 170, 670); };

    const Frame shown = draw(0.64f);
    EXPECT_GT(prompt_start(shown), 50);
    EXPECT_EQ(aim_value_tail(shown), 0);
    EXPECT_GT(cursor(shown), 20);
    EXPECT_EQ(draw(0.66f).count(WHITE, 270, 570, 760, 586), 0);
    EXPECT_GT(prompt_start(draw(1.0f)), 50);

    sdl3::seam::VirtualGamepad pad;
    SDL_JoystickID id = 0;
    // The pad is attached and pumped so the core sees it. Only the later button press makes the
    // controller the last device.
    ASSERT_TRUE(sdl3::seam::attach_virtual_gamepad(pad, &id));
    pump();
    ASSERT_TRUE(sdl3::seam::set_virtual_gamepad_button(id, SDL_GAMEPAD_BUTTON_SOUTH, true));
    pump();
    ASSERT_EQ(yox::input::get_last_device(), yox::input::InputDevice::CONTROLLER);
    const Frame gamepad = draw(0.64f);
    EXPECT_EQ(prompt_start(gamepad), 0);
    EXPECT_GT(prompt_middle(gamepad), 50);
    EXPECT_GT(aim_value_tail(gamepad), 10);
    EXPECT_EQ(cursor(gamepad), 0);

    yox::input::simulate_mouse_move({150.0f, 650.0f});
    pump();
    const Frame back = draw(0.64f);
    EXPECT_GT(prompt_start(back), 50);
    EXPECT_EQ(aim_value_tail(back), 0);
    EXPECT_GT(cursor(back), 20);
    // The pad is detached and pumped so that later tests in the suite start without it.
    sdl3::seam::detach_virtual_gamepad(id);
    pump();
}

// The sink records every string that draw passes to the text renderer. It is reset before the
// checks because its lambda holds a reference to the local vector.
TEST_F(TitleScene, TheBestScoreShowsInPlainDigits) {
    std::vector<std::string> texts;
    gfx::testing::set_text_sink([&](const std::string&, const std::string& text,
                                    const yox::Vec2<float>&, yox::Color, yox::TextJustify,
                                    float) { texts.push_back(text); });
    write_best_score("1234567");
    menu.init();
    menu.draw();
    gfx::testing::reset();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "HI SCORE 1234567"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "A/D  or  ARROWS"), texts.end());
}

// A bare frame with no flybys is drawn first, so that each helicopter's effect can be measured as
// the pixels that differ from it. The screenshot is written under the program's directory.
TEST_F(TitleScene, TitleFrameShowsItsParts) {
    write_best_score("12345");
    menu.init();
    menu.flybys.clear();
    yox::input::simulate_mouse_move({900.0f, 600.0f});
    pump();
    const Frame bare = draw(0.25f);
    menu.flybys = {{300.0f, 100.0f, 150.0f, 1.0f, WHITE},
                   {750.0f, 280.0f, -200.0f, 0.8f, {255, 225, 150, 255}}};
    const Frame frame = draw(0.25f);
    const fs::path shots = program_dir() / "screenshots";
    fs::create_directories(shots);
    EXPECT_TRUE(yox::display::screenshot((shots / "title.png").string()));

    ASSERT_EQ(frame.w, 1024);
    ASSERT_EQ(frame.h, 768);
    int black = 0;
    for (const yox::Color& c : frame.pixels) black += c.r == 0 && c.g == 0 && c.b == 0;
    // Less than a tenth of the frame is pure black, which shows that the sky and background filled
    // it.
    EXPECT_LT(black, 1024 * 768 / 10);

    // Wordmark and best score in gold, credit in white at the bottom right.
    EXPECT_GT(frame.count(GOLD, 296, 160, 728, 250), 2000);
    EXPECT_GT(frame.count(GOLD, 400, 20, 624, 36), 200);
    EXPECT_GT(frame.count(WHITE, 912, 744, 1008, 756), 100);
    // Labels in gold on the panel, which darkens the sky behind it.
    EXPECT_GT(frame.count(GOLD, 290, 350, 370, 362), 50);
    // Both sample points are on the same row. x 750 lies on the darkened panel and x 780 lies just
    // beside it in open sky.
    const yox::Color sky = frame.at(780, 520);
    const yox::Color panel = frame.at(750, 520);
    EXPECT_LT(panel.b, sky.b);

    // Each helicopter changed the sky where it flies.
    auto changed = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += !(frame.at(x, y) == bare.at(x, y));
        return n;
    };
    // The rectangles sit around the two flybys: the first at (300, 100) at full size, the second
    // at (750, 280) at scale 0.8.
    EXPECT_GT(changed(220, 110, 380, 160), 2000);
    EXPECT_GT(changed(700, 285, 800, 320), 1000);
    // The last helicopter was tinted warm; the shared texture is left untinted for play.
    Uint8 r = 0, g = 0, b = 0;
    ASSERT_TRUE(SDL_GetTextureColorMod(yox::assets::get_texture("helicopter").get(), &r, &g, &b));
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 255);
}

}  // namespace
