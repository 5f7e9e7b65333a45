// Private to the mixer's three sources: the WAV loaders (wav.cpp), the streamed track's
// window and its reads (stream.cpp) and the mixer itself (mixer.cpp).
#pragma once

#include "platform/backend.h"

#include <cstddef>
#include <memory>
#include <string>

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
    std::string path;            // for the word about a failed read
    bool held_by_caller = true;  // until MIX_DestroyAudio
    int track_refs = 0;          // tracks that hold it, and reads under way
    MIX_Audio* prev = nullptr;
    MIX_Audio* next = nullptr;
};

namespace detail {

constexpr int max_freq = 1000000;

// Decodes a WAV file whole to interleaved float, mono or stereo, at the file's rate; null
// with the error set.
MIX_Audio* decode_wav(const char* path);
// Opens a WAV file to be decoded while it plays; files the stream reader does not take are
// decoded whole instead, with every check of the decoder.
MIX_Audio* open_wav_stream(const char* path);
// Closes and frees what the audio holds (not the audio itself).
void free_audio_data(MIX_Audio* audio);

// Turns `samples` raw little-endian samples at the start of buffer into floats in place;
// a sample that is not a finite number becomes silence.
void convert_to_float(void* buffer, size_t samples, int bits);

// Reads up to `bytes` at `offset`; returns the bytes read, short at the end of the file or on
// an error, with *error set to errno then (0 at the end of the file).
size_t read_at(int fd, void* buffer, size_t bytes, Uint64 offset, int* error = nullptr);

// Frames a streamed track's window holds: a read is of a window, at least 0.05 s at any rate.
constexpr Uint64 stream_window_frames = 65536;

// Decoded frames of a streamed audio, [first, first + count).
struct StreamWindow {
    std::unique_ptr<float[]> pcm;
    Uint64 first = 0, count = 0;
};

// One read of a streamed track, made without the mixer's lock into the track's spare window,
// which the mixing thread then swaps in.
struct StreamRead {
    MIX_Track* track = nullptr;
    MIX_Audio* audio = nullptr;  // kept alive by a reference while the read is under way
    StreamWindow window;
    int error = 0;        // errno of a failed read, -1 for a file that ends early
    char message[320]{};  // what to log once the lock is released, or empty
};

}  // namespace detail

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
    Sint64 loops_left = 0;  // -1 repeats forever
    Uint64 fade_in_total = 0, fade_in_done = 0;
    Uint64 fade_out_total = 0, fade_out_left = 0;
    float gain = 1.0f;
    float ratio = 1.0f;
    Placement placement = Placement::none;
    MIX_StereoGains stereo{1.0f, 1.0f};
    MIX_Point3D position3d{0.0f, 0.0f, 0.0f};
    MIX_TrackMixCallback cooked = nullptr;
    void* cooked_userdata = nullptr;
    // A streamed audio plays from `window`; `spare` is what the next read fills (a read under
    // way holds it). Both are made once, by the caller's thread, for the first streamed audio.
    detail::StreamWindow window, spare;
    bool windows_made = false;  // touched by the caller's thread only
    bool reading = false;       // a read of this track is under way, without the lock
    bool destroyed = false;     // destroyed during that read: freed when it ends
    int idle_reads = 0;         // reads since it last mixed, in this pass
    bool skip_pass = false;     // still without its frames after those reads: silent for the pass
    int read_error = 0;         // the cause last logged for the current audio
};

namespace detail {

// Output frames, up to `wanted`, that the track can mix from what it holds; 0 when it must
// read first, from the frame *first on.
int stream_frames_ready(const MIX_Track* track, Uint64 step, int wanted, Uint64* first);
// With the lock held: hands the track's spare window to a read of the frames from `first` on.
StreamRead begin_stream_read(MIX_Track* track, Uint64 first);
// Without the lock: reads and decodes. What the file no longer holds, or cannot give, is
// silence.
void read_stream(StreamRead* read);
// With the lock held again: swaps the frames in, when the track still plays that audio, and
// words a failure once per track and cause. Frees a track destroyed meanwhile.
void finish_stream_read(StreamRead* read);
// Drops a reference of a track or a read; the last one, once the caller let go, frees it.
void drop_track_ref(MIX_Audio* audio);
// Allocates a window's frames (stereo at most); false when out of memory.
bool make_stream_window(StreamWindow* window);

}  // namespace detail
}  // namespace sdl3
