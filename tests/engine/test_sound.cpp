/*
 * Tests the sound module: a pool of 32 voices addressed through SoundHandles, volume buses with
 * ducking, stereo and 3D placement with distance attenuation and Doppler, a per-voice low-pass
 * filter, NaN handling, and mixer start and shutdown. Most tests share one engine start and one
 * tone loaded at suite set-up. They read back what the module sent to each track through the
 * detail accessors and the SDL_mixer getters, and compare it with worked numbers. Tests that
 * depend on time freeze the SDL tick counter and call _update() to advance the module. Module
 * settings outlast a test, so tests put back the listener, mode, Doppler and bus values they
 * change. The DiskOutput tests reopen the mixer on SDL's disk driver and check the recorded
 * samples themselves.
 */
#include "engine/core.h"
#include "engine/display.h"
#include "engine/internal.h"
#include "engine/log.h"
#include "engine/sound.h"
#include "engine/testing.h"
#include "platform/testing.h"
#include "tests/support/engine_start.h"
#include "tests/support/scratch.h"
#include "tests/support/tone.h"
#include "tests/support/wait.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace yox::sound;

using test_support::write_tone;

// Decoded whole at load, so the file is not needed afterwards.
std::shared_ptr<MIX_Audio> load_tone(const std::string& name, std::uint32_t frames = 44100) {
    // Writes a tone of the given number of frames to a scratch file and gets its path.
    const std::string path = write_tone(name, frames);
    // The deleter ties the audio's lifetime to the last shared_ptr copy; a load failure gives
    // null, which callers check.
    std::shared_ptr<MIX_Audio> audio(MIX_LoadAudio(get_mixer(), path.c_str(), true),
                                     MIX_DestroyAudio);
    std::remove(path.c_str());
    return audio;
}

struct Sound : ::testing::Test {
    // Loaded once per suite and shared by every Sound test.
    static inline std::shared_ptr<MIX_Audio> tone;

    // The engine start is expected to open the mixer; SetUp checks that before each test.
    static void SetUpTestSuite() {
        test_support::start_engine();
        tone = load_tone("tone.wav");
    }
    static void TearDownTestSuite() { tone.reset(); }

    // An ASSERT in SetUp stops the test body, so a failed suite set-up fails each test early
    // instead of crashing it.
    void SetUp() override {
        ASSERT_NE(get_mixer(), nullptr);
        ASSERT_NE(tone, nullptr);
    }
};

// Loops keep a voice busy for as long as a test needs, unlike a one-shot that could end mid-test.
PlayOptions looping(float volume, int priority) {
    PlayOptions o;
    o.volume = volume;
    o.loop = true;
    o.priority = priority;
    return o;
}

// All 32 voices are filled at priority 1, with volumes 0.5 + 0.01i except voices 7 and 20 at 0.1.
// A priority-0 sound cannot take a priority-1 voice. An equal priority takes the quietest voice,
// and of the two at 0.1 the lower index.
TEST_F(Sound, AFullPoolOfHigherPrioritySoundsRefusesAndEqualPriorityStealsTheQuietest) {
    std::vector<SoundHandle> handles;
    for (int i = 0; i < 32; ++i) {
        // Voice 7 and voice 20 are the quietest; 7 comes first.
        const float volume = (i == 7 || i == 20) ? 0.1f : 0.5f + 0.01f * static_cast<float>(i);
        handles.push_back(play(tone, looping(volume, 1)));
        // On an empty pool, voices are handed out in index order from 0.
        ASSERT_EQ(handles.back().index, i);
    }
    // A refusal gives index -1 and generation 0.
    const SoundHandle refused = play(tone, looping(1.0f, 0));
    EXPECT_EQ(refused.index, -1);
    EXPECT_EQ(refused.generation, 0u);

    const SoundHandle taken = play(tone, looping(1.0f, 1));
    EXPECT_EQ(taken.index, 7);
    // Taking voice 7 changed its generation, so the old handle no longer reports it playing.
    EXPECT_FALSE(handles[7].is_playing());
    EXPECT_TRUE(taken.is_playing());
    // The stale handle leaves the new sound alone.
    handles[7].set_volume(0.0f);
    handles[7].stop();
    EXPECT_TRUE(taken.is_playing());
    // The voice still carries the new sound's volume of 1, untouched by the stale set_volume(0).
    EXPECT_FLOAT_EQ(detail::voice_gain(7), 1.0f);

    // Stopping every voice leaves the pool free for the following tests; stop on a stale handle is
    // expected to do nothing.
    for (const SoundHandle& h : handles) h.stop();
    taken.stop();
    EXPECT_FALSE(taken.is_playing());
}

// A paused voice still counts as busy, so it is only reused by being taken over like any playing
// voice.
TEST_F(Sound, APausedVoiceIsBusyAndCanBeTakenOver) {
    std::vector<SoundHandle> handles;
    for (int i = 0; i < 32; ++i) handles.push_back(play(tone, looping(0.9f, 1)));
    handles[3].pause();
    EXPECT_TRUE(handles[3].is_playing());
    // At 0.05 against 0.9 for all the others, voice 3 becomes the one an equal-priority start
    // takes.
    handles[3].set_volume(0.05f);  // now the quietest busy voice
    const SoundHandle taken = play(tone, looping(1.0f, 1));
    EXPECT_EQ(taken.index, 3);
    for (const SoundHandle& h : handles) h.stop();
    taken.stop();
}

// With the logical width of 1024 that the engine start gives, anything on screen plays at the full
// 0.8. At 1536, 512 px past the right edge, it plays at half, 0.4. At -1024 and 2100, a full width
// or more outside, it is not started at all.
TEST_F(Sound, PlayAtFadesBeyondTheScreenEdges) {
    struct Case {
        float x;
        bool plays;
        float gain;
    };
    const Case cases[] = {{512.0f, true, 0.8f},
                          {0.0f, true, 0.8f},
                          {1536.0f, true, 0.4f},
                          {-1024.0f, false, 0.0f},
                          {2100.0f, false, 0.0f}};
    for (const Case& c : cases) {
        // Calling stop on a handle with index -1 is expected to do nothing.
        const SoundHandle h = play_at(tone, c.x, 0.8f);
        EXPECT_EQ(h.index >= 0, c.plays) << c.x;
        if (h.index >= 0) {
            EXPECT_NEAR(detail::voice_gain(h.index), c.gain, 1e-6f) << c.x;
        }
        h.stop();
    }
}

