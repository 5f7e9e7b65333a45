#include "engine/core.h"
#include "engine/sound.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>  // getpid
#include <vector>

namespace {

using namespace yox::sound;

// A one-second mono tone at 44.1 kHz as a 16-bit WAV.
std::string write_tone(const std::string& name) {
    // One file per process: the tests run in parallel.
    const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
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

}  // namespace
