#include "platform/backend.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>     // open with O_NONBLOCK, fcntl
#include <sys/stat.h>  // fstat
#include <unistd.h>    // read, write, fsync, close

namespace sdl3 {

// The descriptor itself, without a C library buffer: every read and write is the system's
// own call, so its error is the one told, and the whole file is read in one call anyway.
struct SDL_IOStream {
    int fd = -1;
    SDL_IOStatus status = SDL_IO_STATUS_READY;
};

namespace {

// open(2) flags for a C mode string ("r", "wb", "a+", "wx", ...); -1 for a mode C does not
// know. C11's "x" creates the file new, and then never through a link either.
int open_flags(const char* mode) {
    const bool update = std::strchr(mode, '+') != nullptr;
    const bool exclusive = std::strchr(mode, 'x') != nullptr;
    switch (mode[0]) {
        case 'r':
            return update ? O_RDWR : O_RDONLY;
        case 'w':
            return (update ? O_RDWR : O_WRONLY) | O_CREAT |
                   (exclusive ? O_EXCL | O_NOFOLLOW : O_TRUNC);
        case 'a':
            return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        default:
            return -1;
    }
}

}  // namespace

namespace detail {

int open_regular_file(const char* path, int flags, long long* size) {
    const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat info {};
    const bool stated = ::fstat(fd, &info) == 0;
    if (!stated || !S_ISREG(info.st_mode)) {
        const int error = stated ? ENODEV : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (size) *size = info.st_size;
    return fd;
}

SDL_IOStream* stream_from_descriptor(int fd) { return new SDL_IOStream{fd}; }

}  // namespace detail

SDL_IOStream* SDL_IOFromFile(const char* path, const char* mode) {
    if (!path || !mode) {
        detail::fail_null(path ? "mode" : "path");
        return nullptr;
    }
    const int flags = open_flags(mode);
    if (flags < 0) {
        detail::fail("Unknown file mode");
        return nullptr;
    }
    // A FIFO, a device or a directory in the file's place is refused: reading one never ends
    // or never starts.
    const int fd = detail::open_regular_file(path, flags, nullptr);
    if (fd < 0) {
        detail::fail(errno == ENODEV ? "not a regular file" : std::strerror(errno));
        return nullptr;
    }
    return detail::stream_from_descriptor(fd);
}

Sint64 SDL_GetIOSize(SDL_IOStream* stream) {
    if (!stream) {
        detail::fail_null("context");
        return -1;
    }
    struct stat info {};
    if (::fstat(stream->fd, &info) != 0) {
        detail::fail(std::strerror(errno));
        return -1;
    }
    return static_cast<Sint64>(info.st_size);
}

// A read may give less than asked (a signal, a file system's own limits): it goes on until
// the end of the file or an error.
std::size_t SDL_ReadIO(SDL_IOStream* stream, void* buffer, std::size_t size) {
    if (!stream || !buffer) {
        detail::fail_null(stream ? "buffer" : "stream");
        return 0;
    }
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    stream->status = SDL_IO_STATUS_READY;
    while (done < size) {
        const ssize_t got = ::read(stream->fd, bytes + done, size - done);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0) {
            stream->status = SDL_IO_STATUS_EOF;
            break;
        } else if (errno != EINTR) {
            stream->status = SDL_IO_STATUS_ERROR;
            detail::fail(std::strerror(errno));
            break;
        }
    }
    return done;
}

std::size_t SDL_WriteIO(SDL_IOStream* stream, const void* data, std::size_t size) {
    if (!stream || (!data && size > 0)) {
        detail::fail_null(stream ? "data" : "stream");
        return 0;
    }
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    stream->status = SDL_IO_STATUS_READY;
    while (done < size) {
        const ssize_t put = ::write(stream->fd, bytes + done, size - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else {
            stream->status = SDL_IO_STATUS_ERROR;
            detail::fail(put < 0 ? std::strerror(errno) : "Nothing was written");
            break;
        }
    }
    return done;
}

SDL_IOStatus SDL_GetIOStatus(SDL_IOStream* stream) {
    if (!stream) {
        detail::fail_null("context");
        return SDL_IO_STATUS_ERROR;
    }
    return stream->status;
}

bool SDL_FlushIO(SDL_IOStream* stream) {
    if (!stream) return detail::fail_null("stream");
    // Past the kernel's cache, so a crash cannot lose it.
    if (::fsync(stream->fd) != 0) return detail::fail(std::strerror(errno));
    return true;
}

bool SDL_CloseIO(SDL_IOStream* stream) {
    if (!stream) return detail::fail_null("stream");
    const bool closed = ::close(stream->fd) == 0;
    const int error = errno;
    delete stream;
    return closed ? true : detail::fail(std::strerror(error));
}

}  // namespace sdl3
