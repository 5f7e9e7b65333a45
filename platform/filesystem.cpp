#include "platform/backend.h"

#include <filesystem>
#include <string>

namespace sdl3 {

void* SDL_LoadFile(const char* path, std::size_t* datasize) {
    if (!path) {
        detail::fail_null("file");
        return nullptr;
    }
    // SDL2 opens a directory as a file of endless size and crashes reading it.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        detail::fail((std::string(path) + " is a directory").c_str());
        return nullptr;
    }
    return ::SDL_LoadFile(path, datasize);
}

const char* SDL_GetBasePath() {
    // SDL2 hands out a fresh copy that the caller frees; SDL3 keeps one for the process.
    static char* base_path = nullptr;
    if (!base_path) base_path = ::SDL_GetBasePath();
    return base_path;
}

char* SDL_GetPrefPath(const char* org, const char* app) { return ::SDL_GetPrefPath(org, app); }

}  // namespace sdl3
