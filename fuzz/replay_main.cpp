// Runs a fuzz target once on every file of the directories (or files) named on the command
// line, so the corpus and its regression inputs replay in an ordinary build. Whatever the
// targets write to the temporary folder goes to a folder of this run's own, removed after.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>  // mkdtemp

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool run_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

// A fresh folder under the temporary one, made the temporary folder of this process.
fs::path make_private_temp() {
    std::string pattern = (fs::temp_directory_path() / "yox_fuzz_replay_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    ::setenv("TMPDIR", pattern.c_str(), 1);
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path temp = make_private_temp();
    if (temp.empty()) {
        std::perror("cannot make a temporary folder");
        return 1;
    }
    int ran = 0;
    bool ok = argc > 1;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (!fs::is_directory(argv[i], error)) {
            ok = run_file(argv[i]) && ok;
            ++ran;
            continue;
        }
        std::vector<fs::path> files;
        for (fs::directory_iterator it(argv[i], error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file(error)) files.push_back(it->path());
        }
        if (error) {
            std::fprintf(stderr, "cannot list %s: %s\n", argv[i], error.message().c_str());
            ok = false;
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            ok = run_file(file) && ok;
            ++ran;
        }
    }
    // An empty corpus would replay nothing and pass.
    if (ran == 0) std::fprintf(stderr, "no inputs to replay\n");
    std::printf("replayed %d inputs\n", ran);
    std::error_code ignored;
    fs::remove_all(temp, ignored);
    return ok && ran > 0 ? 0 : 1;
}
