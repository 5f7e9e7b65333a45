// Starts the real game headless once per process: a private data directory for the best
// score, every asset loaded by the loading scene, gamepads heard without window focus.
#pragma once

#include "engine/core.h"
#include "game/init.h"
#include "tests/support/engine_start.h"
#include "tests/support/scratch.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

inline void start_headless_game(const std::string& tag) {
    static bool started = false;
    if (started) return;
    started = true;
    namespace fs = std::filesystem;
    const fs::path data_home = scratch_dir() / ("varnok_" + tag);
    fs::create_directories(data_home);
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    // The test window never has the focus; pads must still be heard.
    SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    start_engine();
    static yox::scene::SceneManager<ProgramState> loader;
    Init(loader).init();
}

}  // namespace test_support
