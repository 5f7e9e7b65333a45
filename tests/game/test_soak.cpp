// A long headless run of the whole program: the real loading, title and play scenes in the
// engine's loop, on a clock that jumps ahead at every pass, with the real assets. An autopilot
// plays through pushed input events; the script pauses and resumes, quits to the title, starts
// again, lets the player die twice, restarts from the game-over screen and finally leaves to
// the title and exits. Every simulated minute the memory and the world's counts are taken.
#include "engine/testing.h"
#include "engine/yox.h"
#include "game/game.h"
#include "game/init.h"
#include "game/menu.h"
#include "tests/support/autopilot.h"
#include "tests/support/engine_start.h"
#include "tests/support/scratch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SOAK_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SOAK_UNDER_SANITIZER 1
#endif
#endif
#ifdef SOAK_UNDER_SANITIZER
// The runtime's own count of live bytes, quarantined blocks left out.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#define SOAK_UNDER_SANITIZER 0
#endif

namespace {

namespace fs = std::filesystem;
using yox::input::Key;
using yox::input::MouseButton;

constexpr std::int64_t PASS_NS = 250'000'000;  // 31 or 32 fixed steps per drawn frame
constexpr float STEP_S = 0.008f;
constexpr int STEPS_PER_SECOND = 125;
constexpr int STEPS_PER_MINUTE = 60 * STEPS_PER_SECOND;
constexpr int MINUTES = 10;

// Each reading is one pass later than the one before, so the loop always runs the same
// number of steps per frame however long drawing takes.
struct JumpingClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<JumpingClock>;
    [[maybe_unused]] static constexpr bool is_steady = true;  // required of a clock, unused here

    static inline std::int64_t ns = 0;

    static time_point now() {
        ns += PASS_NS;
        return time_point(duration(ns));
    }
};

using Loop = yox::scene::SceneManager<ProgramState, JumpingClock>;
using GameManager = yox::scene::SceneManager<ProgramState>;
using GameScene = yox::scene::Scene<ProgramState>;

// Resident and peak resident memory in kB, and the bytes the allocator holds for live blocks.
struct Memory {
    long rss_kb = 0;
    long hwm_kb = 0;
    long heap_kb = 0;

    static Memory read() {
        Memory m;
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0) m.rss_kb = std::atol(line.c_str() + 6);
            if (line.rfind("VmHWM:", 0) == 0) m.hwm_kb = std::atol(line.c_str() + 6);
        }
#if SOAK_UNDER_SANITIZER
        m.heap_kb = static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
        const struct mallinfo2 info = mallinfo2();
        m.heap_kb = static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#endif
        return m;
    }
};

struct Sample {
    int minute = 0;
    ProgramState scene = ProgramState::INIT;
    Memory memory;
    std::size_t particles = 0, bullets = 0, helicopters = 0, texts = 0, text_cache = 0;
    int wave = 0, score = 0, lives = 0;
    float hp = 0.0f;
    bool paused = false, over = false;
};

const char* name_of(ProgramState id) {
    switch (id) {
        case ProgramState::INIT:
            return "init";
        case ProgramState::MENU:
            return "title";
        case ProgramState::GAME:
            return "play";
    }
    return "?";
}

std::string describe(const Sample& s) {
    std::ostringstream line;
    line << "soak minute " << s.minute << " (" << name_of(s.scene) << "): rss " << s.memory.rss_kb
         << " kB, peak " << s.memory.hwm_kb << " kB, heap " << s.memory.heap_kb << " kB; particles "
         << s.particles << ", bullets " << s.bullets << ", helicopters " << s.helicopters
         << ", floating texts " << s.texts << ", text cache " << s.text_cache << "; wave " << s.wave
         << ", score " << s.score << ", lives " << s.lives << ", hp " << s.hp
         << (s.paused ? ", paused" : "") << (s.over ? ", game over" : "");
    return line.str();
}

