// The mixer: tracks, their placement and fades, and the output, to SDL2's audio device or to
// a silent output of its own. Loading is in wav.cpp, streamed reads in stream.cpp.
#include "platform/mixer_internal.h"
#include "platform/testing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include <dlfcn.h>  // dlopen: ALSA is quietened only where it is installed

namespace sdl3 {

// libstdc++'s mutex has no destructor to run, so the lock stays usable while static
// destructors free audio at exit.
std::recursive_mutex detail::state_lock;
static_assert(std::is_trivially_destructible_v<std::recursive_mutex>);

namespace {

constexpr int max_channels = 8;
constexpr int chunk_frames = 512;  // frames mixed per pass; also the cooked block size
constexpr Uint64 max_fade_frames = Uint64{1} << 31;  // keeps fades inside 32.32
constexpr int device_frames = 1024;                  // a device block: about 23 ms at 44.1 kHz
constexpr int max_idle_reads = 2;  // reads of a track with nothing mixed between, before it waits

}  // namespace

struct MIX_Mixer {
    MIX_Mixer* prev = nullptr;
    MIX_Mixer* next = nullptr;
    ::SDL_AudioDeviceID device = 0;  // 0 for a mixer pulled with MIX_Generate
    bool closing = false;            // the device still runs but must not touch tracks
    // Held by the thread that mixes for a whole pass, waits for reads included.
    std::mutex pass_lock;
    // Without a usable device: a thread of our own mixes at the device's pace into `discard`.
    std::thread silent_output;
    Uint8 discard[device_frames * max_channels * 4];
    SDL_AudioSpec spec{};         // output format
    SDL_AudioSpec cooked_spec{};  // what cooked callbacks see
    int frame_bytes = 0;
    float gain = 1.0f;
    MIX_Track* tracks = nullptr;
    float source[chunk_frames * 2];            // one track, resampled, before placement
    float block[chunk_frames * max_channels];  // one track, placed
    float sum[chunk_frames * max_channels];
};

namespace {

using detail::state_lock;

// Wakes silent outputs to stop. Never destroyed: a program may return from main with a
// silent output still running, which then waits on it while the static destructors run.
std::condition_variable_any& closing_changed() {
    static auto* changed = new std::condition_variable_any;
    return *changed;
}
int init_count = 0;
MIX_Mixer* mixers = nullptr;
MIX_Audio* audios = nullptr;

using Guard = std::lock_guard<std::recursive_mutex>;

template <typename T>
void link(T*& head, T* item) {
    item->prev = nullptr;
    item->next = head;
    if (head) head->prev = item;
    head = item;
}

template <typename T>
void unlink(T*& head, T* item) {
    if (item->prev)
        item->prev->next = item->next;
    else
        head = item->next;
    if (item->next) item->next->prev = item->prev;
    item->prev = item->next = nullptr;
}

int sample_bytes(SDL_AudioFormat format) {
    switch (format) {
        case SDL_AUDIO_U8:
        case SDL_AUDIO_S8:
            return 1;
        case SDL_AUDIO_S16LE:
            return 2;
        case SDL_AUDIO_S32LE:
        case SDL_AUDIO_F32LE:
            return 4;
        default:
            return 0;
    }
}

bool check_spec(const SDL_AudioSpec* spec) {
    if (!spec) return detail::fail_null("spec");
    if (sample_bytes(spec->format) == 0) return detail::fail("Unsupported audio format");
    if (spec->channels < 1 || spec->channels > max_channels)
        return detail::fail("Unsupported channel count");
    if (spec->freq < 1 || spec->freq > detail::max_freq)
        return detail::fail("Unsupported sample rate");
    return true;
}

// ms·rate/1000 rounded down, split so that a large ms cannot overflow; saturates.
Sint64 ms_to_frames(Sint64 ms, int rate) {
    constexpr Sint64 most = std::numeric_limits<Sint64>::max();
    if (ms / 1000 >= most / rate) return most;
    return (ms / 1000) * rate + (ms % 1000) * rate / 1000;
}

void release_audio(MIX_Audio* audio) {
    unlink(audios, audio);
    detail::free_audio_data(audio);
    delete audio;
}

}  // namespace

void detail::drop_track_ref(MIX_Audio* audio) {
    if (!audio) return;
    if (--audio->track_refs == 0 && !audio->held_by_caller) release_audio(audio);
}

namespace {

using detail::drop_track_ref;

void halt(MIX_Track* track) {
    track->state = MIX_Track::State::stopped;
    track->fade_in_total = track->fade_in_done = 0;
    track->fade_out_total = track->fade_out_left = 0;
}

// ---- Mixing, with state_lock held ----

// Takes a position `past` beyond the end back into the audio for the loops left; false when
// none are. Given as a distance, as the position itself may not fit: the end of the longest
// audio lies one frame short of 2^64.
bool wrap(MIX_Track* track, Uint64 past, Uint64 count, Uint64* position) {
    const Uint64 wraps = (past >> 32) / count + 1;
    if (track->loops_left >= 0 && wraps > static_cast<Uint64>(track->loops_left)) return false;
    if (track->loops_left > 0) track->loops_left -= static_cast<Sint64>(wraps);
    *position = past - (((wraps - 1) * count) << 32);
    return true;
}

// The decoded frames that hold frame `index` and, unless it is the last, the next one, or
// null when they are not at hand: sets *first and *count to the frames *pcm starts with and
// holds.
const float* frames_around(const MIX_Track* track, Uint64 index, Uint64* first, Uint64* count) {
    const MIX_Audio* audio = track->audio;
    if (audio->pcm) {
        *first = 0;
        *count = audio->frames;
        return audio->pcm;
    }
    const detail::StreamWindow& window = track->window;
    const Uint64 needed = std::min<Uint64>(2, audio->frames - index);
    if (index < window.first || index + needed > window.first + window.count) return nullptr;
    *first = window.first;
    *count = window.count;
    return window.pcm.get();
}

// Resamples by linear interpolation into dst (C channels) and advances, looping as asked;
// returns the frames made and sets *ended when the input ran out.
template <int C>
int resample(MIX_Track* track, float* dst, int frames, Uint64 step, bool* ended) {
    const Uint64 count = track->audio->frames;
    const Uint64 end = count << 32;
    // Positions below this one take a step without passing 2^64.
    const Uint64 steppable = ~Uint64{0} - step;
    Uint64 position = track->position;
    int made = 0;
    while (made < frames) {
        if (position >= end && !wrap(track, position - end, count, &position)) {
            *ended = true;
            break;
        }
        Uint64 first = 0, held = 0;
        const float* pcm = frames_around(track, position >> 32, &first, &held);
        if (!pcm) break;  // a streamed track sitting the pass out
        const Uint64 limit = std::min(count, first + held);
        // Both neighbours decoded and inside the audio: no seam or end to look out for.
        const Uint64 plain_end = std::min((limit - 1) << 32, steppable);
        if (position < plain_end) {
            for (; made < frames && position < plain_end; ++made, position += step) {
                const float frac =
                    static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
                const float* a = pcm + ((position >> 32) - first) * C;
                for (int c = 0; c < C; ++c) dst[made * C + c] = a[c] + (a[C + c] - a[c]) * frac;
            }
        } else {
            // The last frame: across a loop point it blends into the first, so the seam does not
            // click. Or a step so long that it may pass 2^64, taken as a distance past the end.
            const Uint64 index = position >> 32;
            const float frac = static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            const float* a = pcm + (index - first) * C;
            const float* b = index + 1 < limit        ? a + C
                             : track->loops_left != 0 ? track->audio->first_frame
                                                      : a;
            for (int c = 0; c < C; ++c) dst[made * C + c] = a[c] + (b[c] - a[c]) * frac;
            ++made;
            if (step < end - position) {
                position += step;
            } else if (!wrap(track, step - (end - position), count, &position)) {
                position = end;
                *ended = true;
                break;
            }
        }
    }
    // Settle a wrap that the last step reached, so the end is seen in this block.
    if (!*ended && position >= end && !wrap(track, position - end, count, &position)) *ended = true;
    track->position = position;
    return made;
}

// Applies fade-in and fade-out; returns the frames that remain audible.
int apply_fades(MIX_Track* track, float* buf, int frames, int channels, Uint64 step, bool* ended) {
    if (track->fade_in_done >= track->fade_in_total && track->fade_out_total == 0) return frames;
    for (int i = 0; i < frames; ++i) {
        double level = 1.0;
        if (track->fade_in_done < track->fade_in_total) {
            level = static_cast<double>(track->fade_in_done) /
                    static_cast<double>(track->fade_in_total);
            track->fade_in_done += step;
        }
        bool last = false;
        if (track->fade_out_total) {
            level *= static_cast<double>(track->fade_out_left) /
                     static_cast<double>(track->fade_out_total);
            if (track->fade_out_left <= step)
                last = true;
            else
                track->fade_out_left -= step;
        }
        for (int c = 0; c < channels; ++c) buf[i * channels + c] *= static_cast<float>(level);
        if (last) {
            *ended = true;
            return i + 1;
        }
    }
    return frames;
}

// Left and right gains of the track's placement (its gain included); *downmix when a
// stereo input is folded to mono first.
void placement_gains(const MIX_Track* track, float* left, float* right, bool* downmix) {
    *left = *right = 1.0f;
    *downmix = false;
    if (track->placement == MIX_Track::Placement::stereo) {
        *left = track->stereo.left;
        *right = track->stereo.right;
    } else if (track->placement == MIX_Track::Placement::positional) {
        const MIX_Point3D& p = track->position3d;
        const float distance = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        const float pan = distance > 0.0f ? std::clamp(p.x / distance, -1.0f, 1.0f) : 0.0f;
        const float attenuation = distance > 1.0f ? 1.0f / distance : 1.0f;
        *left = std::sqrt((1.0f - pan) * 0.5f) * attenuation;
        *right = std::sqrt((1.0f + pan) * 0.5f) * attenuation;
        *downmix = true;
    }
    *left *= track->gain;
    *right *= track->gain;
}

void place(const MIX_Track* track, const float* __restrict src, int in_channels, int frames,
           float* __restrict dst, int out_channels) {
    float gl, gr;
    bool downmix;
    placement_gains(track, &gl, &gr, &downmix);
    if (out_channels == 2 && in_channels == 1) {
        for (std::ptrdiff_t i = 0; i < frames; ++i) {
            dst[2 * i] = src[i] * gl;
            dst[2 * i + 1] = src[i] * gr;
        }
        return;
    }
    if (out_channels == 2 && !downmix) {
        for (std::ptrdiff_t i = 0; i < frames; ++i) {
            dst[2 * i] = src[2 * i] * gl;
            dst[2 * i + 1] = src[2 * i + 1] * gr;
        }
        return;
    }
    for (std::ptrdiff_t i = 0; i < frames; ++i) {
        float l, r;
        if (in_channels == 1) {
            l = src[i] * gl;
            r = src[i] * gr;
        } else if (downmix) {
            const float m = (src[2 * i] + src[2 * i + 1]) * 0.5f;
            l = m * gl;
            r = m * gr;
        } else {
            l = src[2 * i] * gl;
            r = src[2 * i + 1] * gr;
        }
        float* out = dst + i * out_channels;
        if (out_channels == 1) {
            out[0] = (l + r) * 0.5f;
        } else {
            out[0] = l;
            out[1] = r;
            for (int c = 2; c < out_channels; ++c) out[c] = 0.0f;
        }
    }
}

// Unrolled by four so that the compiler packs it into vector adds.
void accumulate(float* __restrict sum, const float* __restrict block, int samples) {
    int i = 0;
    for (; i + 4 <= samples; i += 4) {
        sum[i] += block[i];
        sum[i + 1] += block[i + 1];
        sum[i + 2] += block[i + 2];
        sum[i + 3] += block[i + 3];
    }
    for (; i < samples; ++i) sum[i] += block[i];
}

// Input frames per output frame, in 32.32.
Uint64 step_of(const MIX_Mixer* mixer, const MIX_Track* track) {
    const double exact =
        static_cast<double>(track->ratio) * track->audio->freq / mixer->spec.freq * 4294967296.0;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the ratio is positive
    return std::max<Uint64>(1, static_cast<Uint64>(exact + 0.5));
}

void mix_track(MIX_Mixer* mixer, MIX_Track* track, int frames) {
    MIX_Audio* audio = track->audio;
    if (!audio || audio->frames == 0) {
        halt(track);
        return;
    }
    if (track->skip_pass) return;
    const Uint64 step = step_of(mixer, track);
    bool ended = false;
    int made = audio->channels == 1 ? resample<1>(track, mixer->source, frames, step, &ended)
                                    : resample<2>(track, mixer->source, frames, step, &ended);
    made = apply_fades(track, mixer->source, made, audio->channels, step, &ended);
    if (ended) halt(track);
    if (made == 0) return;
    const int out_channels = mixer->spec.channels;
    place(track, mixer->source, audio->channels, made, mixer->block, out_channels);
    if (track->cooked)
        track->cooked(track->cooked_userdata, track, &mixer->cooked_spec, mixer->block,
                      made * out_channels);
    accumulate(mixer->sum, mixer->block, made * out_channels);
}

// Clipped to ±1; a sum that is not a finite number (a cooked callback's, or an overflow)
// is silence rather than a rail or an integer conversion of NaN.
float clip(float v) {
    if (!std::isfinite(v)) return 0.0f;
    v = v > -1.0f ? v : -1.0f;
    return v < 1.0f ? v : 1.0f;
}

// Rounds half away from zero; cheaper than lrint, which is a library call here.
int round_to_int(float v) { return static_cast<int>(v + (v < 0.0f ? -0.5f : 0.5f)); }

void write_output(const MIX_Mixer* mixer, Uint8* out, int samples) {
    const float gain = mixer->gain;
    const float* sum = mixer->sum;
    switch (mixer->spec.format) {
        case SDL_AUDIO_F32LE:
            for (std::ptrdiff_t i = 0; i < samples; ++i) {
                const float v = clip(sum[i] * gain);
                std::memcpy(out + 4 * i, &v, 4);
            }
            break;
        case SDL_AUDIO_S16LE:
            for (std::ptrdiff_t i = 0; i < samples; ++i) {
                const auto s = static_cast<Sint16>(round_to_int(clip(sum[i] * gain) * 32767.0f));
                std::memcpy(out + 2 * i, &s, 2);
            }
            break;
        case SDL_AUDIO_S32LE:
            for (std::ptrdiff_t i = 0; i < samples; ++i) {
                const double v = static_cast<double>(clip(sum[i] * gain)) * 2147483647.0;
                const auto s = static_cast<Sint32>(v + (v < 0.0 ? -0.5 : 0.5));
                std::memcpy(out + 4 * i, &s, 4);
            }
            break;
        case SDL_AUDIO_S8:
            for (std::ptrdiff_t i = 0; i < samples; ++i)
                out[i] = static_cast<Uint8>(
                    static_cast<Sint8>(round_to_int(clip(sum[i] * gain) * 127.0f)));
            break;
        default:
            for (std::ptrdiff_t i = 0; i < samples; ++i)
                out[i] = static_cast<Uint8>(round_to_int(clip(sum[i] * gain) * 127.0f) + 128);
            break;
    }
}

void mix(MIX_Mixer* mixer, Uint8* out, int frames) {
    const int channels = mixer->spec.channels;
    while (frames > 0) {
        const int n = std::min(frames, chunk_frames);
        std::fill(mixer->sum, mixer->sum + static_cast<std::ptrdiff_t>(n) * channels, 0.0f);
        for (MIX_Track* track = mixer->tracks; track;) {
            MIX_Track* next = track->next;  // a cooked callback may destroy its own track
            if (track->state == MIX_Track::State::playing) mix_track(mixer, track, n);
            track = next;
        }
        write_output(mixer, out, n * channels);
        out += static_cast<std::ptrdiff_t>(n) * mixer->frame_bytes;
        frames -= n;
    }
}

void write_silence(const MIX_Mixer* mixer, Uint8* out, size_t bytes) {
    std::memset(out, mixer->spec.format == SDL_AUDIO_U8 ? 0x80 : 0, bytes);
}

// Output frames, up to `wanted`, that every playing track can mix from what it holds; sets
// *wait when a streamed track must wait for its read first. Asks for reads ahead.
int plan(MIX_Mixer* mixer, int wanted, bool* wait) {
    int frames = wanted;
    for (MIX_Track* track = mixer->tracks; track; track = track->next) {
        const MIX_Audio* audio = track->audio;
        if (track->state != MIX_Track::State::playing || track->skip_pass || !audio || audio->pcm ||
            audio->frames == 0)
            continue;
        const bool pending = detail::stream_read_pending(track);
        const int ready = detail::stream_frames_ready(track, step_of(mixer, track), frames);
        if (ready > 0) {
            frames = ready;
            detail::read_ahead(track);
        } else if (!pending && ++track->idle_reads > max_idle_reads) {
            // Moved again while its reads were made (by the caller's thread): it waits a pass.
            track->skip_pass = true;
        } else {
            *wait = true;
        }
    }
    return frames;
}

// Mixes `frames` into out, with mixer->pass_lock held. A streamed track that needs frames
// it does not hold waits for the reader with state_lock released: other callers never wait
// for a file, only for the mixing itself.
void mix_pass(MIX_Mixer* mixer, Uint8* out, int frames) {
    std::unique_lock lock(state_lock);
    while (frames > 0) {
        if (mixer->closing) {
            write_silence(mixer, out, static_cast<size_t>(frames) * mixer->frame_bytes);
            break;
        }
        bool wait = false;
        const Uint64 seen = detail::reads_finished();
        const int n = plan(mixer, frames, &wait);
        if (wait) {
            detail::wait_for_a_read(lock, seen);
            continue;
        }
        mix(mixer, out, n);
        out += static_cast<std::ptrdiff_t>(n) * mixer->frame_bytes;
        frames -= n;
        for (MIX_Track* track = mixer->tracks; track; track = track->next) track->idle_reads = 0;
    }
    for (MIX_Track* track = mixer->tracks; track; track = track->next) track->skip_pass = false;
}

void SDLCALL device_callback(void* userdata, Uint8* stream, int len) {
    auto* mixer = static_cast<MIX_Mixer*>(userdata);
    const std::lock_guard pass(mixer->pass_lock);
    {
        const Guard guard(state_lock);
        if (mixer->closing) {
            write_silence(mixer, stream, static_cast<size_t>(len));
            return;
        }
    }
    mix_pass(mixer, stream, len / mixer->frame_bytes);
}

// The silent output's thread: a block per block's worth of time, until the mixer closes.
// Like a device, it drops the time it could not keep up with (the process was stopped, or
// stalled) instead of mixing it all at once afterwards.
void play_silently(MIX_Mixer* mixer) {
    using Clock = std::chrono::steady_clock;
    const auto block =
        std::chrono::nanoseconds(Sint64{1000000000} * device_frames / mixer->spec.freq);
    auto due = Clock::now();
    for (;;) {
        {
            const std::lock_guard pass(mixer->pass_lock);
            mix_pass(mixer, mixer->discard, device_frames);
        }
        due += block;
        const auto now = Clock::now();
        if (now > due + block) due = now;
        std::unique_lock lock(state_lock);
        if (closing_changed().wait_until(lock, due, [mixer] { return mixer->closing; })) return;
    }
}

void set_format(MIX_Mixer* mixer, const SDL_AudioSpec& spec) {
    mixer->spec = spec;
    mixer->cooked_spec = {SDL_AUDIO_F32LE, spec.channels, spec.freq};
    mixer->frame_bytes = sample_bytes(spec.format) * spec.channels;
}

MIX_Mixer* new_mixer(const SDL_AudioSpec& spec) {
    auto* mixer = new (std::nothrow) MIX_Mixer;
    if (!mixer) {
        ::SDL_OutOfMemory();
        return nullptr;
    }
    set_format(mixer, spec);
    return mixer;
}

// ALSA prints lines of its own for each device it fails to open (eight on a machine without a
// sound card), which drown the one warning the engine gives. Its error printing is turned off
// while SDL2 looks for a device, and back on afterwards; ALSA is loaded only if installed, so
// the layer does not depend on it.
class QuietAlsa {
public:
    QuietAlsa() {
        library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library)
            set_handler =
                reinterpret_cast<SetHandler>(::dlsym(library, "snd_lib_error_set_handler"));
        if (set_handler) set_handler(ignore);
    }
    ~QuietAlsa() {
        if (set_handler) set_handler(nullptr);  // null puts ALSA's own printing back
        if (library) ::dlclose(library);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    // ALSA's snd_lib_error_handler_t.
    using Handler = void (*)(const char* file, int line, const char* function, int err,
                             const char* format, ...);
    using SetHandler = int (*)(Handler);
    static void ignore(const char*, int, const char*, int, const char*, ...) {}

    void* library = nullptr;
    SetHandler set_handler = nullptr;
};

// Frees a track now, or, while a read of its is pending, lets the reader free it after.
void release_track(MIX_Track* track) {
    if (detail::release_when_read(track)) return;
    detail::drop_read_ahead(track);
    delete track;
}

bool check_initialized() { return init_count > 0 || detail::fail("MIX_Init has not been called"); }

}  // namespace

const char* SDL_GetCurrentAudioDriver() { return ::SDL_GetCurrentAudioDriver(); }

bool MIX_Init() {
    Guard guard(state_lock);
    ++init_count;
    return true;
}

void MIX_Quit() {
    {
        Guard guard(state_lock);
        if (init_count == 0 || --init_count > 0) return;
    }
    for (;;) {
        MIX_Mixer* mixer;
        {
            Guard guard(state_lock);
            mixer = mixers;
        }
        if (!mixer) break;
        MIX_DestroyMixer(mixer);
    }
    std::unique_lock lock(state_lock);
    detail::wait_for_all_reads(lock);  // they may hold audio
    while (audios) release_audio(audios);
}

MIX_Mixer* MIX_CreateMixerDevice(SDL_AudioDeviceID device, const SDL_AudioSpec* spec) {
    {
        Guard guard(state_lock);
        if (!check_initialized()) return nullptr;
    }
    if (device != SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK) {
        detail::fail("Only the default playback device is supported");
        return nullptr;
    }
    const SDL_AudioSpec request = spec ? *spec : SDL_AudioSpec{SDL_AUDIO_S16LE, 2, 44100};
    if (!check_spec(&request)) return nullptr;
    MIX_Mixer* mixer = new_mixer(request);
    if (!mixer) return nullptr;

    // The layer's format values are SDL2's; SDL2 converts to whatever the hardware takes.
    ::SDL_AudioSpec want{}, have{};
    want.freq = request.freq;
    want.format = static_cast<::SDL_AudioFormat>(request.format);
    want.channels = static_cast<Uint8>(request.channels);
    want.samples = device_frames;
    want.callback = device_callback;
    want.userdata = mixer;
    ::SDL_AudioDeviceID id = 0;
    if (const QuietAlsa quiet; ::SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        id = ::SDL_OpenAudioDevice(
            nullptr, 0, &want, &have,
            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (id != 0 && (have.channels < 1 || have.channels > max_channels)) {
            ::SDL_CloseAudioDevice(id);
            id = 0;
        }
        if (id == 0) ::SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (id != 0) {
        mixer->device = id;
        set_format(mixer, {request.format, have.channels, have.freq});
    }
    {
        Guard guard(state_lock);
        link(mixers, mixer);
    }
    if (id != 0) {
        ::SDL_PauseAudioDevice(id, 0);
        return mixer;
    }
    // No device to be had (none on the machine, or none that opens): the mixer still runs, on
    // a silent output of its own, so that tracks play and end as they would with sound.
    try {
        mixer->silent_output = std::thread(play_silently, mixer);
    } catch (const std::system_error&) {
        {
            Guard guard(state_lock);
            unlink(mixers, mixer);
        }
        delete mixer;
        return detail::fail("Couldn't start the silent audio output"), nullptr;
    }
    return mixer;
}

MIX_Mixer* MIX_CreateMixer(const SDL_AudioSpec* spec) {
    Guard guard(state_lock);
    if (!check_initialized() || !check_spec(spec)) return nullptr;
    MIX_Mixer* mixer = new_mixer(*spec);
    if (mixer) link(mixers, mixer);
    return mixer;
}

void MIX_DestroyMixer(MIX_Mixer* mixer) {
    if (!mixer) return;
    {
        Guard guard(state_lock);
        unlink(mixers, mixer);
        mixer->closing = true;
    }
    closing_changed().notify_all();
    // Not under the lock: closing waits for the callback, which takes it.
    if (mixer->device) ::SDL_CloseAudioDevice(mixer->device);
    if (mixer->silent_output.joinable()) mixer->silent_output.join();
    {
        // A pulled mixer may be mid-pass on another thread.
        const std::lock_guard pass(mixer->pass_lock);
        Guard guard(state_lock);
        while (MIX_Track* track = mixer->tracks) {
            unlink(mixer->tracks, track);
            drop_track_ref(std::exchange(track->audio, nullptr));
            release_track(track);
        }
    }
    if (mixer->device) ::SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete mixer;
}

bool MIX_GetMixerFormat(MIX_Mixer* mixer, SDL_AudioSpec* spec) {
    if (!mixer) return detail::fail_null("mixer");
    if (!spec) return detail::fail_null("spec");
    Guard guard(state_lock);
    *spec = mixer->spec;
    return true;
}

int MIX_Generate(MIX_Mixer* mixer, void* buffer, int buflen) {
    if (!mixer) return detail::fail_null("mixer"), -1;
    if (!buffer) return detail::fail_null("buffer"), -1;
    if (buflen < 0) return detail::fail_null("buflen"), -1;
    if (mixer->device || mixer->silent_output.joinable())
        return detail::fail("Mixer plays to a device; it cannot be generated"), -1;
    const std::lock_guard pass(mixer->pass_lock);
    const int frames = buflen / mixer->frame_bytes;
    mix_pass(mixer, static_cast<Uint8*>(buffer), frames);
    return frames * mixer->frame_bytes;
}

bool MIX_SetMixerGain(MIX_Mixer* mixer, float gain) {
    if (!mixer) return detail::fail_null("mixer");
    // An infinite gain would turn silence into NaN (∞·0).
    if (!(gain >= 0.0f && std::isfinite(gain)))
        return detail::fail("Gain must be finite and not negative");
    Guard guard(state_lock);
    mixer->gain = gain;
    return true;
}

float MIX_GetMixerGain(MIX_Mixer* mixer) {
    if (!mixer) return detail::fail_null("mixer"), 1.0f;
    Guard guard(state_lock);
    return mixer->gain;
}

MIX_Audio* MIX_LoadAudio(MIX_Mixer* /*mixer*/, const char* path, bool predecode) {
    if (!path) return detail::fail_null("path"), nullptr;
    {
        Guard guard(state_lock);
        if (!check_initialized()) return nullptr;
    }
    // Read without the lock, so loading never stalls the audio thread.
    MIX_Audio* audio = predecode ? detail::decode_wav(path) : detail::open_wav_stream(path);
    if (!audio) return nullptr;
    Guard guard(state_lock);
    link(audios, audio);
    return audio;
}

void MIX_DestroyAudio(MIX_Audio* audio) {
    if (!audio) return;
    Guard guard(state_lock);
    audio->held_by_caller = false;
    if (audio->track_refs == 0) release_audio(audio);
}

MIX_Track* MIX_CreateTrack(MIX_Mixer* mixer) {
    if (!mixer) return detail::fail_null("mixer"), nullptr;
    auto* track = new (std::nothrow) MIX_Track;
    if (!track) return ::SDL_OutOfMemory(), nullptr;
    track->mixer = mixer;
    Guard guard(state_lock);
    link(mixer->tracks, track);
    return track;
}

void MIX_DestroyTrack(MIX_Track* track) {
    if (!track) return;
    Guard guard(state_lock);
    unlink(track->mixer->tracks, track);
    drop_track_ref(std::exchange(track->audio, nullptr));
    release_track(track);
}

bool MIX_SetTrackAudio(MIX_Track* track, MIX_Audio* audio) {
    if (!track) return detail::fail_null("track");
    // A streamed audio decodes into windows of the track's own, made here rather than on the
    // audio thread.
    detail::StreamWindow window, ahead;
    const bool streamed = audio && !audio->pcm;
    if (streamed && !track->windows_made &&
        !(detail::make_stream_window(&window) && detail::make_stream_window(&ahead)))
        return ::SDL_OutOfMemory(), false;
    if (window.pcm && !detail::start_stream_reader()) return false;
    Guard guard(state_lock);
    if (window.pcm) {
        track->window = std::move(window);
        track->ahead = std::move(ahead);
        track->windows_made = true;
    }
    if (audio == track->audio) return true;
    if (audio) ++audio->track_refs;
    drop_track_ref(track->audio);
    track->audio = audio;
    track->position = 0;
    track->window.count = 0;
    detail::drop_read_ahead(track);
    track->read_error = 0;
    return true;
}

bool MIX_PlayTrack(MIX_Track* track, SDL_PropertiesID options) {
    if (!track) return detail::fail_null("track");
    const Sint64 loops =
        options ? SDL_GetNumberProperty(options, MIX_PROP_PLAY_LOOPS_NUMBER, 0) : 0;
    const Sint64 fade_ms =
        options ? SDL_GetNumberProperty(options, MIX_PROP_PLAY_FADE_IN_MILLISECONDS_NUMBER, 0) : 0;
    Guard guard(state_lock);
    if (!track->audio) return detail::fail("Track has no audio to play");
    halt(track);
    track->position = 0;
    // A streamed audio is read afresh: the file may have changed.
    track->window.count = 0;
    detail::drop_read_ahead(track);
    track->loops_left = loops < 0 ? -1 : loops;
    if (fade_ms > 0) {
        const Uint64 frames = static_cast<Uint64>(ms_to_frames(fade_ms, track->audio->freq));
        track->fade_in_total = std::min(frames, max_fade_frames) << 32;
    }
    track->state = MIX_Track::State::playing;
    return true;
}

bool MIX_StopTrack(MIX_Track* track, Sint64 fade_out_frames) {
    if (!track) return detail::fail_null("track");
    Guard guard(state_lock);
    if (track->state == MIX_Track::State::stopped) return true;
    if (fade_out_frames <= 0 || track->state == MIX_Track::State::paused) {
        halt(track);
        return true;
    }
    const Uint64 frames = std::min(static_cast<Uint64>(fade_out_frames), max_fade_frames) << 32;
    if (track->fade_out_total == 0) {
        track->fade_out_total = track->fade_out_left = frames;
    } else if (frames < track->fade_out_left) {
        // Shorten a fade already under way from the level it has reached, without a jump.
        const double level =
            static_cast<double>(track->fade_out_left) / static_cast<double>(track->fade_out_total);
        track->fade_out_left = frames;
        track->fade_out_total = static_cast<Uint64>(static_cast<double>(frames) / level);
    }
    return true;
}

bool MIX_PauseTrack(MIX_Track* track) {
    if (!track) return detail::fail_null("track");
    Guard guard(state_lock);
    if (track->state == MIX_Track::State::playing) track->state = MIX_Track::State::paused;
    return true;
}

bool MIX_ResumeTrack(MIX_Track* track) {
    if (!track) return detail::fail_null("track");
    Guard guard(state_lock);
    if (track->state == MIX_Track::State::paused) track->state = MIX_Track::State::playing;
    return true;
}

bool MIX_TrackPlaying(MIX_Track* track) {
    if (!track) return detail::fail_null("track");
    Guard guard(state_lock);
    return track->state == MIX_Track::State::playing;
}

bool MIX_TrackPaused(MIX_Track* track) {
    if (!track) return detail::fail_null("track");
    Guard guard(state_lock);
    return track->state == MIX_Track::State::paused;
}

Sint64 MIX_TrackMSToFrames(MIX_Track* track, Sint64 ms) {
    if (!track) return detail::fail_null("track"), -1;
    Guard guard(state_lock);
    if (!track->audio) return detail::fail("Track has no audio"), -1;
    if (ms < 0) return detail::fail("Negative time"), -1;
    return ms_to_frames(ms, track->audio->freq);
}

bool MIX_SetTrackGain(MIX_Track* track, float gain) {
    if (!track) return detail::fail_null("track");
    // An infinite gain would turn silence into NaN (∞·0).
    if (!(gain >= 0.0f && std::isfinite(gain)))
        return detail::fail("Gain must be finite and not negative");
    Guard guard(state_lock);
    track->gain = gain;
    return true;
}

float MIX_GetTrackGain(MIX_Track* track) {
    if (!track) return detail::fail_null("track"), 1.0f;
    Guard guard(state_lock);
    return track->gain;
}

bool MIX_SetTrackStereo(MIX_Track* track, const MIX_StereoGains* gains) {
    if (!track) return detail::fail_null("track");
    if (gains && (std::isinf(gains->left) || std::isinf(gains->right)))
        return detail::fail("Stereo gains must be finite");
    Guard guard(state_lock);
    if (!gains) {
        track->placement = MIX_Track::Placement::none;
        return true;
    }
    // Written so that NaN clamps to 0 as well.
    track->stereo = {gains->left > 0.0f ? gains->left : 0.0f,
                     gains->right > 0.0f ? gains->right : 0.0f};
    track->placement = MIX_Track::Placement::stereo;
    return true;
}

bool MIX_SetTrack3DPosition(MIX_Track* track, const MIX_Point3D* position) {
    if (!track) return detail::fail_null("track");
    if (position &&
        !(std::isfinite(position->x) && std::isfinite(position->y) && std::isfinite(position->z)))
        return detail::fail("Position must be finite");
    Guard guard(state_lock);
    if (!position) {
        track->placement = MIX_Track::Placement::none;
        return true;
    }
    track->position3d = *position;
    track->placement = MIX_Track::Placement::positional;
    return true;
}

bool MIX_SetTrackFrequencyRatio(MIX_Track* track, float ratio) {
    if (!track) return detail::fail_null("track");
    if (!(ratio >= 0.01f && ratio <= 100.0f))
        return detail::fail("Frequency ratio must be 0.01 to 100");
    Guard guard(state_lock);
    track->ratio = ratio;
    return true;
}

float MIX_GetTrackFrequencyRatio(MIX_Track* track) {
    if (!track) return detail::fail_null("track"), 1.0f;
    Guard guard(state_lock);
    return track->ratio;
}

bool MIX_SetTrackCookedCallback(MIX_Track* track, MIX_TrackMixCallback callback, void* userdata) {
    if (!track) return detail::fail_null("track");
    Guard guard(state_lock);
    track->cooked = callback;
    track->cooked_userdata = callback ? userdata : nullptr;
    return true;
}

}  // namespace sdl3

namespace sdl3::seam {

bool set_track_frame(MIX_Track* track, Uint64 frame) {
    const Guard guard(state_lock);
    if (!track || !track->audio || frame >= track->audio->frames) return false;
    track->position = frame << 32;
    return true;
}

}  // namespace sdl3::seam
