// Preloaded into the real program by its tests, to play it to a game over as nobody at the
// keyboard could: it clicks on the title until a run starts (a run's start reads the best
// score a second time), then holds the fire button down for good, with the aim sweeping the
// sky, so that the run scores and, standing still, dies; held, the button never clicks again
// to start another run. Each frame shown moves the monotonic clock on by a quarter second,
// the most one pass of the game's loop takes in, so that a run lasts seconds; between frames
// (in a save, say) the clock keeps real time. The frames shown are counted in the first
// eight bytes of YOX_PLAY_FRAMES, a file the test made, mapped so that no write counts
// against a file-size limit, and the score the game-over screen shows is in the next eight.
// The program itself is not changed.
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr Uint64 clock_step_ns = 250'000'000;

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::atomic<Uint64> frames_shown{0};
std::atomic<int> score_reads{0};

void note_open(const char* path, int flags) {
    const std::size_t length = path ? std::strlen(path) : 0;
    if ((flags & O_ACCMODE) == O_RDONLY && length >= 14 &&
        std::strcmp(path + length - 14, "/highscore.txt") == 0)
        ++score_reads;
}

// The frames shown, then the score shown.
std::atomic<Uint64>* shared_counters() {
    static std::atomic<Uint64>* counters = [] {
        const char* path = std::getenv("YOX_PLAY_FRAMES");
        const int fd = path ? ::open(path, O_RDWR | O_CLOEXEC) : -1;
        void* map =
            fd >= 0 ? mmap(nullptr, 2 * sizeof(Uint64), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                    : MAP_FAILED;
        if (fd >= 0) ::close(fd);
        return map == MAP_FAILED ? nullptr : static_cast<std::atomic<Uint64>*>(map);
    }();
    return counters;
}

// The game-over screen's "SCORE <digits>"; the head-up display's "SCORE" has no digits.
void note_text(const char* text) {
    if (!text || std::strncmp(text, "SCORE ", 6) != 0) return;
    char* end = nullptr;
    const unsigned long long score = std::strtoull(text + 6, &end, 10);
    if (end == text + 6 || *end != '\0') return;
    if (std::atomic<Uint64>* counters = shared_counters()) counters[1].store(score);
}

template <typename Render>
SDL_Surface* render_noted(const char* name, void* font, const char* text, SDL_Color colour) {
    note_text(text);
    return next<Render>(name)(font, text, colour);
}

void push(SDL_Event& event) {
    static const auto real = next<int (*)(SDL_Event*)>("SDL_PushEvent");
    real(&event);
}

void push_button(Uint32 window, bool down, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    push(event);
}

void push_motion(Uint32 window, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window;
    event.motion.x = x;
    event.motion.y = y;
    push(event);
}

// Both names of open(2) lead here; the mode is there only when the flags create a file.
int note_and_open(const char* name, const char* path, int flags, va_list arguments) {
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, mode_t) : 0;
    note_open(path, flags);
    return next<int (*)(const char*, int, ...)>(name)(path, flags, mode);
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, struct timespec* time) {
    static const auto real = next<int (*)(clockid_t, struct timespec*)>("clock_gettime");
    const int result = real(clock, time);
    if (result == 0 && clock == CLOCK_MONOTONIC) {
        const Uint64 ns = static_cast<Uint64>(time->tv_nsec) + frames_shown.load() * clock_step_ns;
        time->tv_sec += static_cast<time_t>(ns / 1'000'000'000);
        time->tv_nsec = static_cast<long>(ns % 1'000'000'000);
    }
    return result;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto real = next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    static const auto window_of = next<SDL_Window* (*)(SDL_Renderer*)>("SDL_RenderGetWindow");
    static const auto id_of = next<Uint32 (*)(SDL_Window*)>("SDL_GetWindowID");
    static bool held = false;
    real(renderer);
    const Uint64 frames = ++frames_shown;
    if (std::atomic<Uint64>* counters = shared_counters()) counters[0].store(frames);
    SDL_Window* window = window_of(renderer);
    const Uint32 id = window ? id_of(window) : 0;
    const double t = static_cast<double>(frames);
    const int x = 512 + static_cast<int>(440.0 * std::sin(t * 0.05));
    const int y = 90 + static_cast<int>(60.0 * std::sin(t * 0.013));
    push_motion(id, x, y);
    if (score_reads.load() >= 2) {
        if (!held) push_button(id, true, x, y);
        held = true;
    } else if (frames % 10 == 0) {
        held = !held;
        push_button(id, held, x, y);
    }
}

// The font library's two ways of rendering a line; the font is passed through untouched.
using Render = SDL_Surface* (*)(void*, const char*, SDL_Color);

SDL_Surface* TTF_RenderUTF8_Blended(void* font, const char* text, SDL_Color colour) {
    return render_noted<Render>("TTF_RenderUTF8_Blended", font, text, colour);
}

SDL_Surface* TTF_RenderUTF8_Solid(void* font, const char* text, SDL_Color colour) {
    return render_noted<Render>("TTF_RenderUTF8_Solid", font, text, colour);
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int fd = note_and_open("open", path, flags, arguments);
    va_end(arguments);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int fd = note_and_open("open64", path, flags, arguments);
    va_end(arguments);
    return fd;
}

}  // extern "C"
