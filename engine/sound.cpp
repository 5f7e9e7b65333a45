/*
 * Plays sound effects on a fixed pool of SDL_mixer tracks, plus one looping music track. A play
 * call checks its input and picks a voice with choose_voice. start then resets that voice and
 * calls apply. apply folds bus volume, duck level, distance, Doppler, pan or 3D direction and
 * occlusion into a gain, a frequency ratio and a filter cutoff, and sends each one only when it
 * changed. _update runs every step: it advances the ducks by the elapsed time, re-applies every
 * busy voice and resends the music gain. _init must come before any play, and _shutdown drops
 * every track and counts a session.
 */
#include "engine/sound.h"

#include "engine/display.h"
#include "engine/internal.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/testing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>

namespace yox::sound {

namespace {

// Size of the pool; _init gives every slot its own track.
constexpr int voice_count = 32;
// Cutoff at or above which low_pass passes audio untouched; it is also the cutoff of a voice with
// no occlusion.
constexpr float filter_off = 20000.0f;

// One pool slot: what the game asked for, plus sent_* copies of what was last handed to the track,
// so apply can skip sends that would change nothing.
struct Voice {
    MIX_Track* track = nullptr;
    // Bumped by each start, so a handle carrying an older generation no longer reaches this voice.
    std::uint32_t generation = 0;
    bool positional = false;
    Vec2<float> position{};
    Vec2<float> velocity{};
    Attenuation attenuation{};
    float volume = 1.0f;
    float pan = 0.0f;
    float pitch = 1.0f;
    float occlusion = 0.0f;
    Bus bus = Bus::SFX;
    // A busy voice can be taken only by a request whose priority is at least this.
    int priority = 0;
    // The clamped gain from the last apply; choose_voice uses it to take the quietest voice among
    // equal priorities.
    float gain = 0.0f;
    int spatial_state = 0;  // 0 nothing sent yet, 1 stereo gains, 2 a 3D position
    float sent_x = 0.0f;
    float sent_z = 0.0f;
    // -1 lies below any clamped gain, so the first apply after a reset always sends; sent_ratio
    // works the same way, since ratios are clamped to at least 0.01.
    float sent_gain = -1.0f;
    float sent_ratio = -1.0f;
    // Its address goes to the audio-thread callback in _init, which works because the voices array
    // is static and never moves.
    detail::FilterState filter;
};

// current moves toward target by dt/ramp per update; while timer is positive the target holds, and
// once the timer runs out the target goes back to 1.
struct Duck {
    float current = 1.0f;
    float target = 1.0f;
    float timer = 0.0f;
    float ramp = 0.2f;
};

constexpr std::size_t bus_count = static_cast<std::size_t>(Bus::COUNT);

std::array<Voice, voice_count> voices;

Vec2<float> listener_position;
Vec2<float> listener_velocity;
SpatialMode spatial_mode = SpatialMode::STEREO;
float doppler_factor = 1.0f;
// World units per second; Doppler compares velocities against it.
float speed_of_sound = 3000.0f;

MIX_Mixer* mixer = nullptr;
MIX_Track* music_track = nullptr;
// Counts shutdowns; _get_session reports it.
int session = 0;
std::uint64_t last_update_ns = 0;
std::array<Duck, bus_count> ducks;
// One entry per Bus value below COUNT.
std::array<float, bus_count> bus_volume = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
float master_volume = 1.0f;
// The volume given to play_music; it is multiplied by the music bus volume and the music duck.
float music_base_volume = 1.0f;
float music_sent_gain = -1.0f;

// Indexed like voices; tests read it through detail::voice_sent.
std::array<detail::Sent, voice_count> sent_log;

// Both written so that NaN takes the low end, as a value below the range would: a
// bad value must not reach the mixer, nor be re-sent every step as "changed".
float at_least(float v, float low) { return v > low ? v : low; }
// Example: clamp_to(NaN, 0, 1) gives 0, because NaN > 0 is false.
float clamp_to(float v, float low, float high) { return v > low ? (v < high ? v : high) : low; }
float clamp01(float v) { return clamp_to(v, 0.0f, 1.0f); }

// The index comes from pointer arithmetic, so voice must be an element of voices.
detail::Sent& sent_to(const Voice& voice) {
    return sent_log[static_cast<std::size_t>(&voice - voices.data())];
}

// Rejects COUNT and any value cast beyond it.
bool valid_bus(Bus bus) { return static_cast<std::size_t>(bus) < bus_count; }

// Seconds to whole milliseconds, in float as the callers' arithmetic is; NaN and
// out-of-range values are clamped before the conversion.
Sint64 to_milliseconds(float seconds) {
    const float ms = seconds * 1000.0f;
    // Example: 1.5 s gives 1500; 0.0004 s gives 0.4 ms, which truncates to 0; NaN and negatives
    // give 0.
    if (!(ms > 0.0f)) return 0;
    // Values at or above 9.2e18 are capped before the cast, so the conversion cannot overflow.
    return ms >= 9.2e18f ? INT64_MAX : static_cast<Sint64>(ms);
}

// A finished or stopped track is free; a slot with no track is never busy.
bool busy(const Voice& voice) {
    return voice.track && (MIX_TrackPlaying(voice.track) || MIX_TrackPaused(voice.track));
}

// Factor of the distance curve between the minimum and maximum distances.
float attenuation_factor(AttenuationModel model, float d, float m, float big_m) {
    switch (model) {
        case AttenuationModel::LINEAR:
            return 1.0f - (d - m) / (big_m - m);
        case AttenuationModel::INVERSE:
            return (m / d - m / big_m) / (1.0f - m / big_m);
        case AttenuationModel::INVERSE_SQUARE: {
            const float k = (m * m) / (big_m * big_m);
            return ((m * m) / (d * d) - k) / (1.0f - k);
        }
    }
    // Reached only for a model value outside the enum.
    return 1.0f;
}

// Gain of a positional source at distance d: 1 within the minimum, 0 at the maximum.
float distance_gain(const Attenuation& attenuation, float d) {
    // The floor keeps m above zero for the divisions in the curves.
    const float m = at_least(attenuation.min_distance, 0.001f);
    if (d <= m) return 1.0f;
    // Keeps the maximum just above the minimum, so big_m - m is never zero.
    const float big_m = at_least(attenuation.max_distance, m + 0.001f);
    if (d >= big_m) return 0.0f;
    return attenuation_factor(attenuation.model, d, m, big_m);
}

// Equal-power pan with p in [-1,1]: p=0 gives about 0.707 on each side, and p=1 gives 0 left and 1
// right; the squares always sum to 1.
void send_stereo(Voice& voice, float p) {
    // Skipped only when this same pan was already sent as stereo; after a 3D send the state is 2,
    // so the pan goes out again.
    if (voice.spatial_state == 1 && voice.sent_x == p) return;
    const MIX_StereoGains gains{std::sqrt((1.0f - p) / 2.0f), std::sqrt((1.0f + p) / 2.0f)};
    MIX_SetTrackStereo(voice.track, &gains);
    detail::Sent& sent = sent_to(voice);
    sent.stereo = gains;
    ++sent.stereo_sends;
    voice.spatial_state = 1;
    voice.sent_x = p;
    voice.sent_z = 0.0f;
}

void apply(Voice& voice) {
    const auto bus = static_cast<std::size_t>(voice.bus);
    // Per-voice gain before distance and occlusion: duck level, times bus volume, times the
    // voice's own volume.
    float g = ducks[bus].current * bus_volume[bus] * voice.volume;
    float r = voice.pitch;

    if (!voice.positional) {
        send_stereo(voice, clamp_to(voice.pan, -1.0f, 1.0f));
    } else {
        const float dx = voice.position.x - listener_position.x;
        const float dy = voice.position.y - listener_position.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Distance can only lower the gain, down to 0 at the maximum distance.
        g *= distance_gain(voice.attenuation, d);

        const float f = doppler_factor, c = speed_of_sound;
        // A factor or speed of 0 turns Doppler off, and a source on top of the listener has no
        // direction to measure along.
        if (f > 0.0f && c > 0.0f && d >= 0.001f) {
            // Unit vector from the source toward the listener; vl and vs are the listener's and
            // the source's speeds along it.
            const float ux = -dx / d, uy = -dy / d;
            // Clamping the speeds below c keeps c - vs positive. Example: c=3000, f=1, listener
            // still, source closing at 300: shift = 3000/2700 ≈ 1.11, so the pitch rises.
            const float limit = 0.99f * c;
            const float vl = std::clamp(f * (listener_velocity.x * ux + listener_velocity.y * uy),
                                        -limit, limit);
            const float vs =
                std::clamp(f * (voice.velocity.x * ux + voice.velocity.y * uy), -limit, limit);
            // A velocity that is not a number (std::clamp keeps it one), or an endless
            // speed of sound, shifts nothing.
            const float shift = (c - vl) / (c - vs);
            // The shift is held to one octave either way.
            if (!std::isnan(shift)) r *= clamp_to(shift, 0.5f, 2.0f);
        }

        // 3D mode sends only a unit direction in the x/z plane with y at 0; distance acts only
        // through the gain.
        if (spatial_mode == SpatialMode::POSITIONAL_3D) {
            // An endless distance has no direction that is a number.
            const bool aimed = d > 0.001f && std::isfinite(d);
            // Too close or infinitely far gives the direction (0,0,0).
            const float x = aimed ? dx / d : 0.0f;
            const float z = aimed ? dy / d : 0.0f;
            if (!(voice.spatial_state == 2 && voice.sent_x == x && voice.sent_z == z)) {
                const MIX_Point3D at{x, 0.0f, z};
                MIX_SetTrack3DPosition(voice.track, &at);
                detail::Sent& sent = sent_to(voice);
                sent.position = at;
                ++sent.position_sends;
                voice.spatial_state = 2;
                voice.sent_x = x;
                voice.sent_z = z;
            }
        } else {
            // Pan grows with horizontal offset over distance, but the distance used is at least
            // the minimum distance. Example with min 100: dx=50, dy=0 pans 0.4; dx=500 pans 0.8.
            const float reach = at_least(d, at_least(voice.attenuation.min_distance, 0.001f));
            send_stereo(voice, clamp_to(0.8f * dx / reach, -1.0f, 1.0f));
        }
    }

    const float o = voice.occlusion;
    // Occlusion 1 gives 20000 × 0.025 = 500 Hz, and occlusion 0.5 gives about 3162 Hz. The audio
    // thread reads the cutoff once per block, so a relaxed store is enough.
    voice.filter.cutoff.store(o > 0.0f ? filter_off * std::pow(0.025f, o) : filter_off,
                              std::memory_order_relaxed);
    // Full occlusion also halves the gain.
    g *= 1.0f - 0.5f * o;

    g = clamp01(g);
    voice.gain = g;
    // Sent only on change, so calling apply on every update costs no mixer calls while nothing
    // moves.
    if (g != voice.sent_gain) {
        voice.sent_gain = g;
        MIX_SetTrackGain(voice.track, g);
        ++sent_to(voice).gain_sends;
    }
    // Pitch, variance and shift together are held to the range 0.01 to 100.
    r = clamp_to(r, 0.01f, 100.0f);
    if (r != voice.sent_ratio) {
        voice.sent_ratio = r;
        MIX_SetTrackFrequencyRatio(voice.track, r);
        ++sent_to(voice).ratio_sends;
    }
}

// userdata is the voice's FilterState, registered in _init.
void low_pass_callback(void* userdata, MIX_Track*, const SDL_AudioSpec* spec, float* pcm,
                       int samples) {
    detail::low_pass(*static_cast<detail::FilterState*>(userdata), *spec, pcm, samples);
}

// The first idle voice wins at once. Otherwise the busy voice with the lowest priority not above
// the request is taken, and among equal priorities the quietest. Returns -1 when every busy voice
// outranks the request or no tracks exist.
int choose_voice(int priority) {
    int best = -1;
    for (int i = 0; i < voice_count; ++i) {
        const Voice& voice = voices[i];
        if (!voice.track) continue;
        if (!busy(voice)) return i;
        if (voice.priority > priority) continue;
        if (best < 0 || voice.priority < voices[best].priority ||
            (voice.priority == voices[best].priority && voice.gain < voices[best].gain))
            best = i;
    }
    return best;
}

SoundHandle start(const std::shared_ptr<MIX_Audio>& audio, const PlayOptions& options,
                  const Vec2<float>* position) {
    const int index = choose_voice(options.priority);
    if (index < 0) return {};
    Voice& voice = voices[index];
    // A stolen voice is cut at once, with no fade.
    if (busy(voice)) MIX_StopTrack(voice.track, 0);

    ++voice.generation;
    voice.positional = position != nullptr;
    voice.position = position ? *position : Vec2<float>{};
    voice.velocity = {};
    voice.attenuation = options.attenuation;
    float volume = options.volume;
    if (options.volume_variance > 0.0f)
        volume *= 1.0f + random::between(-options.volume_variance, options.volume_variance);
    voice.volume = clamp01(volume);
    voice.pan = options.pan;
    voice.pitch = options.pitch;
    if (options.pitch_variance > 0.0f)
        voice.pitch *= 1.0f + random::between(-options.pitch_variance, options.pitch_variance);
    voice.bus = options.bus;
    voice.priority = options.priority;
    voice.occlusion = 0.0f;
    // Tells the audio thread to clear the reused voice's filter history before its next block.
    voice.filter.reset.exchange(true);
    // Clearing the sent markers makes apply send every setting to the reused track.
    voice.spatial_state = 0;
    voice.sent_x = voice.sent_z = 0.0f;
    voice.sent_gain = voice.sent_ratio = -1.0f;

    MIX_SetTrackAudio(voice.track, audio.get());
    // Settings are applied before play, so the first block already has them.
    apply(voice);

    const SDL_PropertiesID props = SDL_CreateProperties();
    // A loop count of -1 repeats forever.
    SDL_SetNumberProperty(props, MIX_PROP_PLAY_LOOPS_NUMBER, options.loop ? -1 : 0);
    if (options.fade_in > 0.0f)
        SDL_SetNumberProperty(props, MIX_PROP_PLAY_FADE_IN_MILLISECONDS_NUMBER,
                              to_milliseconds(options.fade_in));
    const bool started = MIX_PlayTrack(voice.track, props);
    SDL_DestroyProperties(props);
    // A failed play still consumed a generation, so older handles stay stale.
    return started ? SoundHandle(index, voice.generation) : SoundHandle();
}

bool can_play(const std::shared_ptr<MIX_Audio>& audio, const PlayOptions& options) {
    // Needs a mixer, an audio object and a valid bus; everything else is clamped later.
    return mixer && audio && valid_bus(options.bus);
}

// The voice a handle still names, or null when the handle is stale.
Voice* current_voice(const SoundHandle& handle) {
    if (handle.index < 0 || handle.index >= voice_count) return nullptr;
    Voice& voice = voices[handle.index];
    // A voice that finished on its own also makes the handle stale.
    if (voice.generation != handle.generation || !busy(voice)) return nullptr;
    return &voice;
}

float music_gain() {
    const auto bus = static_cast<std::size_t>(Bus::MUSIC);
    return clamp01(bus_volume[bus] * ducks[bus].current * music_base_volume);
}

void send_music_gain() {
    const float gain = music_gain();
    // Sent only on change, like voice gains.
    if (gain == music_sent_gain) return;
    music_sent_gain = gain;
    MIX_SetTrackGain(music_track, gain);
}

// Example: ramp 0.2 and dt 0.05 give a step of 0.25, so a duck to 0.3 goes 1, 0.75, 0.5, 0.3. The
// target returns to 1 on the first update that finds the timer at or below zero.
void advance_duck(Duck& duck, float dt) {
    if (duck.timer > 0.0f)
        duck.timer -= dt;
    else
        duck.target = 1.0f;
    // A ramp of 0 becomes 0.001, so the level jumps at almost any dt.
    const float step = dt / at_least(duck.ramp, 0.001f);
    if (duck.target > duck.current)
        duck.current = std::min(duck.target, duck.current + step);
    else
        duck.current = std::max(duck.target, duck.current - step);
}

}  // namespace

namespace detail {

// Runs on the audio thread. samples counts floats across all channels.
void low_pass(FilterState& filter, const SDL_AudioSpec& spec, float* pcm, int samples) {
    const int channels = spec.channels;
    // history has 8 slots, so only 1 to 8 channels are filtered, and a block shorter than one
    // frame is left alone.
    if (channels < 1 || channels > 8 || samples < channels) return;
    // exchange both reads and clears the flag, so each reset clears the history once.
    if (filter.reset.exchange(false))
        std::fill(std::begin(filter.history), std::end(filter.history), 0.0f);
    const int frames = samples / channels;
    const float cutoff = filter.cutoff.load(std::memory_order_relaxed);
    // A sample that is not a finite number is silence, here and in the history: one such
    // sample must not leave the voice's filter poisoned for good.
    const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    // When passing audio through, the history still follows the last frame, so a filter switched
    // on later starts from the current signal.
    if (cutoff >= filter_off) {
        for (int c = 0; c < channels; ++c)
            filter.history[c] = finite(pcm[(frames - 1) * channels + c]);
        return;
    }
    // Guards against dividing by a sample rate of zero.
    const float rate = spec.freq > 0 ? static_cast<float>(spec.freq) : 1.0f;
    // One-pole coefficient a = 1 - exp(-2π·cutoff/rate). Example: 500 Hz at 44100 gives a ≈ 0.069.
    const float a = 1.0f - std::exp(-6.2831855f * cutoff / rate);
    // The history is kept in locals for the block: through the struct, every write to
    // pcm would force it to be reloaded.
    float h[8];
    std::copy(std::begin(filter.history), std::end(filter.history), h);
    for (int f = 0; f < frames; ++f) {
        float* frame = pcm + static_cast<std::ptrdiff_t>(f) * channels;
        for (int c = 0; c < channels; ++c) {
            // Each output moves the fraction a of the way from the last output toward the input.
            h[c] = finite(h[c] + (finite(frame[c]) - h[c]) * a);
            frame[c] = h[c];
        }
    }
    // All 8 slots are written back; channels beyond the spec keep their old values.
    std::copy(h, h + 8, filter.history);
}

// These use .at, so an index outside the pool throws std::out_of_range.
FilterState& voice_filter(int index) { return voices.at(static_cast<std::size_t>(index)).filter; }
float voice_gain(int index) { return voices.at(static_cast<std::size_t>(index)).gain; }
float voice_cutoff(int index) {
    return voices.at(static_cast<std::size_t>(index)).filter.cutoff.load();
}
float sent_music_gain() { return music_sent_gain; }
const Sent& voice_sent(int index) { return sent_log.at(static_cast<std::size_t>(index)); }
MIX_Track* voice_track(int index) { return voices.at(static_cast<std::size_t>(index)).track; }

}  // namespace detail

// Every handle method below does nothing on a stale handle.
bool SoundHandle::is_playing() const { return current_voice(*this) != nullptr; }

void SoundHandle::stop(float fade_out) const {
    // The fade is turned into frames at the track's own rate.
    if (Voice* voice = current_voice(*this))
        MIX_StopTrack(voice->track, MIX_TrackMSToFrames(voice->track, to_milliseconds(fade_out)));
}

void SoundHandle::pause() const {
    if (Voice* voice = current_voice(*this)) MIX_PauseTrack(voice->track);
}

void SoundHandle::resume() const {
    if (Voice* voice = current_voice(*this)) MIX_ResumeTrack(voice->track);
}

void SoundHandle::set_volume(float volume) const {
    if (Voice* voice = current_voice(*this)) {
        voice->volume = clamp01(volume);
        apply(*voice);
    }
}

void SoundHandle::set_pitch(float pitch) const {
    if (Voice* voice = current_voice(*this)) {
        voice->pitch = pitch;
        apply(*voice);
    }
}

void SoundHandle::set_pan(float pan) const {
    if (Voice* voice = current_voice(*this)) {
        // Setting a pan makes the voice non-positional, and set_position makes it positional
        // again.
        voice->positional = false;
        voice->pan = pan;
        apply(*voice);
    }
}

void SoundHandle::set_position(Vec2<float> position) const {
    if (Voice* voice = current_voice(*this)) {
        voice->positional = true;
        voice->position = position;
        apply(*voice);
    }
}

void SoundHandle::set_velocity(Vec2<float> velocity) const {
    if (Voice* voice = current_voice(*this)) {
        voice->velocity = velocity;
        apply(*voice);
    }
}

void SoundHandle::set_occlusion(float occlusion) const {
    if (Voice* voice = current_voice(*this)) {
        voice->occlusion = clamp01(occlusion);
        apply(*voice);
    }
}

void SoundHandle::set_attenuation(Attenuation attenuation) const {
    if (Voice* voice = current_voice(*this)) {
        voice->attenuation = attenuation;
        apply(*voice);
    }
}

SoundHandle play(const std::shared_ptr<MIX_Audio>& audio, const PlayOptions& options) {
    if (!can_play(audio, options)) return {};
    return start(audio, options, nullptr);
}

SoundHandle play(const std::shared_ptr<MIX_Audio>& audio, float volume, float pan, bool loop) {
    PlayOptions options;
    options.volume = volume;
    options.pan = pan;
    options.loop = loop;
    return play(audio, options);
}

// Maps x so that nx is -1 at the left edge and 1 at the right. Example with width 800: x=1000
// gives nx=1.5, gain (3-1.5)/2 = 0.75 and pan 1; x=1600 gives nx=3, gain 0, so the sound does not
// play.
SoundHandle play_at(const std::shared_ptr<MIX_Audio>& audio, float x, const PlayOptions& options) {
    if (!can_play(audio, options)) return {};
    const float w = static_cast<float>(display::get_logical_size().x);
    // With no logical width the sound plays unplaced, with its options unchanged.
    if (w <= 0.0f) return start(audio, options, nullptr);
    const float h = w / 2.0f;
    const float nx = (x - h) / h;
    const float g = clamp01((3.0f - std::fabs(nx)) / 2.0f);
    if (g <= 0.0f) return {};
    PlayOptions placed = options;
    placed.volume = clamp01(g * options.volume);
    placed.pan = clamp_to(0.7f * nx, -1.0f, 1.0f);
    return start(audio, placed, nullptr);
}

SoundHandle play_at(const std::shared_ptr<MIX_Audio>& audio, float x, float volume) {
    PlayOptions options;
    options.volume = volume;
    return play_at(audio, x, options);
}

SoundHandle play_positional(const std::shared_ptr<MIX_Audio>& audio, const Vec2<float>& position,
                            const PlayOptions& options) {
    if (!can_play(audio, options)) return {};
    // Looping sounds get a voice even out of range, because apply keeps updating their gain as the
    // listener moves.
    if (!options.loop) {
        const float dx = position.x - listener_position.x;
        const float dy = position.y - listener_position.y;
        // A one-shot that cannot be heard from here is not worth a voice.
        if (!(distance_gain(options.attenuation, std::sqrt(dx * dx + dy * dy)) > 0.0f)) return {};
    }
    return start(audio, options, &position);
}

void set_listener(const Vec2<float>& position, const Vec2<float>& velocity) {
    listener_position = position;
    listener_velocity = velocity;
}

Vec2<float> get_listener() { return listener_position; }

void set_spatial_mode(SpatialMode mode) { spatial_mode = mode; }

void set_doppler(float factor, float speed) {
    // A factor of 0 turns Doppler off; the speed floor of 1 keeps it above zero.
    doppler_factor = at_least(factor, 0.0f);
    speed_of_sound = at_least(speed, 1.0f);
}

bool _init() {
    // A second call only warns and keeps the mixer it already has.
    if (mixer) {
        log::warn("Mixer already initialized");
        return true;
    }
    if (!MIX_Init()) {
        log::error("Failed to initialize SDL_mixer: {}", SDL_GetError());
        return false;
    }
    // Asks the device for 16-bit stereo at 44100 Hz.
    const SDL_AudioSpec spec{SDL_AUDIO_S16LE, 2, 44100};
    mixer = MIX_CreateMixerDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec);
    if (!mixer) {
        log::error("Failed to create mixer: {}", SDL_GetError());
        return false;
    }
    // The master volume outlives a restart, and one set before start-up waits for the mixer:
    // the new mixer plays at the volume the module reports.
    MIX_SetMixerGain(mixer, master_volume);
    // Without a device the mixer plays to a silent output: the game runs, unheard.
    if (!SDL_GetCurrentAudioDriver()) log::warn("No audio device could be opened: sound is off");
    // Clearing the sent markers on each new track makes the first apply after a restart send every
    // setting.
    for (Voice& voice : voices) {
        voice.track = MIX_CreateTrack(mixer);
        voice.spatial_state = 0;
        voice.sent_x = voice.sent_z = 0.0f;
        voice.sent_gain = voice.sent_ratio = -1.0f;
        if (!voice.track) {
            log::error("Failed to create track: {}", SDL_GetError());
            return false;
        }
        MIX_SetTrackCookedCallback(voice.track, low_pass_callback, &voice.filter);
    }
    music_track = MIX_CreateTrack(mixer);
    music_sent_gain = -1.0f;
    if (!music_track) {
        log::error("Failed to create music track: {}", SDL_GetError());
        return false;
    }
    // Sets the start point so the first _update's dt measures from init, not from time zero.
    last_update_ns = SDL_GetTicksNS();
    return true;
}