// Input as a player would give it: events pushed into the queue, seen at the next pump.
// Held keys and buttons are remembered so that each change is pushed once.
class Hands {
public:
    void hold(Key key, bool want) {
        bool& held = keys[static_cast<int>(key)];
        if (want && !held) yox::input::simulate_key_down(key);
        if (!want && held) yox::input::simulate_key_up(key);
        held = want;
    }
    void hold(MouseButton button, bool want) {
        bool& held = buttons[static_cast<int>(button)];
        if (want && !held) yox::input::simulate_mouse_button_down(button);
        if (!want && held) yox::input::simulate_mouse_button_up(button);
        held = want;
    }
    // Down now, up a few steps later, so that the press and the release reach different pumps.
    void tap(Key key) {
        hold(key, true);
        pending_keys.push_back({key, 3});
    }
    void click(MouseButton button) {
        hold(button, true);
        pending_buttons.push_back({button, 3});
    }
    void release_all() {
        for (int k = 0; k < KEY_SLOTS; ++k)
            if (keys[k]) hold(static_cast<Key>(k), false);
        for (int b = 0; b < BUTTON_SLOTS; ++b)
            if (buttons[b]) hold(static_cast<MouseButton>(b), false);
        pending_keys.clear();
        pending_buttons.clear();
    }
    // Lets go of the taps whose time has come.
    void step() {
        for (auto& p : pending_keys)
            if (--p.steps == 0) hold(p.key, false);
        for (auto& p : pending_buttons)
            if (--p.steps == 0) hold(p.button, false);
        std::erase_if(pending_keys, [](const PendingKey& p) { return p.steps <= 0; });
        std::erase_if(pending_buttons, [](const PendingButton& p) { return p.steps <= 0; });
    }

private:
    static constexpr int KEY_SLOTS = 512;
    static constexpr int BUTTON_SLOTS = 8;
    struct PendingKey {
        Key key;
        int steps;
    };
    struct PendingButton {
        MouseButton button;
        int steps;
    };
    bool keys[KEY_SLOTS] = {};
    bool buttons[BUTTON_SLOTS] = {};
    std::vector<PendingKey> pending_keys;
    std::vector<PendingButton> pending_buttons;
};

// Walks under the nearest helicopter, sidesteps enemy shots closing in, jumps now and then,
// dashes when a shot is about to land, and fires at its target.
void fly_autopilot(const World& world, Hands& hands, int step) {
    const yox::Vec2<float> centre = world.player.pos + yox::Vec2<float>{24.5f, 22.5f};
    const Helicopter* target = test_support::nearest_helicopter(world, centre.x);
    float threat = 0.0f;  // signed: where the nearest incoming shot is, left or right
    float nearest = std::numeric_limits<float>::max();
    for (const Bullet& b : world.bullets) {
        if (b.from_player || b.vel.y <= 0.0f) continue;
        const float dx = b.pos.x - centre.x;
        const float dy = centre.y - b.pos.y;
        if (dy > 0.0f && dy < 260.0f && std::fabs(dx) < 70.0f && dy < nearest) {
            nearest = dy;
            threat = dx == 0.0f ? 1.0f : dx;
        }
    }
    float goal = target ? target->pos.x : 512.0f;
    if (nearest < std::numeric_limits<float>::max())
        goal = centre.x - 200.0f * std::copysign(1.0f, threat);
    goal = std::clamp(goal, 60.0f, 960.0f);
    hands.hold(Key::A, goal < centre.x - 30.0f);
    hands.hold(Key::D, goal > centre.x + 30.0f);
    hands.hold(Key::W, step % 90 < 12);
    hands.hold(Key::LSHIFT, nearest < 90.0f && step % 30 < 3);
    const yox::Vec2<float> aim = target ? target->pos : yox::Vec2<float>{512.0f, 120.0f};
    if (step % 4 == 0) yox::input::simulate_mouse_move(aim);
    hands.hold(MouseButton::LEFT, target != nullptr);
}

// What the script has done and seen.
struct Soak {
    std::shared_ptr<Game> game;
    Hands hands;
    int total_steps = 0;
    int menu_visits = 0;
    int game_visits = 0;
    int pauses = 0;
    int resumes = 0;
    int quits = 0;
    int game_overs = 0;
    int restarts = 0;
    int steps_played = 0;  // steps of the world running, not paused, not over
    bool was_over = false;
    bool was_paused = false;
    int over_step = 0;
    int pause_step = -1000;
    bool quit_asked = false;
    bool asked_to_leave = false;
    bool stuck = false;
    std::vector<Sample> samples;
    std::vector<int> over_scores;
    std::size_t max_particles = 0, max_text_cache = 0;
    std::size_t max_bullets = 0, max_helicopters = 0, max_texts = 0;
    std::vector<ProgramState> visits;

