// The generated sounds, read back as the files the game ships: format, length, level, edges
// and loop seams; and the generator's output does not change from run to run.
#include "game/content.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<std::int16_t> data;  // interleaved
    std::size_t frames() const { return channels ? data.size() / channels : 0; }
    std::vector<double> channel(int c) const {
        std::vector<double> out;
        for (std::size_t i = c; i < data.size(); i += channels) out.push_back(data[i] / 32768.0);
        return out;
    }
};

std::vector<char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le(const std::vector<char>& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// A small RIFF reader: walks the chunks, takes "fmt " and "data", skips the rest.
::testing::AssertionResult read_wav(const std::string& path, Wav& out) {
    const std::vector<char> b = read_bytes(path);
    if (b.size() < 12 || std::string(b.data(), 4) != "RIFF" ||
        std::string(b.data() + 8, 4) != "WAVE")
        return ::testing::AssertionFailure() << path << " is not a RIFF/WAVE file";
    bool fmt = false, data = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.data() + at, 4);
        const std::uint32_t size = le(b, at + 4, 4);
        if (at + 8 + size > b.size())
            return ::testing::AssertionFailure() << path << ": chunk " << id << " overruns";
        if (id == "fmt " && size >= 16) {
            out.format = static_cast<int>(le(b, at + 8, 2));
            out.channels = static_cast<int>(le(b, at + 10, 2));
            out.rate = static_cast<int>(le(b, at + 12, 4));
            out.bits = static_cast<int>(le(b, at + 22, 2));
            fmt = true;
        } else if (id == "data") {
            out.data.resize(size / 2);
            for (std::size_t i = 0; i < out.data.size(); ++i)
                out.data[i] = static_cast<std::int16_t>(le(b, at + 8 + 2 * i, 2));
            data = true;
        }
        at += 8 + size + (size & 1);
    }
    if (!fmt || !data) return ::testing::AssertionFailure() << path << ": no fmt or data chunk";
    return ::testing::AssertionSuccess();
}

struct SoundCase {
    const char* key;
    double min_s, max_s;
    int channels;
    bool loops;
};

// Lengths are what each sound's use allows: a mine beep must end before the next one 0.1 s
// later, a hit tick is heard dozens of times a second, the music's one loop runs two to three
// minutes so that a long run does not hear it over and over.
const SoundCase SOUNDS[] = {
    {"shoot", 0.06, 0.12, 1, false},   {"enemy_shoot", 0.12, 0.2, 1, false},
    {"laser", 0.25, 0.4, 1, false},    {"hit", 0.04, 0.08, 1, false},
    {"explosion", 0.6, 1.0, 1, false}, {"big_explosion", 1.5, 2.5, 1, false},
    {"pickup", 0.3, 0.5, 1, false},    {"jump", 0.1, 0.2, 1, false},
    {"hurt", 0.2, 0.4, 1, false},      {"select", 0.06, 0.15, 1, false},
    {"combo", 0.3, 0.5, 1, false},     {"wave", 0.8, 1.5, 1, false},
    {"boss", 1.2, 2.0, 1, false},      {"gameover", 1.5, 2.0, 1, false},
    {"mine", 0.01, 0.05, 1, false},    {"laser_loop", 0.5, 2.0, 1, true},
    {"music", 110.0, 180.0, 2, true},
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.key; }

std::string sound_path(const char* key) { return std::string("assets/sounds/") + key + ".wav"; }

double peak(const std::vector<double>& x) {
    double m = 0;
    for (double v : x) m = std::max(m, std::fabs(v));
    return m;
}

double db(double v) { return 20 * std::log10(v); }

class Sounds : public ::testing::TestWithParam<SoundCase> {};

