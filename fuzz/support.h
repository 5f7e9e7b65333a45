// What the fuzz targets share: a scratch file for readers that take a path, and checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// A failed check is reported with its place, then aborts, which libFuzzer and the replay
// both count as a crash.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

namespace fuzz {

// Writes the bytes to this process's scratch file (removed at exit) and returns its path;
// aborts when the file cannot be written, since every later input would be a false pass.
const char* write_temp_file(const std::uint8_t* data, std::size_t size);

// Without the blanks the configuration reader drops around keys and values.
std::string_view trim_blanks(std::string_view text);

}  // namespace fuzz
