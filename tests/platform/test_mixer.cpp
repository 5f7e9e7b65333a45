#include "platform/sdl.h"
#include "platform/testing.h"
#include "tests/support/captured_stderr.h"
#include "tests/support/read_faults.h"
#include "tests/support/scratch.h"
#include "tests/support/wait.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <dlfcn.h>     // dlopen: ALSA, where it is installed; the C library's pread
#include <fcntl.h>     // open: the standard error stream goes to a file
#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // dup2

using namespace sdl3;

// This executable's pread stands in front of the C library's, so that a test can hold a
// streamed track's read: the device's thread then waits inside a pass for as long as it likes.
namespace interposed {
class ReadGate {
public:
    // Lets `reads` more through, then holds each later one until open().
    void hold_after(int reads) {
        const std::lock_guard guard(lock);
        allowed = reads;
        holding = true;
    }
    bool held() {
        const std::lock_guard guard(lock);
        return waiting > 0;
    }
    void open() {
        {
            const std::lock_guard guard(lock);
            holding = false;
        }
        opened.notify_all();
    }
    void pass() {
        std::unique_lock guard(lock);
        if (!holding) return;
        if (allowed > 0) {
            --allowed;
            return;
        }
        ++waiting;
        opened.wait(guard, [this] { return !holding; });
        --waiting;
    }

private:
    std::mutex lock;
    std::condition_variable opened;
    bool holding = false;
    int allowed = 0;
    int waiting = 0;
};
ReadGate gated_reads;

// While given causes, every read fails with the next of them in turn.
class ReadFaults {
public:
    void fail_with(std::vector<int> errors) {
        const std::lock_guard guard(lock);
        causes = std::move(errors);
        next = 0;
    }
    int take() {
        const std::lock_guard guard(lock);
        if (causes.empty()) return 0;
        return causes[next++ % causes.size()];
    }

private:
    std::mutex lock;
    std::vector<int> causes;
    std::size_t next = 0;
};
ReadFaults failing_reads;

std::atomic<long long> reads{0};  // every pread, to count a loader's work
}  // namespace interposed

extern "C" ssize_t pread(int fd, void* buffer, size_t bytes, off_t offset) {
    ++interposed::reads;
    interposed::gated_reads.pass();
    if (const int error = interposed::failing_reads.take(); error != 0) {
        errno = error;
        return -1;
    }
    using Pread = ssize_t (*)(int, void*, size_t, off_t);
    static const auto next = reinterpret_cast<Pread>(::dlsym(RTLD_NEXT, "pread"));
    return next(fd, buffer, bytes, offset);
}

namespace {

namespace fs = std::filesystem;

void put_u32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void put_u16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// A WAV image: format tag (1 integer PCM, 3 float), bits per sample and the raw data;
// data_size overrides the data chunk's declared length.
std::string wav_image(int tag, int bits, int rate, int channels, const std::string& data,
                      std::int64_t data_size = -1) {
    const auto bytes = static_cast<std::uint32_t>(data.size());
    const int align = channels * bits / 8;
    std::string s = "RIFF";
    put_u32(s, 36 + bytes);
    s += "WAVEfmt ";
    put_u32(s, 16);
    put_u16(s, static_cast<std::uint16_t>(tag));
    put_u16(s, static_cast<std::uint16_t>(channels));
    put_u32(s, static_cast<std::uint32_t>(rate));
    put_u32(s, static_cast<std::uint32_t>(rate * align));
    put_u16(s, static_cast<std::uint16_t>(align));
    put_u16(s, static_cast<std::uint16_t>(bits));
    s += "data";
    put_u32(s, data_size >= 0 ? static_cast<std::uint32_t>(data_size) : bytes);
    return s + data;
}

// A 16-bit PCM WAV image; data_size overrides the data chunk's declared length.
std::string wav_bytes(int rate, int channels, const std::vector<std::int16_t>& samples,
                      std::int64_t data_size = -1) {
    std::string data;
    for (std::int16_t v : samples) put_u16(data, static_cast<std::uint16_t>(v));
    return wav_image(1, 16, rate, channels, data, data_size);
}

// A RIFF file of the given chunks after "WAVE", its size field true to them or 0, which
// means "to the end of the file".
std::string riff_file(const std::string& chunks, bool size_known = true) {
    std::string file = "RIFF";
    put_u32(file, size_known ? static_cast<std::uint32_t>(4 + chunks.size()) : 0);
    return file + "WAVE" + chunks;
}

std::string write_file(const std::string& name, const std::string& bytes) {
    const fs::path path = test_support::scratch_dir() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

std::string write_wav(const std::string& name, int rate, int channels,
                      const std::vector<std::int16_t>& samples) {
    return write_file(name, wav_bytes(rate, channels, samples));
}

std::vector<std::int16_t> constant(int frames, std::int16_t level) {
    return std::vector<std::int16_t>(static_cast<size_t>(frames), level);
}

// Rises from 800, so no frame is silent and each frame is distinct.
std::vector<std::int16_t> ramp(int frames, int rise = 8) {
    std::vector<std::int16_t> v(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[static_cast<size_t>(i)] = static_cast<std::int16_t>(800 + rise * i);
    return v;
}

float ramp_at(int frame, int rise = 8) { return static_cast<float>(800 + rise * frame) / 32768.0f; }

constexpr float half = 16384.0f / 32768.0f;  // level of constant(…, 16384)

// Every behaviour holds for audio decoded at load (true) and audio streamed from its file (false).
class MixerTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(MIX_Init());
        const SDL_AudioSpec spec{SDL_AUDIO_F32, 2, 44100};
        mixer = MIX_CreateMixer(&spec);
        ASSERT_NE(mixer, nullptr) << SDL_GetError();
        track = MIX_CreateTrack(mixer);
        ASSERT_NE(track, nullptr);
    }
    void TearDown() override { MIX_Quit(); }

    MIX_Audio* load(const std::string& path) {
        MIX_Audio* audio = MIX_LoadAudio(mixer, path.c_str(), GetParam());
        EXPECT_NE(audio, nullptr) << SDL_GetError();
        return audio;
    }

    // Puts audio on the track and plays it with the given loops and fade-in.
    void play(MIX_Audio* audio, Sint64 loops = 0, Sint64 fade_ms = 0) {
        ASSERT_TRUE(MIX_SetTrackAudio(track, audio));
        const SDL_PropertiesID props = SDL_CreateProperties();
        SDL_SetNumberProperty(props, MIX_PROP_PLAY_LOOPS_NUMBER, loops);
        if (fade_ms > 0)
            SDL_SetNumberProperty(props, MIX_PROP_PLAY_FADE_IN_MILLISECONDS_NUMBER, fade_ms);
        ASSERT_TRUE(MIX_PlayTrack(track, props));
        SDL_DestroyProperties(props);
    }

    // The next frames of output, interleaved stereo.
    std::vector<float> generate(int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2, -9.0f);
        const int bytes = static_cast<int>(out.size() * sizeof(float));
        EXPECT_EQ(MIX_Generate(mixer, out.data(), bytes), bytes);
        return out;
    }

    MIX_Mixer* mixer = nullptr;
    MIX_Track* track = nullptr;
};

// Frames before the first silent frame of the left channel.
int audible_frames(const std::vector<float>& out) {
    const int frames = static_cast<int>(out.size() / 2);
    for (int i = 0; i < frames; ++i)
        if (out[2 * static_cast<size_t>(i)] == 0.0f) return i;
    return frames;
}

bool silent_from(const std::vector<float>& out, int frame) {
    for (size_t i = 2 * static_cast<size_t>(frame); i < out.size(); ++i)
        if (out[i] != 0.0f) return false;
    return true;
}

TEST_P(MixerTest, LoopCountsGiveExactLengths) {
    MIX_Audio* audio = load(write_wav("ramp1000.wav", 44100, 1, ramp(1000)));
    struct Case {
        Sint64 loops;
        int expected;
    };
    for (const Case c : {Case{0, 1000}, Case{1, 2000}, Case{3, 4000}, Case{-1, 6000}}) {
        SCOPED_TRACE(c.loops);
        play(audio, c.loops);
        const std::vector<float> out = generate(6000);
        EXPECT_EQ(audible_frames(out), c.expected);
        EXPECT_TRUE(silent_from(out, c.expected));
        EXPECT_EQ(MIX_TrackPlaying(track), c.loops < 0);
        // Each pass starts over at the first frame.
        EXPECT_FLOAT_EQ(out[2 * 999], ramp_at(999));
        if (c.expected > 1000) {
            EXPECT_FLOAT_EQ(out[2 * 1000], ramp_at(0));
            EXPECT_FLOAT_EQ(out[2 * 1500 + 1], ramp_at(500));
        }
        if (c.loops >= 0) {
            // Ending exactly at the end of a block stops the track with that block.
            play(audio, c.loops);
            generate(c.expected);
            EXPECT_FALSE(MIX_TrackPlaying(track));
        }
    }
}

TEST_P(MixerTest, FadeInAndOutLastTheirFrames) {
    play(load(write_wav("level.wav", 44100, 1, constant(44100, 16384))), -1, 80);
    ASSERT_EQ(MIX_TrackMSToFrames(track, 80), 3528);
    const std::vector<float> in = generate(4000);
    for (int k : {0, 1, 1000, 3527})
        EXPECT_NEAR(in[2 * static_cast<size_t>(k)], half * static_cast<float>(k) / 3528.0f, 1e-5f)
            << k;
    for (int k = 1; k < 3528; ++k)
        ASSERT_GT(in[2 * static_cast<size_t>(k)], in[2 * static_cast<size_t>(k - 1)]);
    EXPECT_FLOAT_EQ(in[2 * 3528], half);
    EXPECT_FLOAT_EQ(in[2 * 3999 + 1], half);

    ASSERT_TRUE(MIX_StopTrack(track, MIX_TrackMSToFrames(track, 80)));
    const std::vector<float> first = generate(1000);
    EXPECT_TRUE(MIX_TrackPlaying(track));  // still playing while it fades
    const std::vector<float> rest = generate(3000);
    EXPECT_FALSE(MIX_TrackPlaying(track));
    EXPECT_FLOAT_EQ(first[0], half);
    EXPECT_NEAR(first[2 * 999], half * (3528.0f - 999.0f) / 3528.0f, 1e-5f);
    EXPECT_NEAR(rest[2 * (3527 - 1000)], half / 3528.0f, 1e-6f);
    EXPECT_EQ(audible_frames(rest), 3528 - 1000);
    EXPECT_TRUE(silent_from(rest, 3528 - 1000));
}

TEST_P(MixerTest, StoppingAPausedTrackWithAFadeStopsAtOnce) {
    play(load(write_wav("level.wav", 44100, 1, constant(44100, 16384))), -1);
    generate(100);
    ASSERT_TRUE(MIX_PauseTrack(track));
    ASSERT_TRUE(MIX_StopTrack(track, 3528));
    EXPECT_FALSE(MIX_TrackPlaying(track));
    EXPECT_FALSE(MIX_TrackPaused(track));
    ASSERT_TRUE(MIX_ResumeTrack(track));  // nothing to resume
    EXPECT_TRUE(silent_from(generate(500), 0));
    EXPECT_TRUE(MIX_StopTrack(track, 0));  // stopping a stopped track is fine
}

