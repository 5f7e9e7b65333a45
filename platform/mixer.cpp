#include "platform/backend.h"

#include <algorithm>
#include <cerrno>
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

#include <fcntl.h>   // O_RDONLY
#include <unistd.h>  // pread: tracks read one streamed file at their own positions

namespace sdl3 {

struct MIX_Audio {
    float* pcm = nullptr;  // interleaved float frames at the file's own rate; null when streamed
    Uint64 frames = 0;
    int channels = 0;  // 1 or 2
    int freq = 0;
    float first_frame[2] = {};  // where a loop's seam blends to, without reading the file
    // A streamed audio: its open file and the layout of its PCM data there.
    int fd = -1;
    Uint64 data_offset = 0;
    int sample_bits = 0;         // 8 (unsigned), 16, or 32 (float)
    bool held_by_caller = true;  // until MIX_DestroyAudio
    int track_refs = 0;
    MIX_Audio* prev = nullptr;
    MIX_Audio* next = nullptr;
};

struct MIX_Track {
    enum class State { stopped, playing, paused };
    enum class Placement { none, stereo, positional };

    MIX_Mixer* mixer = nullptr;
    MIX_Track* prev = nullptr;
    MIX_Track* next = nullptr;
    MIX_Audio* audio = nullptr;
    State state = State::stopped;
    // Positions and fade counters are input frames in 32.32 fixed point.
    Uint64 position = 0;
    Sint64 loops_left = 0;  // −1 repeats forever
    Uint64 fade_in_total = 0, fade_in_done = 0;
    Uint64 fade_out_total = 0, fade_out_left = 0;
    float gain = 1.0f;
    float ratio = 1.0f;
    Placement placement = Placement::none;
    MIX_StereoGains stereo{1.0f, 1.0f};
    MIX_Point3D position3d{0.0f, 0.0f, 0.0f};
    MIX_TrackMixCallback cooked = nullptr;
    void* cooked_userdata = nullptr;
    // Decoded frames of a streamed audio, [window_first, window_first + window_count).
    std::unique_ptr<float[]> window;
    Uint64 window_first = 0, window_count = 0;
};

namespace {

constexpr int max_channels = 8;
constexpr int chunk_frames = 512;  // frames mixed per pass; also the cooked block size
constexpr int max_freq = 1000000;
constexpr Sint64 max_file_bytes = Sint64{256} << 20;
constexpr Uint64 max_fade_frames = Uint64{1} << 31;  // keeps fades inside 32.32
constexpr Uint64 window_frames = 4096;               // a streamed track reads about 0.1 s at a time
constexpr int device_frames = 1024;                  // a device block: about 23 ms at 44.1 kHz

}  // namespace

struct MIX_Mixer {
    MIX_Mixer* prev = nullptr;
    MIX_Mixer* next = nullptr;
    ::SDL_AudioDeviceID device = 0;  // 0 for a mixer pulled with MIX_Generate
    bool closing = false;            // the device still runs but must not touch tracks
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

// Shared with every audio thread. libstdc++'s mutex has no destructor to run, so
// the lock stays usable while static destructors free audio at exit.
std::recursive_mutex state_lock;
static_assert(std::is_trivially_destructible_v<std::recursive_mutex>);
std::condition_variable_any closing_changed;  // wakes silent outputs to stop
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
    if (spec->freq < 1 || spec->freq > max_freq) return detail::fail("Unsupported sample rate");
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
    std::free(audio->pcm);
    if (audio->fd >= 0) ::close(audio->fd);
    delete audio;
}

void drop_track_ref(MIX_Audio* audio) {
    if (!audio) return;
    if (--audio->track_refs == 0 && !audio->held_by_caller) release_audio(audio);
}

void halt(MIX_Track* track) {
    track->state = MIX_Track::State::stopped;
    track->fade_in_total = track->fade_in_done = 0;
    track->fade_out_total = track->fade_out_left = 0;
}

// ---- WAV loading ----

Uint32 read_le32(const Uint8* p) {
    return Uint32{p[0]} | Uint32{p[1]} << 8 | Uint32{p[2]} << 16 | Uint32{p[3]} << 24;
}

// SDL2 allocates what a chunk header claims before reading it; refuse claims the file cannot back.
bool check_wav_layout(const Uint8* data, size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return detail::fail("Not a WAV file");
    size_t at = 12;
    while (size - at >= 8) {
        const bool is_data = std::memcmp(data + at, "data", 4) == 0;
        const Uint32 length = read_le32(data + at + 4);
        at += 8;
        if (length > size - at)
            return detail::fail(is_data ? "WAV data chunk is truncated"
                                        : "WAV chunk runs past the end of the file");
        if (is_data) return true;
        at += length;
        if ((length & 1) && at < size) ++at;
    }
    return detail::fail("WAV file has no data chunk");
}

// Reads up to `bytes` at `offset`; returns the bytes read, short at the end of the file or on an
// error.
size_t read_at(int fd, void* buffer, size_t bytes, Uint64 offset) {
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::pread(fd, static_cast<Uint8*>(buffer) + done, bytes - done,
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// Opens a regular file of a size a sound can sensibly have; -1 with the error set otherwise.
int open_sound_file(const char* path, size_t* size) {
    long long bytes = 0;
    const int fd = detail::open_regular_file(path, O_RDONLY, &bytes);
    if (fd < 0 && errno == ENODEV)
        ::SDL_SetError("'%s' is not a regular file", path);
    else if (fd < 0)
        ::SDL_SetError("Couldn't open '%s': %s", path, std::strerror(errno));
    else if (bytes > max_file_bytes)
        ::SDL_SetError("'%s' is too large for a sound", path);
    else {
        *size = static_cast<size_t>(bytes);
        return fd;
    }
    if (fd >= 0) ::close(fd);
    return -1;
}

// Reads the whole file.
Uint8* read_file(const char* path, size_t* size) {
    const int fd = open_sound_file(path, size);
    if (fd < 0) return nullptr;
    auto* data = static_cast<Uint8*>(std::malloc(*size > 0 ? *size : 1));
    if (!data)
        ::SDL_OutOfMemory();
    else if (read_at(fd, data, *size, 0) != *size) {
        ::SDL_SetError("Couldn't read '%s'", path);
        std::free(data);
        data = nullptr;
    }
    ::close(fd);
    return data;
}

// Turns `samples` raw little-endian samples at the start of buffer into floats in place, as
// SDL2's converters do; back to front, since a float is never narrower than its source.
void convert_to_float(void* buffer, size_t samples, int bits) {
    const auto* raw = static_cast<const Uint8*>(buffer);
    auto* out = static_cast<float*>(buffer);
    switch (bits) {
        case 8:
            for (size_t i = samples; i-- > 0;)
                out[i] = static_cast<float>(raw[i]) * (1.0f / 128.0f) - 1.0f;
            break;
        case 16:
            for (size_t i = samples; i-- > 0;) {
                const auto v = static_cast<Sint16>(raw[2 * i] | raw[2 * i + 1] << 8);
                out[i] = static_cast<float>(v) * (1.0f / 32768.0f);
            }
            break;
        default:  // float
            for (size_t i = 0; i < samples; ++i) {
                const Uint32 word = read_le32(raw + 4 * i);
                std::memcpy(out + i, &word, 4);
            }
            break;
    }
}

// Reads the header of an 8- or 16-bit PCM or a float WAV, mono or stereo, for streaming: the chunks
// are walked as check_wav_layout walks them, and only the header and the first frame are read.
// False for anything else, which then takes the full decoder and its checks.
bool probe_stream(int fd, size_t size, MIX_Audio* audio) {
    Uint8 head[12];
    if (read_at(fd, head, 12, 0) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    Uint8 fmt[16];
    bool have_fmt = false;
    size_t at = 12;
    while (size - at >= 8) {
        Uint8 chunk[8];
        if (read_at(fd, chunk, 8, at) != 8) return false;
        const Uint32 length = read_le32(chunk + 4);
        at += 8;
        if (length > size - at) return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (have_fmt || length < 16 || read_at(fd, fmt, 16, at) != 16) return false;
            have_fmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_fmt) return false;
            const int tag = fmt[0] | fmt[1] << 8;
            const int channels = fmt[2] | fmt[3] << 8;
            const Uint32 freq = read_le32(fmt + 4);
            const int align = fmt[12] | fmt[13] << 8;
            const int bits = fmt[14] | fmt[15] << 8;
            const bool streamable =
                (tag == 1 && (bits == 8 || bits == 16)) || (tag == 3 && bits == 32);
            if (!streamable || channels < 1 || channels > 2 || freq < 1 ||
                freq > static_cast<Uint32>(max_freq) || align != channels * bits / 8)
                return false;
            audio->channels = channels;
            audio->freq = static_cast<int>(freq);
            audio->frames = length / static_cast<Uint32>(align);
            audio->fd = fd;
            audio->data_offset = at;
            audio->sample_bits = bits;
            if (audio->frames > 0) {
                if (read_at(fd, audio->first_frame, static_cast<size_t>(align), at) !=
                    static_cast<size_t>(align))
                    return false;
                convert_to_float(audio->first_frame, static_cast<size_t>(channels), bits);
            }
            return true;
        }
        at += length;
        if ((length & 1) && at < size) ++at;
    }
    return false;
}

// Decodes a WAV file to interleaved float, mono or stereo, at the file's rate.
MIX_Audio* decode_wav(const char* path) {
    size_t size = 0;
    Uint8* file = read_file(path, &size);
    if (!file) return nullptr;
    ::SDL_AudioSpec spec{};
    Uint8* pcm = nullptr;
    Uint32 pcm_bytes = 0;
    const bool loaded = check_wav_layout(file, size) &&
                        ::SDL_LoadWAV_RW(::SDL_RWFromConstMem(file, static_cast<int>(size)), 1,
                                         &spec, &pcm, &pcm_bytes) != nullptr;
    std::free(file);
    if (!loaded) return nullptr;

    MIX_Audio* audio = nullptr;
    const int channels = spec.channels == 1 ? 1 : 2;
    ::SDL_AudioCVT cvt{};
    if (spec.channels < 1 || spec.channels > max_channels) {
        detail::fail("Unsupported WAV channel count");
    } else if (spec.freq < 1 || spec.freq > max_freq) {
        detail::fail("Unsupported WAV sample rate");
    } else if (::SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS,
                                   channels, spec.freq) < 0) {
        // SDL_GetError already says why
    } else if (static_cast<Uint64>(pcm_bytes) * static_cast<Uint64>(std::max(cvt.len_mult, 1)) >
               0x7FFFFFFFu) {
        detail::fail("WAV data is too large");
    } else {
        const size_t capacity = static_cast<size_t>(pcm_bytes) * std::max(cvt.len_mult, 1);
        auto* samples = static_cast<Uint8*>(std::malloc(capacity > 0 ? capacity : 1));
        if (!samples) {
            ::SDL_OutOfMemory();
        } else {
            // SDL2 hands back no buffer at all for data that decodes to nothing.
            if (pcm_bytes > 0) std::memcpy(samples, pcm, pcm_bytes);
            cvt.buf = samples;
            cvt.len = static_cast<int>(pcm_bytes);
            if (cvt.needed && ::SDL_ConvertAudio(&cvt) < 0) {
                std::free(samples);
            } else {
                const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(pcm_bytes);
                audio = new (std::nothrow) MIX_Audio;
                if (!audio) {
                    std::free(samples);
                    ::SDL_OutOfMemory();
                } else {
                    audio->pcm = reinterpret_cast<float*>(samples);
                    audio->channels = channels;
                    audio->freq = spec.freq;
                    audio->frames = static_cast<Uint64>(bytes) / (sizeof(float) * channels);
                    if (audio->frames > 0)
                        std::memcpy(audio->first_frame, audio->pcm, sizeof(float) * channels);
                }
            }
        }
    }
    ::SDL_FreeWAV(pcm);
    return audio;
}

// Opens a WAV file to be decoded while it plays, or null with the error set. Files the
// stream reader does not take are decoded whole instead, with every check of the decoder.
MIX_Audio* open_wav_stream(const char* path) {
    size_t size = 0;
    const int fd = open_sound_file(path, &size);
    if (fd < 0) return nullptr;
    auto* audio = new (std::nothrow) MIX_Audio;
    if (!audio) {
        ::close(fd);
        return ::SDL_OutOfMemory(), nullptr;
    }
    if (probe_stream(fd, size, audio)) return audio;
    delete audio;
    ::close(fd);
    return decode_wav(path);
}

// ---- Mixing, with state_lock held ----

// Takes a position past the end back into the audio for the loops left; false when none are.
bool wrap(MIX_Track* track, Uint64* position, Uint64 count) {
    const Uint64 wraps = (*position >> 32) / count;
    if (track->loops_left >= 0 && wraps > static_cast<Uint64>(track->loops_left)) return false;
    if (track->loops_left > 0) track->loops_left -= static_cast<Sint64>(wraps);
    *position -= (wraps * count) << 32;
    return true;
}

// Decodes the frames of a streamed audio from `index` on into the track's window: enough for
// `wanted` frames, at most a window. What the file no longer holds reads as silence.
void fill_window(MIX_Track* track, Uint64 index, Uint64 wanted) {
    const MIX_Audio* audio = track->audio;
    const Uint64 frames = std::min({window_frames, audio->frames - index, wanted});
    const size_t frame_bytes = static_cast<size_t>(audio->channels * audio->sample_bits / 8);
    float* window = track->window.get();
    const size_t got =
        read_at(audio->fd, window, frames * frame_bytes, audio->data_offset + index * frame_bytes) /
        frame_bytes;
    convert_to_float(window, got * audio->channels, audio->sample_bits);
    std::fill(window + got * audio->channels, window + frames * audio->channels, 0.0f);
    track->window_first = index;
    track->window_count = frames;
}

// The decoded frames that hold frame `index` and, unless it is the last, the next one:
// sets *first and *count to the frames that *pcm starts with and holds.
const float* frames_around(MIX_Track* track, Uint64 index, Uint64 wanted, Uint64* first,
                           Uint64* count) {
    const MIX_Audio* audio = track->audio;
    if (audio->pcm) {
        *first = 0;
        *count = audio->frames;
        return audio->pcm;
    }
    const Uint64 needed = std::min<Uint64>(2, audio->frames - index);
    if (index < track->window_first || index + needed > track->window_first + track->window_count)
        fill_window(track, index, std::max(wanted, needed));
    *first = track->window_first;
    *count = track->window_count;
    return track->window.get();
}

// Resamples by linear interpolation into dst (C channels) and advances, looping as asked;
// returns the frames made and sets *ended when the input ran out.
template <int C>
int resample(MIX_Track* track, float* dst, int frames, Uint64 step, bool* ended) {
    const Uint64 count = track->audio->frames;
    const Uint64 end = count << 32;
    Uint64 position = track->position;
    int made = 0;
    while (made < frames) {
        if (position >= end && !wrap(track, &position, count)) {
            *ended = true;
            break;
        }
        // Input frames the rest of this block spans, for a streamed audio to decode at once.
        const Uint64 wanted = static_cast<Uint64>(frames - made) * ((step >> 32) + 1) + 2;
        Uint64 first = 0, held = 0;
        const float* pcm = frames_around(track, position >> 32, wanted, &first, &held);
        const Uint64 limit = std::min(count, first + held);
        if ((position >> 32) + 1 < limit) {
            // Both neighbours decoded and inside the audio: no seam or end to look out for.
            for (; made < frames && (position >> 32) + 1 < limit; ++made, position += step) {
                const float frac =
                    static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
                const float* a = pcm + ((position >> 32) - first) * C;
                for (int c = 0; c < C; ++c) dst[made * C + c] = a[c] + (a[C + c] - a[c]) * frac;
            }
        } else {
            // The last frame: across a loop point it blends into the first, so the seam does not
            // click.
            const float frac = static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            const float* a = pcm + ((position >> 32) - first) * C;
            const float* b = track->loops_left != 0 ? track->audio->first_frame : a;
            for (int c = 0; c < C; ++c) dst[made * C + c] = a[c] + (b[c] - a[c]) * frac;
            ++made;
            position += step;
        }
    }
    // Settle a wrap that the last step reached, so the end is seen in this block.
    if (!*ended && position >= end && !wrap(track, &position, count)) *ended = true;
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

void mix_track(MIX_Mixer* mixer, MIX_Track* track, int frames) {
    MIX_Audio* audio = track->audio;
    if (!audio || audio->frames == 0) {
        halt(track);
        return;
    }
    const double exact =
        static_cast<double>(track->ratio) * audio->freq / mixer->spec.freq * 4294967296.0;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the ratio is positive
    const Uint64 step = std::max<Uint64>(1, static_cast<Uint64>(exact + 0.5));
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

// Clipped to ±1; written so that NaN becomes −1 rather than reaching an integer conversion.
float clip(float v) {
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

void SDLCALL device_callback(void* userdata, Uint8* stream, int len) {
    auto* mixer = static_cast<MIX_Mixer*>(userdata);
    Guard guard(state_lock);
    if (mixer->closing) {
        std::memset(stream, mixer->spec.format == SDL_AUDIO_U8 ? 0x80 : 0,
                    static_cast<size_t>(len));
        return;
    }
    mix(mixer, stream, len / mixer->frame_bytes);
}

// The silent output's thread: a block per block's worth of time, until the mixer closes.
void play_silently(MIX_Mixer* mixer) {
    using Clock = std::chrono::steady_clock;
    const auto block =
        std::chrono::nanoseconds(Sint64{1000000000} * device_frames / mixer->spec.freq);
    auto due = Clock::now();
    std::unique_lock lock(state_lock);
    while (!mixer->closing) {
        mix(mixer, mixer->discard, device_frames);
        due += block;
        closing_changed.wait_until(lock, due, [mixer] { return mixer->closing; });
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
    Guard guard(state_lock);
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
    if (::SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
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
    closing_changed.notify_all();
    // Not under the lock: closing waits for the callback, which takes it.
    if (mixer->device) ::SDL_CloseAudioDevice(mixer->device);
    if (mixer->silent_output.joinable()) mixer->silent_output.join();
    {
        Guard guard(state_lock);
        while (MIX_Track* track = mixer->tracks) {
            unlink(mixer->tracks, track);
            drop_track_ref(track->audio);
            delete track;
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
    Guard guard(state_lock);
    const int frames = buflen / mixer->frame_bytes;
    mix(mixer, static_cast<Uint8*>(buffer), frames);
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
    MIX_Audio* audio = predecode ? decode_wav(path) : open_wav_stream(path);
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
    drop_track_ref(track->audio);
    delete track;
}

bool MIX_SetTrackAudio(MIX_Track* track, MIX_Audio* audio) {
    if (!track) return detail::fail_null("track");
    // A streamed audio decodes into the track's own window, made here rather than on the audio
    // thread.
    std::unique_ptr<float[]> window;
    if (audio && !audio->pcm && !track->window) {
        window.reset(new (std::nothrow) float[window_frames * 2]);
        if (!window) return ::SDL_OutOfMemory(), false;
    }
    Guard guard(state_lock);
    if (audio == track->audio) return true;
    if (window) track->window = std::move(window);
    if (audio) ++audio->track_refs;
    drop_track_ref(track->audio);
    track->audio = audio;
    track->position = 0;
    track->window_count = 0;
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
