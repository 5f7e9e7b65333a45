#include "tools/assetgen/music.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace assetgen {
namespace {

constexpr std::size_t BAR = 16 * MUSIC_STEP;
constexpr std::size_t LENGTH = MUSIC_BARS * BAR;  // frames

struct Chord {
    int root;  // pitch class, C = 0
    bool minor;
};

constexpr Chord Am{9, true}, F{5, false}, C{0, false}, G{7, false}, Em{4, true}, Dm{2, true},
    E{4, false};

enum class Drums { NONE, FULL, SPARSE, FILL };

struct Bar {
    Chord chord;
    const char* lead;  // eight eighth-note tokens: a note such as "C#5", "-" to hold, "." to rest
    const char* bass;  // eight tokens: semitones above the chord's bass root, "-" or "."
    bool arp;
    Drums drums;
    bool crash;
};

// The song is built from sections of four or eight bars; the turnaround's E leads back to the Am
// of the intro, where the loop starts again.
std::vector<Bar> make_song() {
    const char* drive = "0 0 12 0 7 0 12 7";
    const char* pulse = "0 - - 0 - 0 7 -";
    const char* rest = ". . . . . . . .";
    static const char* lead_a[8] = {"E5 - E5 D5 C5 - A4 C5", "F5 - E5 - C5 - A4 -",
                                    "G5 - E5 G5 C6 - B5 A5", "B5 - G5 - D5 - . .",
                                    "E5 - E5 D5 C5 - A4 C5", "F5 - A5 - G5 F5 E5 F5",
                                    "E5 - C5 E5 G5 - E5 C5", "D5 - B4 D5 G5 - - ."};
    static const char* lead_b[8] = {
        "A5 - - G5 F5 - C5 -", "D5 - G5 - B5 - A5 G5", "G5 - - E5 B4 - E5 -",  "A5 - - - E5 - C5 -",
        "A5 - C6 - A5 - F5 -", "B5 - D6 - B5 - G5 -",  "E6 - D6 B5 G5 - E5 -", "A5 - - - - - . ."};
    static const char* lead_c[8] = {
        "F5 - - - - - E5 -",  "E5 - - - C5 - - -",  "D5 - - - F5 - A5 -", "G#5 - - - - - - -",
        "A5 - - - G5 - F5 -", "E5 - - - C5 - A4 -", "C5 - - - F5 - A5 -", "G#5 - - - B5 - - -"};
    const Chord prog_a[8] = {Am, F, C, G, Am, F, C, G};
    const Chord prog_b[8] = {F, G, Em, Am, F, G, Em, Am};
    const Chord prog_c[8] = {Dm, Am, Dm, E, Dm, Am, F, E};

    std::vector<Bar> song;
    song.reserve(MUSIC_BARS);
    for (int i = 0; i < 4; ++i)
        song.push_back({prog_a[i], rest, drive, i >= 2, Drums::FULL, false});
    for (int i = 0; i < 8; ++i)
        song.push_back({prog_a[i], lead_a[i], drive, false, Drums::FULL, i == 0});
    for (int i = 0; i < 8; ++i)
        song.push_back({prog_b[i], lead_b[i], drive, true, Drums::FULL, i == 0});
    for (int i = 0; i < 8; ++i)
        song.push_back({prog_a[i], lead_a[i], drive, true, Drums::FULL, i == 0});
    for (int i = 0; i < 8; ++i)
        song.push_back({prog_c[i], lead_c[i], pulse, true, Drums::SPARSE, i == 0});
    song.push_back({F, rest, drive, true, Drums::FULL, true});
    song.push_back({G, rest, drive, true, Drums::FULL, false});
    song.push_back({E, "B4 - - - E5 - - -", drive, true, Drums::FULL, false});
    // The last beat is a break: every tail dies out before the seam, so the loop starts from
    // silence.
    song.push_back({E, "G#5 - - - B5 - . .", "0 0 12 0 7 0 . .", false, Drums::FILL, false});
    return song;
}

enum class Voice { LEAD, BASS, ARP, KICK, SNARE, HAT, CRASH };

struct Note {
    std::size_t start, length;  // frames
    double midi;
    Voice voice;
};

int parse_note(const std::string& tok) {
    static constexpr int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int n = semis[tok[0] - 'A'];
    std::size_t i = 1;
    if (tok[i] == '#') ++n, ++i;
    if (tok[i] == 'b') --n, ++i;
    return n + 12 * (tok[i] - '0' + 1);
}

std::vector<std::string> split(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

// Eighth-note tokens into notes; a held token lengthens the note before it.
void add_line(std::vector<Note>& out, const char* tokens, std::size_t bar_start, Voice v,
              const std::function<int(const std::string&)>& pitch) {
    const auto toks = split(tokens);
    Note* open = nullptr;
    for (std::size_t k = 0; k < toks.size(); ++k) {
        const std::string& t = toks[k];
        if (t == "-") {
            if (open) open->length += 2 * MUSIC_STEP;
            continue;
        }
        open = nullptr;
        if (t == ".") continue;
        out.push_back(
            {bar_start + k * 2 * MUSIC_STEP, 2 * MUSIC_STEP, static_cast<double>(pitch(t)), v});
        open = &out.back();
    }
}

void add_hits(std::vector<Note>& out, const char* grid, std::size_t bar_start, Voice v) {
    for (std::size_t k = 0; grid[k]; ++k)
        if (grid[k] == 'x') out.push_back({bar_start + k * MUSIC_STEP, MUSIC_STEP, 0, v});
}

std::vector<Note> sequence(const std::vector<Bar>& song) {
    std::vector<Note> notes;
    for (std::size_t b = 0; b < song.size(); ++b) {
        const Bar& bar = song[b];
        const std::size_t at = b * BAR;
        add_line(notes, bar.lead, at, Voice::LEAD, parse_note);
        const int bass_root = 40 + (bar.chord.root + 8) % 12;  // E2 … D#3
        add_line(notes, bar.bass, at, Voice::BASS,
                 [&](const std::string& t) { return bass_root + std::stoi(t); });
        if (bar.arp) {
            const int third = bar.chord.minor ? 3 : 4;
            const int tones[4] = {0, third, 7, 12};
            static constexpr int order[16] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 2, 1, 3};
            const int root = 57 + (bar.chord.root + 3) % 12;  // A3 … G#4
            for (int k = 0; k < 16; ++k)
                notes.push_back({at + k * MUSIC_STEP, MUSIC_STEP,
                                 static_cast<double>(root + tones[order[k]] + 12), Voice::ARP});
        }
        switch (bar.drums) {
            case Drums::FULL:
                add_hits(notes, "x.....x...x.....", at, Voice::KICK);
                add_hits(notes, "....x.......x...", at, Voice::SNARE);
                add_hits(notes, "x.x.x.x.x.x.x.xx", at, Voice::HAT);
                break;
            case Drums::SPARSE:
                add_hits(notes, "x.......x.......", at, Voice::KICK);
                add_hits(notes, "............x...", at, Voice::SNARE);
                add_hits(notes, "..x...x...x...x.", at, Voice::HAT);
                break;
            case Drums::FILL:
                add_hits(notes, "x.....x.x.......", at, Voice::KICK);
                add_hits(notes, "....x...x.xx....", at, Voice::SNARE);
                add_hits(notes, "x.x.x.x.........", at, Voice::HAT);
                break;
            case Drums::NONE:
                break;
        }
        if (bar.crash) notes.push_back({at, BAR, 0, Voice::CRASH});
    }
    return notes;
}

// Stereo ring buffer: a note that rings past the end wraps into the start, so the loop is seamless.
struct Mix {
    Samples frames = Samples(2 * LENGTH);
    void add(std::size_t frame, float v, float pan) {  // pan −1 … 1, constant power
        const float a = static_cast<float>((pan + 1) * TAU / 8);
        const std::size_t i = 2 * (frame % LENGTH);
        frames[i] += v * std::cos(a);
        frames[i + 1] += v * std::sin(a);
    }
};

struct Patch {
    float gain, pan;
    double release;  // seconds past the note's end
};

Patch patch_of(Voice v) {
    switch (v) {
        case Voice::LEAD:
            return {0.26f, -0.2f, 0.05};
        case Voice::BASS:
            return {0.42f, 0.0f, 0.02};
        case Voice::ARP:
            return {0.09f, 0.45f, 0.01};
        case Voice::KICK:
            return {0.62f, 0.0f, 0.25};
        case Voice::SNARE:
            return {0.30f, 0.05f, 0.18};
        case Voice::HAT:
            return {0.10f, 0.3f, 0.04};
        case Voice::CRASH:
            return {0.12f, -0.3f, 1.3};
    }
    return {0, 0, 0};
}

void render_note(Mix& mix, const Note& n, std::uint32_t seed) {
    const Patch p = patch_of(n.voice);
    const bool drum = n.voice == Voice::KICK || n.voice == Voice::SNARE || n.voice == Voice::HAT ||
                      n.voice == Voice::CRASH;
    const double held = drum ? 0 : static_cast<double>(n.length) / RATE;
    const double total = held + p.release;
    const std::size_t frames = static_cast<std::size_t>(total * RATE);
    const float f = static_cast<float>(midi_hz(n.midi));
    Osc o1, o2, vib;
    Noise noise(seed);
    HighPass hp;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / RATE;
        // Notes: quick attack, gentle decay to a sustain, linear release after the note ends.
        const float gate = t < held ? 1.0f : static_cast<float>(1 - (t - held) / p.release);
        const float attack = static_cast<float>(std::min(1.0, t / 0.003));
        float v = 0;
        switch (n.voice) {
            case Voice::LEAD: {
                const float wob = 1 + 0.007f * vib.sine(5.5f) * static_cast<float>(t > 0.18);
                const float env =
                    attack * gate * (0.65f + 0.35f * static_cast<float>(std::exp(-t * 8)));
                v = (o1.square(f * wob, 0.25f) * 0.8f + o2.square(f * wob * 1.003f, 0.5f) * 0.2f) *
                    env;
                break;
            }
            case Voice::BASS: {
                const float env =
                    attack * gate * (0.7f + 0.3f * static_cast<float>(std::exp(-t * 12)));
                v = (o1.triangle(f) * 0.8f + o2.square(f, 0.125f) * 0.2f) * env;
                break;
            }
            case Voice::ARP:
                v = o1.square(f, 0.125f) * attack * gate * static_cast<float>(std::exp(-t * 18));
                break;
            case Voice::KICK:
                v = o1.sine(glide(170, 45, t / 0.12)) * env_perc(t, 0.001, 0.25);
                break;
            case Voice::SNARE:
                v = (hp.process(noise.next(12000), 1500) * 0.8f +
                     o1.triangle(190) * 0.4f * env_perc(t, 0.001, 0.06)) *
                    env_perc(t, 0.001, 0.18);
                break;
            case Voice::HAT:
                v = hp.process(noise.next(30000), 7000) * env_perc(t, 0.0005, 0.04);
                break;
            case Voice::CRASH:
                v = hp.process(noise.next(26000), 4000) * env_perc(t, 0.002, 1.3);
                break;
        }
        mix.add(n.start + i, v * p.gain, p.pan);
    }
    // The lead's echo: a quieter copy three sixteenths later on the other side.
    if (n.voice == Voice::LEAD) {
        Note echo = n;
        echo.start += 3 * MUSIC_STEP;
        echo.voice = Voice::ARP;  // a short, plucked echo rather than a second lead
        render_note(mix, echo, seed ^ 0x5bd1e995u);
    }
}

}  // namespace

Samples make_music() {
    Mix mix;
    const std::vector<Note> notes = sequence(make_song());
    std::uint32_t seed = 1;
    for (const Note& n : notes) render_note(mix, n, seed++);
    // Remove the mean of each channel (no DC at the loop seam either), then set the peak.
    for (int c = 0; c < 2; ++c) {
        double sum = 0;
        for (std::size_t i = c; i < mix.frames.size(); i += 2) sum += mix.frames[i];
        const float mean = static_cast<float>(sum / LENGTH);
        for (std::size_t i = c; i < mix.frames.size(); i += 2) mix.frames[i] -= mean;
    }
    normalise(mix.frames);
    return mix.frames;
}

}  // namespace assetgen