TEST_P(MixerTest, FrequencyRatioAndInputRateSetTheDuration) {
    struct Case {
        int rate;
        float ratio;
        int expected;
    };
    for (const Case c : {Case{44100, 2.0f, 500}, Case{44100, 3.0f, 334}, Case{44100, 0.5f, 2000},
                         Case{22050, 1.0f, 2000}, Case{88200, 1.0f, 500}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, ratio " << c.ratio);
        MIX_Audio* audio =
            load(write_wav("ramp_" + std::to_string(c.rate) + ".wav", c.rate, 1, ramp(1000)));
        ASSERT_TRUE(MIX_SetTrackFrequencyRatio(track, c.ratio));
        EXPECT_FLOAT_EQ(MIX_GetTrackFrequencyRatio(track), c.ratio);
        play(audio);
        const std::vector<float> out = generate(3000);
        EXPECT_EQ(audible_frames(out), c.expected);
        EXPECT_TRUE(silent_from(out, c.expected));
        const float step = c.ratio * static_cast<float>(c.rate) / 44100.0f;
        // Linear interpolation between neighbouring input frames.
        for (int k : {1, 3, 101, c.expected / 2 - 1}) {
            const float at = step * static_cast<float>(k);
            const int i = static_cast<int>(at);
            const float expected =
                ramp_at(i) + (ramp_at(i + 1) - ramp_at(i)) * (at - static_cast<float>(i));
            EXPECT_NEAR(out[2 * static_cast<size_t>(k)], expected, 1e-5f) << k;
        }
    }
}

TEST_P(MixerTest, LoopSeamInterpolatesIntoTheFirstFrame) {
    // At half speed every other output frame falls between two input frames, the last and the first
    // included.
    play(load(write_wav("ramp10.wav", 44100, 1, ramp(10))), 1);
    ASSERT_TRUE(MIX_SetTrackFrequencyRatio(track, 0.5f));
    const std::vector<float> out = generate(50);
    EXPECT_NEAR(out[2 * 19], (ramp_at(9) + ramp_at(0)) / 2.0f, 1e-6f);
    EXPECT_NEAR(out[2 * 20], ramp_at(0), 1e-6f);
    EXPECT_EQ(audible_frames(out), 40);
}

TEST_P(MixerTest, PlacementAndGains) {
    const std::string mono = write_wav("level.wav", 44100, 1, constant(4000, 16384));
    // Left at +0.5, right at −0.25.
    std::vector<std::int16_t> lr;
    for (int i = 0; i < 4000; ++i) lr.insert(lr.end(), {16384, -8192});
    const std::string stereo = write_wav("stereo.wav", 44100, 2, lr);
    const float r = std::sqrt(0.5f);
    struct Case {
        const char* name;
        bool stereo_input;
        std::function<void(MIX_Track*, MIX_Mixer*)> setup;
        float left, right;
    };
    const std::vector<Case> cases = {
        {"mono unplaced goes to both sides", false, [](MIX_Track*, MIX_Mixer*) {}, half, half},
        {"stereo unplaced passes through", true, [](MIX_Track*, MIX_Mixer*) {}, half, -half / 2},
        {"stereo gains on mono", false,
         [](MIX_Track* t, MIX_Mixer*) {
             MIX_StereoGains g{0.25f, 1.0f};
             MIX_SetTrackStereo(t, &g);
         },
         half / 4, half},
        {"stereo gains on stereo", true,
         [](MIX_Track* t, MIX_Mixer*) {
             MIX_StereoGains g{0.5f, 2.0f};
             MIX_SetTrackStereo(t, &g);
         },
         half / 2, -half},
        {"negative stereo gain is clamped", false,
         [](MIX_Track* t, MIX_Mixer*) {
             MIX_StereoGains g{-1.0f, 0.5f};
             MIX_SetTrackStereo(t, &g);
         },
         0.0f, half / 2},
        {"3D centre", false,
         [](MIX_Track* t, MIX_Mixer*) {
             MIX_Point3D p{0, 0, 0};
             MIX_SetTrack3DPosition(t, &p);
         },
         half * r, half * r},
        {"3D unit direction ahead", false,
         [](MIX_Track* t, MIX_Mixer*) {
             MIX_Point3D p{0, 0, -1};
             MIX_SetTrack3DPosition(t, &p);
         },
         half * r, half * r},
        {"3D hard right", false,
         [](MIX_Track* t, MIX_Mixer*) {
             MIX_Point3D p{1, 0, 0};
             MIX_SetTrack3DPosition(t, &p);
         },
         0.0f, half},
        {"3D left, distance 4", false,
         [](MIX_Track* t, MIX_Mixer*) {
             MIX_Point3D p{-4, 0, 0};
             MIX_SetTrack3DPosition(t, &p);
         },
         half / 4, 0.0f},
        {"3D downmixes stereo", true,
         [](MIX_Track* t, MIX_Mixer*) {
             MIX_Point3D p{1, 0, 0};
             MIX_SetTrack3DPosition(t, &p);
         },
         0.0f, half / 4},
        {"3D then stereo gains: stereo wins", false,
         [](MIX_Track* t, MIX_Mixer*) {
             MIX_Point3D p{1, 0, 0};
             MIX_SetTrack3DPosition(t, &p);
             MIX_StereoGains g{1.0f, 0.5f};
             MIX_SetTrackStereo(t, &g);
         },
         half, half / 2},
        {"null placement turns it off", false,
         [](MIX_Track* t, MIX_Mixer*) {
             MIX_Point3D p{1, 0, 0};
             MIX_SetTrack3DPosition(t, &p);
             MIX_SetTrack3DPosition(t, nullptr);
         },
         half, half},
        {"track gain", false, [](MIX_Track* t, MIX_Mixer*) { MIX_SetTrackGain(t, 0.5f); }, half / 2,
         half / 2},
        {"mixer gain", true, [](MIX_Track*, MIX_Mixer* m) { MIX_SetMixerGain(m, 0.5f); }, half / 2,
         -half / 4},
        {"output clips to 1", true, [](MIX_Track*, MIX_Mixer* m) { MIX_SetMixerGain(m, 3.0f); },
         1.0f, -0.75f},
        {"sum clips to -1", true, [](MIX_Track* t, MIX_Mixer*) { MIX_SetTrackGain(t, 5.0f); }, 1.0f,
         -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MIX_DestroyTrack(track);
        track = MIX_CreateTrack(mixer);
        MIX_SetMixerGain(mixer, 1.0f);
        c.setup(track, mixer);
        MIX_Audio* audio = load(c.stereo_input ? stereo : mono);
        play(audio);
        MIX_DestroyAudio(audio);
        const std::vector<float> out = generate(64);
        EXPECT_NEAR(out[2 * 63], c.left, 1e-6f);
        EXPECT_NEAR(out[2 * 63 + 1], c.right, 1e-6f);
    }
}

TEST_P(MixerTest, TracksSum) {
    MIX_Audio* audio = load(write_wav("level.wav", 44100, 1, constant(4000, 16384)));
    MIX_Track* other = MIX_CreateTrack(mixer);
    play(audio);
    MIX_SetTrackAudio(other, audio);
    MIX_SetTrackGain(other, 0.5f);
    MIX_PlayTrack(other, 0);
    const std::vector<float> out = generate(16);
    EXPECT_FLOAT_EQ(out[0], 1.5f * half);
    EXPECT_FLOAT_EQ(out[31], 1.5f * half);
}

struct CookedLog {
    int calls = 0;
    long long frames = 0;
    bool spec_ok = true;
    bool samples_even = true;
};

void cooked(void* userdata, MIX_Track*, const SDL_AudioSpec* spec, float* pcm, int samples) {
    auto* log = static_cast<CookedLog*>(userdata);
    ++log->calls;
    log->frames += samples / 2;
    log->spec_ok &= spec->format == SDL_AUDIO_F32 && spec->channels == 2 && spec->freq == 44100;
    log->samples_even &= samples % 2 == 0;
    for (int i = 0; i < samples; i += 2) {
        pcm[i] = -pcm[i];
        pcm[i + 1] = 0.25f;
    }
}

TEST_P(MixerTest, CookedCallbackSeesPlacedFloatBlocksAndItsEditsAreHeard) {
    CookedLog log;
    ASSERT_TRUE(MIX_SetTrackCookedCallback(track, cooked, &log));
    MIX_SetTrackGain(track, 0.5f);
    play(load(write_wav("level.wav", 44100, 1, constant(1500, 16384))));
    const std::vector<float> out = generate(2000);
    EXPECT_TRUE(log.spec_ok);
    EXPECT_TRUE(log.samples_even);
    EXPECT_EQ(log.frames, 1500);         // only the frames the track played
    EXPECT_FLOAT_EQ(out[0], -half / 2);  // after gain
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 1499 + 1], 0.25f);
    EXPECT_TRUE(silent_from(out, 1500));

    // Not called while paused or stopped; a null callback turns it off.
    const int calls = log.calls;
    generate(1000);
    EXPECT_EQ(log.calls, calls);
    play(load(write_wav("level.wav", 44100, 1, constant(1500, 16384))));
    MIX_PauseTrack(track);
    generate(1000);
    EXPECT_EQ(log.calls, calls);
    MIX_ResumeTrack(track);
    MIX_SetTrackCookedCallback(track, nullptr, &log);
    EXPECT_FLOAT_EQ(generate(10)[0], half / 2);
    EXPECT_EQ(log.calls, calls);
}

TEST_P(MixerTest, PauseIsSilentAndResumeContinuesFromTheSameFrame) {
    play(load(write_wav("ramp.wav", 44100, 1, ramp(2000))));
    generate(300);
    ASSERT_TRUE(MIX_PauseTrack(track));
    EXPECT_TRUE(MIX_TrackPaused(track));
    EXPECT_FALSE(MIX_TrackPlaying(track));
    EXPECT_TRUE(silent_from(generate(700), 0));
    ASSERT_TRUE(MIX_PauseTrack(track));  // pausing twice changes nothing
    ASSERT_TRUE(MIX_ResumeTrack(track));
    EXPECT_TRUE(MIX_TrackPlaying(track));
    EXPECT_FALSE(MIX_TrackPaused(track));
    const std::vector<float> out = generate(2000);
    EXPECT_FLOAT_EQ(out[0], ramp_at(300));
    EXPECT_EQ(audible_frames(out), 1700);
}

TEST_P(MixerTest, PauseFreezesAFade) {
    play(load(write_wav("level.wav", 44100, 1, constant(44100, 16384))), 0, 100);
    generate(2205);  // halfway through the 4410-frame fade
    MIX_PauseTrack(track);
    generate(3000);
    MIX_ResumeTrack(track);
    EXPECT_NEAR(generate(1)[0], half * 0.5f, 1e-5f);
}

TEST_P(MixerTest, PlayingAgainStartsOver) {
    MIX_Audio* audio = load(write_wav("ramp.wav", 44100, 1, ramp(2000)));
    play(audio);
    generate(500);
    play(audio);
    EXPECT_FLOAT_EQ(generate(1)[0], ramp_at(0));
    generate(99);
    MIX_PauseTrack(track);
    play(audio, 1);  // a paused track restarts too, with the new options
    EXPECT_TRUE(MIX_TrackPlaying(track));
    EXPECT_EQ(audible_frames(generate(5000)), 4000);
}

TEST_P(MixerTest, AudioOutlivesItsHandleWhileATrackHoldsIt) {
    MIX_Audio* audio = load(write_wav("ramp.wav", 44100, 1, ramp(2000)));
    MIX_Track* other = MIX_CreateTrack(mixer);
    MIX_SetTrackAudio(other, audio);
    play(audio, -1);
    generate(100);
    MIX_DestroyAudio(audio);
    EXPECT_FLOAT_EQ(generate(1)[0], ramp_at(100));
    // Dropping the last track reference frees it; the sanitizer build sees any use after that.
    MIX_DestroyTrack(track);
    track = nullptr;
    MIX_SetTrackAudio(other, nullptr);
    EXPECT_TRUE(silent_from(generate(100), 0));
}

TEST_P(MixerTest, RemovingTheInputStopsAPlayingTrack) {
    play(load(write_wav("ramp.wav", 44100, 1, ramp(2000))), -1);
    ASSERT_TRUE(MIX_SetTrackAudio(track, nullptr));
    EXPECT_TRUE(silent_from(generate(100), 0));
    EXPECT_FALSE(MIX_TrackPlaying(track));
    EXPECT_FALSE(MIX_PlayTrack(track, 0));  // nothing to play
}

TEST_P(MixerTest, MillisecondsToFramesUseTheInputRate) {
    struct Case {
        int rate;
        Sint64 ms;
        Sint64 frames;
    };
    for (const Case c : {Case{44100, 80, 3528}, Case{44100, 0, 0}, Case{44100, 1, 44},
                         Case{22050, 999, 22027}, Case{48000, 1500, 72000}, Case{44100, -1, -1},
                         Case{44100, 1000000000000000LL, 44100000000000000LL},
                         Case{44100, INT64_MAX, INT64_MAX}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.ms << " ms");
        MIX_SetTrackAudio(
            track, load(write_wav("r" + std::to_string(c.rate) + ".wav", c.rate, 1, ramp(10))));
        MIX_SetTrackFrequencyRatio(track, 2.0f);  // the ratio plays no part
        EXPECT_EQ(MIX_TrackMSToFrames(track, c.ms), c.frames);
    }
    MIX_SetTrackAudio(track, nullptr);
    EXPECT_EQ(MIX_TrackMSToFrames(track, 80), -1);
    EXPECT_EQ(MIX_TrackMSToFrames(nullptr, 80), -1);
}

TEST_P(MixerTest, RejectsOutOfRangeSettings) {
    EXPECT_FALSE(MIX_SetTrackGain(track, -0.5f));
    EXPECT_FALSE(MIX_SetTrackGain(track, NAN));
    EXPECT_FALSE(MIX_SetTrackGain(track, INFINITY));
    EXPECT_FALSE(MIX_SetMixerGain(mixer, INFINITY));
    const MIX_StereoGains infinite{INFINITY, 1.0f};
    EXPECT_FALSE(MIX_SetTrackStereo(track, &infinite));
    EXPECT_FLOAT_EQ(MIX_GetTrackGain(track), 1.0f);
    EXPECT_FALSE(MIX_SetMixerGain(mixer, -1.0f));
    EXPECT_FLOAT_EQ(MIX_GetMixerGain(mixer), 1.0f);
    for (float ratio : {0.0f, 0.005f, 100.5f, -1.0f, NAN})
        EXPECT_FALSE(MIX_SetTrackFrequencyRatio(track, ratio)) << ratio;
    for (float ratio : {0.01f, 100.0f})
        EXPECT_TRUE(MIX_SetTrackFrequencyRatio(track, ratio)) << ratio;
    const MIX_Point3D bad{INFINITY, 0, 0};
    EXPECT_FALSE(MIX_SetTrack3DPosition(track, &bad));
    const SDL_AudioSpec bad_specs[] = {{SDL_AUDIO_UNKNOWN, 2, 44100},
                                       {SDL_AUDIO_F32, 0, 44100},
                                       {SDL_AUDIO_F32, 9, 44100},
                                       {SDL_AUDIO_F32, 2, 0}};
    for (const SDL_AudioSpec& spec : bad_specs) EXPECT_EQ(MIX_CreateMixer(&spec), nullptr);
    // A length that is not whole frames makes only the whole frames.
    float out[4];
    EXPECT_EQ(MIX_Generate(mixer, out, 15), 8);
    EXPECT_EQ(MIX_Generate(mixer, out, -1), -1);
}

