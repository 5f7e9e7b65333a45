// A folder of the test process's own in the system's temporary folder, removed with all it
// holds when the process ends: tests run in parallel and leave nothing behind.
#pragma once

#include <filesystem>
#include <string>

#include <unistd.h>  // getpid

namespace test_support {

inline const std::filesystem::path& scratch_dir() {
    static const struct Dir {
        pid_t owner = ::getpid();
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("yox_test_" + std::to_string(::getpid()));
        Dir() {
            std::filesystem::remove_all(path);
            std::filesystem::create_directories(path);
        }
        ~Dir() {
            // A forked child (a death test) must not take its parent's files with it.
            if (::getpid() != owner) return;
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } dir;
    return dir.path;
}

inline std::string scratch_path(const std::string& name) { return (scratch_dir() / name).string(); }

}  // namespace test_support
