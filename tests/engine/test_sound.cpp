#include "engine/core.h"
#include "engine/log.h"
#include "engine/sound.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>  // getpid
#include <vector>

namespace {

using namespace yox::sound;

// The process's own folder (the tests run in parallel), removed at exit with what it holds.
std::string temp_path(const std::string& name) {
    static const struct Dir {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("yox_sound_" + std::to_string(::getpid()));
        Dir() { std::filesystem::create_directories(path); }
        ~Dir() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } dir;
    return (dir.path / name).string();
}

// A one-second mono tone at 44.1 kHz as a 16-bit WAV.
std::string write_tone(const std::string& name) {
    const std::string path = temp_path(name);
    const std::uint32_t frames = 44100, bytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.05))));
    return path;
}

struct Sound : ::testing::Test {
    static inline std::shared_ptr<MIX_Audio> tone;

    static void SetUpTestSuite() {
        setenv("YOX_CONFIG", "", 1);
        yox::core::init(1024, 768, 1);
        tone = std::shared_ptr<MIX_Audio>(
            MIX_LoadAudio(get_mixer(), write_tone("tone.wav").c_str(), true), MIX_DestroyAudio);
    }
    static void TearDownTestSuite() { tone.reset(); }

    void SetUp() override {
        ASSERT_NE(get_mixer(), nullptr);
        ASSERT_NE(tone, nullptr);
    }
};

PlayOptions looping(float volume, int priority) {
    PlayOptions o;
    o.volume = volume;
    o.loop = true;
    o.priority = priority;
    return o;
}

TEST_F(Sound, AFullPoolOfHigherPrioritySoundsRefusesAndEqualPriorityStealsTheQuietest) {
    std::vector<SoundHandle> handles;
    for (int i = 0; i < 32; ++i) {
        // Voice 7 and voice 20 are the quietest; 7 comes first.
        const float volume = (i == 7 || i == 20) ? 0.1f : 0.5f + 0.01f * static_cast<float>(i);
        handles.push_back(play(tone, looping(volume, 1)));
        ASSERT_EQ(handles.back().index, i);
    }
    const SoundHandle refused = play(tone, looping(1.0f, 0));
    EXPECT_EQ(refused.index, -1);
    EXPECT_EQ(refused.generation, 0u);

    const SoundHandle taken = play(tone, looping(1.0f, 1));
    EXPECT_EQ(taken.index, 7);
    EXPECT_FALSE(handles[7].is_playing());
    EXPECT_TRUE(taken.is_playing());
    // The stale handle leaves the new sound alone.
    handles[7].set_volume(0.0f);
    handles[7].stop();
    EXPECT_TRUE(taken.is_playing());
    EXPECT_FLOAT_EQ(detail::voice_gain(7), 1.0f);

    for (const SoundHandle& h : handles) h.stop();
    taken.stop();
    EXPECT_FALSE(taken.is_playing());
}

TEST_F(Sound, APausedVoiceIsBusyAndCanBeTakenOver) {
    std::vector<SoundHandle> handles;
    for (int i = 0; i < 32; ++i) handles.push_back(play(tone, looping(0.9f, 1)));
    handles[3].pause();
    EXPECT_TRUE(handles[3].is_playing());
    handles[3].set_volume(0.05f);  // now the quietest busy voice
    const SoundHandle taken = play(tone, looping(1.0f, 1));
    EXPECT_EQ(taken.index, 3);
    for (const SoundHandle& h : handles) h.stop();
    taken.stop();
}

TEST_F(Sound, PlayAtFadesBeyondTheScreenEdges) {
    struct Case {
        float x;
        bool plays;
        float gain;
    };
    const Case cases[] = {{512.0f, true, 0.8f}, {0.0f, true, 0.8f}, {1536.0f, true, 0.4f},
                          {-1024.0f, false, 0.0f}, {2100.0f, false, 0.0f}};
    for (const Case& c : cases) {
        const SoundHandle h = play_at(tone, c.x, 0.8f);
        EXPECT_EQ(h.index >= 0, c.plays) << c.x;
        if (h.index >= 0) {
            EXPECT_NEAR(detail::voice_gain(h.index), c.gain, 1e-6f) << c.x;
        }
        h.stop();
    }
}

