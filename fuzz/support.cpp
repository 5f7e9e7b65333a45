/*
 * Keeps one scratch file per process, named after the process id under TMPDIR (or /tmp when it is
 * unset or empty), opened on the first call and rewritten in place for every later input.
 * trim_blanks cuts the same six blank characters from both ends of a view.
 */
#include "fuzz/support.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace fuzz {
namespace {

// Shared by every call; the descriptor stays -1 until an open succeeds, so a failed open is tried
// again on the next input.
std::string path;
int descriptor = -1;

void remove_temp_file() { ::unlink(path.c_str()); }

}  // namespace

const char* write_temp_file(const std::uint8_t* data, std::size_t size) {
    if (descriptor < 0) {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/yox_fuzz_input_" +
               std::to_string(::getpid());
        descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        // Registered once, because the descriptor is never reset after a successful open.
        if (descriptor >= 0) std::atexit(remove_temp_file);
    }
    // Rewritten in place and never closed: on ext4, closing a file truncated and written
    // again waits for the disk, which would cost most of each run.
    bool written = descriptor >= 0;
    for (std::size_t done = 0; written && done < size;) {
        // Each pass writes at offset `done`, so a short write resumes where it stopped; a result
        // of 0 or -1 ends the loop as a failure.
        const ssize_t n = ::pwrite(descriptor, data + done, size - done, static_cast<off_t>(done));
        written = n > 0;
        if (written) done += static_cast<std::size_t>(n);
    }
    // The truncation drops bytes a longer earlier input left past `size`; a size of 0 leaves the
    // file empty.
    if (!written || ::ftruncate(descriptor, static_cast<off_t>(size)) != 0) {
        std::fprintf(stderr, "cannot write the scratch file %s\n", path.c_str());
        std::abort();
    }
    return path.c_str();
}

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    // For "  ab \n", first is 2 and the last non-blank is 3, giving a length of 2 and "ab"; an
    // empty or all-blank view returns an empty one.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace fuzz
