// The subset of SDL3_mixer the sound module is written against: a mixer of our own that
// plays reference-counted audio on tracks, on SDL2's audio device. Included by sdl.h.
#pragma once

#include "platform/sdl.h"

namespace sdl3 {

using SDL_AudioDeviceID = Uint32;
inline constexpr SDL_AudioDeviceID SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK = 0xFFFFFFFFu;

enum SDL_AudioFormat : Uint32 {
    SDL_AUDIO_UNKNOWN = 0x0000u,
    SDL_AUDIO_U8 = 0x0008u,
    SDL_AUDIO_S8 = 0x8008u,
    SDL_AUDIO_S16LE = 0x8010u,
    SDL_AUDIO_S32LE = 0x8020u,
    SDL_AUDIO_F32LE = 0x8120u,
    SDL_AUDIO_S16 = SDL_AUDIO_S16LE,
    SDL_AUDIO_F32 = SDL_AUDIO_F32LE,
};

struct SDL_AudioSpec {
    SDL_AudioFormat format;
    int channels;
    int freq;
};

struct MIX_Mixer;
struct MIX_Audio;
struct MIX_Track;

struct MIX_StereoGains {
    float left, right;
};
// Listener at the origin: x right, y up, z back.
struct MIX_Point3D {
    float x, y, z;
};

// Called on the audio thread for each mixed block of a playing track; pcm holds
// `samples` floats (frames × spec->channels) that may be changed in place.
using MIX_TrackMixCallback = void (*)(void* userdata, MIX_Track* track, const SDL_AudioSpec* spec,
                                      float* pcm, int samples);

inline constexpr const char* MIX_PROP_PLAY_LOOPS_NUMBER = "SDL_mixer.play.loops";
inline constexpr const char* MIX_PROP_PLAY_FADE_IN_MILLISECONDS_NUMBER =
    "SDL_mixer.play.fade_in_milliseconds";

// SDL's audio driver in use, or null when none runs (as with a mixer on the silent output
// that MIX_CreateMixerDevice falls back to when no device opens).
const char* SDL_GetCurrentAudioDriver();

bool MIX_Init();
void MIX_Quit();
// Without a device that opens, the mixer plays to a silent output at the device's pace.
MIX_Mixer* MIX_CreateMixerDevice(SDL_AudioDeviceID device, const SDL_AudioSpec* spec);
// A mixer without a device: output is pulled with MIX_Generate.
MIX_Mixer* MIX_CreateMixer(const SDL_AudioSpec* spec);
void MIX_DestroyMixer(MIX_Mixer* mixer);
bool MIX_GetMixerFormat(MIX_Mixer* mixer, SDL_AudioSpec* spec);
// Mixes into buffer (bytes in the mixer's format); returns the bytes written or -1.
int MIX_Generate(MIX_Mixer* mixer, void* buffer, int buflen);
bool MIX_SetMixerGain(MIX_Mixer* mixer, float gain);
float MIX_GetMixerGain(MIX_Mixer* mixer);

MIX_Audio* MIX_LoadAudio(MIX_Mixer* mixer, const char* path, bool predecode);
void MIX_DestroyAudio(MIX_Audio* audio);

MIX_Track* MIX_CreateTrack(MIX_Mixer* mixer);
void MIX_DestroyTrack(MIX_Track* track);
bool MIX_SetTrackAudio(MIX_Track* track, MIX_Audio* audio);
bool MIX_PlayTrack(MIX_Track* track, SDL_PropertiesID options);
bool MIX_StopTrack(MIX_Track* track, Sint64 fade_out_frames);
bool MIX_PauseTrack(MIX_Track* track);
bool MIX_ResumeTrack(MIX_Track* track);
bool MIX_TrackPlaying(MIX_Track* track);
bool MIX_TrackPaused(MIX_Track* track);
Sint64 MIX_TrackMSToFrames(MIX_Track* track, Sint64 ms);
bool MIX_SetTrackGain(MIX_Track* track, float gain);
float MIX_GetTrackGain(MIX_Track* track);
bool MIX_SetTrackStereo(MIX_Track* track, const MIX_StereoGains* gains);
bool MIX_SetTrack3DPosition(MIX_Track* track, const MIX_Point3D* position);
bool MIX_SetTrackFrequencyRatio(MIX_Track* track, float ratio);
float MIX_GetTrackFrequencyRatio(MIX_Track* track);
bool MIX_SetTrackCookedCallback(MIX_Track* track, MIX_TrackMixCallback callback, void* userdata);

}  // namespace sdl3
