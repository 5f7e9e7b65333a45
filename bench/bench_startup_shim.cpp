// Preloaded into the program under measurement: at the first present whose frame is not all
// black (the title, past the loading scene's black frame), it reports the time and the resident
// memory to the harness and ends the process. The program itself is not changed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int strip_rows = 16;
constexpr int max_width = 4096;
Uint32 strip[max_width * strip_rows];  // static, so that reading the frame adds nothing to the heap

// Looked up in the program's own SDL2, so that the shim links no library that the program
// under measurement would not load anyway.
template <typename F>
F sdl(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// Reads the frame back in strips; stops at the first pixel that is not black.
bool frame_has_content(SDL_Renderer* renderer) {
    static const auto output_size =
        sdl<int (*)(SDL_Renderer*, int*, int*)>("SDL_GetRendererOutputSize");
    static const auto read_pixels =
        sdl<int (*)(SDL_Renderer*, const SDL_Rect*, Uint32, void*, int)>("SDL_RenderReadPixels");
    int w = 0, h = 0;
    if (!output_size || !read_pixels || output_size(renderer, &w, &h) != 0 || w > max_width)
        return true;
    for (int y = 0; y < h; y += strip_rows) {
        const SDL_Rect rect{0, y, w, y + strip_rows <= h ? strip_rows : h - y};
        if (read_pixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, strip, w * 4) != 0) return true;
        for (int i = 0; i < rect.w * rect.h; ++i)
            if (strip[i] & 0x00FFFFFFu) return true;
    }
    return false;
}

// VmRSS of this process in KiB, from /proc/self/status.
long resident_kib() {
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[4096];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return -1;
    text[n] = '\0';
    const char* line = std::strstr(text, "VmRSS:");
    long kib = -1;
    if (!line || std::sscanf(line, "VmRSS: %ld kB", &kib) != 1) return -1;
    return kib;
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto real =
        reinterpret_cast<void (*)(SDL_Renderer*)>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    const bool drawn = frame_has_content(renderer);
    const long rss = drawn ? resident_kib() : 0;
    real(renderer);
    if (!drawn) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* fd = std::getenv("YOX_STARTUP_REPORT_FD");
    if (fd)
        dprintf(std::atoi(fd), "%lld %ld\n",
                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, rss);
    _exit(0);
}
