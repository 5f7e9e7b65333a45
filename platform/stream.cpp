// A streamed track's window of decoded frames and the reads that fill it. Reads run on the
// mixing thread with the mixer's lock released, so no other caller ever waits for a file.
#include "platform/mixer_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace sdl3::detail {

bool make_stream_window(StreamWindow* window) {
    window->pcm.reset(new (std::nothrow) float[stream_window_frames * 2]);
    window->first = window->count = 0;
    return window->pcm != nullptr;
}

int stream_frames_ready(const MIX_Track* track, Uint64 step, int wanted, Uint64* first) {
    const MIX_Audio* audio = track->audio;
    if (!audio || audio->pcm || audio->frames == 0) return wanted;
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
    if (index < window.first || window.count < 2 || position >= limit) {
        *first = index;
        return 0;
    }
    const Uint64 frames = (limit - position + step - 1) / step;
    return static_cast<int>(std::min<Uint64>(frames, static_cast<Uint64>(wanted)));
}

StreamRead begin_stream_read(MIX_Track* track, Uint64 first) {
    StreamRead read;
    read.track = track;
    read.audio = track->audio;
    ++read.audio->track_refs;
    read.window = std::move(track->spare);
    read.window.first = first;
    track->reading = true;
    return read;
}

void read_stream(StreamRead* read) {
    const MIX_Audio* audio = read->audio;
    const Uint64 first = read->window.first;
    const Uint64 frames = std::min(stream_window_frames, audio->frames - first);
    const size_t frame_bytes = static_cast<size_t>(audio->channels * audio->sample_bits / 8);
    float* pcm = read->window.pcm.get();
    int error = 0;
    const size_t got = read_at(audio->fd, pcm, frames * frame_bytes,
                               audio->data_offset + first * frame_bytes, &error) /
                       frame_bytes;
    convert_to_float(pcm, got * audio->channels, audio->sample_bits);
    std::fill(pcm + got * audio->channels, pcm + frames * audio->channels, 0.0f);
    read->window.count = frames;
    read->error = got == frames ? 0 : error != 0 ? error : -1;
}

void finish_stream_read(StreamRead* read) {
    MIX_Track* track = read->track;
    track->reading = false;
    if (track->destroyed) {
        delete track;
        drop_track_ref(read->audio);
        return;
    }
    if (track->audio == read->audio) {
        std::swap(track->window, read->window);
        if (read->error != 0 && read->error != track->read_error) {
            track->read_error = read->error;
            std::snprintf(
                read->message, sizeof read->message,
                "Couldn't read '%s': %s; it plays silence where the frames failed",
                read->audio->path.c_str(),
                read->error > 0 ? std::strerror(read->error) : "the file ends before its data");
        }
    }
    track->spare = std::move(read->window);
    drop_track_ref(read->audio);
}

}  // namespace sdl3::detail
