/*
 * Tests audio::play and audio::loop against a SoundLog that records each play and music duck, and
 * highscore::load and highscore::save against a scratch directory. A parameterised suite gives one
 * row of expected tuning per sound key. The HighScore fixture points XDG_DATA_HOME at a fresh
 * temporary directory before each test and restores the variable afterwards, so the tests never
 * touch a real save file.
 */
#include "game/globals.h"

#include "engine/assets.h"
#include "../support/game_fakes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using game_fakes::SoundLog;
using yox::sound::Bus;

namespace {

// One row of expected tuning for a key; duck_hold is only checked when duck_level is not zero.
struct TuningCase {
    const char* key;
    int priority;
    float pitch_variance;
    float duck_level;  // 0: no duck
    float duck_hold;
};

// gtest prints this for a failing parameter, with quotes around the key so that a trailing space,
// as in "explosion ", can be seen.
void PrintTo(const TuningCase& c, std::ostream* os) { *os << "'" << c.key << "'"; }

class AudioTuning : public ::testing::TestWithParam<TuningCase> {};

// Besides the per-key values, every play must keep the same fixed defaults: not looped, pitch 1,
// centred pan, no volume variance or fade, the SFX bus and inverse attenuation from 100 to 1000.
TEST_P(AudioTuning, PlayUsesTheKeysPriorityVarianceAndDuck) {
    const TuningCase c = GetParam();
    SoundLog log;
    audio::play(c.key, 0.7f, 300.0f);

    ASSERT_EQ(log.played.size(), 1u);
    const auto& s = log.played[0];
    EXPECT_EQ(s.key, c.key);
    EXPECT_FLOAT_EQ(s.x, 300.0f);
    EXPECT_FLOAT_EQ(s.options.volume, 0.7f);
    EXPECT_EQ(s.options.priority, c.priority);
    EXPECT_FLOAT_EQ(s.options.pitch_variance, c.pitch_variance);
    EXPECT_FALSE(s.options.loop);
    EXPECT_FLOAT_EQ(s.options.pitch, 1.0f);
    EXPECT_FLOAT_EQ(s.options.pan, 0.0f);
    EXPECT_FLOAT_EQ(s.options.volume_variance, 0.0f);
    EXPECT_FLOAT_EQ(s.options.fade_in, 0.0f);
    EXPECT_EQ(s.options.bus, Bus::SFX);
    EXPECT_FLOAT_EQ(s.options.attenuation.min_distance, 100.0f);
    EXPECT_FLOAT_EQ(s.options.attenuation.max_distance, 1000.0f);
    EXPECT_EQ(s.options.attenuation.model, yox::sound::AttenuationModel::INVERSE);

    // For example, "big_explosion" must duck the MUSIC bus exactly once, to 0.5, held for 0.8 with
    // a 0.2 ramp.
    if (c.duck_level == 0.0f) {
        EXPECT_TRUE(log.ducks.empty());
    } else {
        ASSERT_EQ(log.ducks.size(), 1u);
        EXPECT_EQ(log.ducks[0].bus, Bus::MUSIC);
        EXPECT_FLOAT_EQ(log.ducks[0].level, c.duck_level);
        EXPECT_FLOAT_EQ(log.ducks[0].hold, c.duck_hold);
        EXPECT_FLOAT_EQ(log.ducks[0].ramp, 0.2f);
    }
}

// The rows fall into three tiers: priority 0 with 0.06 pitch variance, priority 1 events, and the
// three priority 2 keys, which also duck the music.
INSTANTIATE_TEST_SUITE_P(
    Keys, AudioTuning,
    ::testing::Values(TuningCase{"shoot", 0, 0.06f, 0, 0}, TuningCase{"enemy_shoot", 0, 0.06f, 0, 0},
                      TuningCase{"hit", 0, 0.06f, 0, 0}, TuningCase{"jump", 0, 0.06f, 0, 0},
                      TuningCase{"mine", 0, 0.06f, 0, 0}, TuningCase{"wave", 1, 0, 0, 0},
                      TuningCase{"combo", 1, 0, 0, 0}, TuningCase{"pickup", 1, 0, 0, 0},
                      TuningCase{"hurt", 1, 0, 0, 0}, TuningCase{"explosion", 1, 0.08f, 0, 0},
                      TuningCase{"big_explosion", 2, 0.05f, 0.5f, 0.8f},
                      TuningCase{"boss", 2, 0, 0.3f, 1.3f}, TuningCase{"gameover", 2, 0, 0.3f, 1.6f},
                      // Exact, case-sensitive keys: anything else gets the defaults.
                      TuningCase{"Boss", 0, 0, 0, 0}, TuningCase{"select", 0, 0, 0, 0},
                      TuningCase{"laser", 0, 0, 0, 0}, TuningCase{"explosion ", 0, 0, 0, 0}));

// The duck is expected even though the play returns the empty handle, so the duck does not depend
// on the sound starting.
TEST(Audio, DucksTheMusicEvenWhenTheSoundDidNotStart) {
    SoundLog log;  // answers with the empty handle, as a full pool would
    audio::play("boss", 0.9f, 5000.0f);
    ASSERT_EQ(log.ducks.size(), 1u);
    EXPECT_FLOAT_EQ(log.ducks[0].level, 0.3f);
}

// loop must hand back whatever handle the player returned (index 7, generation 3). Although "boss"
// is played at priority 2 with a duck, loop uses priority 1 and does not duck.
TEST(Audio, LoopPlaysLoopedAtPriorityOneWithAFadeInAndNoDuck) {
    SoundLog log;
    log.handle = yox::sound::SoundHandle(7, 3);
    const yox::sound::SoundHandle h = audio::loop("boss", 0.3f, 100.0f);
    EXPECT_EQ(h.index, 7);
    EXPECT_EQ(h.generation, 3u);
    ASSERT_EQ(log.played.size(), 1u);
    const auto& o = log.played[0].options;
    EXPECT_TRUE(o.loop);
    EXPECT_EQ(o.priority, 1);
    EXPECT_FLOAT_EQ(o.fade_in, 0.05f);
    EXPECT_FLOAT_EQ(o.pitch_variance, 0.0f);
    EXPECT_FLOAT_EQ(o.volume, 0.3f);
    EXPECT_FLOAT_EQ(log.played[0].x, 100.0f);
    EXPECT_TRUE(log.ducks.empty());
}

// A per-user directory of its own under a fresh XDG_DATA_HOME.
class HighScore : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX of pattern in place. The check on dir's prefix shows that
    // get_save_path followed the redirected variable.
    void SetUp() override {
        char pattern[] = "/tmp/varnok-hs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const char* old = std::getenv("XDG_DATA_HOME");
        had_old = old != nullptr;
        if (had_old) old_value = old;
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        dir = yox::assets::get_save_path("quillora", "varnok");
        ASSERT_EQ(dir.rfind(root, 0), 0u) << dir;
    }
    // Either puts back the earlier value or removes the variable, then deletes everything the test
    // wrote under root.
    void TearDown() override {
        if (had_old) {
            setenv("XDG_DATA_HOME", old_value.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        std::filesystem::remove_all(root);
    }
    // Binary mode, so the case text reaches the file byte for byte.
    void write(const std::string& text) const {
        std::ofstream out(dir + "highscore.txt", std::ios::binary);
        out << text;
    }
    std::string contents() const {
        std::ifstream in(dir + "highscore.txt", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string root, dir, old_value;
    bool had_old = false;
};

// Leading whitespace is skipped and parsing stops at the first non-digit ("  42xyz" gives 42). A
// sign of + is accepted, while negatives and anything above 2147483647 load as 0.
TEST_F(HighScore, ParsesTheFileAsAFormattedExtraction) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"  42xyz", 42},     {"12345", 12345},    {"\n\t 17\n", 17},  {"+8", 8},
        {"abc", 0},          {"-5", 0},           {"", 0},            {"   ", 0},
        {"99999999999", 0},  {"2147483647", 2147483647},             {"2147483648", 0},
        {"-2147483649", 0},  {"x42", 0},          {"007", 7},
    };
    // Every case rewrites the same file, so each load must read it again.
    for (const auto& c : cases) {
        write(c.text);
        EXPECT_EQ(highscore::load(), c.expected) << '"' << c.text << '"';
    }
}

TEST_F(HighScore, MissingFileReadsAsZero) { EXPECT_EQ(highscore::load(), 0); }

// save stores only the digits, with no newline, and must leave no highscore.txt.tmp behind.
TEST_F(HighScore, SaveWritesOnlyTheDigitsAndLoadsThemBack) {
    highscore::save(7);
    EXPECT_EQ(contents(), "7");
    EXPECT_EQ(highscore::load(), 7);
    highscore::save(12345);  // replaces, not appends
    EXPECT_EQ(contents(), "12345");
    EXPECT_EQ(highscore::load(), 12345);
    EXPECT_FALSE(std::filesystem::exists(dir + "highscore.txt.tmp"));
}

}  // namespace