TEST_F(Sound, PositionalOneShotsOutOfEarshotAreNotStartedButLoopsAre) {
    set_listener({0.0f, 0.0f}, {0.0f, 0.0f});
    PlayOptions once;
    const SoundHandle far = play_positional(tone, {1000.0f, 0.0f}, once);
    EXPECT_EQ(far.index, -1);
    PlayOptions loop = once;
    loop.loop = true;
    const SoundHandle looped = play_positional(tone, {1000.0f, 0.0f}, loop);
    ASSERT_GE(looped.index, 0);
    EXPECT_FLOAT_EQ(detail::voice_gain(looped.index), 0.0f);
    // INVERSE between 100 and 1000: at 550 the factor is (100/550 - 0.1) / 0.9.
    looped.set_position({550.0f, 0.0f});
    EXPECT_NEAR(detail::voice_gain(looped.index), (100.0f / 550.0f - 0.1f) / 0.9f, 1e-5f);
    looped.set_occlusion(1.0f);
    EXPECT_NEAR(detail::voice_cutoff(looped.index), 500.0f, 0.01f);
    EXPECT_NEAR(detail::voice_gain(looped.index), 0.5f * (100.0f / 550.0f - 0.1f) / 0.9f, 1e-5f);
    looped.stop();
}

TEST_F(Sound, DuckingRampsHoldsAndRecovers) {
    const std::uint64_t t0 = 10'000'000'000ull;
    sdl3::seam::freeze_ticks_ns(t0);
    _update();  // takes up the frozen clock
    play_music(tone, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(detail::sent_music_gain(), 1.0f);
    // Times exact in binary: steps of 1/16 s, a 0.25 s ramp, held for 0.75 s.
    duck(Bus::MUSIC, 0.5f, 0.75f, 0.25f);
    const float expected[] = {0.75f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                              0.5f,  0.5f, 0.5f, 0.5f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 14; ++i) {
        sdl3::seam::freeze_ticks_ns(t0 + 62'500'000ull * static_cast<std::uint64_t>(i + 1));
        _update();
        EXPECT_NEAR(detail::sent_music_gain(), expected[i], 1e-4f) << "step " << i;
    }
    stop_music();
    sdl3::seam::unfreeze_ticks();
}

TEST_F(Sound, BusVolumesReachMusicOnlyAtTheNextUpdateUnlessSetDirectly) {
    play_music(tone, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(detail::sent_music_gain(), 0.5f);
    set_bus_volume(Bus::MUSIC, 0.5f);
    EXPECT_FLOAT_EQ(detail::sent_music_gain(), 0.5f);
    _update();
    EXPECT_FLOAT_EQ(detail::sent_music_gain(), 0.25f);
    set_music_volume(1.0f);
    EXPECT_FLOAT_EQ(detail::sent_music_gain(), 0.5f);
    EXPECT_FLOAT_EQ(get_bus_volume(Bus::COUNT), 0.0f);
    set_bus_volume(Bus::COUNT, 0.3f);
    EXPECT_FLOAT_EQ(get_bus_volume(Bus::COUNT), 0.0f);
    stop_music();
}

TEST_F(Sound, SetPanAndSetPositionSwitchAVoiceBetweenStereoAndPlacement) {
    set_listener({0.0f, 0.0f}, {0.0f, 0.0f});
    PlayOptions options = looping(1.0f, 0);
    const SoundHandle h = play_positional(tone, {2000.0f, 0.0f}, options);
    ASSERT_GE(h.index, 0);
    EXPECT_FLOAT_EQ(detail::voice_gain(h.index), 0.0f);  // beyond the maximum distance
    h.set_pan(0.0f);
    EXPECT_FLOAT_EQ(detail::voice_gain(h.index), 1.0f);  // no distance for a panned voice
    h.set_position({2000.0f, 0.0f});
    EXPECT_FLOAT_EQ(detail::voice_gain(h.index), 0.0f);
    h.stop();
}

struct DuckStep {
    bool duck = false;  // a duck(MUSIC, level, hold, ramp) call before this step's update
    float level = 0.0f, hold = 0.0f, ramp = 0.0f;
    float gain = 1.0f;  // the music gain after the update
};

TEST_F(Sound, DucksClampTheirLevelAndTheDeepestLongestDuckWins) {
    struct Case {
        const char* what;
        std::vector<DuckStep> steps;
    };
    // Steps of 1/16 s.
    const Case cases[] = {
        {"no hold: the target returns before the level moves",
         {{true, 0.5f, 0.0f, 0.25f, 1.0f}, {false, 0, 0, 0, 1.0f}}},
        {"above 1 is no boost", {{true, 1.5f, 0.125f, 0.25f, 1.0f}, {false, 0, 0, 0, 1.0f}}},
        {"below 0 is silence, a ramp of 0 is immediate",
         {{true, -0.2f, 0.125f, 0.0f, 0.0f},
          {false, 0, 0, 0, 0.0f},
          {false, 0, 0, 0, 1.0f}}},
        {"a shallower, shorter duck while one runs keeps its level and hold, not its ramp",
         {{true, 0.5f, 0.25f, 0.25f, 0.75f},
          {true, 0.8f, 0.0625f, 0.125f, 0.5f},
          {false, 0, 0, 0, 0.5f},
          {false, 0, 0, 0, 0.5f},
          {false, 0, 0, 0, 1.0f}}},
    };
    play_music(tone, 1.0f, 0.0f);
    std::uint64_t now = 20'000'000'000ull;
    sdl3::seam::freeze_ticks_ns(now);
    _update();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FLOAT_EQ(detail::sent_music_gain(), 1.0f);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const DuckStep& step = c.steps[i];
            if (step.duck) duck(Bus::MUSIC, step.level, step.hold, step.ramp);
            now += 62'500'000ull;
            sdl3::seam::freeze_ticks_ns(now);
            _update();
            EXPECT_NEAR(detail::sent_music_gain(), step.gain, 1e-5f) << "step " << i;
        }
    }
    duck(Bus::COUNT, 0.0f, 10.0f, 0.0f);  // not a bus: nothing happens anywhere
    now += 62'500'000ull;
    sdl3::seam::freeze_ticks_ns(now);
    _update();
    EXPECT_FLOAT_EQ(detail::sent_music_gain(), 1.0f);
    stop_music();
    sdl3::seam::unfreeze_ticks();
}

