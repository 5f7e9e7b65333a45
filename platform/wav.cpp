// The mixer's WAV loaders: whole decoding through SDL2, and the header probe of a streamed
// file.
#include "platform/mixer_internal.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>   // O_RDONLY
#include <unistd.h>  // pread: tracks read one streamed file at their own positions

namespace sdl3::detail {

namespace {

constexpr int max_channels = 8;
constexpr size_t max_decoded_file_bytes = size_t{256} << 20;  // a sound decoded whole

Uint32 read_le32(const Uint8* p) {
    return Uint32{p[0]} | Uint32{p[1]} << 8 | Uint32{p[2]} << 16 | Uint32{p[3]} << 24;
}

// SDL2's own limit, held by both loaders: a damaged file of millions of empty chunks is refused
// after a few thousand reads rather than walked. The whole decoding holds it itself, so that a
// larger SDL_WAVE_CHUNK_LIMIT cannot make it load what the stream refuses.
constexpr int max_chunks = 10000;

bool fail_chunk_count() { return fail("Chunk count in WAVE file exceeds limit of 10000"); }

// SDL2 allocates what a chunk header claims before reading it; refuse claims the file cannot back.
bool check_wav_layout(const Uint8* data, size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail("Not a WAV file");
    size_t at = 12;
    for (int chunks = 1; size - at >= 8; ++chunks) {
        if (chunks > max_chunks) return fail_chunk_count();
        const bool is_data = std::memcmp(data + at, "data", 4) == 0;
        const Uint32 length = read_le32(data + at + 4);
        at += 8;
        if (length > size - at)
            return fail(is_data ? "WAV data chunk is truncated"
                                : "WAV chunk runs past the end of the file");
        if (is_data) return true;
        at += length;
        if ((length & 1) && at < size) ++at;
    }
    return fail("WAV file has no data chunk");
}

// Opens a regular file to stream; -1 with the error set otherwise. Its size is not capped: a
// read takes a window at a time.
int open_sound_file(const char* path, size_t* size) {
    long long bytes = 0;
    const int fd = open_regular_file(path, O_RDONLY, &bytes);
    if (fd < 0) {
        fail(errno == ENODEV ? "not a regular file" : std::strerror(errno));
        return -1;
    }
    *size = static_cast<size_t>(bytes);
    return fd;
}

enum class Probe { stream, decode_whole, refuse };

// Reads the header of an 8- or 16-bit PCM or a float WAV, mono or stereo, for streaming: the
// chunks are walked as SDL2 walks them, no further than the RIFF size says (0 counts as
// unknown), and only the header and the first frame are read. Anything else takes the full
// decoder, its checks and its messages, but a failed read, or a walk past the chunk limit
// that the decoder would refuse in turn, is refused here with the error set.
Probe probe_stream(int fd, size_t size, MIX_Audio* audio) {
    int error = 0;
    const auto read = [fd, &error](void* out, size_t bytes, Uint64 offset) {
        return read_at(fd, out, bytes, offset, &error) == bytes;
    };
    // A failed read says nothing of the format: it is the answer, not the decoder's words.
    const auto give_up = [&error] {
        return error != 0 ? (fail(std::strerror(error)), Probe::refuse) : Probe::decode_whole;
    };
    Uint8 head[12];
    if (!read(head, 12, 0) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return give_up();
    const Uint32 riff_size = read_le32(head + 4);
    const Uint64 riff_end = 8 + Uint64{riff_size == 0 ? 0xFFFFFFFFu : riff_size};
    Uint8 fmt[16];
    bool have_fmt = false;
    size_t at = 12;
    for (int chunks = 1; at < riff_end && size - at >= 8; ++chunks) {
        if (chunks > max_chunks) return fail_chunk_count(), Probe::refuse;
        Uint8 chunk[8];
        if (!read(chunk, 8, at)) return give_up();
        const Uint32 length = read_le32(chunk + 4);
        at += 8;
        if (length > size - at) return Probe::decode_whole;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (have_fmt || length < 16 || !read(fmt, 16, at)) return give_up();
            have_fmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_fmt) return Probe::decode_whole;
            const int tag = fmt[0] | fmt[1] << 8;
            const int channels = fmt[2] | fmt[3] << 8;
            const Uint32 freq = read_le32(fmt + 4);
            const int align = fmt[12] | fmt[13] << 8;
            const int bits = fmt[14] | fmt[15] << 8;
            const bool streamable =
                (tag == 1 && (bits == 8 || bits == 16)) || (tag == 3 && bits == 32);
            if (!streamable || channels < 1 || channels > 2 || freq < 1 ||
                freq > static_cast<Uint32>(max_freq) || align != channels * bits / 8)
                return Probe::decode_whole;
            audio->channels = channels;
            audio->freq = static_cast<int>(freq);
            audio->frames = length / static_cast<Uint32>(align);
            audio->fd = fd;
            audio->data_offset = at;
            audio->sample_bits = bits;
            if (audio->frames > 0) {
                if (!read(audio->first_frame, static_cast<size_t>(align), at)) return give_up();
                convert_to_float(audio->first_frame, static_cast<size_t>(channels), bits);
            }
            return Probe::stream;
        }
        at += length;
        if ((length & 1) && at < size) ++at;
    }
    return Probe::decode_whole;
}

}  // namespace