void _shutdown() {
    if (MIX_Mixer* old = std::exchange(mixer, nullptr)) MIX_DestroyMixer(old);
    // With no tracks left, busy() is false and choose_voice skips every slot until the next _init.
    for (Voice& voice : voices) voice.track = nullptr;
    music_track = nullptr;
    MIX_Quit();
    ++session;
}

void _update() {
    if (!mixer) return;
    const std::uint64_t now = SDL_GetTicksNS();
    // The difference is divided in double before narrowing, so nanosecond ticks keep their
    // precision.
    const float dt = static_cast<float>(static_cast<double>(now - last_update_ns) / 1e9);
    last_update_ns = now;
    for (Duck& d : ducks) advance_duck(d, dt);
    for (Voice& voice : voices)
        if (busy(voice)) apply(voice);
    send_music_gain();
}

int _get_session() { return session; }

MIX_Mixer* get_mixer() { return mixer; }

void set_bus_volume(Bus bus, float volume) {
    if (valid_bus(bus)) bus_volume[static_cast<std::size_t>(bus)] = clamp01(volume);
}

float get_bus_volume(Bus bus) {
    return valid_bus(bus) ? bus_volume[static_cast<std::size_t>(bus)] : 0.0f;
}

void duck(Bus bus, float level, float hold, float ramp) {
    if (!valid_bus(bus)) return;
    Duck& d = ducks[static_cast<std::size_t>(bus)];
    const float target = clamp01(level);
    // While a duck is holding, a new one can only lower the target. Example: holding at 0.5,
    // duck(0.7, …) keeps 0.5.
    d.target = d.timer > 0.0f ? std::min(target, d.target) : target;
    // The hold becomes the longer of what remains and the new hold; the ramp is simply replaced.
    d.timer = at_least(hold, d.timer);
    d.ramp = at_least(ramp, 0.0f);
}

