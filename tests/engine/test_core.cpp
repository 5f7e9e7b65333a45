/*
 * Tests for the engine core: the aspect fit on its own, the frame clock under frozen ticks, the
 * run loop's exit, and how start-up handles SIGXFSZ. The Engine suite then pushes events into
 * SDL's queue and drains them with yox::core::update. That suite starts the engine once, at scale
 * 2 on the dummy drivers, and its tests share the one window, so each case checks state only after
 * its own updates. drag_window_to plays the window manager: it feeds each size the core sets back
 * as a resize event until the size settles, counting the corrections a drag needs.
 */
#include "engine/action.h"
#include "engine/core.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/log.h"
#include "platform/testing.h"
#include "tests/support/engine_start.h"

#include <algorithm>
#include <cmath>
#include <csignal>  // SIGXFSZ
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using yox::Vec2;

// fit_aspect gives the largest size of the logical shape inside the window and truncates the
// derived side. For 1200x1200 against 1024x768 it keeps the width, and the height is 1200 * 768 /
// 1024 = 900. For 1024x600 it keeps the height, and the width is 600 * 768 / 1024 inverted, 600 *
// 1024 / 768 = 800.
TEST(AspectSnap, FitsTheLargestLogicalAspectIntoTheWindow) {
    struct Case {
        Vec2<int> window, expected;
    };
    const Case cases[] = {
        {{1200, 1200}, {1200, 900}},
        {{2048, 1536}, {2048, 1536}},
        {{1024, 600}, {800, 600}},
        {{1023, 1000}, {1023, 767}},  // 767.25, truncated toward zero
        {{1, 1}, {1, 0}},
    };
    for (const Case& c : cases) {
        Vec2<int> fitted;
        ASSERT_TRUE(yox::core::fit_aspect(c.window, {1024, 768}, fitted));
        EXPECT_EQ(fitted.x, c.expected.x) << c.window.x << "x" << c.window.y;
        EXPECT_EQ(fitted.y, c.expected.y) << c.window.x << "x" << c.window.y;
    }
    // A non-positive window or logical side makes fit_aspect return false and leave its output
    // untouched, which the check on 7 confirms.
    Vec2<int> fitted{7, 7};
    EXPECT_FALSE(yox::core::fit_aspect({0, 600}, {1024, 768}, fitted));
    EXPECT_FALSE(yox::core::fit_aspect({800, -1}, {1024, 768}, fitted));
    EXPECT_FALSE(yox::core::fit_aspect({800, 600}, {0, 768}, fitted));
    EXPECT_EQ(fitted.x, 7);
}