    // The story, in simulated seconds: the first visit pauses and resumes at 20 and quits
    // from a pause at 130; the second stops dodging at 300 and, restarted, again at 465, then
    // leaves the game-over screen for the title; the third quits from a pause at 580; the
    // program exits from the title at 600.
    static constexpr int FIRST_QUIT = 130 * STEPS_PER_SECOND;
    static constexpr int FIRST_DEATH = 300 * STEPS_PER_SECOND;
    static constexpr int SECOND_DEATH = 465 * STEPS_PER_SECOND;
    static constexpr int LAST_QUIT = 580 * STEPS_PER_SECOND;
    static constexpr int END = MINUTES * STEPS_PER_MINUTE;

    void entered(ProgramState id) {
        visits.push_back(id);
        hands.release_all();
        if (id == ProgramState::MENU) ++menu_visits;
        if (id == ProgramState::GAME) {
            ++game_visits;
            was_over = false;
            was_paused = false;
            quit_asked = false;
            pause_step = -1000;
        }
    }

    void before_step(ProgramState id, int step) {
        hands.step();
        if (id == ProgramState::MENU) on_menu(step);
        if (id == ProgramState::GAME) on_game(step);
        if (total_steps > END + 3 * STEPS_PER_MINUTE) {
            stuck = true;  // a script that lost its way must not hang the suite
            yox::core::exit();
        }
    }

    void after_step(ProgramState id) {
        ++total_steps;
        const World& world = game->world;
        max_particles = std::max(max_particles, world.effects.particles.size());
        max_text_cache = std::max(max_text_cache, yox::draw::detail::text_cache_size());
        max_bullets = std::max(max_bullets, world.bullets.size());
        max_helicopters = std::max(max_helicopters, world.helicopters.size());
        max_texts = std::max(max_texts, world.effects.texts.size());
        if (total_steps % STEPS_PER_MINUTE == 0) take_sample(id);
    }

    void on_menu(int step) {
        if (menu_visits <= 3 && step == 150) {
            if (menu_visits == 2) {
                yox::input::simulate_mouse_move({512.0f, 600.0f});
                hands.click(MouseButton::LEFT);
            } else {
                hands.tap(Key::RETURN);
            }
        }
        if (menu_visits == 4 && total_steps >= END && !asked_to_leave) {
            asked_to_leave = true;
            hands.tap(Key::ESCAPE);
        }
    }

    void on_game(int step) {
        const World& world = game->world;
        if (world.game_over) {
            if (!was_over) {
                was_over = true;
                ++game_overs;
                over_step = step;
                over_scores.push_back(world.score);
                hands.release_all();
            }
            // The screen takes input after 1.2 s; wait a little longer.
            if (step == over_step + 190) hands.tap(game_overs == 1 ? Key::RETURN : Key::ESCAPE);
            return;
        }
        if (was_over) {
            was_over = false;
            ++restarts;
        }
        if (game->paused != was_paused) {
            was_paused = game->paused;
            ++(game->paused ? pauses : resumes);
        }
        if (game->paused) {
            if (step == pause_step + 250) {
                hands.tap(quit_asked ? Key::Q : Key::ESCAPE);
                quits += quit_asked;
            }
            return;
        }
        ++steps_played;
        const bool first_pause = game_visits == 1 && step == 20 * STEPS_PER_SECOND;
        const bool quit_pause = !quit_asked && ((game_visits == 1 && total_steps >= FIRST_QUIT) ||
                                                (game_visits == 3 && total_steps >= LAST_QUIT));
        if ((first_pause || quit_pause) && step > pause_step + 300) {
            quit_asked = quit_pause;
            hands.release_all();
            hands.tap(Key::P);
            pause_step = step;
            return;
        }
        const bool dodging = game_visits != 2 || (game_overs == 0 && total_steps < FIRST_DEATH) ||
                             (game_overs == 1 && total_steps < SECOND_DEATH);
        if (dodging)
            fly_autopilot(world, hands, step);
        else
            hands.release_all();  // stands still and lets the helicopters win
    }

