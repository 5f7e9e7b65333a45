// The best-score file as any bytes, read back by the game's loader, then saved over.
// Protects against: overflowing or negative numbers read as scores, reads past the file's
// content, exceptions escaping the stream extraction, a failed read reported as a score,
// a file that holds no score being written over (it may be a damaged best score), and a
// stored score lowered by a save.
#include "engine/assets.h"
#include "engine/log.h"
#include "fuzz/support.h"
#include "game/helpers.h"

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
        // Most inputs are no score; one warning each would drown the fuzzer's own output.
        yox::log::set_level(yox::log::Level::ERROR);
        return yox::assets::get_save_path("quillora", "varnok") + "highscore.txt";
    }();
    return path;
}

// The file's bytes after the loader and a save of 0 have been at it.
std::string read_back() {
    std::ifstream in(score_file(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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

    // Nine digits or fewer and nothing else always fit an int: that number is the score,
    // with or without a byte-order mark in front.
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const bool plain = !text.empty() && text.size() <= 9 &&
                       text.find_first_not_of("0123456789") == std::string_view::npos;
    if (plain) FUZZ_CHECK(score == std::stoi(std::string(text)));

    // Saving 0 never lowers a score and never replaces a file without one; nor does it leave
    // anything behind in memory that could change a later input's score.
    highscore::save(0);
    FUZZ_CHECK(read_back() == bytes);
    // A higher score replaces a file that holds one.
    if (plain && score < 999999999) {
        highscore::save(score + 1);
        FUZZ_CHECK(read_back() == std::to_string(score + 1));
    }
    return 0;
}