void set_master_volume(float volume) {
    master_volume = clamp01(volume);
    MIX_SetMixerGain(mixer, master_volume);
}

float get_master_volume() { return master_volume; }

void set_sfx_volume(float volume) { set_bus_volume(Bus::SFX, volume); }

float get_sfx_volume() { return get_bus_volume(Bus::SFX); }

void set_music_volume(float volume) {
    set_bus_volume(Bus::MUSIC, volume);
    // The new music volume is sent at once rather than on the next _update.
    send_music_gain();
}

float get_music_volume() { return get_bus_volume(Bus::MUSIC); }

void play_music(const std::shared_ptr<MIX_Audio>& audio, float volume, float fade_in) {
    music_base_volume = clamp01(volume);
    // The gain goes out before the audio is attached, so playback starts at the new level.
    send_music_gain();
    MIX_SetTrackAudio(music_track, audio.get());
    const SDL_PropertiesID props = SDL_CreateProperties();
    // Music always loops forever; fade_in 0 gives 0 ms.
    SDL_SetNumberProperty(props, MIX_PROP_PLAY_LOOPS_NUMBER, -1);
    SDL_SetNumberProperty(props, MIX_PROP_PLAY_FADE_IN_MILLISECONDS_NUMBER,
                          to_milliseconds(fade_in));
    MIX_PlayTrack(music_track, props);
    SDL_DestroyProperties(props);
}

void stop_music(float fade_out) {
    MIX_StopTrack(music_track, MIX_TrackMSToFrames(music_track, to_milliseconds(fade_out)));
}

void pause_music() { MIX_PauseTrack(music_track); }

void resume_music() { MIX_ResumeTrack(music_track); }

bool is_music_playing() { return MIX_TrackPlaying(music_track); }

bool is_music_paused() { return MIX_TrackPaused(music_track); }

}  // namespace yox::sound
