// Starts the real game headless once per process: a private data directory for the best
// score, every asset loaded by the loading scene, gamepads heard without window focus. Also
// what the tests of the running game share: its folder, its text colours, its best-score file.
#pragma once

#include "engine/assets.h"
#include "engine/core.h"
#include "game/init.h"
#include "tests/support/engine_start.h"
#include "tests/support/scratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

inline constexpr yox::Color WHITE{255, 255, 255, 255};
inline constexpr yox::Color GOLD{255, 220, 60, 255};

// Where the program runs from: its assets and screenshots are there.
inline std::filesystem::path program_dir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

inline std::string highscore_file() {
    return yox::assets::get_save_path("quillora", "varnok") + "highscore.txt";
}

inline void write_best_score(const std::string& text) { std::ofstream(highscore_file()) << text; }

inline std::string read_best_score() {
    std::ifstream in(highscore_file());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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
