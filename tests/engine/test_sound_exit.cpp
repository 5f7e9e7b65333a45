// The game leaves the engine's release to process exit: main returns without
// yox::core::shutdown, also when SIGTERM asks it to quit. On a machine without a sound card
// the mixer plays to a silent output of its own, whose thread still mixes (a streamed track
// reading its file, a one-shot's filter running) while the static destructors run. Each case
// is a program of its own that must exit cleanly: the sanitizer builds fail it on any use
// after free or race, and a hang (a condition variable destroyed under a waiter) on the alarm.
#include "engine/core.h"
#include "engine/sound.h"
#include "tests/support/tone.h"
#include "tests/support/wait.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include <unistd.h>  // alarm

namespace {

using namespace yox;

// Held until the static destructors free it, as the game's asset registries hold sounds.
std::shared_ptr<MIX_Audio> music, effect;

using test_support::write_tone;

// Starts the engine on the silent output with streamed music and a filtered one-shot playing.
void start_on_the_silent_output() {
    ::alarm(60);  // a hang at exit fails the case rather than the whole run
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::unsetenv("YOX_CONFIG");
    core::init(1024, 768, 1);
    music.reset(
        MIX_LoadAudio(sound::get_mixer(), write_tone("music.wav", 44100 * 4).c_str(), false),
        MIX_DestroyAudio);
    effect.reset(MIX_LoadAudio(sound::get_mixer(), write_tone("effect.wav", 4410).c_str(), true),
                 MIX_DestroyAudio);
    if (!music || !effect) std::_Exit(3);
    sound::play_music(music, 0.5f);
    sound::PlayOptions options;
    options.loop = true;
    sound::play(effect, options).set_occlusion(0.5f);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST(SoundExit, ReturningFromMainWithoutShutdownExitsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            start_on_the_silent_output();
            std::exit(0);  // what returning from main does
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SoundExit, QuittingOnSigtermExitsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            start_on_the_silent_output();
            ::kill(::getpid(), SIGTERM);  // SDL turns it into a quit event
            const bool quit = test_support::wait_until([] {
                core::update();
                return core::is_exiting();
            });
            std::exit(quit ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
