#include "platform/backend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>     // open with O_NONBLOCK, fcntl
#include <sys/stat.h>  // fstat
#include <unistd.h>    // fsync, close

namespace sdl3 {

struct SDL_IOStream {
    std::FILE* file = nullptr;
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
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) {
        detail::fail(std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    return new SDL_IOStream{file};
}

Sint64 SDL_GetIOSize(SDL_IOStream* stream) {
    if (!stream) {
        detail::fail_null("context");
        return -1;
    }
    struct stat info {};
    if (::fstat(::fileno(stream->file), &info) != 0) {
        detail::fail(std::strerror(errno));
        return -1;
    }
    return static_cast<Sint64>(info.st_size);
}

std::size_t SDL_ReadIO(SDL_IOStream* stream, void* buffer, std::size_t size) {
    if (!stream || !buffer) {
        detail::fail_null(stream ? "buffer" : "stream");
        return 0;
    }
    const std::size_t read = std::fread(buffer, 1, size, stream->file);
    if (read < size && std::ferror(stream->file)) detail::fail(std::strerror(errno));
    return read;
}

std::size_t SDL_WriteIO(SDL_IOStream* stream, const void* data, std::size_t size) {
    if (!stream || (!data && size > 0)) {
        detail::fail_null(stream ? "data" : "stream");
        return 0;
    }
    if (size == 0) return 0;
    const std::size_t written = std::fwrite(data, 1, size, stream->file);
    if (written < size) detail::fail(std::strerror(errno));
    return written;
}

bool SDL_FlushIO(SDL_IOStream* stream) {
    if (!stream) return detail::fail_null("stream");
    // Past the C library's buffer and the kernel's cache, so a crash cannot lose it.
    if (std::fflush(stream->file) != 0 || ::fsync(::fileno(stream->file)) != 0)
        return detail::fail(std::strerror(errno));
    return true;
}

bool SDL_CloseIO(SDL_IOStream* stream) {
    if (!stream) return detail::fail_null("stream");
    const bool closed = std::fclose(stream->file) == 0;
    delete stream;
    return closed ? true : detail::fail(std::strerror(errno));
}

}  // namespace sdl3
