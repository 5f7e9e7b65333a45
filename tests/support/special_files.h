// Things that sit where a file is expected but are no plain file, for tests of readers that
// must refuse them without hanging or reading forever. They work as root too: no
// permission bits are involved.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

// Ends the whole test process by SIGALRM when the scope outlives its seconds, so a call
// that blocks fails its test instead of hanging the run.
class Deadline {
public:
    explicit Deadline(unsigned seconds) { ::alarm(seconds); }
    ~Deadline() { ::alarm(0); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
};

enum class Special { FIFO, DEV_ZERO_LINK, DIRECTORY, SPARSE };

// Also fit as a file name.
inline const char* name_of(Special kind) {
    switch (kind) {
        case Special::FIFO:
            return "fifo";
        case Special::DEV_ZERO_LINK:
            return "zero-link";
        case Special::DIRECTORY:
            return "directory";
        case Special::SPARSE:
            return "sparse";
    }
    return "?";
}

// Puts the kind at `path`; a sparse file gets `size` bytes that take no disk.
inline void make_special(Special kind, const std::string& path, off_t size = 0) {
    switch (kind) {
        case Special::FIFO:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
            break;
        case Special::DEV_ZERO_LINK:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
        case Special::DIRECTORY:
            std::filesystem::create_directory(path);
            break;
        case Special::SPARSE: {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(fd, 0) << path;
            ASSERT_EQ(::ftruncate(fd, size), 0);
            ::close(fd);
            break;
        }
    }
}

}  // namespace test_support