// A one-shot beyond the maximum distance is never started. A loop is started silent, so it can
// become audible when it moves into range.
TEST_F(Sound, PositionalOneShotsOutOfEarshotAreNotStartedButLoopsAre) {
    set_listener({0.0f, 0.0f}, {0.0f, 0.0f});
    PlayOptions once;
    const SoundHandle far = play_positional(tone, {1000.0f, 0.0f}, once);
    EXPECT_EQ(far.index, -1);
    PlayOptions loop = once;
    loop.loop = true;
    const SoundHandle looped = play_positional(tone, {1000.0f, 0.0f}, loop);
    ASSERT_GE(looped.index, 0);
    // With the default curve, INVERSE between 100 and 1000, the factor at 1000 is (0.1 - 0.1) /
    // 0.9 = 0.
    EXPECT_FLOAT_EQ(detail::voice_gain(looped.index), 0.0f);
    // INVERSE between 100 and 1000: at 550 the factor is (100/550 - 0.1) / 0.9.
    looped.set_position({550.0f, 0.0f});
    EXPECT_NEAR(detail::voice_gain(looped.index), (100.0f / 550.0f - 0.1f) / 0.9f, 1e-5f);
    // Full occlusion lowers the cutoff to 500 Hz and halves the distance gain: about 0.0909
    // becomes about 0.0455.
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
    // A fade of 0 sends the music's volume at once.
    EXPECT_FLOAT_EQ(detail::sent_music_gain(), 1.0f);
    // Times exact in binary: steps of 1/16 s, a 0.25 s ramp, held for 0.75 s.
    duck(Bus::MUSIC, 0.5f, 0.75f, 0.25f);
    const float expected[] = {0.75f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,  0.5f,
                              0.5f,  0.5f, 0.5f, 0.5f, 0.5f, 0.75f, 1.0f};
    // Each step freezes the clock 62.5 ms further on before updating, so _update() sees exactly
    // 1/16 s pass.
    for (int i = 0; i < 14; ++i) {
        sdl3::seam::freeze_ticks_ns(t0 + 62'500'000ull * static_cast<std::uint64_t>(i + 1));
        _update();
        EXPECT_NEAR(detail::sent_music_gain(), expected[i], 1e-4f) << "step " << i;
    }
    stop_music();
    sdl3::seam::unfreeze_ticks();
}