    void take_sample(ProgramState id) {
        const World& world = game->world;
        Sample s;
        s.minute = total_steps / STEPS_PER_MINUTE;
        s.scene = id;
        s.memory = Memory::read();
        s.particles = world.effects.particles.size();
        s.bullets = world.bullets.size();
        s.helicopters = world.helicopters.size();
        s.texts = world.effects.texts.size();
        s.text_cache = yox::draw::detail::text_cache_size();
        s.wave = world.wave;
        s.score = world.score;
        s.lives = world.lives;
        s.hp = world.player.hp;
        s.paused = game->paused;
        s.over = world.game_over;
        samples.push_back(s);
        yox::log::info(describe(s));
    }
};

// Puts a real scene, typed for the program's clock, into the loop under test; hands the
// scene changes it asks for on to that loop.
class Relay : public yox::scene::Scene<ProgramState, JumpingClock> {
public:
    Relay(Loop& loop, GameManager& inner, std::shared_ptr<GameScene> scene, ProgramState id,
          Soak& soak)
        : Scene(loop), inner(inner), scene(std::move(scene)), id(id), soak(soak) {}

    void init() override {
        steps = 0;
        soak.entered(id);
        scene->init();
    }
    void update(float dt) override {
        EXPECT_FLOAT_EQ(dt, STEP_S);
        soak.before_step(id, steps++);
        scene->update(dt);
        if (inner.change_scene) {
            inner.change_scene = false;
            manager.set_next_scene(inner.next_scene);
        }
        soak.after_step(id);
    }
    void draw() override { scene->draw(); }
    void cleanup() override { scene->cleanup(); }

private:
    GameManager& inner;
    std::shared_ptr<GameScene> scene;
    ProgramState id;
    Soak& soak;
    int steps = 0;
};

TEST(Soak, TenMinutesOfTheWholeProgramStayFlat) {
    std::ostringstream log;
    yox::log::set_output(log);
    const fs::path data_home = test_support::scratch_dir() / "soak";
    fs::remove_all(data_home);
    fs::create_directories(data_home);
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);

