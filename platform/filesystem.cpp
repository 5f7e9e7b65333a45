#include "platform/backend.h"

#include <cerrno>
#include <cstdio>  // rename
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>   // open the directory to sync it
#include <unistd.h>  // fsync, close

namespace sdl3 {

void* SDL_LoadFile(const char* path, std::size_t* datasize) {
    if (!path) {
        detail::fail_null("file");
        return nullptr;
    }
    // The stream refuses what is not a regular file; the read stops at the size the file
    // had when opened, so a file that keeps growing cannot keep it going.
    SDL_IOStream* stream = SDL_IOFromFile(path, "rb");
    if (!stream) return nullptr;
    const Sint64 size = SDL_GetIOSize(stream);
    auto* data =
        size < 0 ? nullptr : static_cast<char*>(::SDL_malloc(static_cast<std::size_t>(size) + 1));
    if (!data) {
        if (size >= 0) detail::fail("Out of memory");
        SDL_CloseIO(stream);
        return nullptr;
    }
    const std::size_t read = SDL_ReadIO(stream, data, static_cast<std::size_t>(size));
    SDL_CloseIO(stream);
    data[read] = '\0';
    if (datasize) *datasize = read;
    return data;
}

bool SDL_RenamePath(const char* oldpath, const char* newpath) {
    if (!oldpath || !newpath) return detail::fail_null(oldpath ? "newpath" : "oldpath");
    if (std::rename(oldpath, newpath) != 0) return detail::fail(std::strerror(errno));
    // The new name lives in the directory: sync it too, or a power cut can undo the rename.
    std::filesystem::path directory = std::filesystem::path(newpath).parent_path();
    if (directory.empty()) directory = ".";
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return detail::fail(std::strerror(errno));
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    return synced ? true : detail::fail(std::strerror(error));
}

const char* SDL_GetBasePath() {
    // SDL2 hands out a fresh copy that the caller frees; SDL3 keeps one for the process.
    static char* base_path = nullptr;
    if (!base_path) base_path = ::SDL_GetBasePath();
    return base_path;
}

char* SDL_GetPrefPath(const char* org, const char* app) { return ::SDL_GetPrefPath(org, app); }

}  // namespace sdl3
