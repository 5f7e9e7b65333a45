// One second of game audio (32 filtered mono voices and stereo music) mixed by our mixer.
// bench_mixer_sdl2.cpp, linked into the same program, mixes the same sounds with SDL2_mixer.
#include "platform/sdl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <time.h>  // CLOCK_THREAD_CPUTIME_ID
#include <unistd.h>

using namespace sdl3;

namespace mixer_bench {

constexpr int voice_count = 32;
constexpr int rate = 44100;

// A 16-bit PCM WAV image of the given interleaved samples.
std::string wav_image(int channels, const std::vector<std::int16_t>& samples) {
    std::string s;
    const auto u32 = [&s](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&s](std::uint16_t v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    s += "RIFF";
    u32(36 + bytes);
    s += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(rate);
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    s += "data";
    u32(bytes);
    for (std::int16_t v : samples) u16(static_cast<std::uint16_t>(v));
    return s;
}

// Voice i's effect: a quarter second of a tone with some noise, mono.
std::string effect_wav(int i) {
    std::vector<std::int16_t> v(rate / 4);
    std::uint32_t seed = 12345u + static_cast<std::uint32_t>(i);
    for (size_t k = 0; k < v.size(); ++k) {
        seed = seed * 1664525u + 1013904223u;
        const double tone =
            std::sin(2.0 * M_PI * (220.0 + 40.0 * i) * static_cast<double>(k) / rate);
        v[k] = static_cast<std::int16_t>(12000.0 * tone + static_cast<double>(seed >> 20) - 2048.0);
    }
    return wav_image(1, v);
}

// Stereo music, two seconds unless told.
std::string music_wav(int seconds = 2) {
    std::vector<std::int16_t> v(static_cast<size_t>(rate) * 2 * static_cast<size_t>(seconds));
    for (size_t k = 0; k < v.size() / 2; ++k) {
        const double t = static_cast<double>(k) / rate;
        v[2 * k] = static_cast<std::int16_t>(9000.0 * std::sin(2.0 * M_PI * 110.0 * t));
        v[2 * k + 1] = static_cast<std::int16_t>(9000.0 * std::sin(2.0 * M_PI * 165.0 * t));
    }
    return wav_image(2, v);
}

float voice_cutoff(int i) { return 800.0f + 400.0f * static_cast<float>(i); }
float voice_pan(int i) { return -1.0f + 2.0f * static_cast<float>(i) / (voice_count - 1); }

}  // namespace mixer_bench

namespace {

using namespace mixer_bench;

// The sound module's filter: a one-pole low-pass per channel. The history is kept in locals
// over the block, since pcm may alias it and the compiler would otherwise reload it per sample.
struct LowPass {
    float cutoff = 1000.0f;
    float history[8] = {};
};

void low_pass(void* userdata, MIX_Track*, const SDL_AudioSpec* spec, float* pcm, int samples) {
    auto* f = static_cast<LowPass*>(userdata);
    const int channels = spec->channels;
    if (channels < 1 || channels > 8 || samples < channels) return;
    const float a = 1.0f - std::exp(-2.0f * static_cast<float>(M_PI) * f->cutoff /
                                    static_cast<float>(spec->freq));
    float h[8];
    for (int c = 0; c < channels; ++c) h[c] = f->history[c];
    const int frames = samples / channels;
    if (channels == 2) {
        float l = h[0], r = h[1];
        for (int i = 0; i < frames; ++i) {
            l += (pcm[2 * i] - l) * a;
            r += (pcm[2 * i + 1] - r) * a;
            pcm[2 * i] = l;
            pcm[2 * i + 1] = r;
        }
        h[0] = l;
        h[1] = r;
    } else {
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) {
                h[c] += (pcm[i * channels + c] - h[c]) * a;
                pcm[i * channels + c] = h[c];
            }
    }
    for (int c = 0; c < channels; ++c) f->history[c] = h[c];
}

// CPU time of the calling thread.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_MixOneSecond(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("yox_bench_mixer_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto write = [&dir](const std::string& name, const std::string& bytes) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    };

