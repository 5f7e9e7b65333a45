#include "tools/assetgen/music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {
namespace {

constexpr std::size_t BAR = 16 * MUSIC_STEP;

struct Chord {
    int root;  // pitch class, C = 0
    bool minor;
};

constexpr Chord Am{9, true}, F{5, false}, C{0, false}, G{7, false}, Em{4, true}, Dm{2, true},
    E{4, false};

enum class Drums { NONE, HATS, FULL, DRIVE, SPARSE, BUILD, FILL };

struct Bar {
    Chord chord;
    const char* lead;  // eight eighth-note tokens: a note such as "C#5", "-" to hold, "." to rest
    const char* counter;  // a second line in the same tokens, or nullptr
    const char* bass;     // eight tokens: semitones above the chord's bass root, "-" or "."
    int arp;              // 0: none, 1: in the middle octave, 2: an octave up as shimmer
    Drums drums;
    bool crash;
    bool riser = false;  // a noise sweep across the bar, into the next section
};

// Sections of four or eight bars that each vary what came before: the intro builds from hats,
// the second A adds a counter-line, the breakdown drops the kick, a build rises into the
// climax, and the turnaround's E leads back to the Am of the intro, where the loop starts again.
std::vector<Bar> make_song() {
    const char* drive = "0 0 12 0 7 0 12 7";
    const char* octaves = "0 12 0 12 0 12 0 12";
    const char* walk = "0 - 7 - 12 - 10 7";
    const char* pulse = "0 - - 0 - 0 7 -";
    const char* held = "0 - - - - - - -";
    const char* rest = ". . . . . . . .";
    static const char* lead_a[8] = {"E5 - E5 D5 C5 - A4 C5", "F5 - E5 - C5 - A4 -",
                                    "G5 - E5 G5 C6 - B5 A5", "B5 - G5 - D5 - . .",
                                    "E5 - E5 D5 C5 - A4 C5", "F5 - A5 - G5 F5 E5 F5",
                                    "E5 - C5 E5 G5 - E5 C5", "D5 - B4 D5 G5 - - ."};
    // The same tune answered differently in its second half.
    static const char* lead_a2[8] = {"E5 - E5 D5 C5 - A4 C5", "F5 - E5 - C5 - A4 -",
                                     "G5 - E5 G5 C6 - B5 A5", "B5 - G5 - D5 E5 F5 G5",
                                     "A5 - A5 G5 E5 - C5 E5", "F5 - A5 - C6 - A5 F5",
                                     "G5 - E5 C5 E5 G5 C6 -", "B5 - G5 - D6 - B5 ."};
    static const char* counter_a[8] = {
        "A3 - - - C4 - - -", "A3 - - - F3 - - -", "G3 - - - E3 - - -", "D4 - - - B3 - - -",
        "C4 - - - E4 - - -", "C4 - - - A3 - - -", "E4 - - - G4 - - -", "D4 - - - B3 - - -"};
    static const char* lead_b[8] = {
        "A5 - - G5 F5 - C5 -", "D5 - G5 - B5 - A5 G5", "G5 - - E5 B4 - E5 -",  "A5 - - - E5 - C5 -",
        "A5 - C6 - A5 - F5 -", "B5 - D6 - B5 - G5 -",  "E6 - D6 B5 G5 - E5 -", "A5 - - - - - . ."};
    static const char* counter_b[8] = {
        ". . C5 - . . A4 -", ". . D5 - . . B4 -", ". . B4 - . . G4 -", ". . C5 - E5 - A4 -",
        ". . F5 - . . C5 -", ". . G5 - . . D5 -", ". . G5 - . . B4 -", "C5 - E5 - A5 - - -"};
    static const char* lead_c[8] = {
        "F5 - - - - - E5 -",  "E5 - - - C5 - - -",  "D5 - - - F5 - A5 -", "G#5 - - - - - - -",
        "A5 - - - G5 - F5 -", "E5 - - - C5 - A4 -", "C5 - - - F5 - A5 -", "G#5 - - - B5 - - -"};
    static const char* lead_d[8] = {"C6 - - B5 A5 - G5 -",  "B5 - - A5 G5 - D5 -",
                                    "C6 - B5 C6 E6 - C6 -", "B5 - - - E5 - G#5 -",
                                    "A5 - C6 - F6 - E6 -",  "D6 - B5 - G5 - D6 -",
                                    "E6 - D6 C6 B5 - A5 -", "B5 - - - G#5 - E5 -"};
    static const char* counter_d[8] = {
        "A4 - - - C5 - - -",  "G4 - - - B4 - - -",  "A4 - - - E5 - - -",  "G#4 - - - B4 - - -",
        "F4 - A4 - C5 - - -", "G4 - B4 - D5 - - -", "A4 - C5 - E5 - - -", "G#4 - B4 - E5 - - -"};
    const Chord prog_a[8] = {Am, F, C, G, Am, F, C, G};
    const Chord prog_b[8] = {F, G, Em, Am, F, G, Em, Am};
    const Chord prog_c[8] = {Dm, Am, Dm, E, Dm, Am, F, E};
    const Chord prog_d[8] = {Am, G, Am, E, F, G, Am, E};

    std::vector<Bar> song;
    song.reserve(72);  // room only: the loop is as long as the bars pushed below
    // Intro: the arpeggio over hats, the kick joining halfway, a riser into the tune.
    for (int i = 0; i < 4; ++i)
        song.push_back({prog_a[i], rest, nullptr, i < 2 ? held : drive, 1,
                        i < 2 ? Drums::HATS : Drums::SPARSE, false, i == 3});
    // A, then A again with a counter-line, the shimmer and a varied answer.
    for (int i = 0; i < 8; ++i)
        song.push_back(
            {prog_a[i], lead_a[i], nullptr, drive, 0, i == 7 ? Drums::FILL : Drums::FULL, i == 0});
    for (int i = 0; i < 8; ++i)
        song.push_back({prog_a[i], lead_a2[i], counter_a[i], drive, 2,
                        i == 7 ? Drums::FILL : Drums::FULL, i == 0});
    // B: the answering tune, driving hats.
    for (int i = 0; i < 8; ++i)
        song.push_back({prog_b[i], lead_b[i], i >= 4 ? counter_b[i] : nullptr, octaves, 1,
                        i == 7 ? Drums::FILL : Drums::DRIVE, i == 0});
    // Breakdown: no kick at first, long notes, the bass holding.
    for (int i = 0; i < 8; ++i)
        song.push_back({prog_c[i], lead_c[i], nullptr, i < 4 ? held : pulse, i < 4 ? 2 : 1,
                        i < 4 ? Drums::HATS : Drums::SPARSE, i == 0});
    // Build: a snare roll thickening over rising arpeggios.
    const Chord build[4] = {F, G, Am, E};
    for (int i = 0; i < 4; ++i)
        song.push_back({build[i], rest, nullptr, octaves, 1, Drums::BUILD, false, i == 3});
    // Climax: the highest tune with a counter-line, then A once more over the walking bass.
    for (int i = 0; i < 8; ++i)
        song.push_back({prog_d[i], lead_d[i], counter_d[i], drive, 2,
                        i == 7 ? Drums::FILL : Drums::DRIVE, i == 0 || i == 4});
    for (int i = 0; i < 8; ++i)
        song.push_back({prog_b[i], lead_b[i], counter_b[i], walk, 2,
                        i == 7 ? Drums::FILL : Drums::FULL, i == 0});
    for (int i = 0; i < 8; ++i)
        song.push_back({prog_a[i], i < 4 ? lead_a2[i + 4] : lead_a[i], counter_a[i], walk, 1,
                        i == 7 ? Drums::FILL : Drums::FULL, i == 0});
    // Turnaround.
    song.push_back({F, rest, nullptr, drive, 1, Drums::FULL, true});
    song.push_back({G, "D5 - G5 - B5 - D6 -", nullptr, drive, 1, Drums::FULL, false});
    song.push_back({E, "B4 - - - E5 - - -", nullptr, drive, 1, Drums::FULL, false});
    // The last bar leads into the first: the arpeggio runs on into the intro's, the bass walks
    // up to its A and a snare fill takes the ear over the seam.
    song.push_back({E, "G#5 - - - B5 - - -", nullptr, "0 0 12 0 7 0 2 4", 1, Drums::FILL, false});
    return song;
}

enum class Voice { LEAD, COUNTER, BASS, ARP, ECHO, KICK, SNARE, HAT, OPEN_HAT, RIDE, CRASH, RISER };

struct Note {
    std::size_t start, length;  // frames
    double midi;
    Voice voice;
    float pan;  // −1 … 1
    float level = 1;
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
void add_line(std::vector<Note>& out, const char* tokens, std::size_t bar_start, Voice v, float pan,
              const std::function<int(const std::string&)>& pitch) {
    const auto toks = split(tokens);
    std::size_t open = SIZE_MAX;
    for (std::size_t k = 0; k < toks.size(); ++k) {
        const std::string& t = toks[k];
        if (t == "-") {
            if (open != SIZE_MAX) out[open].length += 2 * MUSIC_STEP;
            continue;
        }
        open = SIZE_MAX;
        if (t == ".") continue;
        out.push_back({bar_start + k * 2 * MUSIC_STEP, 2 * MUSIC_STEP,
                       static_cast<double>(pitch(t)), v, pan});
        open = out.size() - 1;
    }
}

// One hit per 'x' (accented) or 'o' (soft) on a sixteenth grid.
void add_hits(std::vector<Note>& out, const char* grid, std::size_t bar_start, Voice v, float pan) {
    for (std::size_t k = 0; grid[k]; ++k)
        if (grid[k] == 'x' || grid[k] == 'o')
            out.push_back(
                {bar_start + k * MUSIC_STEP, MUSIC_STEP, 0, v, pan, grid[k] == 'x' ? 1.0f : 0.55f});
}

void add_drums(std::vector<Note>& out, Drums d, std::size_t at) {
    // Hats alternate sides so the top of the mix is wide.
    const auto hats = [&](const char* grid) {
        for (std::size_t k = 0; grid[k]; ++k)
            if (grid[k] == 'x' || grid[k] == 'o')
                out.push_back({at + k * MUSIC_STEP, MUSIC_STEP, 0, Voice::HAT,
                               k % 4 < 2 ? 0.55f : -0.55f, grid[k] == 'x' ? 1.0f : 0.55f});
    };
    switch (d) {
        case Drums::HATS:
            hats("x.o.x.o.x.o.x.oo");
            break;
        case Drums::FULL:
            add_hits(out, "x.....x...x.....", at, Voice::KICK, 0);
            add_hits(out, "....x.......x...", at, Voice::SNARE, 0.1f);
            hats("x.o.x.o.x.o.x.oo");
            add_hits(out, "..............x.", at, Voice::OPEN_HAT, -0.4f);
            add_hits(out, "x.......x.......", at, Voice::RIDE, 0.6f);
            break;
        case Drums::DRIVE:
            add_hits(out, "x...x...x...x...", at, Voice::KICK, 0);
            add_hits(out, "....x.......x..o", at, Voice::SNARE, 0.1f);
            hats("xoxoxoxoxoxoxoxo");
            add_hits(out, "..x...x...x...x.", at, Voice::OPEN_HAT, -0.4f);
            add_hits(out, "x...o...x...o...", at, Voice::RIDE, 0.6f);
            break;
        case Drums::SPARSE:
            add_hits(out, "x.......x.......", at, Voice::KICK, 0);
            add_hits(out, "............x...", at, Voice::SNARE, 0.1f);
            hats("..x...x...x...x.");
            break;
        case Drums::BUILD:
            add_hits(out, "x...x...x...x...", at, Voice::KICK, 0);
            add_hits(out, "x.x.x.x.xoxoxxxx", at, Voice::SNARE, -0.1f);
            hats("x.x.x.x.x.x.x.x.");
            break;
        case Drums::FILL:
            add_hits(out, "x.....x.x.......", at, Voice::KICK, 0);
            add_hits(out, "....x...x.xxoxxx", at, Voice::SNARE, 0.1f);
            hats("x.o.x.o.........");
            break;
        case Drums::NONE:
            break;
    }
}

std::vector<Note> sequence(const std::vector<Bar>& song) {
    std::vector<Note> notes;
    for (std::size_t b = 0; b < song.size(); ++b) {
        const Bar& bar = song[b];
        const std::size_t at = b * BAR;
        add_line(notes, bar.lead, at, Voice::LEAD, -0.25f, parse_note);
        if (bar.counter) add_line(notes, bar.counter, at, Voice::COUNTER, 0.5f, parse_note);
        const int bass_root = 40 + (bar.chord.root + 8) % 12;  // E2 … D#3
        add_line(notes, bar.bass, at, Voice::BASS, 0,
                 [&](const std::string& t) { return bass_root + std::stoi(t); });
        if (bar.arp) {
            const int third = bar.chord.minor ? 3 : 4;
            const int tones[4] = {0, third, 7, 12};
            static constexpr int order[16] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 2, 1, 3};
            const int root = 57 + (bar.chord.root + 3) % 12 + 12 * bar.arp;  // A4 … G#5, up
            for (int k = 0; k < 16; ++k)
                notes.push_back({at + k * MUSIC_STEP, MUSIC_STEP,
                                 static_cast<double>(root + tones[order[k]]), Voice::ARP,
                                 k % 2 ? -0.7f : 0.7f});  // ping-pong across the field
        }
        add_drums(notes, bar.drums, at);
        if (bar.crash) notes.push_back({at, BAR, 0, Voice::CRASH, -0.5f});
        if (bar.riser) notes.push_back({at, BAR, 0, Voice::RISER, 0});
    }
    return notes;
}

// Stereo ring buffer: a note that rings past the end wraps into the start, so the loop is seamless.
// It is as long as the arrangement, so that no bar of it is left empty.
struct Mix {
    std::size_t length;  // frames
    Samples frames = Samples(2 * length);
    void add(std::size_t frame, float l, float r) {
        const std::size_t i = 2 * (frame % length);
        frames[i] += l;
        frames[i + 1] += r;
    }
};

// Constant-power gains for pan −1 … 1, unity on both sides at the centre.
std::pair<float, float> pan_gains(float pan) {
    const double a = (pan + 1) * TAU / 8;
    return {static_cast<float>(std::cos(a) * std::sqrt(2.0)),
            static_cast<float>(std::sin(a) * std::sqrt(2.0))};
}

struct Patch {
    float gain;
    double release;  // seconds past the note's end
};

Patch patch_of(Voice v) {
    switch (v) {
        case Voice::LEAD:
            return {0.24f, 0.05};
        case Voice::COUNTER:
            return {0.16f, 0.08};
        case Voice::BASS:
            return {0.28f, 0.02};
        case Voice::ARP:
            return {0.075f, 0.01};
        case Voice::ECHO:
            return {0.08f, 0.01};
        case Voice::KICK:
            return {0.5f, 0.25};
        case Voice::SNARE:
            return {0.28f, 0.18};
        case Voice::HAT:
            return {2.0f, 0.04};
        case Voice::OPEN_HAT:
            return {0.6f, 0.2};
        case Voice::RIDE:
            return {0.45f, 0.35};
        case Voice::CRASH:
            return {0.3f, 1.3};
        case Voice::RISER:
            return {0.09f, 0.0};
    }
    return {0, 0};
}

bool is_drum(Voice v) {
    return v == Voice::KICK || v == Voice::SNARE || v == Voice::HAT || v == Voice::OPEN_HAT ||
           v == Voice::RIDE || v == Voice::CRASH;
}

void render_note(Mix& mix, const Note& n, std::uint32_t seed) {
    const Patch p = patch_of(n.voice);
    const double held = is_drum(n.voice) ? 0 : static_cast<double>(n.length) / RATE;
    const double total = held + p.release;
    const std::size_t frames = static_cast<std::size_t>(total * RATE);
    const float f = static_cast<float>(midi_hz(n.midi));
    Osc o1, o2, vib;
    Noise noise(seed), noise2(seed ^ 0x9e3779b9u);
    HighPass hp, hp2;
    LowPass lp;
    const auto [gain_l, gain_r] = pan_gains(n.pan);
    const float level = p.gain * n.level;
    // Each voice's exponential fall, kept as a running product rather than an exp() a sample:
    // notes fall by e^(−kt) from the start, drums rise linearly over `rise` s and then fall to
    // 1/1000 at the end of their length, as env_perc does.
    const auto [rise, per_second] = [&]() -> std::pair<double, double> {
        const auto perc = [](double a, double length) {
            return std::pair{a, 6.9077 / (length - a)};
        };
        switch (n.voice) {
            case Voice::LEAD:
                return {0, 8};
            case Voice::COUNTER:
                return {0, 5};
            case Voice::BASS:
                return {0, 12};
            case Voice::ARP:
            case Voice::ECHO:
                return {0, 18};
            case Voice::KICK:
                return perc(0.001, 0.25);
            case Voice::SNARE:
                return perc(0.001, 0.18);
            case Voice::HAT:
                return perc(0.0005, 0.045);
            case Voice::OPEN_HAT:
                return perc(0.001, 0.22);
            case Voice::RIDE:
                return perc(0.001, 0.35);
            case Voice::CRASH:
                return perc(0.002, 1.3);
            case Voice::RISER:
                return {0, 0};
        }
        return {0, 0};
    }();
    const double fall_step = std::exp(-per_second / RATE);
    double falling = 1;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const float fall = t < rise ? static_cast<float>(t / rise) : static_cast<float>(falling);
        if (t >= rise) falling *= fall_step;
        // Notes: quick attack, gentle decay to a sustain, linear release after the note ends.
        const float gate = t < held ? 1.0f : static_cast<float>(1 - (t - held) / p.release);
        const float attack = static_cast<float>(std::min(1.0, t / 0.003));
        float l = 0, r = 0;  // a voice may put something different on each side
        switch (n.voice) {
            case Voice::LEAD: {
                // Two pulses detuned apart, each leaning to one side: wide without moving off
                // centre.
                const float wob = 1 + 0.007f * vib.sine(5.5f) * static_cast<float>(t > 0.18);
                const float env = attack * gate * (0.65f + 0.35f * fall);
                const float a = o1.square(f * wob * 0.998f, 0.25f),
                            b = o2.square(f * wob * 1.002f, 0.3f);
                l = (a * 0.75f + b * 0.25f) * env;
                r = (b * 0.75f + a * 0.25f) * env;
                break;
            }
            case Voice::COUNTER: {
                const float env = attack * gate * (0.6f + 0.4f * fall);
                l = r = (o1.triangle(f) * 0.7f + o2.square(f * 1.004f, 0.5f) * 0.3f) * env;
                break;
            }
            case Voice::BASS: {
                const float env = attack * gate * (0.7f + 0.3f * fall);
                l = r = (o1.triangle(f) * 0.8f + o2.square(f, 0.125f) * 0.2f) * env;
                break;
            }
            case Voice::ARP:
            case Voice::ECHO:
                l = r = o1.square(f, 0.125f) * attack * gate * fall;
                break;
            case Voice::KICK:
                l = r = o1.sine(glide(170, 45, t / 0.12)) * fall;
                break;
            case Voice::SNARE:
                l = r = (hp.process(noise.next(16000), 1500) * 0.8f +
                         o1.triangle(190) * 0.4f * env_perc(t, 0.001, 0.06)) *
                        fall;
                break;
            case Voice::HAT:
                l = r = hp2.process(hp.process(noise.next(44100), 7000), 7000) * fall;
                break;
            case Voice::OPEN_HAT:
                l = r = hp2.process(hp.process(noise.next(44100), 6500), 6500) * fall;
                break;
            case Voice::RIDE: {
                // Inharmonic pulses, as a metal plate rings: a bell on the beat above the hats.
                const float bell = o1.square(3140, 0.5f) + o2.square(4270, 0.5f) +
                                   vib.square(5190, 0.5f) + 0.5f * noise.next(44100);
                l = r = hp2.process(hp.process(bell, 5000), 5000) * fall;
                break;
            }
            case Voice::CRASH: {
                // Independent noise on each side: a wide wash.
                const float env = fall;
                l = hp.process(noise.next(40000), 4500) * env;
                r = hp2.process(noise2.next(40000), 4500) * env;
                break;
            }
            case Voice::RISER: {
                const float u = static_cast<float>(t / held);
                const float cut = glide(600, 9000, u);
                const float env = u * u * gate;
                l = lp.process(hp.process(noise.next(44100), cut * 0.5f), cut) * env;
                r = hp2.process(noise2.next(44100), cut) * env;
                break;
            }
        }
        mix.add(n.start + i, l * level * gain_l, r * level * gain_r);
    }
    // The lead's echo: a quieter, plucked copy three sixteenths later on the other side.
    if (n.voice == Voice::LEAD) {
        Note echo = n;
        echo.start += 3 * MUSIC_STEP;
        echo.voice = Voice::ECHO;
        echo.pan = 0.75f;
        render_note(mix, echo, seed ^ 0x5bd1e995u);
    }
}

}  // namespace

Samples make_music() {
    const std::vector<Bar> song = make_song();
    Mix mix{song.size() * BAR};
    std::vector<Note> notes = sequence(song);
    // A note held up to the seam is let go early enough for its release to end there: the first
    // sample, which starts the music cold, stays near silence.
    for (Note& n : notes)
        if (!is_drum(n.voice) && n.start + n.length == mix.length)
            n.length -= static_cast<std::size_t>(patch_of(n.voice).release * RATE);
    std::uint32_t seed = 1;
    for (const Note& n : notes) render_note(mix, n, seed++);
    // Remove the mean of each channel (no DC at the loop seam either), then set the peak.
    for (int c = 0; c < 2; ++c) {
        double sum = 0;
        for (std::size_t i = c; i < mix.frames.size(); i += 2) sum += mix.frames[i];
        const float mean = static_cast<float>(sum / static_cast<double>(mix.length));
        for (std::size_t i = c; i < mix.frames.size(); i += 2) mix.frames[i] -= mean;
    }
    // A master limiter first: the hats' peaks would otherwise set the level of the whole mix.
    set_loudness(mix.frames, -17);
    normalise(mix.frames);
    return std::move(mix.frames);
}

}  // namespace assetgen
