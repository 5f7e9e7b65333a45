/*
 * Replaces read(2) for the whole process and forwards each call to the C library's read, found
 * with dlsym(RTLD_NEXT). A call is changed only while a fault is armed and the descriptor's device
 * and inode match the armed file. The ReadFault factories arm the single shared Fault under the
 * mutex, and its destructor disarms it. Arming a second fault while one is armed throws.
 */
#include "tests/support/read_faults.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <stdexcept>

#include <dlfcn.h>     // the C library's read behind ours
#include <sys/stat.h>  // fstat: which file a descriptor is
#include <unistd.h>

namespace {

enum class Kind { FAIL, END, TRICKLE };

struct Fault {
    dev_t device = 0;
    ino_t inode = 0;
    Kind kind = Kind::FAIL;
    int error = 0;
    std::size_t left = 0;  // bytes still given before the end, for Kind::END
    int reads = 0;
};

// Checked first without the lock: every read of the process passes here.
std::atomic<bool> armed{false};
std::mutex lock;
Fault fault;

void arm(const std::string& path, Fault armed_fault) {
    struct stat info {};
    // stat runs before the lock is taken, so a missing path throws without changing the armed
    // fault.
    if (::stat(path.c_str(), &info) != 0) throw std::runtime_error("no file to fault: " + path);
    const std::lock_guard guard(lock);
    if (armed.load()) throw std::logic_error("one read fault at a time");
    armed_fault.device = info.st_dev;
    armed_fault.inode = info.st_ino;
    fault = armed_fault;
    armed.store(true);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t bytes) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const auto next = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    // The fast path checks the atomic flag without the lock and without fstat while nothing is
    // armed.
    if (!armed.load(std::memory_order_acquire)) return next(fd, buffer, bytes);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return next(fd, buffer, bytes);
    const std::lock_guard guard(lock);
    // The flag is checked again under the lock, because the destructor may have disarmed the fault
    // after the first check.
    if (!armed.load() || info.st_dev != fault.device || info.st_ino != fault.inode)
        return next(fd, buffer, bytes);
    ++fault.reads;
    switch (fault.kind) {
        case Kind::FAIL:
            errno = fault.error;
            return -1;
        case Kind::END: {
            // With left at 10 and a 4096-byte read, at most 10 bytes come back. Once left reaches
            // 0, next is asked for 0 bytes and returns 0, which callers take as the end of the
            // file.
            const ssize_t got = next(fd, buffer, std::min(bytes, fault.left));
            if (got > 0) fault.left -= static_cast<std::size_t>(got);
            return got;
        }
        case Kind::TRICKLE:
            // Asking for at most one byte gives short reads but loses no data.
            return next(fd, buffer, std::min<size_t>(bytes, 1));
    }
    return next(fd, buffer, bytes);
}

namespace test_support {

ReadFault ReadFault::failing(const std::string& path, int error) {
    arm(path, {.kind = Kind::FAIL, .error = error});
    return {};
}

ReadFault ReadFault::ending_after(const std::string& path, std::size_t bytes) {
    arm(path, {.kind = Kind::END, .left = bytes});
    return {};
}

ReadFault ReadFault::trickling(const std::string& path) {
    arm(path, {.kind = Kind::TRICKLE});
    return {};
}

ReadFault::~ReadFault() {
    const std::lock_guard guard(lock);
    armed.store(false);
}

int ReadFault::reads() const {
    const std::lock_guard guard(lock);
    return fault.reads;
}

}  // namespace test_support