TEST(Pump, DeltaTimeIsZeroFirstThenCappedAtAQuarterSecond) {
    // With the ticks frozen, each update sees exactly the given time: 16 ms later gives 0.016 s,
    // while a 2 s gap is clamped to 0.25 s.
    sdl3::seam::freeze_ticks_ns(5'000'000'000ull);
    yox::core::update();
    EXPECT_FLOAT_EQ(yox::core::get_delta_time(), 0.0f);
    sdl3::seam::freeze_ticks_ns(5'016'000'000ull);
    yox::core::update();
    EXPECT_NEAR(yox::core::get_delta_time(), 0.016f, 1e-6f);
    sdl3::seam::freeze_ticks_ns(7'016'000'000ull);
    yox::core::update();
    EXPECT_FLOAT_EQ(yox::core::get_delta_time(), 0.25f);
    // Restores the real clock for later tests.
    sdl3::seam::unfreeze_ticks();
}

TEST(Run, StopsAfterTheCallThatExits) {
    int calls = 0;
    // exit takes effect once the current call returns, and the exiting state persists, so the
    // second run never calls its function.
    yox::core::run([&] {
        if (++calls == 3) yox::core::exit();
    });
    EXPECT_EQ(calls, 3);
    yox::core::run([&] { ++calls; });
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(yox::core::is_exiting());
}

void own_file_size_handler(int) {}

// From the engine's start on, before any save and before anything is logged, a write past
// the file-size limit fails instead of ending the process, unless the program handles
// SIGXFSZ itself: its handler stays. Each start in a process of its own.
TEST(Start, IgnoresTheFileSizeSignalUnlessTheProgramHandlesIt) {
    // The threadsafe style runs each child by re-executing the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using Handler = void (*)(int);
    const struct {
        const char* what;
        Handler before, after;
    } cases[] = {
        {"none", SIG_DFL, SIG_IGN},
        {"the program's own", own_file_size_handler, own_file_size_handler},
    };
    // In the child, the disposition is set first, then the engine is started and the resulting
    // handler is read back with sigaction. The exit code carries the result to the parent, and
    // _Exit skips atexit handlers and static destructors.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                ::signal(SIGXFSZ, c.before);
                test_support::start_engine();
                struct sigaction now {};
                ::sigaction(SIGXFSZ, nullptr, &now);
                std::_Exit(now.sa_handler == c.after ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// The real start-up on the dummy drivers, then events through SDL's queue and the pump.
struct Engine : ::testing::Test {
    // Starts the engine once for the whole suite at scale 2, giving a 2048x1536 window over a
    // 1024x768 logical space.
    static void SetUpTestSuite() { test_support::start_engine(2); }
};

TEST_F(Engine, OpensTheWindowAtTheScaleWithTheLogicalSize) {
    ASSERT_NE(yox::display::get_renderer(), nullptr);
    const Vec2<int> size = yox::display::get_size();
    EXPECT_EQ(size.x, 2048);
    EXPECT_EQ(size.y, 1536);
    EXPECT_EQ(yox::display::get_logical_size().x, 1024);
    EXPECT_FLOAT_EQ(yox::display::get_scale().x, 2.0f);
}

TEST_F(Engine, AQuitDoesNotStopTheEventsBehindIt) {
    // The quit is queued before the key press, and both are handled in the same update.
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&quit);
    yox::input::simulate_key_down(yox::input::Key::SPACE);
    yox::core::update();
    EXPECT_TRUE(yox::core::is_exiting());
    EXPECT_TRUE(yox::input::get_key_down(yox::input::Key::SPACE));
}

TEST_F(Engine, ARepeatedKeyUpIsDroppedAndRepeatsReachTheInput) {
    yox::input::simulate_key_down(yox::input::Key::A);
    yox::core::update();
    // A key-down marked repeat, while A is held, sets the repeat state. A key-up marked repeat is
    // dropped, so A stays held and no release is reported until the real key-up below.
    SDL_Event repeat{};
    repeat.key.type = SDL_EVENT_KEY_DOWN;
    repeat.key.scancode = SDL_SCANCODE_A;
    repeat.key.down = true;
    repeat.key.repeat = true;
    SDL_PushEvent(&repeat);
    SDL_Event fake_up{};
    fake_up.key.type = SDL_EVENT_KEY_UP;
    fake_up.key.scancode = SDL_SCANCODE_A;
    fake_up.key.repeat = true;
    SDL_PushEvent(&fake_up);
    yox::core::update();
    EXPECT_TRUE(yox::input::get_key(yox::input::Key::A));
    EXPECT_TRUE(yox::input::get_key_repeat(yox::input::Key::A));
    EXPECT_FALSE(yox::input::get_key_up(yox::input::Key::A));
    yox::input::simulate_key_up(yox::input::Key::A);
    yox::core::update();
    EXPECT_TRUE(yox::input::get_key_up(yox::input::Key::A));
}

TEST_F(Engine, MouseMotionArrivesInLogicalCoordinatesConvertedOnce) {
    // Simulated positions are already logical, so they come out unchanged; change is the
    // difference from the previous position, (10.5, -10).
    yox::input::simulate_mouse_move({300.0f, 200.0f});
    yox::core::update();
    EXPECT_FLOAT_EQ(yox::input::get_mouse().position.x, 300.0f);
    EXPECT_FLOAT_EQ(yox::input::get_mouse().position.y, 200.0f);
    yox::input::simulate_mouse_move({310.5f, 190.0f});
    yox::core::update();
    EXPECT_FLOAT_EQ(yox::input::get_mouse().position.x, 310.5f);
    EXPECT_FLOAT_EQ(yox::input::get_mouse().change.x, 10.5f);
    EXPECT_FLOAT_EQ(yox::input::get_mouse().change.y, -10.0f);
}

// The size the window settled at, and how many corrections it took to get there.
struct Settled {
    Vec2<int> size;
    int round_trips;  // sizes the core set, each answered by another resize event
};

// Sets the window to the size as a user's drag would, then plays the window manager: every
// size the core sets comes back as a resize event, until the size stops changing.
Settled drag_window_to(Vec2<int> size) {
    // Sets the window directly; each pump then reports the current size, and a new size set by the
    // core counts as one round trip and is reported on the next pump. The 20 pumps bound a size
    // that never settles.
    SDL_Window* window = yox::display::get_window();
    SDL_SetWindowSize(window, size.x, size.y);
    Settled settled{yox::display::get_size(), 0};
    for (int pump = 0; pump < 20; ++pump) {
        SDL_Event resized{};
        resized.window.type = SDL_EVENT_WINDOW_RESIZED;
        resized.window.windowID = SDL_GetWindowID(window);
        resized.window.data1 = settled.size.x;
        resized.window.data2 = settled.size.y;
        SDL_PushEvent(&resized);
        yox::core::update();
        const Vec2<int> now = yox::display::get_size();
        if (now.x == settled.size.x && now.y == settled.size.y) break;
        settled = {now, settled.round_trips + 1};
    }
    return settled;
}

TEST_F(Engine, ADraggedWindowSnapsToTheLogicalAspectInOneRoundTrip) {
    struct Case {
        Vec2<int> dragged, settled;
        int round_trips;
    };
    // A window one pixel off is kept: 801x600 fits to 800x600 and is left alone, while a height of
    // 602 fits to 600 and is corrected. An already-fitted 1023x767 fits to itself, because 1023 *
    // 768 / 1024 = 767.25 truncates to 767, so no drag needs a second round trip.
    const Case cases[] = {
        {{1200, 1200}, {1200, 900}, 1},
        {{1024, 600}, {800, 600}, 1},
        {{1920, 1080}, {1440, 1080}, 1},
        {{2048, 1536}, {2048, 1536}, 0},
        {{640, 480}, {640, 480}, 0},
        // Two pixels off is snapped; one pixel off is what truncation leaves, and stays.
        {{1026, 768}, {1024, 768}, 1},
        {{800, 602}, {800, 600}, 1},
        {{801, 600}, {801, 600}, 0},
        // The fit truncates 767.25, 750.75 and 766.5; fitting the result again would take
        // another pixel off each time.
        {{1023, 1000}, {1023, 767}, 1},
        {{1001, 900}, {1001, 750}, 1},
        {{1022, 1022}, {1022, 766}, 1},
        {{1023, 767}, {1023, 767}, 0},
        {{1022, 766}, {1022, 766}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dragged.x) + "x" + std::to_string(c.dragged.y));
        const Settled settled = drag_window_to(c.dragged);
        EXPECT_EQ(settled.size.x, c.settled.x);
        EXPECT_EQ(settled.size.y, c.settled.y);
        EXPECT_EQ(settled.round_trips, c.round_trips);
    }
}

// The mouse and the scale follow the window once it has settled, not the size it had before.
TEST_F(Engine, TheMouseAndTheScaleFollowTheSnappedWindow) {
    // The scale is the smaller ratio of the settled size to 1024x768; for 1200x1200, which settles
    // at 1200x900, it is 1200 / 1024 = 1.171875.
    const Vec2<int> dragged[] = {{1200, 1200}, {1024, 600}, {1023, 1000}, {801, 600}, {2048, 1536}};
    for (const Vec2<int> size : dragged) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        const Vec2<int> settled = drag_window_to(size).size;
        const float scale = std::min(static_cast<float>(settled.x) / 1024.0f,
                                     static_cast<float>(settled.y) / 768.0f);
        EXPECT_FLOAT_EQ(yox::display::get_scale().x, scale);
        // A quarter and three quarters of the way across the window, in whole window pixels
        // as SDL2's motion events carry them, and where those lie in the centred letterbox.
        for (const float at : {0.25f, 0.75f}) {
            const Vec2<float> pixel{std::round(at * static_cast<float>(settled.x)),
                                    std::round(at * static_cast<float>(settled.y))};
            // The bars are the unused width or height split evenly on both sides. A pixel's
            // logical position is its distance past the bar, divided by the scale.
            const Vec2<float> bars{(static_cast<float>(settled.x) - 1024.0f * scale) / 2.0f,
                                   (static_cast<float>(settled.y) - 768.0f * scale) / 2.0f};
            SDL_Event motion{};
            motion.motion.type = SDL_EVENT_MOUSE_MOTION;
            motion.motion.windowID = SDL_GetWindowID(yox::display::get_window());
            motion.motion.x = pixel.x;
            motion.motion.y = pixel.y;
            SDL_PushEvent(&motion);
            yox::core::update();
            // Within the part of a pixel that whole-pixel bars take from an inexact fit.
            EXPECT_NEAR(yox::input::get_mouse().position.x, (pixel.x - bars.x) / scale, 1.0f);
            EXPECT_NEAR(yox::input::get_mouse().position.y, (pixel.y - bars.y) / scale, 1.0f);
        }
    }
}

TEST_F(Engine, PrintInfoLogsFourLinesInOrder) {
    std::ostringstream log;
    yox::log::set_output(log);
    // print_info is expected to log a header, its underline, the SDL version from the compile-time
    // macros, and the renderer's name.
    yox::core::print_info();
    const char* name = SDL_GetRendererName(yox::display::get_renderer());
    ASSERT_NE(name, nullptr);
    const std::string expected[] = {"YOX Info", "========",
                                    "SDL Version: " + std::to_string(SDL_MAJOR_VERSION) + "." +
                                        std::to_string(SDL_MINOR_VERSION) + "." +
                                        std::to_string(SDL_MICRO_VERSION),
                                    std::string("Renderer: ") + name};
    // The message of each line, without its time stamp, level and colour codes.
    std::vector<std::string> messages;
    std::istringstream lines(log.str());
    for (std::string line; std::getline(lines, line);) {
        std::string plain;
        // Drops each escape sequence from the ESC byte through the next m; a sequence with no m
        // ends the line.
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\x1b') {
                i = line.find('m', i);
                if (i == std::string::npos) break;
            } else {
                plain += line[i];
            }
        }
        // The message starts after the second "] " of the plain line.
        messages.push_back(plain.substr(plain.find("] ", plain.find("] ") + 2) + 2));
    }
    ASSERT_EQ(messages.size(), 4u) << log.str();
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(messages[i], expected[i]);
}