// play_music sends 0.5 × bus 1 = 0.5. A new bus volume is taken up only at _update(), giving 0.5 ×
// 0.5 = 0.25. set_music_volume sends at once, with the bus already applied: 1 × 0.5 = 0.5.
TEST_F(Sound, BusVolumesReachMusicOnlyAtTheNextUpdateUnlessSetDirectly) {
    play_music(tone, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(detail::sent_music_gain(), 0.5f);
    set_bus_volume(Bus::MUSIC, 0.5f);
    EXPECT_FLOAT_EQ(detail::sent_music_gain(), 0.5f);
    _update();
    EXPECT_FLOAT_EQ(detail::sent_music_gain(), 0.25f);
    set_music_volume(1.0f);
    EXPECT_FLOAT_EQ(detail::sent_music_gain(), 0.5f);
    // Bus::COUNT is not a bus: reading it gives 0 and setting it changes nothing.
    EXPECT_FLOAT_EQ(get_bus_volume(Bus::COUNT), 0.0f);
    set_bus_volume(Bus::COUNT, 0.3f);
    EXPECT_FLOAT_EQ(get_bus_volume(Bus::COUNT), 0.0f);
    stop_music();
}

// set_pan turns a placed voice into a panned one, which distance no longer affects. set_position
// turns it back, and at 2000, past the maximum of 1000, it is silent again.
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

// Snapshots every voice's send record, so a test can count the sends between two points by
// difference.
std::array<detail::Sent, 32> all_sends() {
    std::array<detail::Sent, 32> sends;
    for (int i = 0; i < 32; ++i) sends[static_cast<std::size_t>(i)] = detail::voice_sent(i);
    return sends;
}

// Sent values must follow these rules. The stereo pan is 0.8 × dx / max(distance, minimum
// distance): 50 right gives 0.8 × 50 / 100 = 0.4, and (330, 440) at 550 gives 0.8 × 0.6 = 0.48. In
// 3D, the direction is the unit offset with screen y as z. Doppler gives (c + listener speed
// toward the source) / (c − source speed toward the listener), times the pitch, kept within 0.5 to
// 2; the pitch itself is kept within 0.01 to 100.
TEST_F(Sound, PlacementFollowsTheSourceTheListenerTheCurveTheModeAndTheMotion) {
    using yox::Vec2;
    const Attenuation inverse{100.0f, 1000.0f, AttenuationModel::INVERSE};
    const Attenuation linear{100.0f, 1000.0f, AttenuationModel::LINEAR};
    const Attenuation inverse_square{100.0f, 1000.0f, AttenuationModel::INVERSE_SQUARE};
    // INVERSE factors between 100 and 1000: at 500, (0.2 - 0.1) / 0.9 ≈ 0.111; at 400, (0.25 -
    // 0.1) / 0.9 ≈ 0.167.
    const float at_400 = (100.0f / 400.0f - 0.1f) / 0.9f;
    const float at_500 = (100.0f / 500.0f - 0.1f) / 0.9f;
    struct Case {
        const char* what;
        bool panned = false;  // started with play and this pan instead of at the source
        float pan_option = 0.0f;
        Vec2<float> listener{}, listener_velocity{}, source{}, source_velocity{};
        Attenuation attenuation{};
        SpatialMode mode = SpatialMode::STEREO;
        float doppler_factor = 1.0f, speed_of_sound = 3000.0f, pitch = 1.0f;
        // Sent: the pan as stereo gains, or in 3D the direction; then gain and ratio.
        float pan = 0.0f;
        MIX_Point3D direction{0.0f, 0.0f, 0.0f};
        float gain = 1.0f, ratio = 1.0f;
    };
    // Unlisted fields keep the defaults above: listener at the origin and at rest, stereo, factor
    // 1, speed 3000, pitch 1, centre pan, gain 1, ratio 1. The Doppler cases at factor 2 scale 800
    // to 1600, past the speed of 1000, so the ratio is pinned at 2 or at 0.5.
    const Case cases[] = {
        {.what = "within the minimum distance the pan is the offset against it",
         .source = {50.0f, 0.0f},
         .pan = 0.4f},
        {.what = "500 right pans 0.8 at the INVERSE factor",
         .source = {500.0f, 0.0f},
         .pan = 0.8f,
         .gain = at_500},
        {.what = "the offset counts from the listener",
         .listener = {200.0f, 100.0f},
         .source = {-100.0f, 100.0f},
         .pan = -0.8f,
         .gain = (100.0f / 300.0f - 0.1f) / 0.9f},
        {.what = "LINEAR halfway between the distances",
         .source = {330.0f, 440.0f},
         .attenuation = linear,
         .pan = 0.48f,
         .gain = 0.5f},
        {.what = "INVERSE_SQUARE",
         .source = {-120.0f, 160.0f},
         .attenuation = inverse_square,
         .pan = -0.48f,
         .gain = (0.25f - 0.01f) / 0.99f},
        {.what = "at the maximum distance silent, still placed",
         .source = {0.0f, -1000.0f},
         .pan = 0.0f,
         .gain = 0.0f},
        {.what = "3D: the screen's y is the 3D z",
         .listener = {10.0f, 20.0f},
         .source = {40.0f, 60.0f},
         .mode = SpatialMode::POSITIONAL_3D,
         .direction = {0.6f, 0.0f, 0.8f}},
        {.what = "3D: left and up, at the INVERSE factor",
         .source = {-300.0f, -400.0f},
         .attenuation = inverse,
         .mode = SpatialMode::POSITIONAL_3D,
         .direction = {-0.6f, 0.0f, -0.8f},
         .gain = at_500},
        {.what = "3D at the listener: no direction and no Doppler",
         .listener = {5.0f, 5.0f},
         .source = {5.0f, 5.0f},
         .source_velocity = {-300.0f, 0.0f},
         .mode = SpatialMode::POSITIONAL_3D},
        {.what = "3D with Doppler",
         .source = {0.0f, 500.0f},
         .source_velocity = {0.0f, -300.0f},
         .mode = SpatialMode::POSITIONAL_3D,
         .direction = {0.0f, 0.0f, 1.0f},
         .gain = at_500,
         .ratio = 3000.0f / 2700.0f},
        {.what = "an approaching source raises the pitch",
         .source = {500.0f, 0.0f},
         .source_velocity = {-300.0f, 0.0f},
         .pan = 0.8f,
         .gain = at_500,
         .ratio = 3000.0f / 2700.0f},
        {.what = "a receding source lowers it, times the pitch",
         .source = {0.0f, -400.0f},
         .source_velocity = {0.0f, -600.0f},
         .pitch = 1.5f,
         .gain = at_400,
         .ratio = 1.5f * 3000.0f / 3600.0f},
        {.what = "a listener moving toward the source raises it",
         .listener_velocity = {300.0f, 0.0f},
         .source = {500.0f, 0.0f},
         .pan = 0.8f,
         .gain = at_500,
         .ratio = 3300.0f / 3000.0f},
        {.what = "a listener moving away lowers it",
         .listener_velocity = {0.0f, 300.0f},
         .source = {0.0f, -400.0f},
         .gain = at_400,
         .ratio = 2700.0f / 3000.0f},
        {.what = "the factor scales the velocities; the ratio stops at 2",
         .source = {0.0f, 500.0f},
         .source_velocity = {0.0f, -800.0f},
         .doppler_factor = 2.0f,
         .speed_of_sound = 1000.0f,
         .gain = at_500,
         .ratio = 2.0f},
        {.what = "and at 0.5",
         .listener_velocity = {0.0f, -800.0f},
         .source = {0.0f, 500.0f},
         .doppler_factor = 2.0f,
         .speed_of_sound = 1000.0f,
         .gain = at_500,
         .ratio = 0.5f},
        {.what = "a factor of 0 turns the shift off",
         .source = {500.0f, 0.0f},
         .source_velocity = {-300.0f, 0.0f},
         .doppler_factor = 0.0f,
         .pan = 0.8f,
         .gain = at_500},
        {.what = "a negative factor counts as 0",
         .source = {500.0f, 0.0f},
         .source_velocity = {-300.0f, 0.0f},
         .doppler_factor = -1.0f,
         .speed_of_sound = 0.0f,
         .pan = 0.8f,
         .gain = at_500},
        {.what = "a speed of sound of 0 counts as 1",
         .source = {500.0f, 0.0f},
         .source_velocity = {-300.0f, 0.0f},
         .speed_of_sound = 0.0f,
         .pan = 0.8f,
         .gain = at_500,
         .ratio = 2.0f},
        {.what = "a pitch of 200 is sent as 100",
         .source = {50.0f, 0.0f},
         .pitch = 200.0f,
         .pan = 0.4f,
         .ratio = 100.0f},
        {.what = "a pitch of 0 is sent as 0.01",
         .source = {50.0f, 0.0f},
         .pitch = 0.0f,
         .pan = 0.4f,
         .ratio = 0.01f},
        {.what = "a panned voice ignores listener, distance, motion and mode",
         .panned = true,
         .pan_option = 2.0f,
         .listener = {5000.0f, 0.0f},
         .listener_velocity = {300.0f, 0.0f},
         .source_velocity = {-300.0f, 0.0f},
         .mode = SpatialMode::POSITIONAL_3D,
         .pan = 1.0f},
        {.what = "centre pan", .panned = true, .pan = 0.0f},
        {.what = "left of centre", .panned = true, .pan_option = -0.5f, .pan = -0.5f},
    };
    // Every case sets the listener, mode and Doppler itself, so no case depends on the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_listener(c.listener, c.listener_velocity);
        set_spatial_mode(c.mode);
        set_doppler(c.doppler_factor, c.speed_of_sound);
        PlayOptions options = looping(1.0f, 0);
        options.pitch = c.pitch;
        options.attenuation = c.attenuation;
        options.pan = c.pan_option;
        // Taken before the start, so the difference counts exactly the sends from play and the
        // velocity change. Exactly one send per case means a velocity change alone sends no new
        // placement.
        const auto before = all_sends();
        const SoundHandle h =
            c.panned ? play(tone, options) : play_positional(tone, c.source, options);
        ASSERT_GE(h.index, 0);
        h.set_velocity(c.source_velocity);
        const detail::Sent& sent = detail::voice_sent(h.index);
        const detail::Sent& old = before[static_cast<std::size_t>(h.index)];
        // A placed voice in 3D sends only a direction; a panned voice stays stereo even in 3D
        // mode.
        if (c.mode == SpatialMode::POSITIONAL_3D && !c.panned) {
            EXPECT_EQ(sent.stereo_sends, old.stereo_sends);
            EXPECT_EQ(sent.position_sends, old.position_sends + 1);
            EXPECT_NEAR(sent.position.x, c.direction.x, 1e-6f);
            // Screen positions lie in the 3D x–z plane, so y is always 0.
            EXPECT_EQ(sent.position.y, 0.0f);
            EXPECT_NEAR(sent.position.z, c.direction.z, 1e-6f);
        } else {
            EXPECT_EQ(sent.position_sends, old.position_sends);
            EXPECT_EQ(sent.stereo_sends, old.stereo_sends + 1);
            // Constant-power pan: at pan 0.8 the gains are √0.1 and √0.9, whose squares sum to 1.
            EXPECT_NEAR(sent.stereo.left, std::sqrt((1.0f - c.pan) / 2.0f), 1e-6f);
            EXPECT_NEAR(sent.stereo.right, std::sqrt((1.0f + c.pan) / 2.0f), 1e-6f);
        }
        MIX_Track* const track = detail::voice_track(h.index);
        EXPECT_NEAR(MIX_GetTrackGain(track), c.gain, 1e-5f);
        EXPECT_NEAR(MIX_GetTrackFrequencyRatio(track), c.ratio, 1e-5f);
        h.stop();
    }
    // Back to the values the case defaults assume, for the tests that follow.
    set_listener({0.0f, 0.0f}, {0.0f, 0.0f});
    set_spatial_mode(SpatialMode::STEREO);
    set_doppler(1.0f, 3000.0f);
}

