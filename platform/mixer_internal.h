// Private to the mixer's three sources: the WAV loaders (wav.cpp), the streamed track's
// window and its reads (stream.cpp) and the mixer itself (mixer.cpp).
#pragma once

#include "platform/backend.h"

#include <cstddef>
#include <memory>
#include <mutex>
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
    bool failed = false;  // some of its frames could not be read
};

// Guards every mixer, track and audio; shared with the audio threads and the reader.
extern std::recursive_mutex state_lock;

}  // namespace detail

struct MIX_Track {
    enum class State { stopped, playing, paused };
    enum class Placement { none, stereo, positional };
    // What `ahead` holds: nothing, a read waiting or under way, or frames read.
    enum class Ahead { free, queued, reading, ready };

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
    // A streamed audio plays from `window`; the reader thread fills `ahead` (without the lock,
    // while it is `reading`) before the window runs out, or when the mixing pass waits for it.
    // Both are made once, by the caller's thread, for the first streamed audio.
    detail::StreamWindow window, ahead;
    Ahead ahead_state = Ahead::free;
    MIX_Audio* ahead_audio = nullptr;  // what `ahead` is read from, held by a reference
    MIX_Track* queued_next = nullptr;  // in the reader's queue
    bool windows_made = false;         // touched by the caller's thread only
    bool destroyed = false;            // destroyed while its read was pending: the reader frees it
    int idle_reads = 0;                // reads since it last mixed, in this pass
    bool skip_pass = false;            // still without its frames after those: silent this pass
    int read_error = 0;  // the cause logged for the current audio since its reads last succeeded
};

namespace detail {

// Allocates a window's frames (stereo at most); false when out of memory.
bool make_stream_window(StreamWindow* window);
// Starts the reader thread, once; false with the error set when it cannot be started.
bool start_stream_reader();

// The rest with state_lock held.

// Output frames, up to `wanted`, that the track can mix from its window, taking the frames
// read ahead when the window runs out; 0 when it must wait for a read, which is then asked
// for if none is pending.
int stream_frames_ready(MIX_Track* track, Uint64 step, int wanted);
// Asks for the window after the one the track plays in, as soon as the track plays in it:
// the reader has the whole window's time to read it.
void read_ahead(MIX_Track* track);
// Whether the track's read is queued or under way.
bool stream_read_pending(const MIX_Track* track);
// For a track being destroyed: true when a read of its is pending, which then frees it.
bool release_when_read(MIX_Track* track);
// Lets go of frames read ahead (of another audio, or from before a restart).
void drop_read_ahead(MIX_Track* track);
// Reads finished so far; taken before a pass looks at its tracks' reads.
Uint64 reads_finished();
// Waits, the lock released, until a read finishes after the `seen` count.
void wait_for_a_read(std::unique_lock<std::recursive_mutex>& lock, Uint64 seen);
// Waits, the lock released, until no read is pending, so that audio may be freed whatever
// its references.
void wait_for_all_reads(std::unique_lock<std::recursive_mutex>& lock);
// Drops a reference of a track or a read; the last one, once the caller let go, frees it.
void drop_track_ref(MIX_Audio* audio);

}  // namespace detail
}  // namespace sdl3