// A float file that holds values that are not numbers: each is silence for its own sample,
// and nothing else of the output changes (a NaN used to drive the whole mix to -1).
TEST_P(MixerTest, SamplesThatAreNotNumbersAreSilence) {
    const float bad[] = {NAN, INFINITY, -INFINITY, -NAN};
    std::string data;
    for (int i = 0; i < 400; ++i) {
        float v = 0.25f + static_cast<float>(i) / 4000.0f;
        if (i % 50 == 7) v = bad[(i / 50) % 4];
        std::uint32_t word;
        std::memcpy(&word, &v, 4);
        put_u32(data, word);
    }
    play(load(write_file("nan.wav", wav_image(3, 32, 44100, 1, data))));
    const std::vector<float> out = generate(500);
    for (int i = 0; i < 400; ++i) {
        const float expected = i % 50 == 7 ? 0.0f : 0.25f + static_cast<float>(i) / 4000.0f;
        ASSERT_EQ(out[2 * static_cast<size_t>(i)], expected) << i;
        ASSERT_EQ(out[2 * static_cast<size_t>(i) + 1], expected) << i;
    }
    EXPECT_TRUE(silent_from(out, 400));
}

// A cooked callback that hands back a sample that is not a finite number silences that
// sample of the output only, rather than driving it to a rail; the other tracks and samples
// are heard.
TEST_P(MixerTest, ACookedSampleThatIsNotANumberSilencesThatSampleOnly) {
    MIX_Audio* audio = load(write_wav("level.wav", 44100, 1, constant(2000, 16384)));
    MIX_Track* other = MIX_CreateTrack(mixer);
    MIX_SetTrackAudio(other, audio);
    MIX_SetTrackGain(other, 0.5f);
    for (float bad : {NAN, INFINITY, -INFINITY}) {
        SCOPED_TRACE(bad);
        MIX_PlayTrack(other, 0);
        MIX_SetTrackCookedCallback(
            track,
            [](void* value, MIX_Track*, const SDL_AudioSpec*, float* pcm, int) {
                pcm[10] = *static_cast<const float*>(value);
            },
            &bad);
        play(audio);
        const std::vector<float> out = generate(1000);
        EXPECT_EQ(out[10], 0.0f);
        EXPECT_FLOAT_EQ(out[9], 1.5f * half);
        EXPECT_FLOAT_EQ(out[11], 1.5f * half);
        EXPECT_FLOAT_EQ(out[1024 + 10], 0.0f);  // the next block: the callback does it again
        EXPECT_FLOAT_EQ(out[1024 + 11], 1.5f * half);
    }
    MIX_SetTrackCookedCallback(track, nullptr, nullptr);
}

// Odd-length chunks carry a pad byte: metadata of odd length before and after the format
// must not hide the data chunk.
TEST_P(MixerTest, OddLengthChunksAreFollowedByTheirPadByte) {
    const std::string plain = wav_bytes(44100, 1, ramp(300));
    const std::string riff_body = plain.substr(12);  // "fmt " chunk, then "data"
    const std::string fmt = riff_body.substr(0, 24);
    const std::string data = riff_body.substr(24);
    const std::string odd =
        std::string("LIST") + std::string("\x03\x00\x00\x00", 4) + "abc" + std::string(1, '\0');
    const std::string odd5 =
        std::string("junk") + std::string("\x05\x00\x00\x00", 4) + "12345" + std::string(1, '\0');
    for (const std::string& body : {odd + fmt + data, fmt + odd5 + data, odd + fmt + odd5 + data}) {
        std::string file = "RIFF";
        put_u32(file, static_cast<std::uint32_t>(4 + body.size()));
        file += "WAVE" + body;
        play(load(write_file("odd.wav", file)));
        const std::vector<float> out = generate(400);
        EXPECT_FLOAT_EQ(out[0], ramp_at(0));
        EXPECT_FLOAT_EQ(out[2 * 299], ramp_at(299));
        EXPECT_EQ(audible_frames(out), 300);
    }
}

// A second stop while a fade-out runs may shorten it, from the level reached, but never
// lengthen it.
TEST_P(MixerTest, AStopDuringAFadeOutKeepsTheShorterFade) {
    struct Case {
        Sint64 first, after, second;
        int expected_end;  // frames from the first stop until silence
    };
    for (const Case c : {Case{1000, 200, 5000, 1000}, Case{1000, 200, 0, 200},
                         Case{1000, 200, 400, 600}, Case{1000, 500, 500, 1000}}) {
        SCOPED_TRACE(testing::Message()
                     << c.first << ", then " << c.second << " after " << c.after);
        play(load(write_wav("level.wav", 44100, 1, constant(44100, 16384))), -1);
        generate(10);
        ASSERT_TRUE(MIX_StopTrack(track, c.first));
        const std::vector<float> before = generate(static_cast<int>(c.after));
        ASSERT_TRUE(MIX_StopTrack(track, c.second));
        const std::vector<float> rest = generate(6000);
        EXPECT_EQ(static_cast<int>(c.after) + audible_frames(rest), c.expected_end);
        // No jump where the second stop came.
        if (audible_frames(rest) > 0) {
            EXPECT_NEAR(rest[0], before[2 * (static_cast<size_t>(c.after) - 1)], half / 100.0f);
        }
    }
}

// Giving a track the audio it already has changes nothing: it goes on from where it is.
TEST_P(MixerTest, SettingTheSameAudioAgainDoesNotRewind) {
    MIX_Audio* audio = load(write_wav("ramp.wav", 44100, 1, ramp(2000)));
    play(audio);
    generate(300);
    ASSERT_TRUE(MIX_SetTrackAudio(track, audio));
    EXPECT_TRUE(MIX_TrackPlaying(track));
    EXPECT_FLOAT_EQ(generate(1)[0], ramp_at(300));
}

INSTANTIATE_TEST_SUITE_P(BothLoadings, MixerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Predecoded" : "Streamed");
                         });

// Raw little-endian data of `samples` samples in the given encoding, from a wave that covers
// the whole range, extremes included.
std::string encoded_wave(int tag, int bits, int samples) {
    std::string data;
    for (int i = 0; i < samples; ++i) {
        const double v =
            std::sin(0.5 + i * 0.013) * (i % 7 == 0 ? 1.0 : 0.9) * (i % 11 == 0 ? -1.0 : 1.0);
        if (tag == 3) {
            const float f = static_cast<float>(v);
            std::uint32_t word;
            std::memcpy(&word, &f, 4);
            put_u32(data, word);
        } else if (bits == 8) {
            data.push_back(static_cast<char>(std::lround(127.5 + 127.5 * v)));
        } else {
            const auto full = static_cast<std::int64_t>(std::llround(v * 2147483647.0));
            for (int b = 4 - bits / 8; b < 4; ++b)
                data.push_back(static_cast<char>((full >> (8 * b)) & 0xFF));
        }
    }
    return data;
}

// Streaming decodes the file block by block while it plays; what is heard must be what the
// whole decode gives, sample for sample, through window refills, loop seams and odd lengths.
TEST(MixerStream, SoundsExactlyLikeThePredecodedAudio) {
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_F32, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    ASSERT_NE(mixer, nullptr);
    MIX_Track* whole = MIX_CreateTrack(mixer);
    MIX_Track* streamed = MIX_CreateTrack(mixer);
    MIX_SetTrackStereo(streamed, nullptr);
    struct Case {
        const char* name;
        int tag, bits, channels, rate, frames, extra_bytes;
        float ratio;
        Sint64 loops;
    };
    const Case cases[] = {
        {"8-bit mono", 1, 8, 1, 22050, 9000, 0, 1.0f, 1},
        {"16-bit stereo, longer than a window", 1, 16, 2, 44100, 10007, 0, 1.0f, 2},
        {"16-bit mono at 0.37", 1, 16, 1, 44100, 5000, 0, 0.37f, 1},
        {"16-bit stereo at 7.3", 1, 16, 2, 48000, 20000, 0, 7.3f, 3},
        {"16-bit, a partial frame at the end", 1, 16, 2, 44100, 3000, 3, 1.0f, 1},
        {"24-bit mono, decoded whole either way", 1, 24, 1, 44100, 6000, 0, 1.5f, 1},
        {"32-bit stereo, decoded whole either way", 1, 32, 2, 32000, 6000, 0, 1.0f, 1},
        {"float stereo", 3, 32, 2, 44100, 6000, 0, 0.9f, 1},
        {"one frame, looped", 1, 16, 1, 44100, 1, 0, 0.25f, 5},
        {"high rate at the top ratio", 1, 16, 1, 1000000, 200000, 0, 100.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data =
            encoded_wave(c.tag, c.bits, c.frames * c.channels) + std::string(c.extra_bytes, '\x40');
        const std::string path =
            write_file("stream_case.wav", wav_image(c.tag, c.bits, c.rate, c.channels, data));
        MIX_Audio* a = MIX_LoadAudio(mixer, path.c_str(), true);
        MIX_Audio* b = MIX_LoadAudio(mixer, path.c_str(), false);
        ASSERT_NE(a, nullptr) << SDL_GetError();
        ASSERT_NE(b, nullptr) << SDL_GetError();
        const SDL_PropertiesID props = SDL_CreateProperties();
        SDL_SetNumberProperty(props, MIX_PROP_PLAY_LOOPS_NUMBER, c.loops);
        std::vector<float> out[2];
        for (int k = 0; k < 2; ++k) {
            MIX_Track* t = k == 0 ? whole : streamed;
            MIX_SetTrackAudio(t, k == 0 ? a : b);
            MIX_SetTrackFrequencyRatio(t, c.ratio);
            MIX_PlayTrack(t, props);
            MIX_PauseTrack(t);  // each track is mixed alone
        }
        for (int k = 0; k < 2; ++k) {
            MIX_Track* t = k == 0 ? whole : streamed;
            MIX_ResumeTrack(t);
            out[k].assign(static_cast<size_t>(80000) * 2, -9.0f);
            ASSERT_EQ(MIX_Generate(mixer, out[k].data(), static_cast<int>(out[k].size() * 4)),
                      static_cast<int>(out[k].size() * 4));
            EXPECT_FALSE(MIX_TrackPlaying(t));
        }
        SDL_DestroyProperties(props);
        EXPECT_NE(out[0][0], 0.0f);
        for (size_t i = 0; i < out[0].size(); ++i)
            ASSERT_EQ(out[1][i], out[0][i]) << "sample " << i;
        MIX_SetTrackAudio(whole, nullptr);
        MIX_SetTrackAudio(streamed, nullptr);
        MIX_DestroyAudio(a);
        MIX_DestroyAudio(b);
    }
    MIX_Quit();
}

// Only the header is read at load: rewriting the samples in place afterwards is heard when
// streamed, and a file cut short later plays silence where its frames went, without a fault.
TEST(MixerStream, ReadsTheFileWhilePlaying) {
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_F32, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    MIX_Track* track = MIX_CreateTrack(mixer);
    const std::string path = write_wav("rewritten.wav", 44100, 1, constant(6000, 8192));
    MIX_Audio* streamed = MIX_LoadAudio(mixer, path.c_str(), false);
    MIX_Audio* whole = MIX_LoadAudio(mixer, path.c_str(), true);
    ASSERT_NE(streamed, nullptr) << SDL_GetError();
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(44);
        const std::string samples = wav_bytes(44100, 1, constant(6000, 16384)).substr(44);
        file.write(samples.data(), static_cast<std::streamsize>(samples.size()));
    }
    std::vector<float> out(200);
    MIX_SetTrackAudio(track, whole);
    MIX_PlayTrack(track, 0);
    MIX_Generate(mixer, out.data(), static_cast<int>(out.size() * 4));
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    MIX_SetTrackAudio(track, streamed);
    MIX_PlayTrack(track, 0);
    MIX_Generate(mixer, out.data(), static_cast<int>(out.size() * 4));
    EXPECT_FLOAT_EQ(out[0], half);

    fs::resize_file(path, 44 + 2 * 5000);
    MIX_PlayTrack(track, 0);
    std::vector<float> rest(2 * 7000, -9.0f);
    MIX_Generate(mixer, rest.data(), static_cast<int>(rest.size() * 4));
    EXPECT_FLOAT_EQ(rest[2 * 4999], half);
    EXPECT_TRUE(silent_from(rest, 5000));
    EXPECT_FALSE(MIX_TrackPlaying(track));  // it still ends after its 6000 frames
    MIX_Quit();
}