// Placement, gain and ratio are each expected to be sent only when their value changes, while a
// switch between stereo and 3D sends the new placement. The start at (0, 50) is centred, pan 0.
// Moving to (50, 0) keeps both distances inside the minimum, so the gain stays 1 and only a pan of
// 0.4 is sent.
TEST_F(Sound, ASettingIsSentOnlyWhenItChangedAndASwitchOfPlacementAlwaysSends) {
    set_listener({0.0f, 0.0f}, {0.0f, 0.0f});
    set_spatial_mode(SpatialMode::STEREO);
    const auto before = all_sends();
    const SoundHandle h = play_positional(tone, {0.0f, 50.0f}, looping(1.0f, 0));
    ASSERT_GE(h.index, 0);
    struct Step {
        const char* what;
        std::function<void()> act;
        int stereo, position, gain, ratio;  // sends it makes
    };
    // Columns are the expected stereo, position, gain and ratio sends each step makes.
    const Step steps[] = {
        {"the start sends placement, gain and ratio", [] {}, 1, 0, 1, 1},
        {"updates and setters that change nothing",
         [&] {
             for (int i = 0; i < 3; ++i) _update();
             h.set_volume(1.0f);
             h.set_pitch(1.0f);
             h.set_position({0.0f, 50.0f});
             h.set_velocity({0.0f, 0.0f});
             h.set_occlusion(0.0f);
             h.set_attenuation(Attenuation{});
         },
         0, 0, 0, 0},
        {"a volume", [&] { h.set_volume(0.5f); }, 0, 0, 1, 0},
        {"a pitch", [&] { h.set_pitch(1.5f); }, 0, 0, 0, 1},
        {"a position with a new pan at the same gain",
         [&] {
             h.set_position({50.0f, 0.0f});
         },
         1, 0, 0, 0},
        {"to 3D at the next update",
         [] {
             set_spatial_mode(SpatialMode::POSITIONAL_3D);
             _update();
         },
         0, 1, 0, 0},
        {"3D unchanged", [] { _update(); }, 0, 0, 0, 0},
        {"a new direction",
         [&] {
             h.set_position({0.0f, 50.0f});
         },
         0, 1, 0, 0},
        {"back to stereo, whose pan 0 equals the direction's x",
         [] {
             set_spatial_mode(SpatialMode::STEREO);
             _update();
         },
         1, 0, 0, 0},
        {"the same pan, now as a panned voice", [&] { h.set_pan(0.0f); }, 0, 0, 0, 0},
        {"a panned voice stays stereo in 3D",
         [] {
             set_spatial_mode(SpatialMode::POSITIONAL_3D);
             _update();
         },
         0, 0, 0, 0},
        {"a bus volume at the next update",
         [] {
             set_bus_volume(Bus::SFX, 0.5f);
             _update();
         },
         0, 0, 1, 0},
    };
    // Starts from the pre-play snapshot, so the first step counts what play itself sent.
    detail::Sent last = before[static_cast<std::size_t>(h.index)];
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const detail::Sent now = detail::voice_sent(h.index);
        EXPECT_EQ(now.stereo_sends - last.stereo_sends, step.stereo);
        EXPECT_EQ(now.position_sends - last.position_sends, step.position);
        EXPECT_EQ(now.gain_sends - last.gain_sends, step.gain);
        EXPECT_EQ(now.ratio_sends - last.ratio_sends, step.ratio);
        last = now;
    }
    // The voice ends panned at 0, so both stereo gains are √0.5.
    EXPECT_NEAR(detail::voice_sent(h.index).stereo.left, std::sqrt(0.5f), 1e-6f);
    // The step volume of 0.5 times the SFX bus of 0.5.
    EXPECT_FLOAT_EQ(MIX_GetTrackGain(detail::voice_track(h.index)), 0.25f);
    h.stop();
    set_bus_volume(Bus::SFX, 1.0f);
    set_spatial_mode(SpatialMode::STEREO);
}

TEST_F(Sound, StartingASoundRaisesTheFilterResetOfTheVoiceItTakes) {
    // Audio without frames is never filtered, so the audio thread leaves the flag alone.
    const std::shared_ptr<MIX_Audio> empty = load_tone("empty_tone.wav", 0);
    ASSERT_NE(empty, nullptr);
    // Clearing every flag first means only the start under test can have raised it again.
    for (int i = 0; i < 32; ++i) detail::voice_filter(i).reset.store(false);
    const SoundHandle free_voice = play(empty, looping(1.0f, 0));
    ASSERT_GE(free_voice.index, 0);
    EXPECT_TRUE(detail::voice_filter(free_voice.index).reset.load());
    free_voice.stop();

    std::vector<SoundHandle> handles;
    for (int i = 0; i < 32; ++i) handles.push_back(play(tone, looping(1.0f, 0)));
    ASSERT_EQ(handles.back().index, 31);
    detail::voice_filter(12).reset.store(false);
    handles[12].set_volume(0.1f);  // the quietest, so the one taken over
    const SoundHandle taken = play(empty, looping(1.0f, 0));
    ASSERT_EQ(taken.index, 12);
    EXPECT_TRUE(detail::voice_filter(12).reset.load());
    for (const SoundHandle& h : handles) h.stop();
}

