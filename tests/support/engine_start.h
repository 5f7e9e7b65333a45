// Starts the engine as the tests want it: the game's logical 1024 × 768 space, no user
// settings but those the test gives, SDL's dummy drivers unless the environment names others.
#pragma once

#include "engine/core.h"
#include "tests/support/scratch.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace test_support {

inline void init_headless(int scale) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    yox::core::init(1024, 768, scale);
}

inline void start_engine(int scale = 1) {
    // A settings file of the user's would change the window under the test.
    ::unsetenv("YOX_CONFIG");
    init_headless(scale);
}

// The same start, reading `settings` as the user's settings file.
inline void start_engine_with_settings(const std::string& settings) {
    const std::string path = scratch_path("settings.cfg");
    std::ofstream(path) << settings;
    ::setenv("YOX_CONFIG", path.c_str(), 1);
    init_headless(1);
}

}  // namespace test_support
