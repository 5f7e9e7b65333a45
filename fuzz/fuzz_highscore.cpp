// The best-score file as any bytes, read back by the game's loader.
// Protects against: overflowing or negative numbers read as scores, reads past the file's
// content, exceptions escaping the stream extraction, and a failed read reported as a score.
#include "engine/assets.h"
#include "game/globals.h"

#include "fuzz/support.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>  // getpid

namespace {

// The file the loader reads, under a data directory of this process's own.
const std::string& score_file() {
    static const std::string path = [] {
        namespace fs = std::filesystem;
        const fs::path home =
            fs::temp_directory_path() / ("yox_fuzz_score_" + std::to_string(::getpid()));
        fs::create_directories(home);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        return yox::assets::get_save_path("quillora", "varnok") + "highscore.txt";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(!score_file().empty());
    {
        std::ofstream out(score_file(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        FUZZ_CHECK(out.good());
    }
    const int score = highscore::load();
    FUZZ_CHECK(score >= 0);

    // Nine digits or fewer and nothing else always fit an int: that number is the score.
    const bool plain = !bytes.empty() && bytes.size() <= 9 &&
                       bytes.find_first_not_of("0123456789") == std::string_view::npos;
    if (plain) FUZZ_CHECK(score == std::stoi(std::string(bytes)));
    return 0;
}