// Each variance scales its value by 1 + variance × (2u − 1), where u is the draw over 2³². Volume
// 0.5 at variance 0.5 with u = 0.75 gives 0.5 × 1.25 = 0.625; pitch 1 at 0.25 with u = 0.25 gives
// 0.875. 0.8 × 1.375 = 1.1 is clamped to 1, and a variance of 0 or below draws nothing.
TEST_F(Sound, VariancesDrawTheVolumeFirstEachFromItsOwnRange) {
    struct Case {
        const char* what;
        float volume, volume_variance, pitch, pitch_variance;
        std::vector<std::uint32_t> draws;  // u × 2³²
        float gain, ratio;
    };
    const Case cases[] = {
        {"both, volume first", 0.5f, 0.5f, 1.0f, 0.25f, {0xC0000000u, 0x40000000u}, 0.625f, 0.875f},
        {"volume only, clamped to 1", 0.8f, 0.5f, 1.0f, 0.0f, {0xE0000000u}, 1.0f, 1.0f},
        {"pitch only", 0.5f, 0.0f, 2.0f, 0.5f, {0x40000000u}, 0.5f, 1.5f},
        {"none", 0.5f, 0.0f, 2.0f, -0.5f, {}, 0.5f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t drawn = 0;
        yox::random::testing::set_source([&] {
            // Past the scripted draws it returns 0, so any extra draw shows up only through the
            // count check.
            const std::uint32_t x = drawn < c.draws.size() ? c.draws[drawn] : 0u;
            ++drawn;
            return x;
        });
        PlayOptions options = looping(c.volume, 0);
        options.volume_variance = c.volume_variance;
        options.pitch = c.pitch;
        options.pitch_variance = c.pitch_variance;
        const SoundHandle h = play(tone, options);
        yox::random::testing::reset_source();
        ASSERT_GE(h.index, 0);
        // Confirms both the number of draws and, through the first case's values, that volume
        // draws before pitch.
        EXPECT_EQ(drawn, c.draws.size());
        MIX_Track* const track = detail::voice_track(h.index);
        EXPECT_FLOAT_EQ(MIX_GetTrackGain(track), c.gain);
        EXPECT_FLOAT_EQ(MIX_GetTrackFrequencyRatio(track), c.ratio);
        h.stop();
    }
}

// Each NaN or infinite input is expected to leave a voice in a definite state. A volume or gain
// goes to 0 and a pitch to 0.01. A pan or a bad position goes fully left, or centred in 3D. An
// unusable velocity, Doppler setting, occlusion or variance shifts nothing. The filter stays off
// at 20000 Hz in every case.
TEST_F(Sound, AVoiceValueThatIsNotANumberTakesTheLowEndOrShiftsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    set_listener({0.0f, 0.0f}, {0.0f, 0.0f});
    // A looping voice 50 right of the listener: pan 0.4, gain 1, ratio 1.
    auto placed = [&](PlayOptions options) {
        options.loop = true;
        return play_positional(tone, {50.0f, 0.0f}, options);
    };
    struct Case {
        const char* what;
        std::function<SoundHandle()> start;
        float gain, ratio;
        float pan = 0.4f;      // sent as stereo gains,
        bool centred = false;  // or the 3D direction (0, 0, 0)
    };
    const Case cases[] = {
        {"set_volume",
         [&] {
             const SoundHandle h = placed({});
             h.set_volume(nan);
             return h;
         },
         0.0f, 1.0f},
        {"set_pitch",
         [&] {
             const SoundHandle h = placed({});
             h.set_pitch(nan);
             return h;
         },
         1.0f, 0.01f},
        {"set_pan",
         [&] {
             const SoundHandle h = placed({});
             h.set_pan(nan);
             return h;
         },
         1.0f, 1.0f, -1.0f},
        {"set_position",
         [&] {
             const SoundHandle h = placed({});
             h.set_position({nan, 0.0f});
             return h;
         },
         0.0f, 1.0f, -1.0f},
        {"set_position in 3D",
         [&] {
             set_spatial_mode(SpatialMode::POSITIONAL_3D);
             const SoundHandle h = placed({});
             h.set_position({0.0f, nan});
             return h;
         },
         0.0f, 1.0f, 0.0f, true},
        {"set_position endlessly far in 3D",
         [&] {
             set_spatial_mode(SpatialMode::POSITIONAL_3D);
             const SoundHandle h = placed({});
             h.set_velocity({-300.0f, 0.0f});
             h.set_position({inf, 0.0f});
             return h;
         },
         0.0f, 1.0f, 0.0f, true},
        {"set_velocity",
         [&] {
             const SoundHandle h = placed({});
             h.set_velocity({nan, 0.0f});
             return h;
         },
         1.0f, 1.0f},
        {"set_occlusion",
         [&] {
             const SoundHandle h = placed({});
             h.set_occlusion(nan);
             return h;
         },
         1.0f, 1.0f},
        {"set_attenuation",
         [&] {
             const SoundHandle h = placed({});
             h.set_attenuation({nan, nan, AttenuationModel::INVERSE});
             return h;
         },
         0.0f, 1.0f, 0.8f},
        {"the listener's position",
         [&] {
             set_listener({nan, 0.0f}, {0.0f, 0.0f});
             return placed({});
         },
         0.0f, 1.0f, -1.0f},
        {"the listener's velocity",
         [&] {
             set_listener({0.0f, 0.0f}, {0.0f, nan});
             return placed({});
         },
         1.0f, 1.0f},
        {"the Doppler factor and speed",
         [&] {
             set_doppler(nan, nan);
             const SoundHandle h = placed({});
             h.set_velocity({-300.0f, 0.0f});
             return h;
         },
         1.0f, 1.0f},
        {"an endless speed of sound",
         [&] {
             set_doppler(1.0f, inf);
             const SoundHandle h = placed({});
             h.set_velocity({-300.0f, 0.0f});
             return h;
         },
         1.0f, 1.0f},
        {"a bus volume",
         [&] {
             const SoundHandle h = placed({});
             set_bus_volume(Bus::SFX, nan);
             _update();
             return h;
         },
         0.0f, 1.0f},
        {"the volume option",
         [&] {
             PlayOptions o;
             o.volume = nan;
             return placed(o);
         },
         0.0f, 1.0f},
        {"the pitch option",
         [&] {
             PlayOptions o;
             o.pitch = nan;
             return placed(o);
         },
         1.0f, 0.01f},
        {"the pan option",
         [&] {
             PlayOptions o;
             o.pan = nan;
             o.loop = true;
             return play(tone, o);
         },
         1.0f, 1.0f, -1.0f},
        {"variances",
         [&] {
             PlayOptions o;
             o.volume = 0.5f;
             o.volume_variance = nan;
             o.pitch_variance = nan;
             return placed(o);
         },
         0.5f, 1.0f},
        {"endless variances",
         [&] {
             PlayOptions o;
             o.volume_variance = inf;
             o.pitch_variance = inf;
             return placed(o);
         },
         0.0f, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SoundHandle h = c.start();
        ASSERT_TRUE(h.is_playing());
        MIX_Track* const track = detail::voice_track(h.index);
        // Exact equality, since each case expects a clamped end value and not an approximation.
        EXPECT_EQ(detail::voice_gain(h.index), c.gain);
        EXPECT_EQ(MIX_GetTrackGain(track), c.gain);
        EXPECT_NEAR(MIX_GetTrackFrequencyRatio(track), c.ratio, 1e-6f);
        EXPECT_EQ(detail::voice_cutoff(h.index), 20000.0f);
        const detail::Sent sent = detail::voice_sent(h.index);
        if (c.centred) {
            EXPECT_EQ(sent.position.x, 0.0f);
            EXPECT_EQ(sent.position.z, 0.0f);
        } else {
            EXPECT_NEAR(sent.stereo.left, std::sqrt((1.0f - c.pan) / 2.0f), 1e-6f);
            EXPECT_NEAR(sent.stereo.right, std::sqrt((1.0f + c.pan) / 2.0f), 1e-6f);
        }
        // Nothing is sent again step after step.
        _update();
        // Two more updates find nothing changed, which shows the values held after a bad input are
        // ordinary numbers; a NaN never compares equal to itself.
        _update();
        const detail::Sent later = detail::voice_sent(h.index);
        EXPECT_EQ(later.stereo_sends, sent.stereo_sends);
        EXPECT_EQ(later.position_sends, sent.position_sends);
        EXPECT_EQ(later.gain_sends, sent.gain_sends);
        EXPECT_EQ(later.ratio_sends, sent.ratio_sends);
        h.stop();
        // Cases change module-wide settings, so each is undone before the next case starts.
        set_listener({0.0f, 0.0f}, {0.0f, 0.0f});
        set_spatial_mode(SpatialMode::STEREO);
        set_doppler(1.0f, 3000.0f);
        set_bus_volume(Bus::SFX, 1.0f);
    }
}

// The same rule for mixer-wide values: a NaN volume or level becomes 0. A NaN hold or ramp does
// not shorten a duck already running. A NaN position is not played, and a NaN fade-out stops at
// once.
TEST_F(Sound, AMixerValueThatIsNotANumberTakesTheLowEnd) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::uint64_t now = 30'000'000'000ull;
    sdl3::seam::freeze_ticks_ns(now);
    auto step = [&] {  // 1/16 s
        now += 62'500'000ull;
        sdl3::seam::freeze_ticks_ns(now);
        _update();
    };
    // One step after play_music puts the module on the frozen clock before the first case runs.
    play_music(tone, 1.0f, 0.0f);
    step();
    SoundHandle faded;
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<float()> observe;
        float expected;
    };
    // The duck-hold case calls duck twice at 0.5. After two steps the gain still sits at 0.5,
    // because the first duck's 0.25 s hold is still running.
    const Case cases[] = {
        {"the master volume", [&] { set_master_volume(nan); }, [] { return get_master_volume(); },
         0.0f},
        {"the master volume the mixer holds", [&] { set_master_volume(nan); },
         [] { return MIX_GetMixerGain(get_mixer()); }, 0.0f},
        {"a bus volume", [&] { set_bus_volume(Bus::AUX1, nan); },
         [] { return get_bus_volume(Bus::AUX1); }, 0.0f},
        {"the effects volume", [&] { set_sfx_volume(nan); }, [] { return get_sfx_volume(); }, 0.0f},
        {"the music volume", [&] { set_music_volume(nan); },
         [] { return detail::sent_music_gain(); }, 0.0f},
        {"the music's own volume and fade", [&] { play_music(tone, nan, nan); },
         [] { return detail::sent_music_gain(); }, 0.0f},
        {"a duck's level",
         [&] {
             duck(Bus::MUSIC, nan, 0.25f, 0.0f);
             step();
         },
         [] { return detail::sent_music_gain(); }, 0.0f},
        {"a duck's hold and ramp do not cut a running duck short",
         [&] {
             duck(Bus::MUSIC, 0.5f, 0.25f, 0.0f);
             duck(Bus::MUSIC, 0.5f, nan, nan);
             step();
             step();
         },
         [] { return detail::sent_music_gain(); }, 0.5f},
        {"play_at's position", [] {},
         [&] { return static_cast<float>(play_at(tone, nan, 1.0f).index); }, -1.0f},
        {"a fade-out stops at once",
         [&] {
             faded = play(tone, 1.0f, 0.0f, true);
             faded.stop(nan);
         },
         [&] { return static_cast<float>(faded.is_playing()); }, 0.0f},
    };
    // The expected values are exact, so EXPECT_EQ compares them without tolerance.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(c.observe(), c.expected);
        // Back to full level, every duck run out.
        set_master_volume(1.0f);
        for (Bus bus : {Bus::SFX, Bus::MUSIC, Bus::AUX1}) set_bus_volume(bus, 1.0f);
        play_music(tone, 1.0f, 0.0f);
        // Eight steps make 0.5 s, long enough for any duck here to end and recover before the next
        // case.
        for (int i = 0; i < 8; ++i) step();
        ASSERT_FLOAT_EQ(detail::sent_music_gain(), 1.0f);
    }
    // A NaN fade time is expected to stop the music at once.
    stop_music(nan);
    EXPECT_FALSE(is_music_playing());
    sdl3::seam::unfreeze_ticks();
}

