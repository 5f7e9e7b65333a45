#include "platform/backend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>  // fsync

namespace sdl3 {

struct SDL_IOStream {
    std::FILE* file = nullptr;
};

SDL_IOStream* SDL_IOFromFile(const char* path, const char* mode) {
    if (!path || !mode) {
        detail::fail_null(path ? "mode" : "path");
        return nullptr;
    }
    std::FILE* file = std::fopen(path, mode);
    if (!file) {
        detail::fail(std::strerror(errno));
        return nullptr;
    }
    return new SDL_IOStream{file};
}

std::size_t SDL_ReadIO(SDL_IOStream* stream, void* buffer, std::size_t size) {
    if (!stream || !buffer) {
        detail::fail_null(stream ? "buffer" : "stream");
        return 0;
    }
    return std::fread(buffer, 1, size, stream->file);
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