// A small generator of the random cases, the same on every run.
struct Random {
    std::uint32_t state;
    std::uint32_t below(std::uint32_t n) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % n;
    }
};

// What the audio sounds like played alone on the track with the given loops, ratio and
// fade-in, for `frames` frames.
std::vector<float> mixed_alone(MIX_Mixer* mixer, MIX_Track* t, MIX_Audio* audio, Sint64 loops,
                               float ratio, Sint64 fade_ms, int frames) {
    const SDL_PropertiesID props = SDL_CreateProperties();
    SDL_SetNumberProperty(props, MIX_PROP_PLAY_LOOPS_NUMBER, loops);
    SDL_SetNumberProperty(props, MIX_PROP_PLAY_FADE_IN_MILLISECONDS_NUMBER, fade_ms);
    MIX_SetTrackAudio(t, audio);
    MIX_SetTrackFrequencyRatio(t, ratio);
    MIX_PlayTrack(t, props);
    SDL_DestroyProperties(props);
    std::vector<float> out(static_cast<size_t>(frames) * 2, -9.0f);
    // Pulled in uneven lengths, as a device's blocks and a game's calls come.
    std::uint32_t seed = static_cast<std::uint32_t>(frames) * 2654435761u;
    for (int at = 0; at < frames;) {
        seed = seed * 1664525u + 1013904223u;
        const int n = std::min(frames - at, 1 + static_cast<int>(seed >> 20));
        MIX_Generate(mixer, out.data() + 2 * static_cast<size_t>(at), n * 8);
        at += n;
    }
    MIX_SetTrackAudio(t, nullptr);
    return out;
}

// The same mixer and track, for the tests of many random cases, which load both ways.
class MixerRandom : public MixerTest {
protected:
    std::uint32_t next(std::uint32_t n) { return random.below(n); }

    Random random{1u};
};

// Thousands of random files and ways to play them: the streamed output is the pre-decoded
// output, sample for sample. A few are longer than a window, so that refills and their
// seams come up; the rest are short, to keep it cheap.
TEST_F(MixerRandom, FilesAndPlaysSoundExactlyLikeThePredecodedAudio) {
    const int cases = std::getenv("YOX_LONG_TESTS") ? 20000 : 2000;
    random.state = 20240601u;
    const int rates[] = {8000, 22050, 44100, 48000, 96000, 1000000};
    struct Encoding {
        int tag, bits;
    };
    const Encoding encodings[] = {{1, 8}, {1, 16}, {3, 32}, {1, 24}};
    for (int k = 0; k < cases; ++k) {
        const Encoding e = encodings[next(4)];
        const int channels = 1 + static_cast<int>(next(2));
        const int rate = rates[next(6)];
        const bool long_file = next(40) == 0;
        const int frames =
            long_file ? 65536 + static_cast<int>(next(80000)) : 1 + static_cast<int>(next(3000));
        const float ratio = long_file ? 2.0f + static_cast<float>(next(9800)) / 100.0f
                                      : 0.01f + static_cast<float>(next(10000)) / 100.0f;
        const Sint64 loops = static_cast<Sint64>(next(4));
        const Sint64 fade_ms = next(3) == 0 ? static_cast<Sint64>(next(100)) : 0;
        const int extra = static_cast<int>(next(4));
        SCOPED_TRACE(testing::Message()
                     << "case " << k << ": tag " << e.tag << ", " << e.bits << " bits, " << channels
                     << " ch, " << rate << " Hz, " << frames << " frames, ratio " << ratio
                     << ", loops " << loops << ", fade " << fade_ms);
        const std::string data =
            encoded_wave(e.tag, e.bits, frames * channels) + std::string(extra, '\x33');
        const std::string path =
            write_file("random.wav", wav_image(e.tag, e.bits, rate, channels, data));
        MIX_Audio* a = MIX_LoadAudio(mixer, path.c_str(), true);
        MIX_Audio* b = MIX_LoadAudio(mixer, path.c_str(), false);
        ASSERT_NE(a, nullptr) << SDL_GetError();
        ASSERT_NE(b, nullptr) << SDL_GetError();
        const double seconds = static_cast<double>(frames) * static_cast<double>(loops + 1) /
                               (rate * static_cast<double>(ratio));
        const int out_frames = std::min(60000, static_cast<int>(seconds * 44100.0) + 600);
        const std::vector<float> whole =
            mixed_alone(mixer, track, a, loops, ratio, fade_ms, out_frames);
        const std::vector<float> streamed =
            mixed_alone(mixer, track, b, loops, ratio, fade_ms, out_frames);
        for (size_t i = 0; i < whole.size(); ++i)
            ASSERT_EQ(streamed[i], whole[i]) << "sample " << i;
        MIX_DestroyAudio(a);
        MIX_DestroyAudio(b);
    }
}

// Several tracks on one mixer, each moved about at random between pulls (new audio, plays
// with loops and fades, stops, pauses, ratios, gains, placement): a mixer whose audio
// streams sounds, sample for sample, as one whose audio was decoded at load, whatever the
// output's channels and rate.
TEST_F(MixerRandom, ManyTracksMovedAboutSoundExactlyLikeThePredecodedAudio) {
    random.state = 12345u;
    const int out_rates[] = {8000, 22050, 44100, 48000, 192000};
    const int out_channels = 1 + static_cast<int>(next(6));
    const SDL_AudioSpec spec{SDL_AUDIO_F32, out_channels, out_rates[next(5)]};
    // [0] decodes at load, [1] streams.
    MIX_Mixer* mixers[2] = {MIX_CreateMixer(&spec), MIX_CreateMixer(&spec)};
    ASSERT_NE(mixers[0], nullptr);
    ASSERT_NE(mixers[1], nullptr);
    constexpr int files = 6, tracks = 4;
    MIX_Audio* audio[2][files];
    const int rates[] = {8000, 22050, 44100, 48000, 96000};
    for (int f = 0; f < files; ++f) {
        const int tag = next(3) == 0 ? 3 : 1;
        const int bits = tag == 3 ? 32 : (next(2) ? 16 : 8);
        const int channels = 1 + static_cast<int>(next(2));
        // Half are longer than a window, so that refills come up as the tracks move.
        const int frames =
            f < 3 ? 65536 + static_cast<int>(next(150000)) : 1 + static_cast<int>(next(5000));
        const std::string path = write_file("track" + std::to_string(f) + ".wav",
                                            wav_image(tag, bits, rates[next(5)], channels,
                                                      encoded_wave(tag, bits, frames * channels)));
        for (int k = 0; k < 2; ++k) {
            audio[k][f] = MIX_LoadAudio(mixers[k], path.c_str(), k == 0);
            ASSERT_NE(audio[k][f], nullptr) << SDL_GetError();
        }
    }
    MIX_Track* t[2][tracks];
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < tracks; ++i) t[k][i] = MIX_CreateTrack(mixers[k]);
    const int steps = std::getenv("YOX_LONG_TESTS") ? 50000 : 5000;
    long audible = 0;
    std::vector<float> out[2];
    for (int step = 0; step < steps; ++step) {
        const int i = static_cast<int>(next(tracks));
        const int op = static_cast<int>(next(12));
        const int f = static_cast<int>(next(files));
        const Sint64 loops = static_cast<Sint64>(next(5)) - 1;
        const Sint64 fade = next(3) == 0 ? next(200) : 0;
        const float ratio = 0.05f + static_cast<float>(next(2000)) / 100.0f;
        const float gain = static_cast<float>(next(100)) / 100.0f;
        const Sint64 stop = next(3) == 0 ? 0 : next(20000);
        const float x = static_cast<float>(next(200)) - 100.0f;
        for (int k = 0; k < 2; ++k) {
            MIX_Track* track_k = t[k][i];
            switch (op) {
                case 0:
                    MIX_SetTrackAudio(track_k, audio[k][f]);
                    break;
                case 1:
                case 2: {
                    const SDL_PropertiesID props = SDL_CreateProperties();
                    SDL_SetNumberProperty(props, MIX_PROP_PLAY_LOOPS_NUMBER, loops);
                    SDL_SetNumberProperty(props, MIX_PROP_PLAY_FADE_IN_MILLISECONDS_NUMBER, fade);
                    MIX_PlayTrack(track_k, props);
                    SDL_DestroyProperties(props);
                    break;
                }
                case 3:
                    MIX_StopTrack(track_k, stop);
                    break;
                case 4:
                    MIX_PauseTrack(track_k);
                    break;
                case 5:
                    MIX_ResumeTrack(track_k);
                    break;
                case 6:
                    MIX_SetTrackFrequencyRatio(track_k, ratio);
                    break;
                case 7:
                    MIX_SetTrackGain(track_k, gain);
                    break;
                case 8: {
                    const MIX_Point3D p{x, 0.0f, 3.0f};
                    MIX_SetTrack3DPosition(track_k, &p);
                    break;
                }
                case 9:
                    MIX_SetTrackAudio(track_k, nullptr);
                    break;
                case 10: {
                    const MIX_StereoGains g{gain, 1.0f - gain};
                    MIX_SetTrackStereo(track_k, &g);
                    break;
                }
                default:
                    break;  // a longer pull
            }
        }
        const int frames = 1 + static_cast<int>(next(op == 11 ? 20000 : 3000));
        const int bytes = frames * out_channels * static_cast<int>(sizeof(float));
        for (int k = 0; k < 2; ++k) {
            out[k].assign(static_cast<size_t>(frames) * out_channels, -9.0f);
            ASSERT_EQ(MIX_Generate(mixers[k], out[k].data(), bytes), bytes);
        }
        for (size_t n = 0; n < out[0].size(); ++n) {
            audible += out[0][n] != 0.0f;
            ASSERT_EQ(out[1][n], out[0][n]) << "step " << step << ", op " << op << ", sample " << n;
        }
    }
    EXPECT_GT(audible, steps * 100);  // the comparison was not of silence
}

// The read syscalls the process has made (the streamed track's preads, in a test without
// other threads), or -1 where the kernel does not say.
long long read_calls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "syscr:") return value;
    return -1;
}

// A streamed track reads a good stretch at a time, at least 0.05 s of audio a read, at any
// ratio: a few reads a second of music, not one per mixed block.
TEST(MixerStream, ReadsAtLeastAFifthOfATenthOfASecondAtATime) {
    if (read_calls() < 0) GTEST_SKIP() << "no /proc/self/io";
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_S16, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    MIX_Track* track = MIX_CreateTrack(mixer);
    std::vector<std::int16_t> stereo(static_cast<size_t>(44100) * 2 * 3);  // 3 s
    for (size_t i = 0; i < stereo.size(); ++i)
        stereo[i] = static_cast<std::int16_t>((i * 37) & 0x7FFF);
    MIX_Audio* audio =
        MIX_LoadAudio(mixer, write_wav("music.wav", 44100, 2, stereo).c_str(), false);
    ASSERT_NE(audio, nullptr) << SDL_GetError();
    MIX_SetTrackAudio(track, audio);
    std::vector<std::int16_t> out(1024 * 2);
    for (const float ratio : {1.0f, 1.5f, 4.0f}) {
        SCOPED_TRACE(ratio);
        MIX_SetTrackFrequencyRatio(track, ratio);
        const SDL_PropertiesID props = SDL_CreateProperties();
        SDL_SetNumberProperty(props, MIX_PROP_PLAY_LOOPS_NUMBER, -1);
        MIX_PlayTrack(track, props);
        SDL_DestroyProperties(props);
        const long long before = read_calls();
        const int blocks = 2 * 44100 / 1024;  // two seconds of output, in device blocks
        for (int i = 0; i < blocks; ++i)
            MIX_Generate(mixer, out.data(), static_cast<int>(out.size() * 2));
        const double audio_seconds = 2.0 * static_cast<double>(ratio);
        EXPECT_LE(static_cast<double>(read_calls() - before), audio_seconds / 0.05 + 1.0);
    }
    MIX_Quit();
}

int occurrences(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// The descriptor this process has open on `path`, or -1.
int open_descriptor_of(const std::string& path) {
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) == fs::path(path))
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// A file that keeps failing to read plays silence and is worded once per track and cause,
// not once per read, and not never.
TEST(MixerStream, APersistentReadErrorIsLoggedOncePerTrack) {
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_F32, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    const std::string path =
        fs::weakly_canonical(write_wav("failing.wav", 44100, 1, constant(44100 * 5, 8192)))
            .string();
    MIX_Audio* audio = MIX_LoadAudio(mixer, path.c_str(), false);
    ASSERT_NE(audio, nullptr) << SDL_GetError();
    // Every later read of the file fails: its descriptor now names a folder (EISDIR).
    const int fd = open_descriptor_of(path);
    ASSERT_GE(fd, 0);
    const int folder = ::open(test_support::scratch_dir().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::dup2(folder, fd), fd);
    ::close(folder);
    MIX_Track* first = MIX_CreateTrack(mixer);
    MIX_Track* second = MIX_CreateTrack(mixer);
    std::vector<float> out(2 * 44100);
    const std::string log = test_support::captured_stderr([&] {
        for (MIX_Track* t : {first, second}) {
            MIX_SetTrackAudio(t, audio);
            MIX_PlayTrack(t, 0);
            MIX_PauseTrack(t);
        }
        for (MIX_Track* t : {first, second}) {
            MIX_ResumeTrack(t);
            for (int i = 0; i < 5; ++i)  // five windows' worth, each read failing
                MIX_Generate(mixer, out.data(), static_cast<int>(out.size() * 4));
            EXPECT_FALSE(MIX_TrackPlaying(t));
            EXPECT_TRUE(silent_from(out, 0));
        }
    });
    EXPECT_EQ(occurrences(log, "Couldn't read '" + path + "'"), 2) << log;
    EXPECT_EQ(occurrences(log, std::strerror(EISDIR)), 2) << log;
    MIX_Quit();
}