struct DuckStep {
    bool duck = false;  // a duck(MUSIC, level, hold, ramp) call before this step's update
    float level = 0.0f, hold = 0.0f, ramp = 0.0f;
    float gain = 1.0f;  // the music gain after the update
};

// Ducks are expected to keep their level within 0 to 1, and a second duck during a running one to
// keep the deeper level and the longer hold. In the -0.2 case, the level drops to 0 at once and
// holds through the step at exactly 0.125 s; the step after it jumps back to 1. In the last case
// the running duck keeps 0.5 and its hold, but recovers at the new ramp: 0.5 per step.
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
         {{true, -0.2f, 0.125f, 0.0f, 0.0f}, {false, 0, 0, 0, 0.0f}, {false, 0, 0, 0, 1.0f}}},
        {"a shallower, shorter duck while one runs keeps its level and hold, not its ramp",
         {{true, 0.5f, 0.25f, 0.25f, 0.75f},
          {true, 0.8f, 0.0625f, 0.125f, 0.5f},
          {false, 0, 0, 0, 0.5f},
          {false, 0, 0, 0, 0.5f},
          {false, 0, 0, 0, 1.0f}}},
    };
    // Music starts at full volume, and one update on the frozen clock makes the first step a whole
    // 1/16 s.
    play_music(tone, 1.0f, 0.0f);
    std::uint64_t now = 20'000'000'000ull;
    sdl3::seam::freeze_ticks_ns(now);
    _update();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case ends recovered to 1, which the next case relies on.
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