TEST_F(Engine, AFittingWindowKeepsItsSizeAndButtonsAndWheelLeaveThePosition) {
    yox::input::simulate_mouse_move({100.0f, 50.0f});
    yox::core::update();
    // 2048x1536 already has the logical shape, so this resize leaves the size as it is.
    SDL_SetWindowSize(yox::display::get_window(), 2048, 1536);
    SDL_Event resized{};
    resized.window.type = SDL_EVENT_WINDOW_RESIZED;
    SDL_PushEvent(&resized);
    // The button and wheel events carry their own coordinates, yet the stored position stays at
    // the earlier (100, 50); the wheel's vertical amount becomes z.
    SDL_Event button{};
    button.button.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    button.button.button = 1;
    button.button.down = true;
    button.button.x = 900.0f;
    button.button.y = 900.0f;
    SDL_PushEvent(&button);
    SDL_Event wheel{};
    wheel.wheel.type = SDL_EVENT_MOUSE_WHEEL;
    wheel.wheel.x = 3.0f;
    wheel.wheel.y = -2.0f;
    wheel.wheel.mouse_x = 700.0f;
    SDL_PushEvent(&wheel);
    yox::core::update();
    EXPECT_EQ(yox::display::get_size().x, 2048);
    EXPECT_EQ(yox::display::get_size().y, 1536);
    EXPECT_TRUE(yox::input::get_mouse_button_down(yox::input::MouseButton::LEFT));
    EXPECT_FLOAT_EQ(yox::input::get_mouse().z, -2.0f);
    EXPECT_FLOAT_EQ(yox::input::get_mouse().position.x, 100.0f);
    EXPECT_FLOAT_EQ(yox::input::get_mouse().position.y, 50.0f);
}

