// The game's loudest moments, played by the game's own code over its own music and recorded
// by SDL's disk driver: whatever piles up, no sample reaches full scale. The moments are
// played in real time, as the disk driver takes the mix at the device's pace.
//
// With VARNOK_LOUDEST_MOMENT set to a path, the recording (raw interleaved 16-bit stereo at
// 44,100 Hz) is also copied there, for scripts/assets-report.
#include "engine/action.h"
#include "engine/input.h"
#include "engine/internal.h"
#include "game/controls.h"
#include "game/geometry.h"
#include "game/world.h"
#include "tests/support/game_fakes.h"
#include "tests/support/headless_game.h"
#include "tests/support/scratch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr float DT = 0.008f;  // the game's fixed step

Helicopter heli_at(HeliType type, yox::Vec2<float> pos, float hp) {
    Helicopter h(type, 5);
    h.pos = pos;
    h.cruise_y = h.target_y = pos.y;
    h.entering = false;
    h.hp = hp;
    return h;
}

// Steps the world and the sound module in real time, one fixed step per DT of the clock, so
// that the sounds land in the recording as far apart as the game puts them. The helicopters
// hover where the test put them, so that the shots keep hitting and the blasts stay beside
// the player.
class Clock {
public:
    void run(World& world, float seconds) {
        for (float t = 0.0f; t < seconds; t += DT) {
            next += std::chrono::microseconds(static_cast<int>(DT * 1e6f));
            std::this_thread::sleep_until(next);
            std::vector<yox::Vec2<float>> held;
            for (const Helicopter& h : world.helicopters) held.push_back(h.pos);
            yox::input::update_actions();
            world.update(DT);
            yox::input::reset();
            yox::sound::_update();
            for (std::size_t i = 0; i < std::min(held.size(), world.helicopters.size()); ++i)
                world.helicopters[i].pos = held[i];
        }
    }

private:
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
};

std::vector<std::int16_t> read_pcm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::vector<std::int16_t> pcm(bytes.size() / 2);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return pcm;
}

double db(double v) { return 20 * std::log10(v); }

// The busiest moments of a run, each beside the player on the right of the screen (where the
// pan puts the most of them on one side): the player shooting at a gunship, whose hits tick,
// when the boss beside it is killed (its big blast, its ten chain blasts) as a shot hurts the
// player; later, a mine that blows up beside the player and kills him. All over the music,
// which the game started at loading and ducks for the big blasts.
TEST(LoudestMoment, NoSampleReachesFullScale) {
    const std::string raw = test_support::scratch_path("loudest_moment.raw");
    std::remove(raw.c_str());
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    test_support::start_headless_game("loudest_moment");
    ASSERT_NE(yox::sound::get_mixer(), nullptr);

    // The same draws every run (pitches, the helicopters' choices): what changes from run to
    // run is only where in the music the moment falls.
    game_fakes::ScriptedRandom random;
    World world;
    world.reset(0);
    world.state = WaveState::ACTIVE;
    world.spawn_queue.clear();
    world.banner_title.clear();
    world.player.pos = {720.0f, STAND_Y};
    world.player.invuln = 1e9f;    // only the test's shots hurt
    constexpr float tough = 1e6f;  // never shot down, and each hit still shows in its hp
    world.helicopters.push_back(heli_at(HeliType::GUNSHIP, {900.0f, 600.0f}, tough));
    world.helicopters.push_back(heli_at(HeliType::BOSS, {880.0f, 470.0f}, 1e9f));
    controls::bind();
    yox::input::_mouse_motion(900.0f, 615.0f, 0.0f, 0.0f);
    yox::input::_mouse_button_down(static_cast<std::uint8_t>(yox::input::MouseButton::LEFT));

    Clock clock;
    // Into the first full section of the music, with the shots already ticking on the gunship.
    clock.run(world, 7.5f);
    ASSERT_EQ(world.helicopters.size(), 2u);
    ASSERT_LT(world.helicopters[0].hp, tough - 100.0f) << "the shots hit the gunship";
    Helicopter& boss = world.helicopters[1];
    ASSERT_EQ(boss.type, HeliType::BOSS);
    // A shot hurts the player in the step the boss dies, as one listed before the killing
    // shot would.
    world.player.invuln = 0.0f;
    ASSERT_TRUE(world.player.hurt(10.0f, world, boss.pos));
    ASSERT_TRUE(boss.damage(boss.hp));
    world.kill_helicopter(boss);
    world.player.invuln = 1e9f;
    clock.run(world, 2.5f);
    ASSERT_EQ(world.lives, 3) << "hurt, not killed";

    // The player's death in a mine's blast: the blast, the hurt and the death's big blast in
    // one step.
    world.player.invuln = 0.0f;
    world.player.hp = 20.0f;
    world.spawn_mine({world.player.pos.x + 60.0f, GROUND_Y}, {0.0f, 0.0f});
    ASSERT_FALSE(world.mines.empty());
    world.explode_mine(world.mines.back(), false);
    ASSERT_FALSE(world.player.alive);
    clock.run(world, 2.0f);
    ASSERT_EQ(world.lives, 2) << "killed";
    yox::input::_mouse_button_up(static_cast<std::uint8_t>(yox::input::MouseButton::LEFT));
    yox::input::update_actions();
    yox::input::reset();

    // Closing the mixer closes the device and its file.
    yox::sound::_shutdown();
    const std::vector<std::int16_t> pcm = read_pcm(raw);
    if (const char* keep = std::getenv("VARNOK_LOUDEST_MOMENT"))
        std::filesystem::copy_file(raw, keep, std::filesystem::copy_options::overwrite_existing);
    std::remove(raw.c_str());
    ASSERT_GT(pcm.size(), std::size_t{2} * 44100 * 10) << "the whole run was recorded";

    int top = 0;
    for (const std::int16_t s : pcm) top = std::max(top, std::abs(static_cast<int>(s)));
    const double peak_db = db(top / 32768.0);
    // The mixer clips at ±32767; a moment that reached it would show it there.
    EXPECT_LT(top, 32767) << "peak " << peak_db << " dBFS";
    // Still big moments: the loudest tenth of a second of the blasts stands well out of the
    // loudest of the fight's first five seconds (shots, hits, the boss's fire, the music).
    const auto loudest_tenth = [&](std::size_t from, std::size_t to) {
        constexpr std::size_t tenth = 2 * 4410;
        double most = 0;
        for (std::size_t at = from; at + tenth <= to; at += tenth) {
            double e = 0;
            for (std::size_t i = at; i < at + tenth; ++i) e += static_cast<double>(pcm[i]) * pcm[i];
            most = std::max(most, e / tenth);
        }
        return 10 * std::log10(most / (32768.0 * 32768.0));
    };
    const double fight = loudest_tenth(0, std::size_t{2} * 44100 * 5);
    const double blasts = loudest_tenth(0, pcm.size());
    std::printf("loudest moments: peak %.2f dBFS, loudest tenth %.1f dBFS RMS (fight %.1f)\n",
                peak_db, blasts, fight);
    EXPECT_GT(blasts, fight + 3) << "RMS in dBFS";
}

}  // namespace
