// What a piece of code writes to the standard error stream, for tests of libraries beneath
// the layer that print there on their own.
#pragma once

#include "tests/support/scratch.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <unistd.h>  // dup, dup2

namespace test_support {

// Runs `body` with the standard error stream sent to a file, and returns what it wrote.
inline std::string captured_stderr(const std::function<void()>& body) {
    const std::string path = scratch_path("stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    ::close(file);
    body();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace test_support