TEST(LowPass, PassesThroughWhenOffAndFiltersOnePolePerChannel) {
    detail::FilterState& filter = detail::voice_filter(31);
    const SDL_AudioSpec stereo{SDL_AUDIO_F32, 2, 44100};
    float block[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    const std::vector<float> before(block, block + 8);
    detail::low_pass(filter, stereo, block, 8);
    EXPECT_EQ(std::vector<float>(block, block + 8), before);

    // A step from the remembered last frame: y = h + (x - h) a, per channel.
    filter.cutoff.store(1000.0f);
    float step[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    detail::low_pass(filter, stereo, step, 4);
    const float a = 1.0f - std::exp(-6.2831855f * 1000.0f / 44100.0f);
    const float y1 = 0.7f + (1.0f - 0.7f) * a;
    EXPECT_NEAR(step[0], y1, 1e-6f);
    EXPECT_NEAR(step[2], y1 + (1.0f - y1) * a, 1e-6f);
    const float r1 = 0.8f + (1.0f - 0.8f) * a;
    EXPECT_NEAR(step[1], r1, 1e-6f);

    // A raised reset clears the history before filtering.
    filter.reset.store(true);
    float fresh[2] = {1.0f, 1.0f};
    detail::low_pass(filter, stereo, fresh, 2);
    EXPECT_NEAR(fresh[0], a, 1e-6f);
    EXPECT_FALSE(filter.reset.load());

    // More than eight channels: untouched, and the reset stays raised.
    filter.reset.store(true);
    const SDL_AudioSpec wide{SDL_AUDIO_F32, 10, 44100};
    float many[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    detail::low_pass(filter, wide, many, 10);
    EXPECT_FLOAT_EQ(many[0], 1.0f);
    EXPECT_TRUE(filter.reset.load());
    filter.cutoff.store(20000.0f);
}

TEST(LowPass, FiltersOneToEightChannelsEachOnItsOwnAndRefusesOtherBlocks) {
    struct Case {
        int channels, samples;
        bool filtered;
    };
    const Case cases[] = {{1, 4, true},  {6, 12, true},  {8, 16, true}, {9, 18, false},
                          {0, 4, false}, {6, 5, false}, {6, 13, true}};
    const float a = 1.0f - std::exp(-6.2831855f * 500.0f / 48000.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, " << c.samples);
        detail::FilterState filter;
        filter.cutoff.store(500.0f);
        const SDL_AudioSpec spec{SDL_AUDIO_F32, c.channels, 48000};
        // Channel k holds the constant k + 1, so a mix-up of channels shows.
        std::vector<float> pcm(static_cast<std::size_t>(c.samples));
        for (int i = 0; i < c.samples; ++i)
            pcm[static_cast<std::size_t>(i)] =
                c.channels > 0 ? static_cast<float>(i % c.channels + 1) : 1.0f;
        const std::vector<float> before = pcm;
        detail::low_pass(filter, spec, pcm.data(), c.samples);
        if (!c.filtered) {
            EXPECT_EQ(pcm, before);
            EXPECT_TRUE(filter.reset.load());
            continue;
        }
        const int frames = c.samples / c.channels;
        for (int ch = 0; ch < c.channels; ++ch) {
            const float x = static_cast<float>(ch + 1);
            float y = 0.0f;
            for (int f = 0; f < frames; ++f) {
                y += (x - y) * a;
                EXPECT_NEAR(pcm[static_cast<std::size_t>(f * c.channels + ch)], y, 1e-6f);
            }
        }
        // Samples past the last whole frame are not touched.
        for (int i = frames * c.channels; i < c.samples; ++i)
            EXPECT_EQ(pcm[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]);
    }
}

TEST(MixerLifecycle, ASecondStartWarnsAndAShutDownStalesHandlesAndRaisesTheSession) {
    std::ostringstream log;
    yox::log::set_output(log);
    ASSERT_TRUE(_init());
    MIX_Mixer* const first = get_mixer();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(_init());
    EXPECT_EQ(get_mixer(), first);
    EXPECT_NE(log.str().find("Mixer already initialized"), std::string::npos) << log.str();

    std::shared_ptr<MIX_Audio> tone(
        MIX_LoadAudio(get_mixer(), write_tone("life_tone.wav").c_str(), true), MIX_DestroyAudio);
    ASSERT_NE(tone, nullptr);
    const SoundHandle before = play(tone, 1.0f, 0.0f, true);
    ASSERT_TRUE(before.is_playing());
    const int session = _get_session();
    tone.reset();  // the track keeps its own reference
    _shutdown();
    EXPECT_EQ(_get_session(), session + 1);
    EXPECT_EQ(get_mixer(), nullptr);
    EXPECT_FALSE(before.is_playing());
    before.stop();  // does nothing, and does not crash
    // Without a mixer nothing is played; the audio pointer is never looked at.
    int stand_in = 0;
    const std::shared_ptr<MIX_Audio> unused(reinterpret_cast<MIX_Audio*>(&stand_in),
                                            [](MIX_Audio*) {});
    const SoundHandle none = play(unused, 1.0f, 0.0f, false);
    EXPECT_EQ(none.index, -1);
    EXPECT_EQ(none.generation, 0u);
    EXPECT_EQ(play_at(unused, 512.0f, 1.0f).index, -1);
    EXPECT_EQ(play_positional(unused, {0.0f, 0.0f}, PlayOptions{}).index, -1);
    _shutdown();
    EXPECT_EQ(_get_session(), session + 2);  // raised with or without a mixer

    // A new start gives the voices new tracks; old handles stay stale.
    ASSERT_TRUE(_init());
    EXPECT_EQ(_get_session(), session + 2);
    tone = std::shared_ptr<MIX_Audio>(
        MIX_LoadAudio(get_mixer(), write_tone("life_tone.wav").c_str(), true), MIX_DestroyAudio);
    const SoundHandle after = play(tone, 1.0f, 0.0f, true);
    ASSERT_EQ(after.index, before.index);
    EXPECT_NE(after.generation, before.generation);
    EXPECT_TRUE(after.is_playing());
    EXPECT_FALSE(before.is_playing());
    after.stop();
    tone.reset();
    _shutdown();
}

// The whole device path: SDL's disk driver records what the mixer delivers, as raw
// interleaved 16-bit stereo, paced in real time.
TEST(DiskOutput, AHardLeftToneReachesTheLeftChannelOnlyAndStopsCleanly) {
    if (get_mixer()) _shutdown();  // a mixer from another test in this process
    const std::string path = temp_path("disk_audio.raw");
    std::remove(path.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    ASSERT_TRUE(_init());
    std::shared_ptr<MIX_Audio> tone(
        MIX_LoadAudio(get_mixer(), write_tone("disk_tone.wav").c_str(), true), MIX_DestroyAudio);
    ASSERT_NE(tone, nullptr);

    // Waits, pumping the sound module, until the file has grown by the given frames.
    auto wait_for_frames = [&](std::uintmax_t frames) {
        std::error_code error;
        const std::uintmax_t start = std::filesystem::file_size(path, error);
        for (int i = 0; i < 500; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            _update();
            if (std::filesystem::file_size(path, error) >= start + frames * 4) return true;
        }
        return false;
    };

    const SoundHandle h = play(tone, 1.0f, -1.0f, true);
    ASSERT_GE(h.index, 0);
    ASSERT_TRUE(wait_for_frames(44100 / 4));
    h.stop();
    ASSERT_TRUE(wait_for_frames(44100 / 8));
    tone.reset();
    _shutdown();  // closes the device and the file

    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size() % 4, 0u);
    const std::size_t frames = bytes.size() / 4;
    std::vector<std::int16_t> pcm(frames * 2);
    std::memcpy(pcm.data(), bytes.data(), bytes.size());

    int peak = 0;
    std::size_t first = frames, last = 0, crossings = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        const int left = pcm[2 * f], right = pcm[2 * f + 1];
        ASSERT_EQ(right, 0) << "frame " << f;
        if (left != 0) {
            first = std::min(first, f);
            last = f;
        }
        peak = std::max(peak, std::abs(left));
        if (f > 0 && (pcm[2 * f - 2] < 0) != (left < 0)) ++crossings;
    }
    // At gain 1 the tone keeps its amplitude of 8000.
    EXPECT_GE(peak, 7900);
    EXPECT_LE(peak, 8001);
    // It sounded for at least the quarter second waited for, then fell silent for good.
    ASSERT_LT(first, last);
    EXPECT_GE(last - first, 44100u / 4 - 2048);
    EXPECT_GE(frames - 1 - last, 44100u / 8 - 2048);
    // Its pitch is unchanged: sin(0.05 n) crosses zero twice per 40π samples.
    const double expected = 2.0 * static_cast<double>(last - first) / (40.0 * M_PI);
    EXPECT_NEAR(static_cast<double>(crossings), expected, 0.05 * expected);
}

}  // namespace