// A cutoff of 20000 Hz counts as off, but even then the filter remembers each channel's last
// sample. The filtered step below therefore starts from 0.7 and 0.8.
TEST(LowPass, PassesThroughWhenOffAndFiltersOnePolePerChannel) {
    detail::FilterState& filter = detail::voice_filter(31);
    const SDL_AudioSpec stereo{SDL_AUDIO_F32, 2, 44100};
    float block[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    const std::vector<float> before(block, block + 8);
    detail::low_pass(filter, stereo, block, 8);
    EXPECT_EQ(std::vector<float>(block, block + 8), before);

    // A step from the remembered last frame: y = h + (x - h) a, per channel.
    filter.cutoff.store(1000.0f);
    // With a = 1 − e^(−2π × 1000 / 44100) ≈ 0.133, the left channel gives 0.7 + 0.3a and then
    // moves a further a of the remaining gap.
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
    // After a reset the history is 0, so the first output is 0 + (1 − 0) × a = a, and the flag is
    // lowered.
    float fresh[2] = {1.0f, 1.0f};
    detail::low_pass(filter, stereo, fresh, 2);
    EXPECT_NEAR(fresh[0], a, 1e-6f);
    EXPECT_FALSE(filter.reset.load());

    // More than eight channels: untouched, and the reset stays raised.
    filter.reset.store(true);
    // A block the filter refuses leaves the reset raised for the next block it does take.
    const SDL_AudioSpec wide{SDL_AUDIO_F32, 10, 44100};
    float many[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    detail::low_pass(filter, wide, many, 10);
    EXPECT_FLOAT_EQ(many[0], 1.0f);
    EXPECT_TRUE(filter.reset.load());
    // Voice 31's filter is module state, so its cutoff is put back to off for later tests.
    filter.cutoff.store(20000.0f);
}

// One to eight channels are each filtered on their own. 0 or 9 channels, or fewer samples than one
// frame, leave the block untouched. With 6 channels and 13 samples, the two whole frames are
// filtered and the thirteenth sample is left as it was.
TEST(LowPass, FiltersOneToEightChannelsEachOnItsOwnAndRefusesOtherBlocks) {
    struct Case {
        int channels, samples;
        bool filtered;
    };
    const Case cases[] = {{1, 4, true},  {6, 12, true}, {8, 16, true}, {9, 18, false},
                          {0, 4, false}, {6, 5, false}, {6, 13, true}};
    const float a = 1.0f - std::exp(-6.2831855f * 500.0f / 48000.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, " << c.samples);
        // A fresh filter is expected to have its reset raised, which a refused block must leave as
        // it is.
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
            // Starts from 0 because the raised reset clears the history before the first frame.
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

// One sample that is not a number is silence for that sample; the filter's history stays a
// number, so the samples after it are filtered as if it had been 0, on or off.
TEST(LowPass, ASampleThatIsNotANumberLeavesTheFilterWorking) {
    const SDL_AudioSpec mono{SDL_AUDIO_F32, 1, 44100};
    const float a = 1.0f - std::exp(-6.2831855f * 1000.0f / 44100.0f);
    for (const float bad : {NAN, INFINITY, -INFINITY}) {
        for (const bool on : {true, false}) {
            SCOPED_TRACE(::testing::Message() << bad << (on ? ", filtering" : ", off"));
            detail::FilterState filter;
            filter.cutoff.store(on ? 1000.0f : 20000.0f);
            float first[4] = {0.5f, 0.5f, 0.5f, bad};
            detail::low_pass(filter, mono, first, 4);
            if (on) {
                // The previous output h = first[2] moves toward 0: h + (0 − h) × a = h × (1 − a).
                EXPECT_EQ(first[3], first[2] * (1.0f - a));  // the bad sample counts as 0
            }
            filter.cutoff.store(1000.0f);
            std::vector<float> next(512, 0.25f);
            detail::low_pass(filter, mono, next.data(), 512);
            // When off, the bad sample is still stored as 0, so filtering in the next block starts
            // from 0.
            float h = on ? first[3] : 0.0f;
            for (int i = 0; i < 512; ++i) {
                h += (0.25f - h) * a;
                ASSERT_NEAR(next[static_cast<std::size_t>(i)], h, 1e-6f) << i;
            }
        }
    }
}

// A second _init keeps the running mixer and logs a warning. Each _shutdown raises the session,
// with or without a mixer, while _init leaves it. Handles from before a shutdown stay stale after
// a restart.
TEST(MixerLifecycle, ASecondStartWarnsAndAShutDownStalesHandlesAndRaisesTheSession) {
    std::ostringstream log;
    // The log goes to a stream, so the warning can be searched for.
    yox::log::set_output(log);
    ASSERT_TRUE(_init());
    MIX_Mixer* const first = get_mixer();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(_init());
    EXPECT_EQ(get_mixer(), first);
    EXPECT_NE(log.str().find("Mixer already initialized"), std::string::npos) << log.str();

    std::shared_ptr<MIX_Audio> tone = load_tone("life_tone.wav");
    ASSERT_NE(tone, nullptr);
    const SoundHandle before = play(tone, 1.0f, 0.0f, true);
    ASSERT_TRUE(before.is_playing());
    const int session = _get_session();
    tone.reset();  // the track keeps its own reference
    // Shutting down clears the mixer, and the handle started before it no longer counts as
    // playing.
    _shutdown();
    EXPECT_EQ(_get_session(), session + 1);
    EXPECT_EQ(get_mixer(), nullptr);
    EXPECT_FALSE(before.is_playing());
    before.stop();  // does nothing, and does not crash
    // Without a mixer nothing is played; the audio pointer is never looked at.
    int stand_in = 0;
    const std::shared_ptr<MIX_Audio> unused(reinterpret_cast<MIX_Audio*>(&stand_in),
                                            [](MIX_Audio*) {});
    // With no mixer, every way of starting a sound refuses with index -1.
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
    tone = load_tone("life_tone.wav");
    const SoundHandle after = play(tone, 1.0f, 0.0f, true);
    // The restarted pool hands out the same voice, but with a new generation, so the old handle
    // cannot reach it.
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
struct DiskOutput : ::testing::Test {
    // Raw file that SDL's disk driver writes the mixed output to.
    std::string path;
    std::shared_ptr<MIX_Audio> tone;

    void SetUp() override {
        // The driver choice is read when the mixer opens the device, so a mixer left open by
        // another test is shut down first.
        if (get_mixer()) _shutdown();  // a mixer from another test in this process
        path = test_support::scratch_path("disk_audio.raw");
        std::remove(path.c_str());
        // SDL3 reads SDL_AUDIODRIVER and SDL_DISKAUDIOFILE from the environment.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        ASSERT_TRUE(_init());
        tone = load_tone("disk_tone.wav");
        ASSERT_NE(tone, nullptr);
    }
    void TearDown() override {
        tone.reset();
        if (get_mixer()) _shutdown();
        std::remove(path.c_str());
    }

    // Waits, pumping the sound module, until the file has grown by the given frames.
    bool wait_for_frames(std::uintmax_t frames) {
        // The size before waiting, so only frames written from now on count.
        std::error_code error;
        const std::uintmax_t start = std::filesystem::file_size(path, error);
        return test_support::wait_until([&] {
            _update();
            // 4 bytes per frame: two channels of 16 bits.
            return std::filesystem::file_size(path, error) >= start + frames * 4;
        });
    }

    // Shuts the mixer down, which closes the device and the file, and reads it back.
    std::vector<std::int16_t> recorded() {
        // The test's reference to the audio goes before the shutdown closes the file.
        tone.reset();
        _shutdown();
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.size() % 4, 0u);
        // Two 16-bit samples per 4-byte frame, copied in host byte order; a trailing partial frame
        // is dropped.
        std::vector<std::int16_t> pcm(bytes.size() / 4 * 2);
        std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
        return pcm;
    }
};

// Pan -1 puts the tone fully in the left channel, so every right sample must be exactly 0.
TEST_F(DiskOutput, AHardLeftToneReachesTheLeftChannelOnlyAndStopsCleanly) {
    const SoundHandle h = play(tone, 1.0f, -1.0f, true);
    ASSERT_GE(h.index, 0);
    // A quarter second of output is recorded while playing, then an eighth more after the stop.
    ASSERT_TRUE(wait_for_frames(44100 / 4));
    h.stop();
    ASSERT_TRUE(wait_for_frames(44100 / 8));
    const std::vector<std::int16_t> pcm = recorded();
    const std::size_t frames = pcm.size() / 2;

    // first and last bound the frames where the left channel is non-zero; crossings counts sign
    // changes between neighbouring left samples.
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
    // 2048 frames of slack are allowed at both ends.
    EXPECT_GE(last - first, 44100u / 4 - 2048);
    EXPECT_GE(frames - 1 - last, 44100u / 8 - 2048);
    // Its pitch is unchanged: sin(0.05 n) crosses zero twice per 40π samples.
    const double expected = 2.0 * static_cast<double>(last - first) / (40.0 * M_PI);
    EXPECT_NEAR(static_cast<double>(crossings), expected, 0.05 * expected);
}

// A sound placed by its screen position comes from its own side: the game's play_at, through
// the mixer, to the recorded output.
TEST_F(DiskOutput, PlayAtPutsASoundOnTheSideOfTheScreenItIsOn) {
    // At the edges the pan is ±0.7, so the quieter side over the louder is √0.15 / √0.85 ≈ 0.42.
    // At 256, left of centre, only the side is checked.
    struct Case {
        float x;
        int louder;    // 0 left, 1 right
        double ratio;  // quieter side over louder side, from the 0.7 pan at the edges
    };
    const double edge = std::sqrt(0.15 / 0.85);
    // play_at places by the logical screen, which the engine's start gives.
    if (yox::display::get_logical_size().x <= 0) test_support::start_engine();
    // The width of 1024 that the edge positions assume.
    ASSERT_EQ(yox::display::get_logical_size().x, 1024);
    for (const Case c : {Case{0.0f, 0, edge}, Case{1024.0f, 1, edge}, Case{256.0f, 0, 0.0}}) {
        SCOPED_TRACE(c.x);
        // recorded() shuts the mixer down, so each case after the first reopens it through SetUp.
        if (!get_mixer()) SetUp();
        PlayOptions options;
        options.loop = true;
        const SoundHandle h = play_at(tone, c.x, options);
        ASSERT_GE(h.index, 0);
        ASSERT_TRUE(wait_for_frames(44100 / 5));
        const std::vector<std::int16_t> pcm = recorded();
        int peak[2] = {0, 0};
        for (std::size_t f = 0; f < pcm.size() / 2; ++f)
            for (int side = 0; side < 2; ++side)
                peak[side] = std::max(peak[side], std::abs(static_cast<int>(pcm[2 * f + side])));
        // The louder side must carry a clear signal before the two sides are compared.
        ASSERT_GT(peak[c.louder], 1000);
        EXPECT_LT(peak[1 - c.louder], peak[c.louder]);
        if (c.ratio > 0.0) {
            EXPECT_NEAR(static_cast<double>(peak[1 - c.louder]) / peak[c.louder], c.ratio, 0.02);
        }
    }
}

// The fade is expected to rise in a straight line over 250 ms. At the end of each 50 ms window the
// peak should be 8000 × (k + 1) / 5, which reaches the full 8000 by the fifth window.
TEST_F(DiskOutput, AFadeInRisesLinearlyFromSilenceToTheFullLevel) {
    PlayOptions options;
    // Pan 1 keeps the tone in the right channel; its first non-zero sample marks where the fade
    // starts.
    options.pan = 1.0f;
    options.loop = true;
    options.fade_in = 0.25f;
    const SoundHandle h = play(tone, options);
    ASSERT_GE(h.index, 0);
    ASSERT_TRUE(wait_for_frames(44100 * 2 / 5));
    const std::vector<std::int16_t> pcm = recorded();
    const std::size_t frames = pcm.size() / 2;
    std::size_t onset = 0;
    while (onset < frames && pcm[2 * onset + 1] == 0) ++onset;
    // Peaks of the right channel in windows of 50 ms: the level at each window's end is
    // its share of the 250 ms fade, then full.
    const std::size_t window = 2205;
    // Seven windows: five spanning the fade, two at full level.
    ASSERT_GE(frames, onset + 7 * window);
    for (std::size_t k = 0; k < 7; ++k) {
        int peak = 0;
        for (std::size_t f = onset + k * window; f < onset + (k + 1) * window; ++f)
            peak = std::max(peak, std::abs(static_cast<int>(pcm[2 * f + 1])));
        const double level = std::min(1.0, static_cast<double>(k + 1) / 5.0);
        EXPECT_NEAR(peak, 8000.0 * level, 250.0) << "window " << k;
    }
}

}  // namespace