// Causes that change from read to read are still one failure: worded once, until the track's
// reads succeed again; a failure after that is worded anew.
TEST(MixerStream, AReadErrorIsLoggedOnceWhateverItsCausesUntilReadsSucceed) {
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_F32, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    const std::string path = write_wav("flaky.wav", 44100, 1, constant(44100 * 5, 8192));
    MIX_Audio* audio = MIX_LoadAudio(mixer, path.c_str(), false);
    ASSERT_NE(audio, nullptr) << SDL_GetError();
    MIX_Track* track = MIX_CreateTrack(mixer);
    MIX_SetTrackAudio(track, audio);
    const SDL_PropertiesID loop = SDL_CreateProperties();
    SDL_SetNumberProperty(loop, MIX_PROP_PLAY_LOOPS_NUMBER, -1);
    MIX_PlayTrack(track, loop);
    SDL_DestroyProperties(loop);
    std::vector<float> out(2 * 44100);
    const auto play_seconds = [&](int seconds) {
        for (int i = 0; i < seconds; ++i)
            MIX_Generate(mixer, out.data(), static_cast<int>(out.size() * 4));
    };
    std::string heard_good;
    const std::string log = test_support::captured_stderr([&] {
        interposed::failing_reads.fail_with({EIO, ESTALE});
        play_seconds(8);  // some six windows, each read failing
        interposed::failing_reads.fail_with({});
        play_seconds(4);
        heard_good = out[0] == 0.25f ? "heard" : "silent";
        interposed::failing_reads.fail_with({ESTALE, EIO});
        play_seconds(4);
        interposed::failing_reads.fail_with({});
    });
    EXPECT_EQ(heard_good, "heard");
    EXPECT_EQ(occurrences(log, "Couldn't read '" + path + "'"), 2) << log;
    EXPECT_EQ(occurrences(log, std::strerror(EIO)) + occurrences(log, std::strerror(ESTALE)), 2)
        << log;
    MIX_Quit();
}

// The next window is read while the track plays the one before, from its last frame on, and
// the first one again before a loop comes round: played at the pace of a game that leaves the
// reader time, only the very first window is waited for, however many windows and loops.
TEST(MixerStream, OnlyTheFirstWindowIsWaitedFor) {
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_F32, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    MIX_Track* track = MIX_CreateTrack(mixer);
    constexpr int frames = 3 * 65536 + 40000;  // no window shorter than a block's reach
    MIX_Audio* audio = MIX_LoadAudio(
        mixer, write_wav("windows.wav", 44100, 1, constant(frames, 8192)).c_str(), false);
    ASSERT_NE(audio, nullptr) << SDL_GetError();
    MIX_SetTrackAudio(track, audio);
    for (const float ratio : {1.0f, 2.5f}) {
        SCOPED_TRACE(ratio);
        MIX_SetTrackFrequencyRatio(track, ratio);
        const SDL_PropertiesID loops = SDL_CreateProperties();
        SDL_SetNumberProperty(loops, MIX_PROP_PLAY_LOOPS_NUMBER, 2);
        MIX_PlayTrack(track, loops);
        SDL_DestroyProperties(loops);
        const Uint64 before = seam::stream_read_waits();
        std::vector<float> out(2 * 4096);
        int blocks = 0;
        while (MIX_TrackPlaying(track) && blocks++ < 3 * frames / 4096 + 10) {
            MIX_Generate(mixer, out.data(), static_cast<int>(out.size() * 4));
            ASSERT_TRUE(test_support::wait_until([] { return !seam::stream_reads_pending(); }));
        }
        EXPECT_FALSE(MIX_TrackPlaying(track));
        EXPECT_EQ(seam::stream_read_waits() - before, 1u);
    }
    MIX_Quit();
}

// A read that fails at load is refused with its cause, whichever way the sound loads, and a
// read that ends before the file's size is refused too.
TEST(MixerLoad, AFailedReadIsRefusedWithItsCause) {
    ASSERT_TRUE(MIX_Init());
    const std::string path = write_wav("unreadable.wav", 44100, 1, ramp(1000));
    {
        const auto fault = test_support::ReadFault::failing(path, EIO);
        EXPECT_EQ(MIX_LoadAudio(nullptr, path.c_str(), true), nullptr);
        EXPECT_STREQ(SDL_GetError(), std::strerror(EIO));
    }
    {
        const auto fault = test_support::ReadFault::ending_after(path, 100);
        EXPECT_EQ(MIX_LoadAudio(nullptr, path.c_str(), true), nullptr);
        EXPECT_STREQ(SDL_GetError(), "File shrank while it was read: 100 of 2044 bytes");
    }
    // The stream's header probe reads by position.
    interposed::failing_reads.fail_with({EIO});
    MIX_Audio* streamed = MIX_LoadAudio(nullptr, path.c_str(), false);
    interposed::failing_reads.fail_with({});
    EXPECT_EQ(streamed, nullptr);
    EXPECT_STREQ(SDL_GetError(), std::strerror(EIO));
    MIX_Quit();
}

// Streamed music is read a window at a time, so it may be as long as a WAV can say: a sparse
// file with a data chunk of 300 MiB, and one of the largest length, plays from its start.
// Decoded whole, the same files are refused by their size.
TEST(MixerStream, MusicOfAnyLengthIsStreamed) {
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_F32, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    MIX_Track* track = MIX_CreateTrack(mixer);
    for (const std::uint32_t data_bytes : {std::uint32_t{300} << 20, std::uint32_t{0xFFFFFFFE}}) {
        SCOPED_TRACE(data_bytes);
        std::string bytes = wav_bytes(44100, 1, ramp(1000), data_bytes);
        const std::uint64_t riff = std::uint64_t{36} + data_bytes;
        std::string riff_field;
        put_u32(riff_field, riff > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(riff));
        bytes.replace(4, 4, riff_field);
        const std::string path = write_file("long.wav", bytes);
        fs::resize_file(path, 44 + std::uint64_t{data_bytes});
        EXPECT_EQ(MIX_LoadAudio(mixer, path.c_str(), true), nullptr);
        EXPECT_STREQ(SDL_GetError(), "File is larger than 256 MiB");
        MIX_Audio* audio = MIX_LoadAudio(mixer, path.c_str(), false);
        ASSERT_NE(audio, nullptr) << SDL_GetError();
        MIX_SetTrackAudio(track, audio);
        MIX_PlayTrack(track, 0);
        std::vector<float> out(2 * 2000);
        MIX_Generate(mixer, out.data(), static_cast<int>(out.size() * 4));
        EXPECT_FLOAT_EQ(out[0], ramp_at(0));
        EXPECT_FLOAT_EQ(out[2 * 999], ramp_at(999));
        EXPECT_TRUE(silent_from(out, 1000));
        EXPECT_TRUE(MIX_TrackPlaying(track));
        MIX_SetTrackAudio(track, nullptr);
        MIX_DestroyAudio(audio);
        fs::remove(path);
    }
    MIX_Quit();
}

// Files whose header the stream probe reads as SDL2 does are streamed, not decoded whole:
// samples rewritten after the load are what plays. Odd chunks before and after the format
// (each followed by its pad byte), and a RIFF size of 0, which means "to the end of the file".
TEST(MixerStream, OddChunksAndAnUnknownRiffSizeAreStreamed) {
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_F32, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    MIX_Track* track = MIX_CreateTrack(mixer);
    const std::string plain = wav_bytes(44100, 1, ramp(300));
    const std::string fmt = plain.substr(12, 24);
    const std::string data = plain.substr(36);
    const std::string odd = std::string("LIST\x03\0\0\0abc\0", 12);
    const std::string odd5 = std::string(
        "junk\x05\0\0\0"
        "12345\0",
        14);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"an odd chunk before the format", riff_file(odd + fmt + data)},
        {"an odd chunk after the format", riff_file(fmt + odd5 + data)},
        {"a RIFF size of 0", riff_file(fmt + data, false)},
        {"a RIFF size of 0 and odd chunks", riff_file(odd + fmt + odd5 + data, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write_file("probed.wav", c.bytes);
        MIX_Audio* audio = MIX_LoadAudio(mixer, path.c_str(), false);
        ASSERT_NE(audio, nullptr) << SDL_GetError();
        {
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(static_cast<std::streamoff>(c.bytes.size() - 600));
            const std::string level = wav_bytes(44100, 1, constant(300, 16384)).substr(44);
            file.write(level.data(), static_cast<std::streamsize>(level.size()));
        }
        MIX_SetTrackAudio(track, audio);
        MIX_PlayTrack(track, 0);
        std::vector<float> out(2 * 400);
        MIX_Generate(mixer, out.data(), static_cast<int>(out.size() * 4));
        EXPECT_FLOAT_EQ(out[2 * 10], half);
        EXPECT_EQ(audible_frames(out), 300);
        MIX_SetTrackAudio(track, nullptr);
        MIX_DestroyAudio(audio);
    }
    MIX_Quit();
}

// Both loaders stop at SDL2's chunk limit: a format, empty chunks and the data make 10,000
// chunks and load alike; one more empty chunk and both refuse the file in SDL2's words.
TEST(MixerLoad, BothLoadersHoldTheChunkLimit) {
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_F32, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    MIX_Track* track = MIX_CreateTrack(mixer);
    const std::string plain = wav_bytes(44100, 1, ramp(100));
    const std::string fmt = plain.substr(12, 24);
    const std::string data = plain.substr(36);
    const std::string empty_chunk("junk\0\0\0\0", 8);
    for (const int chunks : {10000, 10001}) {
        std::string body = fmt;
        for (int i = 0; i < chunks - 2; ++i) body += empty_chunk;
        body += data;
        const std::string path = write_file("chunks.wav", riff_file(body));
        for (const bool predecode : {true, false}) {
            SCOPED_TRACE(std::to_string(chunks) + (predecode ? " chunks, predecoded" : " chunks"));
            MIX_Audio* audio = MIX_LoadAudio(mixer, path.c_str(), predecode);
            if (chunks > 10000) {
                EXPECT_EQ(audio, nullptr);
                EXPECT_STREQ(SDL_GetError(), "Chunk count in WAVE file exceeds limit of 10000");
                continue;
            }
            ASSERT_NE(audio, nullptr) << SDL_GetError();
            MIX_SetTrackAudio(track, audio);
            MIX_PlayTrack(track, 0);
            std::vector<float> out(std::size_t{2} * 200);
            MIX_Generate(mixer, out.data(), static_cast<int>(out.size() * 4));
            EXPECT_FLOAT_EQ(out[std::size_t{2} * 99], ramp_at(99));
            EXPECT_EQ(audible_frames(out), 100);
            MIX_SetTrackAudio(track, nullptr);
            MIX_DestroyAudio(audio);
        }
    }
    MIX_Quit();
}

// A file of "RIFF", a size of 0 ("to the end"), "WAVE" and a format, then nothing but zeros,
// reads as millions of empty chunks. Both loaders refuse it after the chunk limit's reads,
// however large the file: the streamed one reads no further; the whole one, when the file
// is small enough to be read at all, refuses it in the same words.
TEST(MixerLoad, AFileOfEmptyChunksIsRefusedAtOnce) {
    ASSERT_TRUE(MIX_Init());
    const std::string fmt = wav_bytes(44100, 1, ramp(1)).substr(12, 24);
    const std::string path = write_file("zeros.wav", riff_file(fmt, false));
    const std::string limit = "Chunk count in WAVE file exceeds limit of 10000";
    const struct {
        std::uint64_t zeros;
        const char* whole_error;
    } cases[] = {
        {std::uint64_t{100} << 20, limit.c_str()},
        {std::uint64_t{300} << 20, "File is larger than 256 MiB"},
        {std::uint64_t{4} << 30, "File is larger than 256 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zeros);
        fs::resize_file(path, 12 + fmt.size() + c.zeros);  // sparse
        for (const bool predecode : {true, false}) {
            SCOPED_TRACE(predecode ? "predecoded" : "streamed");
            const long long reads_before = interposed::reads;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(MIX_LoadAudio(nullptr, path.c_str(), predecode), nullptr);
            // A walk of every empty chunk takes minutes at 4 GiB; the limit's, milliseconds.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
            EXPECT_STREQ(SDL_GetError(), predecode ? c.whole_error : limit.c_str());
            // The limit's chunk headers and a few reads more.
            if (!predecode) {
                EXPECT_LT(interposed::reads - reads_before, 10100);
            }
        }
    }
    fs::remove(path);
    MIX_Quit();
}

// A sparse 8-bit mono WAV of `frames` frames: `head` at its start, `tail` at its end, and
// zeros between, which play as -1.
std::string write_sparse_wav(const std::string& name, int rate, std::uint64_t frames,
                             const std::string& head, const std::string& tail = "") {
    std::string bytes = wav_image(1, 8, rate, 1, head, static_cast<std::int64_t>(frames));
    std::string riff;
    put_u32(riff, static_cast<std::uint32_t>(std::min<std::uint64_t>(36 + frames, 0xFFFFFFFF)));
    bytes.replace(4, 4, riff);
    std::string path = write_file(name, bytes);
    fs::resize_file(path, 44 + frames);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(44 + frames - tail.size()));
    file.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    return path;
}

