// WAV files of any bytes through the mixer's loader, and what loads played for a few blocks.
// Protects against: reads past the file or the decoded samples (a data size larger than the
// file, a chunk running past the end, odd channel counts), integer overflow in sizes and
// frame counts, huge allocations that a small file's header claims, sample rates of 0 or
// absurd ones reaching the resampler, leaks on the error paths, and samples that mix to
// anything outside [-1, 1].
#include "fuzz/support.h"
#include "platform/sdl.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

using namespace sdl3;

namespace {

constexpr int block_frames = 1024;
constexpr int blocks = 4;

// How the decoded samples are walked: at the file's pace, looping once so the seam is crossed,
// and at the largest pitch into a slow mixer, looping forever, for the longest strides.
struct Playback {
    SDL_AudioSpec spec;
    float ratio;
    Sint64 loops;
};
constexpr Playback playbacks[] = {
    {{SDL_AUDIO_F32, 2, 48000}, 1.0f, 1},
    {{SDL_AUDIO_F32, 1, 8000}, 100.0f, -1},
};

MIX_Mixer* start(MIX_Audio* audio, const Playback& playback) {
    MIX_Mixer* mixer = MIX_CreateMixer(&playback.spec);
    FUZZ_CHECK(mixer);
    MIX_Track* track = MIX_CreateTrack(mixer);
    FUZZ_CHECK(track && MIX_SetTrackAudio(track, audio));
    FUZZ_CHECK(MIX_SetTrackFrequencyRatio(track, playback.ratio));
    const SDL_PropertiesID options = SDL_CreateProperties();
    FUZZ_CHECK(options &&
               SDL_SetNumberProperty(options, MIX_PROP_PLAY_LOOPS_NUMBER, playback.loops));
    FUZZ_CHECK(MIX_PlayTrack(track, options));
    SDL_DestroyProperties(options);
    return mixer;
}

// Mixes a few blocks and checks every output sample.
void generate(MIX_Mixer* mixer) {
    static float out[block_frames * 2];
    for (int i = 0; i < blocks; ++i) {
        FUZZ_CHECK(MIX_Generate(mixer, out, sizeof out) == static_cast<int>(sizeof out));
        for (const float sample : out) FUZZ_CHECK(sample >= -1.0f && sample <= 1.0f);
    }
}

void play(MIX_Audio* audio) {
    MIX_Mixer* mixers[std::size(playbacks)];
    for (std::size_t i = 0; i < std::size(playbacks); ++i) mixers[i] = start(audio, playbacks[i]);
    // The tracks hold the audio from here on; destroying the last mixer frees it.
    MIX_DestroyAudio(audio);
    for (MIX_Mixer* mixer : mixers) {
        generate(mixer);
        MIX_DestroyMixer(mixer);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool initialized = MIX_Init();
    FUZZ_CHECK(initialized);
    MIX_Audio* audio = MIX_LoadAudio(nullptr, fuzz::write_temp_file(data, size), true);
    if (audio) play(audio);
    return 0;
}