TEST_F(Engine, TypedTextReachesTheInputInArrivalOrderForOneStep) {
    // The second text is longer than one SDL2 text event carries, so it arrives in pieces.
    const std::string texts[] = {"h\xc3\xa9", " a long line of typed text, \xe2\x82\xac and more"};
    // Each event points into texts, which lives until the update below has read it.
    for (const std::string& text : texts) {
        SDL_Event typed{};
        typed.text.type = SDL_EVENT_TEXT_INPUT;
        typed.text.text = text.c_str();
        ASSERT_TRUE(SDL_PushEvent(&typed)) << SDL_GetError();
    }
    // All text from one update is joined in arrival order, and the next update clears it.
    yox::core::update();
    EXPECT_EQ(yox::input::get_text_input(), texts[0] + texts[1]);
    yox::core::update();
    EXPECT_EQ(yox::input::get_text_input(), "");
}

TEST_F(Engine, SimulatedButtonsArriveAtTheNextPumpOnly) {
    using yox::input::MouseButton;
    // A simulated press is queued, not applied, so nothing shows until update; last_pressed then
    // reports X2 as button 5.
    yox::input::simulate_mouse_button_down(MouseButton::X2);
    EXPECT_FALSE(yox::input::get_mouse_button(MouseButton::X2));
    yox::core::update();
    EXPECT_TRUE(yox::input::get_mouse_button_down(MouseButton::X2));
    EXPECT_EQ(yox::input::get_mouse().last_pressed, 5);
    yox::input::simulate_mouse_button_up(MouseButton::X2);
    yox::core::update();
    EXPECT_TRUE(yox::input::get_mouse_button_up(MouseButton::X2));
    EXPECT_FALSE(yox::input::get_mouse_button(MouseButton::X2));
}

}  // namespace