// The end of the longest audio lies one frame short of 2^64 in 32.32, so a long step
// from its last frames passes 2^64: it must still end a track played once, and take a looping
// one back to the frame it should. 8-bit mono at 1 MHz, sparse: its zeros play as -1, and
// frames 60 to 119 as 127/128, which shows where a loop comes back. At the largest ratio, 100,
// into a mixer at the same rate, and into one at 1 Hz for the longest step of all.
TEST(MixerStream, TheLongestAudioEndsAndLoopsWhereItShouldAtTheLargestRatio) {
    ASSERT_TRUE(MIX_Init());
    constexpr float low = -1.0f, high = 127.0f / 128.0f;
    constexpr std::uint64_t longest = 0xFFFFFFFF;
    constexpr std::uint64_t longest_step = 100000000;  // frames per output frame at 1 Hz
    const struct {
        const char* what;
        std::uint64_t frames;
        int mixer_rate;
        Sint64 loops;
        std::uint64_t start;
        std::vector<float> heard;  // then silence if it ends, or more of `low`
    } cases[] = {
        {"played once", longest, 1000000, 0, longest - 250, {low, low, low}},
        {"looped once", longest - 60, 1000000, 1, longest - 60 - 10, {low, high, low, low}},
        {"played once, at 1 Hz", longest, 1, 0, longest - 1, {low}},
        {"looped, at 1 Hz",
         longest - 60,
         1,
         -1,
         longest - 60 - longest_step + 90,
         {low, high, low}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write_sparse_wav("longest.wav", 1000000, c.frames,
                                                  std::string(60, '\0') + std::string(60, '\xFF'));
        const SDL_AudioSpec spec{SDL_AUDIO_F32, 1, c.mixer_rate};
        MIX_Mixer* mixer = MIX_CreateMixer(&spec);
        MIX_Track* track = MIX_CreateTrack(mixer);
        MIX_Audio* audio = MIX_LoadAudio(mixer, path.c_str(), false);
        ASSERT_NE(audio, nullptr) << SDL_GetError();
        MIX_SetTrackAudio(track, audio);
        ASSERT_TRUE(MIX_SetTrackFrequencyRatio(track, 100.0f));
        const SDL_PropertiesID props = SDL_CreateProperties();
        SDL_SetNumberProperty(props, MIX_PROP_PLAY_LOOPS_NUMBER, c.loops);
        MIX_PlayTrack(track, props);
        SDL_DestroyProperties(props);
        ASSERT_TRUE(seam::set_track_frame(track, c.start));
        std::vector<float> out(64, -9.0f);
        MIX_Generate(mixer, out.data(), static_cast<int>(out.size() * 4));
        const bool ends = c.loops == 0;
        std::vector<float> expected(out.size(), ends ? 0.0f : low);
        std::copy(c.heard.begin(), c.heard.end(), expected.begin());
        EXPECT_EQ(out, expected);
        EXPECT_EQ(MIX_TrackPlaying(track), !ends);
        MIX_DestroyMixer(mixer);
        MIX_DestroyAudio(audio);
        fs::remove(path);
    }
    MIX_Quit();
}

// Near the end of audio of any length up to the longest, whatever the step and the loops,
// output frame k is the blend at start + k·step counted without bounds, taken back into the
// audio once per loop; the last frame blends into the first while loops are left, else into
// itself; past the last loop comes silence, and the track has stopped. Random bytes at both
// ends of the audio show where each step and each loop lands. Short audio, every byte random,
// goes through the ordinary path.
TEST(MixerStream, TheEndOfLongAudioPlaysAsAnExactReferenceWhateverTheStepAndLoops) {
    ASSERT_TRUE(MIX_Init());
    using Wide = unsigned __int128;
    constexpr double one = 4294967296.0;  // a frame in 32.32
    Random random{20261216u};
    // Spread evenly in scale, and one time in six at either end of the range.
    const auto pick = [&random](double low, double high) {
        if (random.below(6) == 0) return random.below(2) != 0 ? high : low;
        constexpr std::uint32_t steps = 1u << 20;
        return low * std::pow(high / low, random.below(steps) / static_cast<double>(steps));
    };
    const auto random_bytes = [&random](std::uint64_t n) {
        std::string bytes;
        while (bytes.size() < n) bytes.push_back(static_cast<char>(random.below(256)));
        return bytes;
    };
    for (int i = 0; i < 300; ++i) {
        const bool long_audio = random.below(3) != 0;
        // Long audio passes 2^64 when a step is longer than the frames it is short of 2^32.
        const std::uint64_t frames =
            long_audio ? (std::uint64_t{1} << 32) - static_cast<std::uint64_t>(pick(1, 1 << 27))
                       : 1 + random.below(4000);
        const std::string head = random_bytes(long_audio ? 64 : frames);
        const std::string tail = random_bytes(long_audio ? 64 : 0);
        const auto audio_rate = static_cast<int>(pick(1, 1000000));
        const auto mixer_rate = static_cast<int>(pick(1, 1000000));
        const auto ratio = static_cast<float>(pick(0.01, 100));
        const Sint64 loops = random.below(4) == 3 ? -1 : static_cast<Sint64>(random.below(3));
        const bool predecode = !long_audio && random.below(2) == 0;
        // The step as the mixer takes it: 32.32, rounded to nearest, at least 1.
        const double exact = static_cast<double>(ratio) * audio_rate / mixer_rate * one;
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): the ratio is positive
        const auto rounded = static_cast<std::uint64_t>(exact + 0.5);
        const std::uint64_t step = std::max<std::uint64_t>(1, rounded);
        const double step_frames = static_cast<double>(step) / one;
        const int out_frames = 1 + static_cast<int>(random.below(static_cast<std::uint32_t>(
                                       std::clamp(200000 / step_frames, 16.0, 600.0))));
        // Output frame k0 lands on the last frame, or on one of the first after a loop, or the
        // start is anywhere the output reaches the end from.
        const std::uint64_t k0 = random.below(static_cast<std::uint32_t>(out_frames));
        const auto ahead = static_cast<Sint64>((Wide{k0} * step) >> 32);  // frames k0 steps cover
        const auto count = static_cast<Sint64>(frames);
        Sint64 start = -1;
        switch (random.below(3)) {
            case 0:
                start = count - 1 - ahead;
                break;
            case 1:
                start = count +
                        static_cast<Sint64>(random.below(static_cast<std::uint32_t>(head.size()))) -
                        ahead;
                break;
            default:
                break;
        }
        if (start < 0 || start >= count) {
            const double reach =
                std::min(static_cast<double>(frames), std::max(1.0, out_frames * step_frames));
            start =
                count - 1 - static_cast<Sint64>(random.below(static_cast<std::uint32_t>(reach)));
        }
        SCOPED_TRACE(std::to_string(frames) + " frames at " + std::to_string(audio_rate) + " Hz, " +
                     (predecode ? "predecoded" : "streamed") + ", ratio " + std::to_string(ratio) +
                     " into " + std::to_string(mixer_rate) + " Hz, loops " + std::to_string(loops) +
                     ", from frame " + std::to_string(start) + ", " + std::to_string(out_frames) +
                     " frames out");
        const std::string path =
            write_sparse_wav("near_the_end.wav", audio_rate, frames, head, tail);
        const SDL_AudioSpec spec{SDL_AUDIO_F32, 1, mixer_rate};
        MIX_Mixer* mixer = MIX_CreateMixer(&spec);
        MIX_Track* track = MIX_CreateTrack(mixer);
        MIX_Audio* audio = MIX_LoadAudio(mixer, path.c_str(), predecode);
        ASSERT_NE(audio, nullptr) << SDL_GetError();
        MIX_SetTrackAudio(track, audio);
        ASSERT_TRUE(MIX_SetTrackFrequencyRatio(track, ratio));
        const SDL_PropertiesID props = SDL_CreateProperties();
        SDL_SetNumberProperty(props, MIX_PROP_PLAY_LOOPS_NUMBER, loops);
        MIX_PlayTrack(track, props);
        SDL_DestroyProperties(props);
        ASSERT_TRUE(seam::set_track_frame(track, static_cast<Uint64>(start)));
        std::vector<float> out(static_cast<size_t>(out_frames), -9.0f);
        for (int at = 0; at < out_frames;) {
            const int piece = std::min(out_frames - at, 1 + static_cast<int>(random.below(100)));
            ASSERT_EQ(MIX_Generate(mixer, out.data() + at, piece * 4), piece * 4);
            at += piece;
        }

        const auto level = [&](std::uint64_t frame) {
            const std::uint64_t tail_from = frames - tail.size();
            const char byte = frame < head.size()  ? head[frame]
                              : frame >= tail_from ? tail[frame - tail_from]
                                                   : '\0';
            return static_cast<float>(static_cast<std::uint8_t>(byte)) * (1.0f / 128.0f) - 1.0f;
        };
        const Wide length = Wide{frames} << 32;
        const auto position = [&](std::uint64_t k) {
            return (Wide{static_cast<std::uint64_t>(start)} << 32) + Wide{k} * step;
        };
        // Each time a position passes the end is a loop used.
        const auto heard = [&](Wide at) {
            return loops < 0 || at / length <= static_cast<Wide>(loops);
        };
        for (int k = 0; k < out_frames; ++k) {
            const Wide at = position(static_cast<std::uint64_t>(k));
            float expected = 0.0f;
            if (heard(at)) {
                const bool loops_left = loops < 0 || at / length < static_cast<Wide>(loops);
                const Wide within = at % length;
                const auto frame = static_cast<std::uint64_t>(within >> 32);
                const float frac =
                    static_cast<float>(static_cast<std::uint32_t>(within)) * (1.0f / 4294967296.0f);
                const float a = level(frame);
                const float b = frame + 1 < frames ? level(frame + 1) : loops_left ? level(0) : a;
                expected = a + (b - a) * frac;
            }
            if (out[static_cast<size_t>(k)] != expected) {
                ADD_FAILURE() << "output frame " << k << " is " << out[static_cast<size_t>(k)]
                              << ", not " << expected;
                break;
            }
        }
        EXPECT_EQ(MIX_TrackPlaying(track), heard(position(static_cast<std::uint64_t>(out_frames))));
        MIX_DestroyMixer(mixer);
        MIX_DestroyAudio(audio);
        fs::remove(path);
    }
    MIX_Quit();
}

// On a mono device a placed sound is folded down from both sides: a sound panned right is
// heard at the level of its right side's half, not lost with the left.
TEST(MixerFormat, AMonoOutputFoldsBothSides) {
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_F32, 1, 44100};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    ASSERT_NE(mixer, nullptr);
    MIX_Track* track = MIX_CreateTrack(mixer);
    std::vector<std::int16_t> lr;
    for (int i = 0; i < 100; ++i) lr.insert(lr.end(), {16384, -8192});  // +0.5, -0.25
    MIX_Audio* mono =
        MIX_LoadAudio(mixer, write_wav("m.wav", 44100, 1, constant(100, 16384)).c_str(), true);
    MIX_Audio* stereo = MIX_LoadAudio(mixer, write_wav("s.wav", 44100, 2, lr).c_str(), true);
    struct Case {
        const char* name;
        MIX_Audio* audio;
        MIX_StereoGains gains;
        float expected;
    };
    const Case cases[] = {
        {"mono, right only", mono, {0.0f, 1.0f}, half / 2},
        {"mono, left only", mono, {1.0f, 0.0f}, half / 2},
        {"stereo, right only", stereo, {0.0f, 1.0f}, -half / 4},
        {"stereo, both", stereo, {1.0f, 1.0f}, (half - half / 2) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MIX_SetTrackStereo(track, &c.gains);
        MIX_SetTrackAudio(track, c.audio);
        MIX_PlayTrack(track, 0);
        float out[8];
        ASSERT_EQ(MIX_Generate(mixer, out, sizeof out), static_cast<int>(sizeof out));
        EXPECT_FLOAT_EQ(out[7], c.expected);
    }
    MIX_Quit();
}