size_t read_at(int fd, void* buffer, size_t bytes, Uint64 offset, int* error) {
    size_t done = 0;
    if (error) *error = 0;
    while (done < bytes) {
        const ssize_t n = ::pread(fd, static_cast<Uint8*>(buffer) + done, bytes - done,
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && error) *error = errno;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// As SDL2's converters do. Integers go back to front, a block at a time through a copy, since
// a float is never narrower than its source: a block's floats land only on raw samples
// already converted, or on its own, and the copy lets the compiler vectorise the loop.
void convert_to_float(void* buffer, size_t samples, int bits) {
    const auto* raw = static_cast<const Uint8*>(buffer);
    auto* out = static_cast<float*>(buffer);
    constexpr size_t block = 256;
    switch (bits) {
        case 8:
        case 16: {
            const size_t width = static_cast<size_t>(bits / 8);
            for (size_t end = samples; end > 0;) {
                const size_t start = end > block ? end - block : 0;
                Uint8 copy[block * 2];
                std::memcpy(copy, raw + start * width, (end - start) * width);
                float* dst = out + start;
                if (bits == 8) {
                    for (size_t i = 0; i < end - start; ++i)
                        dst[i] = static_cast<float>(copy[i]) * (1.0f / 128.0f) - 1.0f;
                } else {
                    for (size_t i = 0; i < end - start; ++i) {
                        const auto v = static_cast<Sint16>(copy[2 * i] | copy[2 * i + 1] << 8);
                        dst[i] = static_cast<float>(v) * (1.0f / 32768.0f);
                    }
                }
                end = start;
            }
            break;
        }
        default:  // float
            for (size_t i = 0; i < samples; ++i) {
                const Uint32 word = read_le32(raw + 4 * i);
                float v;
                std::memcpy(&v, &word, 4);
                out[i] = std::isfinite(v) ? v : 0.0f;
            }
            break;
    }
}

MIX_Audio* decode_wav(const char* path) {
    size_t size = 0;
    auto* file = static_cast<Uint8*>(load_regular_file(path, max_decoded_file_bytes, &size));
    if (!file) return nullptr;
    ::SDL_AudioSpec spec{};
    Uint8* pcm = nullptr;
    Uint32 pcm_bytes = 0;
    const bool loaded = check_wav_layout(file, size) &&
                        ::SDL_LoadWAV_RW(::SDL_RWFromConstMem(file, static_cast<int>(size)), 1,
                                         &spec, &pcm, &pcm_bytes) != nullptr;
    ::SDL_free(file);
    if (!loaded) return nullptr;

    MIX_Audio* audio = nullptr;
    const int channels = spec.channels == 1 ? 1 : 2;
    ::SDL_AudioCVT cvt{};
    if (spec.channels < 1 || spec.channels > max_channels) {
        fail("Unsupported WAV channel count");
    } else if (spec.freq < 1 || spec.freq > max_freq) {
        fail("Unsupported WAV sample rate");
    } else if (::SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS,
                                   channels, spec.freq) < 0) {
        // SDL_GetError already says why
    } else if (static_cast<Uint64>(pcm_bytes) * static_cast<Uint64>(std::max(cvt.len_mult, 1)) >
               0x7FFFFFFFu) {
        fail("WAV data is too large");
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
                    // A float file may hold values that are not numbers: silence, as streamed.
                    const size_t count = audio->frames * static_cast<size_t>(channels);
                    std::replace_if(
                        audio->pcm, audio->pcm + count, [](float v) { return !std::isfinite(v); },
                        0.0f);
                    if (audio->frames > 0)
                        std::memcpy(audio->first_frame, audio->pcm, sizeof(float) * channels);
                }
            }
        }
    }
    ::SDL_FreeWAV(pcm);
    return audio;
}

MIX_Audio* open_wav_stream(const char* path) {
    size_t size = 0;
    const int fd = open_sound_file(path, &size);
    if (fd < 0) return nullptr;
    auto* audio = new (std::nothrow) MIX_Audio;
    if (!audio) {
        ::close(fd);
        return ::SDL_OutOfMemory(), nullptr;
    }
    const Probe probe = probe_stream(fd, size, audio);
    if (probe == Probe::stream) {
        audio->path = path;
        return audio;
    }
    delete audio;
    ::close(fd);
    return probe == Probe::decode_whole ? decode_wav(path) : nullptr;
}

void free_audio_data(MIX_Audio* audio) {
    std::free(audio->pcm);
    audio->pcm = nullptr;
    if (audio->fd >= 0) ::close(audio->fd);
    audio->fd = -1;
}

}  // namespace sdl3::detail
