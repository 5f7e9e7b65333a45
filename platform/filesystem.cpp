#include "platform/backend.h"

#include <cerrno>
#include <cstdint>  // SIZE_MAX
#include <cstdio>   // rename
#include <cstring>
#include <string>

#include <sys/stat.h>  // mkdir

namespace sdl3 {

namespace detail {

namespace {

// The stream's file whole, read to the size it had when this began, so that a file that keeps
// growing cannot keep the read going; the stream is closed.
void* load_stream(SDL_IOStream* stream, std::size_t max_size, std::size_t* datasize) {
    const Sint64 size = SDL_GetIOSize(stream);
    if (size >= 0 && static_cast<Uint64>(size) > max_size) {
        SDL_CloseIO(stream);
        const std::string limit = max_size >= (std::size_t{1} << 20)
                                      ? std::to_string(max_size >> 20) + " MiB"
                                      : std::to_string(max_size) + " bytes";
        detail::fail(("File is larger than " + limit).c_str());
        return nullptr;
    }
    auto* data =
        size < 0 ? nullptr : static_cast<char*>(::SDL_malloc(static_cast<std::size_t>(size) + 1));
    if (!data) {
        if (size >= 0) detail::fail("Out of memory");
        SDL_CloseIO(stream);
        return nullptr;
    }
    // Less than the size is a failure, never the content: a file cut short while it was read
    // would pass for a whole one.
    const std::size_t read = SDL_ReadIO(stream, data, static_cast<std::size_t>(size));
    if (read < static_cast<std::size_t>(size) && SDL_GetIOStatus(stream) != SDL_IO_STATUS_ERROR)
        detail::fail(("File shrank while it was read: " + std::to_string(read) + " of " +
                      std::to_string(size) + " bytes")
                         .c_str());
    SDL_CloseIO(stream);
    if (read < static_cast<std::size_t>(size)) {
        ::SDL_free(data);
        return nullptr;
    }
    data[read] = '\0';
    if (datasize) *datasize = read;
    return data;
}

}  // namespace

void* load_regular_file(const char* path, std::size_t max_size, std::size_t* datasize) {
    // The stream refuses what is not a regular file.
    SDL_IOStream* stream = SDL_IOFromFile(path, "rb");
    return stream ? load_stream(stream, max_size, datasize) : nullptr;
}

void* load_open_file(int fd, std::size_t max_size, std::size_t* datasize) {
    return load_stream(stream_from_descriptor(fd), max_size, datasize);
}

}  // namespace detail

void* SDL_LoadFile(const char* path, std::size_t* datasize) {
    if (!path) {
        detail::fail_null("file");
        return nullptr;
    }
    return detail::load_regular_file(path, SIZE_MAX, datasize);
}

bool SDL_RenamePath(const char* oldpath, const char* newpath) {
    if (!oldpath || !newpath) return detail::fail_null(oldpath ? "newpath" : "oldpath");
    if (std::rename(oldpath, newpath) != 0) return detail::fail(std::strerror(errno));
    return true;
}

const char* SDL_GetBasePath() {
    // SDL2 hands out a fresh copy that the caller frees; SDL3 keeps one for the process.
    static char* base_path = nullptr;
    if (!base_path) base_path = ::SDL_GetBasePath();
    return base_path;
}

// SDL2's own lookup takes an empty or relative XDG_DATA_HOME as a directory (an empty one
// puts the data at the filesystem root); the base-directory rules say to ignore such a value
// and use the default under HOME. Otherwise the same path as SDL2's, made the same way.
char* SDL_GetPrefPath(const char* org, const char* app) {
    if (!app) {
        detail::fail_null("app");
        return nullptr;
    }
    if (!org) org = "";
    const char* data_home = ::SDL_getenv("XDG_DATA_HOME");
    std::string path;
    if (data_home && data_home[0] == '/') {
        path = data_home;
    } else {
        const char* home = ::SDL_getenv("HOME");
        if (!home || !*home) {
            detail::fail("neither XDG_DATA_HOME nor HOME environment is set");
            return nullptr;
        }
        path = std::string(home) + (home[std::strlen(home) - 1] == '/' ? "" : "/") + ".local/share";
    }
    if (path.back() != '/') path += '/';
    if (*org) path += std::string(org) + '/';
    path += std::string(app) + '/';
    // Each missing directory along the way is made private to the user, as SDL2 makes them.
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string directory = path.substr(0, at);
        if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
            const std::string reason = std::strerror(errno);
            std::string message = "Couldn't create directory '";
            message += directory;
            message += "': '";
            message += reason;
            message += "'";
            detail::fail(message.c_str());
            return nullptr;
        }
    }
    char* result = static_cast<char*>(::SDL_malloc(path.size() + 1));
    if (!result) {
        detail::fail("Out of memory");
        return nullptr;
    }
    std::memcpy(result, path.c_str(), path.size() + 1);
    return result;
}

}  // namespace sdl3
