// WAV files of any bytes through the mixer's loader, and what loads played for a few blocks.
// Protects against: reads past the file or the decoded samples (a data size larger than the
// file, a chunk running past the end, odd channel counts), integer overflow in sizes and
// frame counts, huge allocations that a small file's header claims, sample rates of 0 or
// absurd ones reaching the resampler, leaks on the error paths, and samples that mix to
// anything outside [-1, 1].
#include "fuzz/support.h"
#include "platform/sdl.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace sdl3;

namespace {

constexpr int block_frames = 1024;
constexpr int blocks = 4;

// Plays the audio twice over (so the loop seam is crossed) and checks every output sample.
void play(MIX_Audio* audio) {
    const SDL_AudioSpec spec{SDL_AUDIO_F32, 2, 48000};
    MIX_Mixer* mixer = MIX_CreateMixer(&spec);
    FUZZ_CHECK(mixer);
    MIX_Track* track = MIX_CreateTrack(mixer);
    FUZZ_CHECK(track && MIX_SetTrackAudio(track, audio));
    const SDL_PropertiesID options = SDL_CreateProperties();
    FUZZ_CHECK(options && SDL_SetNumberProperty(options, MIX_PROP_PLAY_LOOPS_NUMBER, 1));
    FUZZ_CHECK(MIX_PlayTrack(track, options));
    SDL_DestroyProperties(options);
    // The track holds the audio from here on; destroying the mixer frees it.
    MIX_DestroyAudio(audio);
    static float out[block_frames * 2];
    for (int i = 0; i < blocks; ++i) {
        FUZZ_CHECK(MIX_Generate(mixer, out, sizeof out) == static_cast<int>(sizeof out));
        for (const float sample : out) FUZZ_CHECK(sample >= -1.0f && sample <= 1.0f);
    }
    MIX_DestroyMixer(mixer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool initialized = MIX_Init();
    FUZZ_CHECK(initialized);
    MIX_Audio* audio = MIX_LoadAudio(nullptr, fuzz::write_temp_file(data, size), true);
    if (audio) play(audio);
    return 0;
}