#if !SOAK_UNDER_SANITIZER
    // A fixed threshold: blocks this large always go back to the system when freed. Left
    // sliding, glibc raises it to the size of the first big block freed (the software
    // renderer's scratch surface for a rotated laser beam, about 5 MB) and then keeps such
    // blocks' pages in its heap, a one-off rise in resident memory at a random moment.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    // A fixed sequence of draws: the scripted story (an autopilot that survives its first
    // visits and dies when told to) then takes the same turns on every run. Its details can
    // still differ: the sound plays in real time while the game runs far faster, and a play
    // that finds every voice busy draws nothing, so the draws shift with the audio thread's pace.
    std::mt19937 draws(20261215);
    yox::random::testing::set_source([&draws] { return static_cast<std::uint32_t>(draws()); });
    const auto wall_start = std::chrono::steady_clock::now();
    test_support::start_engine();
    Soak soak;
    {
        Loop loop;
        GameManager inner;
        auto init = std::make_shared<Init>(inner);
        auto menu = std::make_shared<Menu>(inner);
        soak.game = std::make_shared<Game>(inner);
        loop.register_scene(ProgramState::INIT,
                            std::make_shared<Relay>(loop, inner, init, ProgramState::INIT, soak));
        loop.register_scene(ProgramState::MENU,
                            std::make_shared<Relay>(loop, inner, menu, ProgramState::MENU, soak));
        loop.register_scene(ProgramState::GAME, std::make_shared<Relay>(loop, inner, soak.game,
                                                                        ProgramState::GAME, soak));
        loop.set_next_scene(ProgramState::INIT);
        loop.start();
        // Only the runs that ended count: the title shows the best of the two game overs.
        ASSERT_FALSE(soak.over_scores.empty());
        EXPECT_EQ(menu->best_score,
                  *std::max_element(soak.over_scores.begin(), soak.over_scores.end()));
        soak.game.reset();
    }
    const double wall_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    yox::log::info(
        fmt::format("soak: {} steps in {:.1f} s of wall time; at most {} particles, {} bullets, "
                    "{} helicopters, {} floating texts, {} cached texts",
                    soak.total_steps, wall_s, soak.max_particles, soak.max_bullets,
                    soak.max_helicopters, soak.max_texts, soak.max_text_cache));
    yox::core::shutdown();
    yox::log::set_output(std::cerr);
    std::cout << log.str();
    fs::remove_all(data_home);

    ASSERT_FALSE(soak.stuck) << "the script never reached its end";
    // The whole story, in order, through the loop's own scene changes.
    EXPECT_EQ(soak.visits,
              (std::vector<ProgramState>{ProgramState::INIT, ProgramState::MENU, ProgramState::GAME,
                                         ProgramState::MENU, ProgramState::GAME, ProgramState::MENU,
                                         ProgramState::GAME, ProgramState::MENU}));
    EXPECT_EQ(soak.pauses, 3);
    EXPECT_EQ(soak.resumes, 1);
    EXPECT_EQ(soak.quits, 2);
    EXPECT_EQ(soak.game_overs, 2);
    EXPECT_EQ(soak.restarts, 1);
    EXPECT_TRUE(yox::core::is_exiting());
    // Most of the time is spent playing, not on the title or waiting to die.
    EXPECT_GT(soak.steps_played, 6 * STEPS_PER_MINUTE);

    ASSERT_EQ(static_cast<int>(soak.samples.size()), soak.total_steps / STEPS_PER_MINUTE);
    ASSERT_GE(soak.samples.size(), static_cast<std::size_t>(MINUTES));
    for (const Sample& s : soak.samples) {
        const std::string m = "minute_" + std::to_string(s.minute) + "_";
        RecordProperty(m + "rss_kb", static_cast<int>(s.memory.rss_kb));
        RecordProperty(m + "hwm_kb", static_cast<int>(s.memory.hwm_kb));
        RecordProperty(m + "heap_kb", static_cast<int>(s.memory.heap_kb));
        RecordProperty(m + "particles", static_cast<int>(s.particles));
        RecordProperty(m + "bullets", static_cast<int>(s.bullets));
        RecordProperty(m + "helicopters", static_cast<int>(s.helicopters));
        RecordProperty(m + "floating_texts", static_cast<int>(s.texts));
        RecordProperty(m + "text_cache", static_cast<int>(s.text_cache));
    }
    RecordProperty("wall_seconds", static_cast<int>(wall_s));
    RecordProperty("max_particles", static_cast<int>(soak.max_particles));
    RecordProperty("max_text_cache", static_cast<int>(soak.max_text_cache));
    RecordProperty("max_bullets", static_cast<int>(soak.max_bullets));
    RecordProperty("max_helicopters", static_cast<int>(soak.max_helicopters));
    RecordProperty("max_floating_texts", static_cast<int>(soak.max_texts));

    EXPECT_LE(soak.max_particles, Effects::MAX_PARTICLES);
    EXPECT_LE(soak.max_text_cache, 256u);
    // By the end of minute two the program has been through play with effects, the pause and
    // the title, and two more visits to the play scene and a restart follow, so a leak per
    // frame, per run or per visit shows as growth after it. The text cache's churn and the
    // entity vectors move the live heap by about 2 MB; 4 MB is still under the 6 MB that two
    // leaked full-window targets would add, and catches more than 2 kB leaked per frame.
    // Resident memory, with the allocator's threshold fixed, creeps by up to about 2 MB over
    // the eight minutes (fragmentation: the live heap does not follow); 6 MB is three times that.
    const Sample& base = soak.samples[1];
    for (const Sample& s : soak.samples) {
        if (s.minute <= base.minute) continue;
        SCOPED_TRACE(describe(s));
        EXPECT_LT(s.memory.heap_kb - base.memory.heap_kb, 4 * 1024);
#if !SOAK_UNDER_SANITIZER
        // A sanitizer's runtime keeps freed blocks in quarantine and grows its shadow memory:
        // resident memory there is recorded, not checked.
        EXPECT_LT(s.memory.rss_kb - base.memory.rss_kb, 6 * 1024);
#endif
    }

    // Nothing went wrong that the program reported.
    EXPECT_EQ(log.str().find("[ERROR]"), std::string::npos) << log.str();
    yox::random::testing::reset_source();
}

}  // namespace
