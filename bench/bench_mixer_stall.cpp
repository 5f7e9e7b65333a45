// How long the game's thread waits in the mixer's calls while the music streams from a slow
// disk: every pread of this program is slowed by 100 ms (a cold disk, a network home folder),
// against the same play with reads at full speed, in the same run. A device of SDL's dummy
// driver plays 32 voices and streamed music in real time; each 60 Hz step the game's thread
// makes the calls a step of the engine makes (about 65), each one timed. The argument is the
// seconds of play for each of the two runs. Linked into bench_mixer, whose sounds it plays;
// the slowing is off for the other benchmarks.
#include "platform/sdl.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <sys/syscall.h>  // SYS_pread64: the interposer reads through the kernel itself
#include <unistd.h>

namespace {

std::atomic<bool> slow_reads{false};
std::atomic<long long> reads{0};

}  // namespace

// Every pread of the program comes here, the mixer's streamed reads included.
extern "C" ssize_t pread(int fd, void* buffer, size_t bytes, off_t offset) {
    ++reads;
    if (slow_reads) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return static_cast<ssize_t>(::syscall(SYS_pread64, fd, buffer, bytes, offset));
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t bytes, off_t offset) {
    return pread(fd, buffer, bytes, offset);
}

namespace mixer_bench {
std::string effect_wav(int i);
std::string music_wav(int seconds);
}  // namespace mixer_bench

namespace {

using namespace sdl3;
using Clock = std::chrono::steady_clock;

struct Waits {
    double worst_ms = 0.0;
    double mean_ms = 0.0;
    long long calls = 0;
};

// Plays for `seconds` and times every call of the game's thread.
Waits play(double seconds) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("yox_bench_stall_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string music = (dir / "music.wav").string();
    const std::string effect = (dir / "effect.wav").string();
    std::ofstream(music, std::ios::binary) << mixer_bench::music_wav(72);  // as long as the game's
    std::ofstream(effect, std::ios::binary) << mixer_bench::effect_wav(0);

    MIX_Init();
    const SDL_AudioSpec spec{SDL_AUDIO_S16, 2, 44100};
    MIX_Mixer* mixer = MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec);
    std::vector<MIX_Track*> voices;
    for (int i = 0; i < 32; ++i) voices.push_back(MIX_CreateTrack(mixer));
    MIX_Track* music_track = MIX_CreateTrack(mixer);
    MIX_Audio* song = MIX_LoadAudio(mixer, music.c_str(), false);
    MIX_Audio* shot = MIX_LoadAudio(mixer, effect.c_str(), true);
    const SDL_PropertiesID loop = SDL_CreateProperties();
    SDL_SetNumberProperty(loop, MIX_PROP_PLAY_LOOPS_NUMBER, -1);
    MIX_SetTrackAudio(music_track, song);
    MIX_PlayTrack(music_track, loop);
    fs::remove_all(dir);

    Waits waits;
    double total = 0.0;
    const auto timed = [&](auto&& call) {
        const auto start = Clock::now();
        call();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        waits.worst_ms = std::max(waits.worst_ms, ms);
        total += ms;
        ++waits.calls;
    };
    const auto step = std::chrono::microseconds(16667);
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto due = Clock::now();
    for (int n = 0; Clock::now() < end; ++n) {
        // A step of the engine: each busy voice re-applied, the music's gain, a new sound now
        // and then, and every few seconds the music started over (a new scene).
        for (MIX_Track* voice : voices) {
            bool busy = false;
            timed([&] { busy = MIX_TrackPlaying(voice); });
            if (busy)
                timed(
                    [&] { MIX_SetTrackGain(voice, 0.5f + 0.001f * static_cast<float>(n % 100)); });
        }
        timed([&] { MIX_SetTrackGain(music_track, 0.5f); });
        if (n % 6 == 0) {
            MIX_Track* voice = voices[static_cast<size_t>(n / 6) % voices.size()];
            timed([&] { MIX_SetTrackAudio(voice, shot); });
            timed([&] { MIX_PlayTrack(voice, 0); });
        }
        if (n % 600 == 599) timed([&] { MIX_PlayTrack(music_track, loop); });
        due += step;
        std::this_thread::sleep_until(due);
    }
    SDL_DestroyProperties(loop);
    MIX_DestroyAudio(song);
    MIX_DestroyAudio(shot);
    MIX_Quit();
    waits.mean_ms = total / static_cast<double>(std::max<long long>(1, waits.calls));
    return waits;
}

void BM_MainThreadWaitWithSlowReads(benchmark::State& state) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto seconds = static_cast<double>(state.range(0));
    Waits plain, slow;
    long long slow_reads_made = 0;
    for (auto _ : state) {
        slow_reads = false;
        plain = play(seconds);
        slow_reads = true;
        const long long before = reads;
        slow = play(seconds);
        slow_reads_made = reads - before;
        slow_reads = false;
    }
    state.counters["worst_wait_ms_slow_reads"] = slow.worst_ms;
    state.counters["worst_wait_ms_plain"] = plain.worst_ms;
    state.counters["worst_slow_over_plain"] = slow.worst_ms / plain.worst_ms;
    state.counters["mean_wait_us_slow_reads"] = 1000.0 * slow.mean_ms;
    state.counters["mean_wait_us_plain"] = 1000.0 * plain.mean_ms;
    state.counters["calls"] = static_cast<double>(slow.calls);
    state.counters["slow_reads"] = static_cast<double>(slow_reads_made);
}

}  // namespace

BENCHMARK(BM_MainThreadWaitWithSlowReads)
    ->ArgName("seconds")
    ->Arg(60)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
