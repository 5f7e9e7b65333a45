// A streamed track's window of decoded frames, and the reader thread that fills the next
// one before it is needed. Files are read only there, with the lock released: neither the
// caller's thread nor the mixing thread ever waits for a file while holding it, and the
// mixing thread spends nothing on reading or decoding.
#include "platform/mixer_internal.h"
#include "platform/testing.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace sdl3::detail {

namespace {

using Ahead = MIX_Track::Ahead;

// The reader's own lock, so that it never waits for the mixing behind state_lock: it guards
// the queue, the counts and each track's `ahead_state` and `destroyed`. Taken after state_lock
// where both are held. Never destroyed, as a reader or a mixing thread may still wait at exit.
std::mutex& reader_lock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::condition_variable& read_wanted() {
    static auto* wanted = new std::condition_variable;
    return *wanted;
}

std::condition_variable& read_finished() {
    static auto* finished = new std::condition_variable;
    return *finished;
}

// Tracks whose read is waiting, oldest first.
MIX_Track* queue_head = nullptr;
MIX_Track* queue_tail = nullptr;
int pending_reads = 0;        // queued or under way
Uint64 finished_reads = 0;    // ever
Uint64 waits_for_reads = 0;   // ever, by mixing passes; for the tests' seam
bool reader_started = false;  // under state_lock

using ReaderGuard = std::lock_guard<std::mutex>;

// With both locks held.
void ask_for_read(MIX_Track* track, Uint64 first) {
    track->ahead.first = first;
    track->ahead.count = 0;
    track->ahead_audio = track->audio;
    ++track->audio->track_refs;
    track->ahead_state = Ahead::queued;
    track->queued_next = nullptr;
    if (queue_tail)
        queue_tail->queued_next = track;
    else
        queue_head = track;
    queue_tail = track;
    ++pending_reads;
    read_wanted().notify_one();
}

// A read of a track that was destroyed meanwhile ends here; no lock held.
void free_destroyed(MIX_Track* track, MIX_Audio* audio) {
    {
        const std::lock_guard guard(state_lock);
        drop_track_ref(audio);
        delete track;
    }
    const ReaderGuard guard(reader_lock());
    --pending_reads;
    ++finished_reads;
    read_finished().notify_all();
}

// Without the lock: decodes a window's worth from `first` on into pcm; what the file no
// longer holds, or cannot give, is silence. Returns the frames; *error is errno of a failed
// read, -1 for a file that ends early, or 0.
Uint64 read_window(const MIX_Audio* audio, float* pcm, Uint64 first, int* error) {
    const Uint64 frames = std::min(stream_window_frames, audio->frames - first);
    const size_t frame_bytes = static_cast<size_t>(audio->channels * audio->sample_bits / 8);
    int failure = 0;
    const size_t got = read_at(audio->fd, pcm, frames * frame_bytes,
                               audio->data_offset + first * frame_bytes, &failure) /
                       frame_bytes;
    convert_to_float(pcm, got * audio->channels, audio->sample_bits);
    std::fill(pcm + got * audio->channels, pcm + frames * audio->channels, 0.0f);
    *error = got == frames ? 0 : failure != 0 ? failure : -1;
    return frames;
}

void reader_loop() {
    for (;;) {
        std::unique_lock lock(reader_lock());
        read_wanted().wait(lock, [] { return queue_head != nullptr; });
        MIX_Track* track = queue_head;
        queue_head = track->queued_next;
        if (!queue_head) queue_tail = nullptr;
        MIX_Audio* audio = track->ahead_audio;
        if (track->destroyed) {
            lock.unlock();
            free_destroyed(track, audio);
            continue;
        }
        track->ahead_state = Ahead::reading;
        float* pcm = track->ahead.pcm.get();
        const Uint64 first = track->ahead.first;
        lock.unlock();
        int error = 0;
        const Uint64 frames = read_window(audio, pcm, first, &error);
        if (error != 0) {
            // Said once per track, whatever the causes, until its reads succeed again; before
            // the frames are handed on.
            char message[320] = "";
            {
                const std::lock_guard guard(state_lock);
                if (track->audio == audio && track->read_error == 0) {
                    track->read_error = error;
                    std::snprintf(
                        message, sizeof message,
                        "Couldn't read '%s': %s; it plays silence where the frames failed",
                        audio->path.c_str(),
                        error > 0 ? std::strerror(error) : "the file ends before its data");
                }
            }
            if (message[0]) ::SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s", message);
        }
        lock.lock();
        if (track->destroyed) {
            lock.unlock();
            free_destroyed(track, audio);
            continue;
        }
        track->ahead.count = frames;
        track->ahead.failed = error != 0;
        track->ahead_state = Ahead::ready;
        --pending_reads;
        ++finished_reads;
        read_finished().notify_all();
    }
}

// Output frames, up to `wanted`, that the window holds from the track's position; 0 with
// *first set to the frame a read must start at.
int frames_held(const MIX_Track* track, Uint64 step, int wanted, Uint64* first) {
    const MIX_Audio* audio = track->audio;
    const Uint64 count = audio->frames;
    const Uint64 end = count << 32;
    Uint64 position = track->position;
    if (position >= end) {
        // Where the mixing pass's wrap will take it; a track that ends there needs nothing.
        const Uint64 wraps = (position >> 32) / count;
        if (track->loops_left >= 0 && wraps > static_cast<Uint64>(track->loops_left)) return wanted;
        position -= (wraps * count) << 32;
    }
    const StreamWindow& window = track->window;
    if (window.first == 0 && window.count == count) return wanted;  // it holds the whole audio
    const Uint64 index = position >> 32;
    const Uint64 window_end = window.first + window.count;
    // Each output frame needs its frame and the next, but the last frame has no next.
    const Uint64 limit = window_end == count ? end : (window_end - 1) << 32;
    if (index < window.first || index >= window_end || position >= limit) {
        *first = index;
        return 0;
    }
    const Uint64 frames = (limit - position + step - 1) / step;
    return static_cast<int>(std::min<Uint64>(frames, static_cast<Uint64>(wanted)));
}

}  // namespace

