// Another program's hold on a save's lock, for the tests of a save that must wait for it or
// give it up.
#pragma once

#include <string>

#include <fcntl.h>
#include <sys/file.h>  // flock, as the engine takes the lock
#include <unistd.h>

namespace test_support {

// Takes the lock at `path` as another program would: the descriptor that holds it until it is
// closed, or -1.
inline int hold_lock(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace test_support