TEST_P(Sounds, FormatLengthAndLevel) {
    const SoundCase& c = GetParam();
    Wav w;
    ASSERT_TRUE(read_wav(sound_path(c.key), w));
    EXPECT_EQ(w.format, 1) << "PCM";
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.rate, 44100);
    EXPECT_EQ(w.channels, c.channels);
    ASSERT_EQ(w.data.size() % static_cast<std::size_t>(w.channels), 0u);
    const double seconds = static_cast<double>(w.frames()) / 44100;
    EXPECT_GE(seconds, c.min_s);
    EXPECT_LE(seconds, c.max_s);
    double top = 0;
    for (int ch = 0; ch < w.channels; ++ch) {
        const auto x = w.channel(ch);
        top = std::max(top, peak(x));
        // No DC: a pulse wave's offset would thump when the voice starts and stops.
        double mean = 0;
        for (double v : x) mean += v;
        EXPECT_LT(std::fabs(mean / static_cast<double>(x.size())), 0.002) << "channel " << ch;
    }
    // Headroom for the mixer and for resampling, and never so quiet that it is lost.
    EXPECT_LE(db(top), -1.0) << "peak in dBFS";
    EXPECT_GE(db(top), -20.0) << "peak in dBFS";
}

TEST_P(Sounds, EdgesDoNotClick) {
    const SoundCase& c = GetParam();
    Wav w;
    ASSERT_TRUE(read_wav(sound_path(c.key), w));
    for (int ch = 0; ch < w.channels; ++ch) {
        const auto x = w.channel(ch);
        ASSERT_GT(x.size(), 100u);
        // Every sound, loops included, starts from (near) silence: the first play has no seam
        // to hide a jump from zero.
        EXPECT_LT(std::fabs(x.front()), 0.01) << "channel " << ch;
        if (!c.loops) {
            EXPECT_LT(std::fabs(x.back()), 0.01) << "channel " << ch;
            // A ramp, not a step: the first quarter millisecond and the last millisecond stay
            // well under the peak.
            EXPECT_LT(peak({x.begin(), x.begin() + 11}), 0.15 * peak(x)) << "channel " << ch;
            EXPECT_LT(peak({x.end() - 44, x.end()}), 0.1 * peak(x)) << "channel " << ch;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, Sounds, ::testing::ValuesIn(SOUNDS),
                         [](const auto& info) { return std::string(info.param.key); });

// The step across the seam (last sample to first) and the change of slope there must look
// like any other step of the same signal.
TEST(Loops, JoinWithoutAJump) {
    for (const char* key : {"laser_loop", "music"}) {
        Wav w;
        ASSERT_TRUE(read_wav(sound_path(key), w));
        for (int ch = 0; ch < w.channels; ++ch) {
            const auto x = w.channel(ch);
            const std::size_t n = x.size();
            std::vector<double> steps, bends;
            for (std::size_t i = 1; i + 1 < n; ++i) {
                steps.push_back(std::fabs(x[i] - x[i - 1]));
                bends.push_back(std::fabs(x[i + 1] - 2 * x[i] + x[i - 1]));
            }
            std::sort(steps.begin(), steps.end());
            std::sort(bends.begin(), bends.end());
            const double step99 = steps[steps.size() * 99 / 100],
                         bend99 = bends[bends.size() * 99 / 100];
            const double seam = std::fabs(x[0] - x[n - 1]);
            const double bend = std::fabs(x[1] - 2 * x[0] + x[n - 1]);
            EXPECT_LE(seam, std::max(step99, 1e-3)) << key << " channel " << ch;
            EXPECT_LE(bend, std::max(bend99, 1e-3)) << key << " channel " << ch;
        }
    }
}

// A loop that is faded at its ends dips to silence at every repeat.
TEST(Loops, LaserLoopIsNotFadedAtItsEnds) {
    Wav w;
    ASSERT_TRUE(read_wav(sound_path("laser_loop"), w));
    const auto x = w.channel(0);
    const std::size_t ten_ms = 441;
    EXPECT_GT(peak({x.begin(), x.begin() + ten_ms}), 0.4 * peak(x));
    EXPECT_GT(peak({x.end() - ten_ms, x.end()}), 0.4 * peak(x));
}

TEST(Music, IsRealStereo) {
    Wav w;
    ASSERT_TRUE(read_wav(sound_path("music"), w));
    ASSERT_EQ(w.channels, 2);
    const auto l = w.channel(0), r = w.channel(1);
    double diff = 0;
    for (std::size_t i = 0; i < l.size(); ++i) diff += (l[i] - r[i]) * (l[i] - r[i]);
    EXPECT_GT(std::sqrt(diff / static_cast<double>(l.size())), 0.01)
        << "left and right are the same";
}

// RMS over the samples above −50 dBFS, in dB: what the ear takes as the effect's level.
double loudness(const std::vector<double>& x) {
    double sum = 0;
    std::size_t n = 0;
    for (double v : x)
        if (std::fabs(v) > std::pow(10.0, -50.0 / 20)) sum += v * v, ++n;
    return n ? 10 * std::log10(sum / static_cast<double>(n)) : -200;
}

double energy(const std::vector<double>& x) {
    double e = 0;
    for (double v : x) e += v * v;
    return e;
}

// Four one-pole stages: a low-pass, or with `high` the RC high-pass of the same order.
std::vector<double> four_pole(std::vector<double> x, double hz, bool high) {
    const double w = 2 * M_PI * hz / 44100;
    const double lp = 1 - std::exp(-w), rc = 1 / w, hp = rc / (rc + 1);
    for (int stage = 0; stage < 4; ++stage) {
        double y = 0, prev = 0;
        for (double& v : x) {
            y = high ? hp * (y + v - prev) : y + lp * (v - y);
            prev = v;
            v = y;
        }
    }
    return x;
}

double effect_loudness(const char* key) {
    Wav w;
    EXPECT_TRUE(read_wav(sound_path(key), w));
    return loudness(w.channel(0));
}

// Effects are levelled by loudness for their role, not by peak: the shot (many a second) sits
// under the explosions, the boss siren no louder than the big blast, the UI blip quiet.
TEST(Sounds, LoudnessFollowsTheRole) {
    const double shoot = effect_loudness("shoot"), explosion = effect_loudness("explosion"),
                 big = effect_loudness("big_explosion"), boss = effect_loudness("boss"),
                 select = effect_loudness("select"), hit = effect_loudness("hit");
    EXPECT_LT(shoot + 3, explosion);
    EXPECT_LT(shoot + 3, big);
    EXPECT_LE(explosion, big);
    EXPECT_LE(boss, big);
    EXPECT_LE(select, shoot);
    EXPECT_LT(hit, shoot);
    for (const SoundCase& c : SOUNDS)
        if (c.channels == 1) {
            const double l = effect_loudness(c.key);
            EXPECT_GE(l, -24) << c.key;
            EXPECT_LE(l, -12) << c.key;
        }
}

// An explosion is felt in the low end: the share of its energy under a four-pole 80 Hz low-pass.
TEST(Sounds, ExplosionsHaveALowThump) {
    const std::pair<const char*, double> cases[] = {{"big_explosion", 0.15}, {"explosion", 0.05}};
    for (const auto& [key, least] : cases) {
        Wav w;
        ASSERT_TRUE(read_wav(sound_path(key), w));
        const auto x = w.channel(0);
        EXPECT_GE(energy(four_pole(x, 80, false)) / energy(x), least) << key;
    }
}

// The music read once for the tests that measure it: it is millions of samples.
const Wav& music() {
    static const Wav w = [] {
        Wav out;
        EXPECT_TRUE(read_wav(sound_path("music"), out));
        return out;
    }();
    return w;
}

// Wide but not split: left and right correlate at most 0.85, and hats and shimmer keep
// at least 0.5 % of the energy through a four-pole 6 kHz high-pass.
TEST(Music, IsWideAndBright) {
    const Wav& w = music();
    ASSERT_EQ(w.channels, 2);
    const auto l = w.channel(0), r = w.channel(1);
    double lr = 0;
    for (std::size_t i = 0; i < l.size(); ++i) lr += l[i] * r[i];
    EXPECT_LE(lr / std::sqrt(energy(l) * energy(r)), 0.85);
    const double top = energy(four_pole(l, 6000, true)) + energy(four_pole(r, 6000, true));
    EXPECT_GE(top / (energy(l) + energy(r)), 0.005);
}

// A loop that develops: cut into its bars (sixteen steps of 5000 frames), at least three in four
// are not 95 % the same waveform (correlation of the mid channel) as any earlier bar.
TEST(Music, DevelopsRatherThanRepeats) {
    const Wav& w = music();
    ASSERT_EQ(w.channels, 2);
    const auto l = w.channel(0), r = w.channel(1);
    constexpr std::size_t bar = std::size_t{16} * 5000;
    std::vector<std::vector<double>> distinct;
    std::size_t bars = 0;
    for (std::size_t at = 0; at + bar <= l.size(); at += bar, ++bars) {
        std::vector<double> mid(bar);
        double mean = 0;
        for (std::size_t i = 0; i < bar; ++i) mean += mid[i] = (l[at + i] + r[at + i]) / 2;
        mean /= bar;
        for (double& v : mid) v -= mean;
        const double e = std::sqrt(energy(mid));
        for (double& v : mid) v /= e;
        const bool repeat = std::any_of(distinct.begin(), distinct.end(), [&](const auto& other) {
            double c = 0;
            for (std::size_t i = 0; i < bar; ++i) c += mid[i] * other[i];
            return c > 0.95;
        });
        if (!repeat) distinct.push_back(std::move(mid));
    }
    EXPECT_GE(distinct.size() * 4, bars * 3) << distinct.size() << " distinct of " << bars;
}

// Seconds of the longest stretch, in whole 10 ms blocks and across the seam, whose RMS (both
// channels) is below `db` dBFS. A stretch is quiet when its energy stays under the threshold's
// energy for its length: with P the running energy minus that allowance, the widest i < j with
// P[j] < P[i], found with a running maximum from the left and a running minimum from the right.
double longest_quiet_stretch(const Wav& w, double db) {
    constexpr std::size_t block = 441;
    const std::size_t blocks = w.frames() / block;
    const double allowance = std::pow(10.0, db / 10) * block * w.channels;
    std::vector<double> p(2 * blocks + 1, 0.0);
    for (std::size_t k = 0; k < 2 * blocks; ++k) {
        double e = 0;
        const std::size_t at = (k % blocks) * block * w.channels;
        for (std::size_t i = at; i < at + block * w.channels; ++i)
            e += (w.data[i] / 32768.0) * (w.data[i] / 32768.0);
        p[k + 1] = p[k] + e - allowance;
    }
    std::vector<double> most(p.size()), least(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) most[i] = std::max(p[i], i ? most[i - 1] : p[i]);
    for (std::size_t i = p.size(); i-- > 0;)
        least[i] = std::min(p[i], i + 1 < p.size() ? least[i + 1] : p[i]);
    std::size_t widest = 0;
    for (std::size_t i = 0, j = 0; i < p.size() && j < p.size();) {
        if (least[j] < most[i]) {
            if (j > i) widest = std::max(widest, j - i);
            ++j;
        } else {
            ++i;
        }
    }
    return static_cast<double>(std::min(widest, blocks) * block) / 44100;
}

// The loop keeps playing all the way round, the seam included: no half second falls quieter
// than −45 dBFS, as bars the arrangement never filled would, and no twentieth of a second
// quieter than −35 dBFS, which is heard as a stutter once a loop.
TEST(Music, HasNoSilentStretch) {
    const Wav& w = music();
    ASSERT_EQ(w.channels, 2);
    EXPECT_LE(longest_quiet_stretch(w, -45), 0.5) << "seconds below -45 dBFS";
    EXPECT_LE(longest_quiet_stretch(w, -35), 0.05) << "seconds below -35 dBFS";
}

// The measure itself, on made-up loops: a gap in the middle and one split by the seam.
TEST(Music, QuietStretchesAreMeasuredAcrossTheSeam) {
    struct Case {
        std::size_t gap_start, gap_frames;
        double db, seconds;
    };
    // The short gaps are six 10 ms blocks, one past the −35 dBFS limit.
    const Case cases[] = {{44100, 44100, -45, 1.0},
                          {4 * 44100 - 22050, 44100, -45, 1.0},
                          {0, 0, -45, 0.0},
                          {44100, 2646, -35, 0.06},
                          {4 * 44100 - 1323, 2646, -35, 0.06}};
    for (const Case& c : cases) {
        Wav w;
        w.channels = 2;
        w.data.assign(std::size_t{2} * 4 * 44100, 3000);  // −21 dBFS
        for (std::size_t f = c.gap_start; f < c.gap_start + c.gap_frames; ++f)
            w.data[2 * (f % w.frames())] = w.data[2 * (f % w.frames()) + 1] = 10;
        EXPECT_NEAR(longest_quiet_stretch(w, c.db), c.seconds, 0.005)
            << c.gap_start << " at " << c.db << " dBFS";
    }
}

TEST(Sounds, EveryEffectIsItsOwn) {
    std::vector<std::vector<char>> files;
    for (const SoundCase& c : SOUNDS) files.push_back(read_bytes(sound_path(c.key)));
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j)
            EXPECT_NE(files[i], files[j]) << SOUNDS[i].key << " and " << SOUNDS[j].key;
}

// The generator sits at tools/assetgen in the build tree; tests run in the build's bin/.
TEST(Generator, WritesTheSameBytesEveryRun) {
    const std::filesystem::path tool = std::filesystem::path("..") / "tools" / "assetgen";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool;
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "assetgen_rerun";
    std::filesystem::remove_all(out);
    const std::string command = tool.string() + " --out " + out.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::size_t compared = 0;
    std::ifstream record("assets/.generated");
    for (std::string file; std::getline(record, file); ++compared)
        EXPECT_EQ(read_bytes("assets/" + file), read_bytes((out / file).string())) << file;
    EXPECT_EQ(read_bytes("assets/.generated"), read_bytes((out / ".generated").string()));
    EXPECT_EQ(compared, std::size(content::TEXTURES) + std::size(content::SOUND_EFFECTS) + 1);
    std::filesystem::remove_all(out);
}

// Run over a folder left by an older generator, a rerun removes what it no longer makes from
// its own folders, leaves the build's other files (the font) alone, and lists what remains.
TEST(Generator, RemovesWhatItNoLongerMakes) {
    const std::filesystem::path tool = std::filesystem::path("..") / "tools" / "assetgen";
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "assetgen_stale";
    std::filesystem::remove_all(out);
    for (const char* file : {"images/old_sprite.png", "sounds/old_sound.wav", "fonts/kept.ttf"}) {
        std::filesystem::create_directories((out / file).parent_path());
        std::ofstream(out / file) << "stale";
    }
    std::filesystem::create_directories(out / "sounds" / "old_folder");
    ASSERT_EQ(std::system((tool.string() + " --out " + out.string()).c_str()), 0);
    std::vector<std::string> listed, present;
    std::ifstream record(out / ".generated");
    for (std::string file; std::getline(record, file);) listed.push_back(file);
    for (const char* folder : {"images", "sounds"})
        for (const auto& e : std::filesystem::directory_iterator(out / folder))
            present.push_back(std::string(folder) + "/" + e.path().filename().string());
    std::sort(listed.begin(), listed.end());
    std::sort(present.begin(), present.end());
    EXPECT_EQ(present, listed);
    EXPECT_TRUE(std::filesystem::exists(out / "fonts" / "kept.ttf"));
    std::filesystem::remove_all(out);
}

}  // namespace