bool make_stream_window(StreamWindow* window) {
    window->pcm.reset(new (std::nothrow) float[stream_window_frames * 2]);
    window->first = window->count = 0;
    return window->pcm != nullptr;
}

bool start_stream_reader() {
    const std::lock_guard guard(state_lock);
    if (reader_started) return true;
    try {
        std::thread(reader_loop).detach();  // it lives as long as the process
    } catch (const std::system_error&) {
        return fail("Couldn't start the audio reader");
    }
    reader_started = true;
    return true;
}

int stream_frames_ready(MIX_Track* track, Uint64 step, int wanted) {
    Uint64 first = 0;
    const int ready = frames_held(track, step, wanted, &first);
    if (ready > 0) return ready;
    const ReaderGuard guard(reader_lock());
    if (track->ahead_state == Ahead::ready) {
        const StreamWindow& ahead = track->ahead;
        if (track->ahead_audio == track->audio && first >= ahead.first &&
            first < ahead.first + ahead.count) {
            if (!ahead.failed) track->read_error = 0;
            std::swap(track->window, track->ahead);
        }
        track->ahead_state = Ahead::free;
        drop_track_ref(std::exchange(track->ahead_audio, nullptr));
        const int now_ready = frames_held(track, step, wanted, &first);
        if (now_ready > 0) return now_ready;
    }
    if (track->ahead_state == Ahead::free) ask_for_read(track, first);
    return 0;
}

void read_ahead(MIX_Track* track) {
    const StreamWindow& window = track->window;
    const Uint64 count = track->audio->frames;
    if (window.count == 0 || (window.first == 0 && window.count == count)) return;
    const ReaderGuard guard(reader_lock());
    if (track->ahead_state != Ahead::free) return;
    const Uint64 end = window.first + window.count;
    // From the window's last frame, which blends into the next window's first.
    if (end < count)
        ask_for_read(track, end - 1);
    else if (track->loops_left != 0)
        ask_for_read(track, 0);
}

bool release_when_read(MIX_Track* track) {
    const ReaderGuard guard(reader_lock());
    if (track->ahead_state == Ahead::queued || track->ahead_state == Ahead::reading) {
        track->destroyed = true;
        return true;
    }
    return false;
}

bool stream_read_pending(const MIX_Track* track) {
    const ReaderGuard guard(reader_lock());
    return track->ahead_state == Ahead::queued || track->ahead_state == Ahead::reading;
}

void drop_read_ahead(MIX_Track* track) {
    const ReaderGuard guard(reader_lock());
    if (track->ahead_state != Ahead::ready) return;
    track->ahead_state = Ahead::free;
    drop_track_ref(std::exchange(track->ahead_audio, nullptr));
}

Uint64 reads_finished() {
    const ReaderGuard guard(reader_lock());
    return finished_reads;
}

void wait_for_a_read(std::unique_lock<std::recursive_mutex>& lock, Uint64 seen) {
    lock.unlock();
    {
        std::unique_lock reader(reader_lock());
        ++waits_for_reads;
        read_finished().wait(reader, [seen] { return finished_reads != seen; });
    }
    lock.lock();
}

void wait_for_all_reads(std::unique_lock<std::recursive_mutex>& lock) {
    lock.unlock();
    {
        std::unique_lock reader(reader_lock());
        read_finished().wait(reader, [] { return pending_reads == 0; });
    }
    lock.lock();
}

}  // namespace sdl3::detail

namespace sdl3::seam {

Uint64 stream_read_waits() {
    const std::lock_guard guard(detail::reader_lock());
    return detail::waits_for_reads;
}

bool stream_reads_pending() {
    const std::lock_guard guard(detail::reader_lock());
    return detail::pending_reads > 0;
}

}  // namespace sdl3::seam
