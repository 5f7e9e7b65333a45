// A machine without a sound card: the engine's sound starts on the layer's silent output
// and says once that sound is off; the game's sounds still play and end.
#include "engine/internal.h"
#include "engine/log.h"
#include "engine/sound.h"
#include "tests/support/scratch.h"
#include "tests/support/wait.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace yox::sound;

constexpr const char* warning = "sound is off";

// Occurrences of `needle` in `text`.
int count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// A 0.1 s mono 16-bit tone in a folder of the test's own, removed with it.
struct Tone {
    fs::path dir = test_support::scratch_dir() / "tone";
    std::string path = (dir / "tone.wav").string();
    Tone() {
        fs::create_directories(dir);
        const auto u32 = [](std::string& s, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        const std::uint32_t frames = 4410;
        std::string s = "RIFF";
        u32(s, 36 + frames * 2);
        s += "WAVEfmt ";
        u32(s, 16);
        s += std::string("\x01\x00\x01\x00", 4);
        u32(s, 44100);
        u32(s, 88200);
        s += std::string("\x02\x00\x10\x00", 4);
        s += "data";
        u32(s, frames * 2);
        for (std::uint32_t i = 0; i < frames; ++i) s += std::string("\x00\x20", 2);
        std::ofstream(path, std::ios::binary) << s;
    }
    ~Tone() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

struct DriverCase {
    const char* driver;
    int warnings;
};

void PrintTo(const DriverCase& c, std::ostream* os) { *os << "SDL_AUDIODRIVER=" << c.driver; }

class SoundStart : public ::testing::TestWithParam<DriverCase> {};

TEST_P(SoundStart, WarnsOnceWhenNoDeviceOpensAndPlaysOn) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string previous = old ? old : "";
    ::setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
    std::ostringstream log;
    yox::log::set_output(log);
    const bool started = _init();
    if (old)
        ::setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(started) << log.str();
    EXPECT_TRUE(_init());  // a second start changes nothing
    EXPECT_EQ(count(log.str(), warning), GetParam().warnings) << log.str();

    const Tone tone;
    std::shared_ptr<MIX_Audio> audio(MIX_LoadAudio(get_mixer(), tone.path.c_str(), true),
                                     MIX_DestroyAudio);
    ASSERT_NE(audio, nullptr);
    const SoundHandle handle = play(audio);
    EXPECT_TRUE(handle.is_playing());
    // The tone runs its course, heard or not.
    EXPECT_TRUE(test_support::wait_until([&] { return !handle.is_playing(); }));
    audio.reset();
    _shutdown();
    yox::log::set_output(std::cerr);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SoundStart,
                         ::testing::Values(DriverCase{"no_such_driver", 1}, DriverCase{"dummy", 0}),
                         [](const ::testing::TestParamInfo<DriverCase>& info) {
                             return std::string(info.param.warnings ? "NoDevice" : "DummyDevice");
                         });

}  // namespace
