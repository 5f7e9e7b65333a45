// WAV files of any bytes through the mixer's loaders, decoded whole and streamed, and what
// loads played for a few blocks. Protects against: reads past the file or the decoded samples
// (a data size larger than the file, a chunk running past the end, odd channel counts),
// integer overflow in sizes and frame counts, huge allocations that a small file's header
// claims, sample rates of 0 or absurd ones reaching the resampler, leaks on the error paths,
// samples that mix to anything outside [-1, 1], and a streamed file that loads or sounds
// otherwise than the same file decoded whole (the stream's own header probe and windows).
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

// Mixes a few blocks of both and checks every output sample: within [-1, 1], and the streamed
// the same as the decoded.
void generate(MIX_Mixer* whole, MIX_Mixer* streamed) {
    static float out[2][block_frames * 2];
    for (int i = 0; i < blocks; ++i) {
        FUZZ_CHECK(MIX_Generate(whole, out[0], sizeof out[0]) == static_cast<int>(sizeof out[0]));
        FUZZ_CHECK(MIX_Generate(streamed, out[1], sizeof out[1]) ==
                   static_cast<int>(sizeof out[1]));
        for (std::size_t n = 0; n < std::size(out[0]); ++n) {
            FUZZ_CHECK(out[0][n] >= -1.0f && out[0][n] <= 1.0f);
            FUZZ_CHECK(out[1][n] == out[0][n]);
        }
    }
}

void play(MIX_Audio* whole, MIX_Audio* streamed) {
    MIX_Mixer* mixers[std::size(playbacks)][2];
    for (std::size_t i = 0; i < std::size(playbacks); ++i) {
        mixers[i][0] = start(whole, playbacks[i]);
        mixers[i][1] = start(streamed, playbacks[i]);
    }
    // The tracks hold the audio from here on; destroying the last mixer frees it.
    MIX_DestroyAudio(whole);
    MIX_DestroyAudio(streamed);
    for (auto& pair : mixers) {
        generate(pair[0], pair[1]);
        MIX_DestroyMixer(pair[0]);
        MIX_DestroyMixer(pair[1]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool initialized = MIX_Init();
    FUZZ_CHECK(initialized);
    const char* path = fuzz::write_temp_file(data, size);
    MIX_Audio* whole = MIX_LoadAudio(nullptr, path, true);
    MIX_Audio* streamed = MIX_LoadAudio(nullptr, path, false);
    FUZZ_CHECK((whole != nullptr) == (streamed != nullptr));
    if (whole) play(whole, streamed);
    return 0;
}
