// The reference: the same 32 filtered voices (without pitch change) and music mixed by
// Debian's SDL2_mixer. SDL2_mixer mixes only inside a device callback, so it plays to SDL's
// disk driver writing to /dev/null with no pacing delay, and the cost is the CPU time of
// SDL's audio thread, read inside its post-mix call: other work on a busy machine does not
// count, as it did with wall-clock gaps between calls.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <time.h>  // CLOCK_THREAD_CPUTIME_ID

namespace mixer_bench {
constexpr int voice_count = 32;
constexpr int rate = 44100;
std::string effect_wav(int i);
std::string music_wav(int seconds = 2);
float voice_cutoff(int i);
float voice_pan(int i);
}  // namespace mixer_bench

namespace {

using namespace mixer_bench;

struct LowPass {
    float a = 0.0f;
    float history[2] = {};
};

// The same one-pole low-pass, on the S16 stereo blocks SDL2_mixer hands its effects.
void SDLCALL low_pass(int, void* stream, int len, void* udata) {
    auto* f = static_cast<LowPass*>(udata);
    auto* pcm = static_cast<Sint16*>(stream);
    const int samples = len / 2;
    for (int i = 0; i + 1 < samples; i += 2)
        for (int c = 0; c < 2; ++c) {
            f->history[c] += (static_cast<float>(pcm[i + c]) - f->history[c]) * f->a;
            pcm[i + c] = static_cast<Sint16>(f->history[c]);
        }
}

struct Progress {
    std::mutex lock;
    long long bytes = 0;
    long long cpu_ns = 0;  // of the audio thread, after its latest block
};
Progress progress;

long long thread_cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void SDLCALL count_mixed(void*, Uint8*, int len) {
    const long long cpu = thread_cpu_ns();
    std::lock_guard guard(progress.lock);
    progress.bytes += len;
    progress.cpu_ns = cpu;
}

std::pair<long long, long long> snapshot() {
    std::lock_guard guard(progress.lock);
    return {progress.bytes, progress.cpu_ns};
}

void BM_SDL2MixerOneSecond(benchmark::State& state) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(rate, AUDIO_S16LSB, 2, 1024) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    Mix_AllocateChannels(voice_count);
    std::vector<std::string> images;
    std::vector<Mix_Chunk*> chunks;
    std::vector<LowPass> filters(voice_count);
    for (int i = 0; i < voice_count; ++i) {
        images.push_back(effect_wav(i));
        chunks.push_back(Mix_LoadWAV_RW(
            SDL_RWFromConstMem(images.back().data(), static_cast<int>(images.back().size())), 1));
        const float p = voice_pan(i);
        Mix_SetPanning(i, static_cast<Uint8>(255.0f * std::sqrt((1 - p) / 2)),
                       static_cast<Uint8>(255.0f * std::sqrt((1 + p) / 2)));
        filters[static_cast<size_t>(i)].a =
            1.0f - std::exp(-2.0f * static_cast<float>(M_PI) * voice_cutoff(i) / rate);
        if (state.range(0))
            Mix_RegisterEffect(i, low_pass, nullptr, &filters[static_cast<size_t>(i)]);
        Mix_Volume(i, MIX_MAX_VOLUME / 10);
        Mix_PlayChannel(i, chunks.back(), -1);
    }
    const std::string song = music_wav();
    Mix_Music* music =
        Mix_LoadMUS_RW(SDL_RWFromConstMem(song.data(), static_cast<int>(song.size())), 1);
    if (!music) state.SkipWithError(Mix_GetError());
    Mix_VolumeMusic(MIX_MAX_VOLUME / 2);
    Mix_PlayMusic(music, -1);
    // The previous run's audio thread is gone: its count and its CPU time are not this one's.
    {
        std::lock_guard guard(progress.lock);
        progress.bytes = 0;
        progress.cpu_ns = 0;
    }
    Mix_SetPostMix(count_mixed, nullptr);

    constexpr long long second = rate * 2 * 2;
    while (snapshot().first == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    double seconds = 0.0;
    for (auto _ : state) {
        const auto [bytes0, t0] = snapshot();
        auto [bytes1, t1] = snapshot();
        while (bytes1 - bytes0 < second) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::tie(bytes1, t1) = snapshot();
        }
        // Scaled to exactly one second of audio.
        const double elapsed = static_cast<double>(t1 - t0) / 1e9 * static_cast<double>(second) /
                               static_cast<double>(bytes1 - bytes0);
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    state.counters["fraction_of_real_time"] = seconds / static_cast<double>(state.iterations());
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

// Argument: 1 with the low-pass effect on every channel, 0 without.
BENCHMARK(BM_SDL2MixerOneSecond)
    ->ArgName("filtered")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
