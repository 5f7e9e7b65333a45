// Sound effects on a pool of 32 voices with priorities, buses, ducking, stereo and
// positional placement and a per-voice low-pass filter; and one music track.
#pragma once

#include "engine/types.h"
#include "platform/sdl.h"

#include <cstdint>
#include <memory>

namespace yox::sound {

enum class Bus : std::uint8_t { SFX = 0, MUSIC = 1, AUX1 = 2, AUX2 = 3, AUX3 = 4, COUNT = 5 };

enum class AttenuationModel : std::uint8_t { LINEAR = 0, INVERSE = 1, INVERSE_SQUARE = 2 };

enum class SpatialMode : std::uint8_t { STEREO = 0, POSITIONAL_3D = 1 };

struct Attenuation {
    float min_distance = 100.0f;
    float max_distance = 1000.0f;
    AttenuationModel model = AttenuationModel::INVERSE;
};

struct PlayOptions {
    float volume = 1.0f;
    float pan = 0.0f;
    bool loop = false;
    float pitch = 1.0f;
    float pitch_variance = 0.0f;
    float volume_variance = 0.0f;
    Bus bus = Bus::SFX;
    int priority = 0;
    float fade_in = 0.0f;  // seconds
    Attenuation attenuation{};
};

// Names one start of one voice; does nothing once the voice is reused or has stopped.
struct SoundHandle {
    int index = -1;
    std::uint32_t generation = 0;

    SoundHandle() = default;
    SoundHandle(int index, unsigned generation) : index(index), generation(generation) {}

    bool is_playing() const;
    void stop(float fade_out = 0.0f) const;
    void pause() const;
    void resume() const;
    void set_volume(float volume) const;
    void set_pitch(float pitch) const;
    void set_pan(float pan) const;
    void set_position(Vec2<float> position) const;
    void set_velocity(Vec2<float> velocity) const;
    void set_occlusion(float occlusion) const;
    void set_attenuation(Attenuation attenuation) const;
};

SoundHandle play(const std::shared_ptr<MIX_Audio>& audio, const PlayOptions& options);
SoundHandle play(const std::shared_ptr<MIX_Audio>& audio, float volume = 1.0f, float pan = 0.0f,
                 bool loop = false);
// Placed by a horizontal screen position: full level on screen, fading out over one more
// screen width beyond either edge.
SoundHandle play_at(const std::shared_ptr<MIX_Audio>& audio, float x, const PlayOptions& options);
SoundHandle play_at(const std::shared_ptr<MIX_Audio>& audio, float x, float volume = 1.0f);
SoundHandle play_positional(const std::shared_ptr<MIX_Audio>& audio, const Vec2<float>& position,
                            const PlayOptions& options);

void set_listener(const Vec2<float>& position, const Vec2<float>& velocity);
Vec2<float> get_listener();
void set_spatial_mode(SpatialMode mode);
void set_doppler(float factor, float speed_of_sound);

MIX_Mixer* get_mixer();

void set_bus_volume(Bus bus, float volume);
float get_bus_volume(Bus bus);
// Lowers a bus to `level` for `hold` seconds, moving at 1/`ramp` per second.
void duck(Bus bus, float level, float hold, float ramp);
void set_master_volume(float volume);
float get_master_volume();
void set_sfx_volume(float volume);
float get_sfx_volume();
void set_music_volume(float volume);
float get_music_volume();

void play_music(const std::shared_ptr<MIX_Audio>& audio, float volume = 1.0f, float fade_in = 0.0f);
void stop_music(float fade_out = 0.0f);
void pause_music();
void resume_music();
bool is_music_playing();
bool is_music_paused();

}  // namespace yox::sound