    MIX_Init();
    const SDL_AudioSpec spec{SDL_AUDIO_S16, 2, rate};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    if (!mixer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::vector<LowPass> filters(voice_count);
    const SDL_PropertiesID loop = SDL_CreateProperties();
    SDL_SetNumberProperty(loop, MIX_PROP_PLAY_LOOPS_NUMBER, -1);
    for (int i = 0; i < voice_count; ++i) {
        MIX_Track* track = MIX_CreateTrack(mixer);
        MIX_Audio* audio = MIX_LoadAudio(
            mixer, write("effect" + std::to_string(i) + ".wav", effect_wav(i)).c_str(), true);
        MIX_SetTrackAudio(track, audio);
        MIX_DestroyAudio(audio);
        const float p = voice_pan(i);
        const MIX_StereoGains gains{std::sqrt((1 - p) / 2), std::sqrt((1 + p) / 2)};
        MIX_SetTrackStereo(track, &gains);
        MIX_SetTrackGain(track, 0.1f);
        MIX_SetTrackFrequencyRatio(track, 0.5f + 1.5f * static_cast<float>(i) / (voice_count - 1));
        filters[static_cast<size_t>(i)].cutoff = voice_cutoff(i);
        if (state.range(0))
            MIX_SetTrackCookedCallback(track, low_pass, &filters[static_cast<size_t>(i)]);
        MIX_PlayTrack(track, loop);
    }
    MIX_Track* music = MIX_CreateTrack(mixer);
    // The game streams its music; the file stays open after the folder is removed below.
    MIX_Audio* song =
        MIX_LoadAudio(mixer, write("music.wav", music_wav()).c_str(), state.range(1) == 0);
    MIX_SetTrackAudio(music, song);
    MIX_DestroyAudio(song);
    MIX_SetTrackGain(music, 0.5f);
    MIX_PlayTrack(music, loop);
    SDL_DestroyProperties(loop);
    fs::remove_all(dir);

    std::vector<std::int16_t> out(static_cast<size_t>(rate) * 2);
    const int bytes = static_cast<int>(out.size() * sizeof(std::int16_t));
    // Timed by the mixing thread's CPU time, as the SDL2_mixer reference is.
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = thread_seconds();
        if (MIX_Generate(mixer, out.data(), bytes) != bytes) state.SkipWithError(SDL_GetError());
        benchmark::DoNotOptimize(out.data());
        const double elapsed = thread_seconds() - start;
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    // Each iteration is one second of audio.
    state.counters["fraction_of_real_time"] = seconds / static_cast<double>(state.iterations());
    MIX_Quit();
}

// The music alone, streamed from its file and decoded at load, one second of each in turn
// per iteration: the CPU the mixing thread spends on each, and their ratio in the same run.
// The argument is the frequency ratio. The music is a minute long, as the game's is at least:
// a short loop decoded whole would sit in the processor's cache, which the game's never does.
void BM_MusicStreamedOverPredecoded(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path path =
        fs::temp_directory_path() / ("yox_bench_music_" + std::to_string(::getpid()) + ".wav");
    std::ofstream(path, std::ios::binary) << music_wav(64);
    MIX_Init();
    const SDL_AudioSpec spec{SDL_AUDIO_S16, 2, rate};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    const SDL_PropertiesID loop = SDL_CreateProperties();
    SDL_SetNumberProperty(loop, MIX_PROP_PLAY_LOOPS_NUMBER, -1);
    MIX_Track* tracks[2];
    for (int k = 0; k < 2; ++k) {
        tracks[k] = MIX_CreateTrack(mixer);
        MIX_Audio* song = MIX_LoadAudio(mixer, path.string().c_str(), k == 0);
        MIX_SetTrackAudio(tracks[k], song);
        MIX_DestroyAudio(song);
        MIX_SetTrackGain(tracks[k], 0.5f);
        MIX_SetTrackFrequencyRatio(tracks[k], static_cast<float>(state.range(0)) / 100.0f);
        MIX_PlayTrack(tracks[k], loop);
        MIX_PauseTrack(tracks[k]);
    }
    SDL_DestroyProperties(loop);
    fs::remove(path);
    std::vector<std::int16_t> out(static_cast<size_t>(rate) * 2);
    const int bytes = static_cast<int>(out.size() * sizeof(std::int16_t));
    double seconds[2] = {0.0, 0.0};
    // In device-sized blocks, as the music is mixed in the game.
    const auto mix_second = [&] {
        for (int at = 0; at < bytes; at += 4096)
            MIX_Generate(mixer, reinterpret_cast<Uint8*>(out.data()) + at,
                         std::min(4096, bytes - at));
    };
    for (auto _ : state) {
        double iteration = 0.0;
        for (int k = 0; k < 2; ++k) {
            MIX_ResumeTrack(tracks[k]);
            const double start = thread_seconds();
            mix_second();
            const double elapsed = thread_seconds() - start;
            seconds[k] += elapsed;
            iteration += elapsed;
            MIX_PauseTrack(tracks[k]);
        }
        state.SetIterationTime(iteration);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["predecoded_ms"] = 1000.0 * seconds[0] / n;
    state.counters["streamed_ms"] = 1000.0 * seconds[1] / n;
    state.counters["streamed_over_predecoded"] = seconds[1] / seconds[0];
    MIX_Quit();
}

}  // namespace

// Arguments: the frequency ratio × 100.
BENCHMARK(BM_MusicStreamedOverPredecoded)
    ->ArgName("ratio_percent")
    ->Arg(100)
    ->Arg(150)
    ->Arg(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Arguments: 1 with the low-pass callback on every voice, 0 without; 1 with the music
// streamed from its file, as the game plays it, 0 with it decoded at load.
BENCHMARK(BM_MixOneSecond)
    ->ArgNames({"filtered", "streamed_music"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