// The stream probe walks chunks no further than the RIFF size says, as SDL2 does: whatever
// is done to a header, the file loads the same streamed as decoded whole (the same frames),
// or fails with the same message.
TEST_F(MixerRandom, MutatedHeadersLoadAlikeStreamedAndPredecoded) {
    const int cases = std::getenv("YOX_LONG_TESTS") ? 50000 : 5000;
    random.state = 7u;
    // An odd metadata chunk before the format, so that sizes and pads are both in play.
    const std::string plain = wav_bytes(22050, 2, ramp(120));
    std::string base = "RIFF____WAVELIST";
    put_u32(base, 5);
    base += std::string("abcde", 5) + '\0' + plain.substr(12);
    const auto riff_size = static_cast<std::uint32_t>(base.size() - 8);
    base.replace(4, 4,
                 std::string{static_cast<char>(riff_size & 0xFF),
                             static_cast<char>((riff_size >> 8) & 0xFF), '\0', '\0'});
    const size_t fields[] = {4, 16, 26, 30, 34, 42, 46, 54};  // RIFF size, lengths, fmt fields
    int loaded = 0;
    for (int k = 0; k < cases; ++k) {
        std::string bytes = base;
        const int edits = 1 + static_cast<int>(next(3));
        for (int e = 0; e < edits; ++e) {
            const std::uint32_t kind = next(4);
            if (kind == 0) {  // a small or nearby RIFF size
                const std::uint32_t v = next(2) ? next(64) : riff_size - 8 + next(16);
                for (int b = 0; b < 4; ++b) bytes[4 + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
            } else if (kind == 1) {  // a 32-bit field to a small value
                const size_t at = fields[next(8)];
                const std::uint32_t v = next(80);
                for (int b = 0; b < 4; ++b)
                    bytes[at + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
            } else if (kind == 2) {  // any header byte
                bytes[next(64)] = static_cast<char>(next(256));
            } else {  // cut short
                bytes.resize(next(static_cast<std::uint32_t>(bytes.size()) + 1));
            }
        }
        const std::string path = write_file("mutated.wav", bytes);
        SDL_SetError("");
        MIX_Audio* whole = MIX_LoadAudio(mixer, path.c_str(), true);
        const std::string whole_error = whole ? "" : SDL_GetError();
        SDL_SetError("");
        MIX_Audio* streamed = MIX_LoadAudio(mixer, path.c_str(), false);
        const std::string streamed_error = streamed ? "" : SDL_GetError();
        ASSERT_EQ(whole != nullptr, streamed != nullptr)
            << "case " << k << ": " << whole_error << " / " << streamed_error;
        ASSERT_EQ(whole_error, streamed_error) << "case " << k;
        if (whole) {
            ++loaded;
            const std::vector<float> a = mixed_alone(mixer, track, whole, 0, 1.0f, 0, 300);
            const std::vector<float> b = mixed_alone(mixer, track, streamed, 0, 1.0f, 0, 300);
            ASSERT_EQ(a, b) << "case " << k;
        }
        MIX_DestroyAudio(whole);
        MIX_DestroyAudio(streamed);
    }
    EXPECT_GT(loaded, cases / 10);  // the mutations leave many files loadable
}

TEST(MixerNull, EveryCallRejectsNullHandles) {
    MIX_Quit();  // not initialised: nothing happens
    EXPECT_EQ(MIX_CreateMixer(nullptr), nullptr);
    EXPECT_EQ(MIX_LoadAudio(nullptr, "x.wav", true), nullptr);  // MIX_Init not called
    ASSERT_TRUE(MIX_Init());
    EXPECT_EQ(MIX_CreateMixer(nullptr), nullptr);
    EXPECT_EQ(MIX_CreateMixerDevice(7, nullptr), nullptr);
    MIX_DestroyMixer(nullptr);
    SDL_AudioSpec spec{};
    EXPECT_FALSE(MIX_GetMixerFormat(nullptr, &spec));
    char buffer[16];
    EXPECT_EQ(MIX_Generate(nullptr, buffer, 16), -1);
    EXPECT_FALSE(MIX_SetMixerGain(nullptr, 1.0f));
    MIX_GetMixerGain(nullptr);
    EXPECT_EQ(MIX_LoadAudio(nullptr, nullptr, true), nullptr);
    MIX_DestroyAudio(nullptr);
    EXPECT_EQ(MIX_CreateTrack(nullptr), nullptr);
    MIX_DestroyTrack(nullptr);
    EXPECT_FALSE(MIX_SetTrackAudio(nullptr, nullptr));
    EXPECT_FALSE(MIX_PlayTrack(nullptr, 0));
    EXPECT_FALSE(MIX_StopTrack(nullptr, 0));
    EXPECT_FALSE(MIX_PauseTrack(nullptr));
    EXPECT_FALSE(MIX_ResumeTrack(nullptr));
    EXPECT_FALSE(MIX_TrackPlaying(nullptr));
    EXPECT_FALSE(MIX_TrackPaused(nullptr));
    EXPECT_EQ(MIX_TrackMSToFrames(nullptr, 10), -1);
    EXPECT_FALSE(MIX_SetTrackGain(nullptr, 1.0f));
    MIX_GetTrackGain(nullptr);
    const MIX_StereoGains gains{1, 1};
    EXPECT_FALSE(MIX_SetTrackStereo(nullptr, &gains));
    const MIX_Point3D point{0, 0, 0};
    EXPECT_FALSE(MIX_SetTrack3DPosition(nullptr, &point));
    EXPECT_FALSE(MIX_SetTrackFrequencyRatio(nullptr, 1.0f));
    MIX_GetTrackFrequencyRatio(nullptr);
    EXPECT_FALSE(MIX_SetTrackCookedCallback(nullptr, nullptr, nullptr));
    EXPECT_STRNE(SDL_GetError(), "");
    MIX_Quit();
}

TEST(MixerLifecycle, QuitIsCountedAndDestroysEverythingAtZero) {
    ASSERT_TRUE(MIX_Init());
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_F32, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    ASSERT_NE(mixer, nullptr);
    MIX_Track* track = MIX_CreateTrack(mixer);
    MIX_Audio* audio =
        MIX_LoadAudio(nullptr, write_wav("ramp.wav", 44100, 1, ramp(100)).c_str(), false);
    ASSERT_NE(audio, nullptr) << SDL_GetError();
    MIX_SetTrackAudio(track, audio);
    MIX_PlayTrack(track, 0);
    MIX_Quit();  // one left: all still works
    float out[2];
    EXPECT_EQ(MIX_Generate(mixer, out, sizeof out), static_cast<int>(sizeof out));
    EXPECT_FLOAT_EQ(out[0], ramp_at(0));
    // The last quit frees the mixer, the track and the audio (the sanitizer build reports leaks).
    MIX_Quit();
    EXPECT_EQ(MIX_CreateMixer(&spec), nullptr);
}

TEST(MixerFormat, SixteenBitOutputIsScaledAndClipped) {
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_S16, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    ASSERT_NE(mixer, nullptr);
    SDL_AudioSpec got{};
    ASSERT_TRUE(MIX_GetMixerFormat(mixer, &got));
    EXPECT_EQ(got.format, SDL_AUDIO_S16);
    EXPECT_EQ(got.channels, 2);
    EXPECT_EQ(got.freq, 44100);
    MIX_Track* track = MIX_CreateTrack(mixer);
    std::vector<std::int16_t> lr;
    for (int i = 0; i < 100; ++i) lr.insert(lr.end(), {16384, -30000});
    MIX_SetTrackAudio(track,
                      MIX_LoadAudio(mixer, write_wav("lr16.wav", 44100, 2, lr).c_str(), true));
    MIX_SetTrackGain(track, 2.0f);
    MIX_PlayTrack(track, 0);
    std::int16_t out[4];
    ASSERT_EQ(MIX_Generate(mixer, out, sizeof out), static_cast<int>(sizeof out));
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32767);
    MIX_SetTrackGain(track, 1.0f);
    ASSERT_EQ(MIX_Generate(mixer, out, sizeof out), static_cast<int>(sizeof out));
    EXPECT_NEAR(out[0], 16384, 1);
    EXPECT_NEAR(out[1], -30000, 1);
    MIX_Quit();
}

TEST(MixerLoad, RejectsBrokenWavFiles) {
    ASSERT_TRUE(MIX_Init());
    const std::string good = wav_bytes(44100, 1, ramp(100));
    std::string zero_channels = good;
    zero_channels[22] = 0;
    std::string bad_align = good;
    bad_align[32] = 7;
    std::string fmt_overrun = good;
    fmt_overrun[16] = '\x7f';
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"truncated data", wav_bytes(44100, 1, ramp(100), 1000)},
        {"data length far past the end", wav_bytes(44100, 1, ramp(100), 0xFFFFFFF0LL)},
        {"cut inside the header", good.substr(0, 30)},
        {"empty", ""},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"zero channels", zero_channels},
        {"inconsistent block align", bad_align},
        {"fmt chunk runs past the end", fmt_overrun},
    };
    const std::string fifo = (test_support::scratch_dir() / "fifo.wav").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const bool predecode : {true, false}) {
        SCOPED_TRACE(predecode ? "predecoded" : "streamed");
        for (const Case& c : cases) {
            SDL_SetError("");
            const std::string path = write_file("bad.wav", c.bytes);
            EXPECT_EQ(MIX_LoadAudio(nullptr, path.c_str(), predecode), nullptr) << c.name;
            EXPECT_STRNE(SDL_GetError(), "") << c.name;
        }
        EXPECT_EQ(MIX_LoadAudio(nullptr, (test_support::scratch_dir() / "missing.wav").c_str(),
                                predecode),
                  nullptr);
        EXPECT_EQ(MIX_LoadAudio(nullptr, test_support::scratch_dir().c_str(), predecode),
                  nullptr);  // a folder
        EXPECT_EQ(MIX_LoadAudio(nullptr, fifo.c_str(), predecode),
                  nullptr);  // refused, not waited on
        MIX_Audio* audio = MIX_LoadAudio(nullptr, write_file("good.wav", good).c_str(), predecode);
        EXPECT_NE(audio, nullptr) << SDL_GetError();
        MIX_DestroyAudio(audio);
    }
    MIX_Quit();
}

// The device path, through SDL's disk driver: it writes raw S16 frames paced in real time,
// so only the shape of the output is checked. The steps wait on the file and the track, not
// on the clock: the driver's thread may lag far behind on a loaded machine.
// Both loadings: a streamed audio is read on the device's own thread.
void play_through_disk_driver(bool predecode) {
    const std::string raw = (test_support::scratch_dir() / "out.raw").string();
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string previous_driver = driver ? driver : "";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    const std::string wav = write_wav("devramp.wav", 44100, 1, ramp(8820, 3));  // 0.2 s
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_S16, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec);
    ASSERT_NE(mixer, nullptr) << SDL_GetError();
    MIX_Track* track = MIX_CreateTrack(mixer);
    MIX_Audio* audio = MIX_LoadAudio(mixer, wav.c_str(), predecode);
    ASSERT_NE(audio, nullptr) << SDL_GetError();
    const auto recorded_frames = [&raw] {
        std::error_code error;
        const std::uintmax_t bytes = fs::file_size(raw, error);
        return error ? std::uintmax_t{0} : bytes / 4;
    };
    // Silence on record before the sound starts.
    ASSERT_TRUE(test_support::wait_until([&] { return recorded_frames() > 0; }));
    MIX_SetTrackAudio(track, audio);
    MIX_PlayTrack(track, 0);
    MIX_DestroyAudio(audio);  // the track keeps it alive while the device plays it
    EXPECT_TRUE(MIX_TrackPlaying(track));
    EXPECT_TRUE(test_support::wait_until([&] { return !MIX_TrackPlaying(track); }));
    // And after it, at least 0.4 s in all and a few blocks beyond the end.
    const std::uintmax_t enough =
        std::max<std::uintmax_t>(44100 * 4 / 10, recorded_frames() + 4096);
    EXPECT_TRUE(test_support::wait_until([&] { return recorded_frames() > enough; }));
    MIX_Quit();
    if (driver)
        ::setenv("SDL_AUDIODRIVER", previous_driver.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");

    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    const size_t frames = samples.size() / 2;
    ASSERT_GT(frames, 44100u * 4 / 10);
    size_t start = 0;
    while (start < frames && samples[2 * start] == 0) ++start;
    ASSERT_GT(start, 0u);  // silence before the sound started
    ASSERT_LT(start + 8820, frames);
    const auto level = [&](size_t frame) { return samples[2 * frame] / 32767.0f; };
    for (size_t k : {size_t{0}, size_t{2000}, size_t{6000}, size_t{8819}}) {
        EXPECT_NEAR(level(start + k), ramp_at(static_cast<int>(k), 3), 2e-4f) << k;
        EXPECT_EQ(samples[2 * (start + k)], samples[2 * (start + k) + 1]) << k;
    }
    for (size_t k = 1; k < 8820; ++k)
        ASSERT_GT(samples[2 * (start + k)], samples[2 * (start + k - 1)]) << k;
    for (size_t f = start + 8820; f < frames; ++f) ASSERT_EQ(samples[2 * f], 0) << f;
}

TEST(MixerDevice, PlaysThroughTheDiskDriver) {
    for (const bool predecode : {true, false}) {
        SCOPED_TRACE(predecode ? "predecoded" : "streamed");
        play_through_disk_driver(predecode);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Sets an environment variable for a scope and puts back what was there.
struct ScopedEnv {
    ScopedEnv(const char* name, const char* value) : name(name) {
        const char* old = std::getenv(name);
        had = old != nullptr;
        if (old) previous = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had)
            ::setenv(name, previous.c_str(), 1);
        else
            ::unsetenv(name);
    }
    const char* name;
    bool had = false;
    std::string previous;
};

// A machine without a sound card: no driver that opens. The mixer is made anyway, plays to
// a silent output of its own, and its tracks advance at the pace of real time.
TEST(MixerDevice, WithoutADeviceFallsBackToASilentOutput) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    const std::string wav_short =
        write_wav("silent_short.wav", 44100, 1, constant(8820, 16384));  // 0.2 s
    const std::string wav_long =
        write_wav("silent_long.wav", 44100, 1, constant(44100 * 8, 16384));  // 8 s
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_S16, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec);
    ASSERT_NE(mixer, nullptr) << SDL_GetError();
    EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr);  // how the engine knows that sound is off
    SDL_AudioSpec got{};
    ASSERT_TRUE(MIX_GetMixerFormat(mixer, &got));
    EXPECT_EQ(got.format, SDL_AUDIO_S16);
    EXPECT_EQ(got.channels, 2);
    EXPECT_EQ(got.freq, 44100);
    std::int16_t buffer[4];
    EXPECT_EQ(MIX_Generate(mixer, buffer, sizeof buffer), -1);  // it plays on its own

    std::atomic<int> blocks{0};
    MIX_Track* counted = MIX_CreateTrack(mixer);
    MIX_Track* short_track = MIX_CreateTrack(mixer);
    MIX_Track* long_track = MIX_CreateTrack(mixer);
    MIX_SetTrackCookedCallback(
        counted,
        [](void* n, MIX_Track*, const SDL_AudioSpec*, float*, int) {
            ++*static_cast<std::atomic<int>*>(n);
        },
        &blocks);
    MIX_SetTrackAudio(counted, MIX_LoadAudio(mixer, wav_long.c_str(), false));
    MIX_SetTrackAudio(short_track, MIX_LoadAudio(mixer, wav_short.c_str(), true));
    MIX_SetTrackAudio(long_track, MIX_LoadAudio(mixer, wav_long.c_str(), true));
    MIX_PlayTrack(counted, 0);
    MIX_PlayTrack(short_track, 0);
    MIX_PlayTrack(long_track, 0);
    // It advances, at the pace of time, not flat out: the 8 s track plays on.
    EXPECT_TRUE(test_support::wait_until([&] { return !MIX_TrackPlaying(short_track); }));
    EXPECT_TRUE(MIX_TrackPlaying(long_track));
    EXPECT_GT(blocks.load(), 0);  // cooked callbacks run as on a device
    MIX_Quit();  // stops the output's thread; the sanitizer builds see any race or leak
}

// A silent output that falls behind (here a cooked callback stalls it for 0.4 s, as a
// stopped process or a long stall would) drops the time it lost, as a device does, rather
// than mixing it all at once afterwards. What it mixes in the 0.2 s from its first block
// after the stall is counted; the test waits for those moments rather than guessing them.
TEST(MixerDevice, ASilentOutputThatFallsBehindDropsTheLostTime) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    using Clock = std::chrono::steady_clock;
    struct Probe {
        std::atomic<int> blocks{0};
        std::atomic<bool> stall{false};
        std::atomic<bool> counted{false};  // the 0.2 s after the stall are over
        std::atomic<long long> frames_after{0};
        // Only the output's thread touches these.
        bool stalled = false;
        Clock::time_point resumed{};
    } probe;
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_S16, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec);
    ASSERT_NE(mixer, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_GetCurrentAudioDriver(), nullptr);
    MIX_Track* track = MIX_CreateTrack(mixer);
    MIX_SetTrackCookedCallback(
        track,
        [](void* userdata, MIX_Track*, const SDL_AudioSpec*, float*, int samples) {
            auto* p = static_cast<Probe*>(userdata);
            ++p->blocks;
            if (p->stall.exchange(false)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                p->stalled = true;
                return;
            }
            if (!p->stalled || p->counted) return;
            const Clock::time_point now = Clock::now();
            if (p->resumed == Clock::time_point{}) p->resumed = now;
            if (now - p->resumed < std::chrono::milliseconds(200))
                p->frames_after += samples / 2;
            else
                p->counted = true;
        },
        &probe);
    MIX_SetTrackAudio(
        track,
        MIX_LoadAudio(mixer, write_wav("long.wav", 44100, 1, constant(44100, 100)).c_str(), true));
    const SDL_PropertiesID props = SDL_CreateProperties();
    SDL_SetNumberProperty(props, MIX_PROP_PLAY_LOOPS_NUMBER, -1);
    MIX_PlayTrack(track, props);
    SDL_DestroyProperties(props);
    ASSERT_TRUE(test_support::wait_until([&] { return probe.blocks >= 4; }));  // under way
    probe.stall = true;
    // It plays on after the stall, from a first block that is counted.
    EXPECT_TRUE(test_support::wait_until([&] { return probe.counted.load(); }));
    MIX_Quit();
    // 0.2 s is 8820 frames; catching up on the stall would add 17640 more.
    EXPECT_GT(probe.frames_after.load(), 0);
    EXPECT_LT(probe.frames_after.load(), 8820 + 4 * 1024);
}

// Closing a device plays its silence from then on: for unsigned 8-bit output that is 0x80,
// not 0 (a click). The close must land while the device's thread is inside a pass, so the
// streamed track's second read is held at the gate: the pass waits for it, the close begins,
// and only then does the read go through.
TEST(MixerDevice, ClosingAnUnsignedDeviceWritesItsSilence) {
    const std::string raw = (test_support::scratch_dir() / "u8.raw").string();
    const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const ScopedEnv file("SDL_DISKAUDIOFILE", raw.c_str());
    const ScopedEnv delay("SDL_DISKAUDIODELAY", "0");  // unpaced: the first read is soon used up
    // Four seconds: more than one read's worth of frames.
    const std::string wav = write_wav("u8level.wav", 44100, 1, constant(4 * 44100, -16384));
    const SDL_PropertiesID loop = SDL_CreateProperties();
    SDL_SetNumberProperty(loop, MIX_PROP_PLAY_LOOPS_NUMBER, -1);
    const auto size_of = [&raw] {
        std::error_code error;
        const auto size = fs::file_size(raw, error);
        return error ? 0 : size;
    };
    bool closing_seen = false;
    // Only a close that takes over 0.2 s to begin misses the pass; it is tried again then.
    for (int attempt = 0; attempt < 5 && !closing_seen; ++attempt) {
        ASSERT_TRUE(MIX_Init());
        const SDL_AudioSpec spec{SDL_AUDIO_U8, 1, 44100};
        MIX_Mixer* mixer = MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec);
        ASSERT_NE(mixer, nullptr) << SDL_GetError();
        MIX_Track* track = MIX_CreateTrack(mixer);
        ASSERT_TRUE(MIX_SetTrackAudio(track, MIX_LoadAudio(mixer, wav.c_str(), false)));
        interposed::gated_reads.hold_after(1);
        MIX_PlayTrack(track, loop);
        // Held: the second read is at the gate and the output has stopped growing.
        std::uintmax_t size = 0;
        auto changed = std::chrono::steady_clock::now();
        const bool waiting = test_support::wait_until([&] {
            const std::uintmax_t now = size_of();
            const auto at = std::chrono::steady_clock::now();
            if (now != size || !interposed::gated_reads.held()) {
                size = now;
                changed = at;
                return false;
            }
            return now > 0 && at - changed >= std::chrono::milliseconds(100);
        });
        ASSERT_TRUE(waiting) << "the device's thread never waited for the held read";
        std::thread opener([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            interposed::gated_reads.open();
        });
        MIX_Quit();
        opener.join();
        std::ifstream in(raw, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // Silence until the track starts, its level of -0.5 (0x40) while it plays, then the
        // closing silence.
        ASSERT_NE(bytes.find('\x40'), std::string::npos);
        for (size_t i = 0; i < bytes.size(); ++i)
            ASSERT_TRUE(bytes[i] == '\x40' || bytes[i] == '\x80') << "byte " << i;
        closing_seen = bytes.back() == '\x80';
    }
    SDL_DestroyProperties(loop);
    EXPECT_TRUE(closing_seen);
}

// ALSA prints lines of its own for each device it cannot open (eight on a machine without
// a sound card); they are kept quiet while the layer looks for a device, and only then.
TEST(MixerDevice, AlsaIsQuietOnlyWhileTheLayerLooksForADevice) {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW);
    if (!alsa) GTEST_SKIP() << "no ALSA here";
    using Open = int (*)(void** pcm, const char* name, int stream, int mode);
    using Close = int (*)(void* pcm);
    const auto open_pcm = reinterpret_cast<Open>(::dlsym(alsa, "snd_pcm_open"));
    const auto close_pcm = reinterpret_cast<Close>(::dlsym(alsa, "snd_pcm_close"));
    ASSERT_NE(open_pcm, nullptr);
    const auto open_missing_card = [&] {
        void* pcm = nullptr;
        if (open_pcm(&pcm, "hw:77,0", 0, 0) == 0) close_pcm(pcm);
    };
    if (test_support::captured_stderr(open_missing_card).find("ALSA lib") == std::string::npos) {
        ::dlclose(alsa);
        GTEST_SKIP() << "ALSA prints nothing here";
    }
    const ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
    const ScopedEnv device("AUDIODEV", "hw:77,0");  // SDL2's ALSA driver opens this one
    ASSERT_TRUE(MIX_Init());
    const std::string probing = test_support::captured_stderr([] {
        const SDL_AudioSpec spec{SDL_AUDIO_S16, 2, 44100};
        EXPECT_NE(MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec), nullptr);
    });
    EXPECT_EQ(probing.find("ALSA lib"), std::string::npos) << probing;
    EXPECT_NE(test_support::captured_stderr(open_missing_card).find("ALSA lib"), std::string::npos);
    MIX_Quit();
    ::dlclose(alsa);
}

// The caller's thread works on tracks and audio while the output's thread mixes and reads a
// streamed file all the time (a 1 MHz file at ratio 20 reads a window every few
// milliseconds): tracks and audio destroyed while a read of theirs is under way are freed
// after it, never under it. The sanitizer builds see any race or use after free.
TEST(MixerDevice, TracksAndAudioComeAndGoWhileTheirFileIsRead) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    const std::string fast = write_wav("fast.wav", 1000000, 1, ramp(400000, 0));
    const std::string slow = write_wav("slow.wav", 44100, 2, ramp(20000, 1));
    ASSERT_TRUE(MIX_Init());
    const SDL_AudioSpec spec{SDL_AUDIO_S16, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec);
    ASSERT_NE(mixer, nullptr) << SDL_GetError();
    std::vector<MIX_Track*> tracks;
    for (int i = 0; i < 4; ++i) tracks.push_back(MIX_CreateTrack(mixer));
    MIX_Audio* audio[2] = {MIX_LoadAudio(mixer, fast.c_str(), false),
                           MIX_LoadAudio(mixer, slow.c_str(), false)};
    ASSERT_NE(audio[0], nullptr) << SDL_GetError();
    ASSERT_NE(audio[1], nullptr) << SDL_GetError();
    const SDL_PropertiesID loop = SDL_CreateProperties();
    SDL_SetNumberProperty(loop, MIX_PROP_PLAY_LOOPS_NUMBER, -1);
    std::uint32_t seed = 99u;
    const int operations = std::getenv("YOX_LONG_TESTS") ? 200000 : 4000;
    for (int k = 0; k < operations; ++k) {
        seed = seed * 1664525u + 1013904223u;
        MIX_Track*& t = tracks[(seed >> 8) % tracks.size()];
        const int which = static_cast<int>((seed >> 12) % 2);
        switch ((seed >> 16) % 7) {
            case 0:
                MIX_SetTrackAudio(t, audio[which]);
                MIX_SetTrackFrequencyRatio(t, which == 0 ? 20.0f : 1.0f);
                MIX_PlayTrack(t, loop);
                break;
            case 1:
                MIX_StopTrack(t, (seed >> 20) % 2000);
                break;
            case 2:
                MIX_DestroyTrack(t);
                t = MIX_CreateTrack(mixer);
                break;
            case 3:
                MIX_DestroyAudio(audio[which]);
                audio[which] =
                    MIX_LoadAudio(mixer, which == 0 ? fast.c_str() : slow.c_str(), false);
                ASSERT_NE(audio[which], nullptr) << SDL_GetError();
                break;
            case 4:
                MIX_SetTrackAudio(t, nullptr);
                break;
            case 5:
                MIX_PlayTrack(t, loop);
                break;
            default:
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                break;
        }
    }
    SDL_DestroyProperties(loop);
    MIX_DestroyAudio(audio[0]);
    MIX_DestroyAudio(audio[1]);
    MIX_Quit();
}

}  // namespace
