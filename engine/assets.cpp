#include "engine/assets.h"

#include "engine/core.h"
#include "engine/display.h"
#include "engine/draw.h"
#include "engine/easing.h"
#include "engine/internal.h"
#include "engine/log.h"
#include "engine/sound.h"
#include "engine/util.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>  // whether a file is there, removals with error codes
#include <thread>      // the pause between tries of a held lock
#include <unordered_map>

#include <fcntl.h>     // the lock file's and the directory's opens
#include <signal.h>    // kill(pid, 0): is a writer still running; SIGXFSZ
#include <sys/file.h>  // flock: SDL has no file locks
#include <sys/stat.h>
#include <unistd.h>  // getpid, for a temporary name of this process's own; fsync

namespace yox::assets {
namespace {

template <typename T>
using Registry = std::unordered_map<std::string, std::shared_ptr<T>>;

// Built in this order, so destroyed music first and textures last.
Registry<SDL_Texture> textures;
Registry<TTF_Font> fonts;
Registry<MIX_Audio> samples;
Registry<MIX_Audio> music;

// Every deleter checks that the library part that made the object still exists.
void delete_texture(SDL_Texture* texture) {
    if (display::get_renderer()) SDL_DestroyTexture(texture);
}

void delete_font(TTF_Font* font) {
    if (TTF_WasInit() > 0) TTF_CloseFont(font);
}

struct AudioDeleter {
    int session;
    void operator()(MIX_Audio* audio) const {
        if (sound::get_mixer() && sound::_get_session() == session) MIX_DestroyAudio(audio);
    }
};

std::shared_ptr<SDL_Texture> own_texture(SDL_Texture* texture, ScaleMode scale) {
    SDL_SetTextureScaleMode(texture, static_cast<SDL_ScaleMode>(scale));
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return std::shared_ptr<SDL_Texture>(texture, delete_texture);
}

std::shared_ptr<MIX_Audio> load_audio(const std::string& path, bool predecode,
                                      const char* failure) {
    const std::string full = get_path(path);
    MIX_Audio* audio = MIX_LoadAudio(sound::get_mixer(), full.c_str(), predecode);
    if (!audio) util::abort_on_error(failure + full + ": " + SDL_GetError());
    return std::shared_ptr<MIX_Audio>(audio, AudioDeleter{sound::_get_session()});
}

template <typename T, typename Load>
std::shared_ptr<T> load_keyed(Registry<T>& registry, const std::string& key, Load load) {
    auto found = registry.find(key);
    if (found != registry.end()) return found->second;
    std::shared_ptr<T> handle = load();
    registry.emplace(key, handle);
    return handle;
}

template <typename T>
std::shared_ptr<T> get_registered(const Registry<T>& registry, const std::string& key,
                                  const char* missing) {
    auto found = registry.find(key);
    if (found == registry.end()) util::abort_on_error(missing + key);
    return found->second;
}

SDL_Renderer* require_renderer() {
    SDL_Renderer* renderer = display::get_renderer();
    if (!renderer) util::abort_on_error("Renderer not initialized");
    return renderer;
}

// Removes a temporary that failed, leaving SDL's error as the failure set it.
void remove_keeping_error(const std::string& path) {
    const std::string reason = SDL_GetError();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    SDL_SetError(reason.c_str());
}

// Writes the data to a new file of this writer's own beside `target` and makes it durable,
// for the caller to rename into place; "" on failure. Created exclusively, so a name that
// another writer or a planted link holds is passed over, never opened.
std::string write_temporary(const std::string& target, const std::string& data) {
    static unsigned sequence = 0;
    // A program that saves without starting the engine is covered too.
    _ignore_file_size_signal();
    const std::string stem = target + ".tmp." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = stem + std::to_string(sequence++);
        SDL_IOStream* stream = SDL_IOFromFile(path.c_str(), "wbx");
        if (!stream) {
            std::error_code error;
            if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) continue;
            // The target is not what failed: the folder that takes no new file is.
            const std::string reason = SDL_GetError();
            SDL_SetError(("no new file can be made in " +
                          std::filesystem::path(target).parent_path().string() + ": " + reason)
                             .c_str());
            return {};
        }
        const bool written = SDL_WriteIO(stream, data.data(), data.size()) == data.size();
        const bool synced = written && SDL_FlushIO(stream);
        const bool closed = SDL_CloseIO(stream);
        if (written && synced && closed) return path;
        remove_keeping_error(path);
        return {};
    }
    SDL_SetError(("No free name for a temporary file beside " + target).c_str());
    return {};
}

// Syncs the directory that holds `path`, so that a power cut cannot undo a rename in it;
// the reason when it could not.
std::string sync_directory(const std::string& path) {
    std::filesystem::path directory = std::filesystem::path(path).parent_path();
    if (directory.empty()) directory = ".";
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    return synced ? std::string() : std::strerror(error);
}

bool replace_file(const std::string& target, const std::string& data) {
    const std::string temporary = write_temporary(target, data);
    if (temporary.empty()) return false;
    if (!SDL_RenamePath(temporary.c_str(), target.c_str())) {
        // The target is left alone whatever happened: it may be the only good copy.
        remove_keeping_error(temporary);
        return false;
    }
    // Renamed is saved: a folder that cannot be synced (one that may be written but not
    // read) only leaves the rename less sure to outlast a power cut.
    const std::string unsynced = sync_directory(target);
    if (!unsynced.empty())
        log::warn("Saved {}, but its folder could not be synced: {}", target, unsynced);
    return true;
}

SaveFile inspect_file(const std::string& path, std::size_t max_size) {
    SaveFile file;
    SDL_IOStream* stream = SDL_IOFromFile(path.c_str(), "rb");
    if (!stream) {
        // A missing file is the normal first run; anything else in its place is a problem,
        // and so is a place that cannot be looked into.
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (error.value() == ENOENT) return file;
        file.found = true;
        file.problem = SDL_GetError();
        std::error_code target_error;
        if (fs::is_symlink(status) && !fs::exists(fs::status(path, target_error)) &&
            target_error.value() == ENOENT)
            file.problem =
                "a link to " + fs::read_symlink(path, error).string() + ", which is missing";
        return file;
    }
    file.found = true;
    const std::int64_t size = SDL_GetIOSize(stream);
    if (size < 0) {
        file.problem = SDL_GetError();
    } else if (static_cast<std::uint64_t>(size) > max_size) {
        file.problem = max_size >= (std::size_t{1} << 20)
                           ? "larger than " + std::to_string(max_size >> 20) + " MiB"
                           : "larger than " + std::to_string(max_size >> 10) + " KiB";
    } else {
        file.data.resize(static_cast<std::size_t>(size));
        if (!util::read_whole(stream, file.data)) {
            file.problem = SDL_GetError();
            file.data.clear();
        }
    }
    SDL_CloseIO(stream);
    return file;
}

// A writer killed mid-save leaves its temporary behind, never renamed. With the lock held,
// those of processes no longer running are removed (a link among them is removed, not
// followed).
void remove_orphaned_temporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".tmp.";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(target.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // Exactly "<pid>.<sequence>", both in digits: any other name is not a writer's.
        const std::string rest = name.substr(prefix.size());
        const std::size_t dot = rest.find_first_not_of("0123456789");
        if (dot == 0 || dot > 9 || dot == std::string::npos || rest[dot] != '.' ||
            dot + 1 == rest.size() ||
            rest.find_first_not_of("0123456789", dot + 1) != std::string::npos)
            continue;
        const auto pid = static_cast<pid_t>(std::stol(rest.substr(0, dot)));
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove(entry.path(), ignored);
    }
}

// The lock is tried, never waited on: the game's frame stands still meanwhile. Another save
// holds it for the few milliseconds its write and sync take; a holder that keeps it longer
// than this is not waited for.
constexpr std::chrono::milliseconds LOCK_PATIENCE{1000};

// An exclusive lock on `path`.lock for as long as it lives; the kernel drops it with the
// process. The target itself cannot carry the lock: each update renames a new file onto it.
class SaveLock {
public:
    explicit SaveLock(const std::string& path) {
        const std::string lock_path = path + ".lock";
        fd =
            ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        const int open_error = errno;
        struct stat info {};
        if (fd < 0) {
            SDL_SetError((lock_path + ": " + open_failure(lock_path, open_error)).c_str());
            return;
        }
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            fail(lock_path, "not a regular file");
            return;
        }
        const auto until = std::chrono::steady_clock::now() + LOCK_PATIENCE;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                fail(lock_path, std::strerror(errno));
                return;
            }
            // A quit asked for meanwhile (the window closed, SIGTERM), or one under way
            // already, is not kept waiting.
            SDL_PumpEvents();
            if (SDL_HasEvent(SDL_EVENT_QUIT) || core::is_exiting()) {
                fail(lock_path, "given up, the program is quitting");
                return;
            }
            if (std::chrono::steady_clock::now() >= until) {
                fail(lock_path, "held by another process for over a second");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~SaveLock() {
        if (fd >= 0) ::close(fd);
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    bool held() const { return fd >= 0; }

private:
    // Why the lock file could not be opened: a link there is refused rather than followed.
    static std::string open_failure(const std::string& lock_path, int error) {
        std::error_code ignored;
        if (error == ELOOP && std::filesystem::is_symlink(lock_path, ignored))
            return "a link, which is not followed";
        return std::strerror(error);
    }
    void fail(const std::string& lock_path, const char* reason) {
        SDL_SetError((lock_path + ": " + reason).c_str());
        ::close(fd);
        fd = -1;
    }

    int fd = -1;
};

}  // namespace

void _ignore_file_size_signal() {
    static const bool done = [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)done;
}

std::string get_path(const std::string& relative) {
    const char* base = SDL_GetBasePath();
    return base ? std::string(base) + relative : relative;
}

std::shared_ptr<SDL_Texture> load_texture(const std::string& path) {
    const std::string full = get_path(path);
    SDL_Texture* texture = IMG_LoadTexture(display::get_renderer(), full.c_str());
    // The layer's reason (too large, cut short, not a regular file, ...) is what to mend.
    if (!texture) util::abort_on_error("Failed to load texture: " + full + ": " + SDL_GetError());
    return own_texture(texture, ScaleMode::NEAREST);
}

std::shared_ptr<TTF_Font> load_font(const std::string& path, float size, FontStyle style) {
    const std::string full = get_path(path);
    TTF_Font* font = TTF_OpenFont(full.c_str(), size);
    if (!font) util::abort_on_error("Failed to load font: " + full + ": " + SDL_GetError());
    if (style == FontStyle::PIXEL) TTF_SetFontHinting(font, TTF_HINTING_MONO);
    return std::shared_ptr<TTF_Font>(font, delete_font);
}

std::shared_ptr<MIX_Audio> load_sample(const std::string& path) {
    return load_audio(path, true, "Failed to load sample: ");
}

std::shared_ptr<MIX_Audio> load_music(const std::string& path) {
    return load_audio(path, false, "Failed to load music: ");
}

std::shared_ptr<SDL_Texture> load_texture(const std::string& path, const std::string& key) {
    return load_keyed(textures, key, [&] { return load_texture(path); });
}

std::shared_ptr<TTF_Font> load_font(const std::string& path, float size, const std::string& key,
                                    FontStyle style) {
    return load_keyed(fonts, key, [&] { return load_font(path, size, style); });
}

std::shared_ptr<MIX_Audio> load_sample(const std::string& path, const std::string& key) {
    return load_keyed(samples, key, [&] { return load_sample(path); });
}

std::shared_ptr<MIX_Audio> load_music(const std::string& path, const std::string& key) {
    return load_keyed(music, key, [&] { return load_music(path); });
}

std::shared_ptr<SDL_Texture> get_texture(const std::string& key) {
    return get_registered(textures, key, "Texture not found: ");
}

std::shared_ptr<TTF_Font> get_font(const std::string& key) {
    return get_registered(fonts, key, "Font not found: ");
}

std::shared_ptr<MIX_Audio> get_sample(const std::string& key) {
    return get_registered(samples, key, "Sample not found: ");
}

std::shared_ptr<MIX_Audio> get_music(const std::string& key) {
    return get_registered(music, key, "Music not found: ");
}

void unload_texture(const std::string& key) { textures.erase(key); }

void unload_font(const std::string& key) {
    fonts.erase(key);
    // The text caches keep fonts in their keys.
    draw::clear_text_cache();
    util::clear_text_size_cache();
}

void unload_sample(const std::string& key) { samples.erase(key); }

void unload_music(const std::string& key) { music.erase(key); }

void clear_all() {
    draw::clear_text_cache();
    util::clear_text_size_cache();
    textures.clear();
    fonts.clear();
    samples.clear();
    music.clear();
}

std::shared_ptr<SDL_Texture> create_texture(int width, int height) {
    SDL_Renderer* renderer = require_renderer();
    // A size below 1 is refused here rather than left to the renderer.
    SDL_Texture* texture = width >= 1 && height >= 1
                               ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888,
                                                   SDL_TEXTUREACCESS_TARGET, width, height)
                               : nullptr;
    if (!texture)
        util::abort_on_error(std::string("Failed to create texture: ") +
                             (width >= 1 && height >= 1 ? SDL_GetError() : "invalid size"));
    return own_texture(texture, ScaleMode::NEAREST);
}

std::shared_ptr<SDL_Texture> create_radial_gradient(int size, Color inner, Color outer,
                                                    Falloff falloff) {
    SDL_Renderer* renderer = require_renderer();
    SDL_Surface* surface =
        size >= 1 ? SDL_CreateSurface(size, size, SDL_PIXELFORMAT_ABGR8888) : nullptr;
    if (!surface) util::abort_on_error("Failed to create gradient surface");
    const SDL_PixelFormatDetails* details = SDL_GetPixelFormatDetails(surface->format);

    const float c = static_cast<float>(size) * 0.5f;
    auto channel = [](std::uint8_t from, std::uint8_t to, float w) {
        const float v =
            (static_cast<float>(to) - static_cast<float>(from)) * w + static_cast<float>(from);
        return static_cast<std::uint8_t>(std::lroundf(v) & 0xFF);
    };
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c) / c;
            const float w = easing::falloff(d > 1.0f ? 1.0f : d, falloff);
            const std::uint32_t value = SDL_MapRGBA(
                details, nullptr, channel(inner.r, outer.r, w), channel(inner.g, outer.g, w),
                channel(inner.b, outer.b, w), channel(inner.a, outer.a, w));
            auto* word = reinterpret_cast<std::uint32_t*>(
                pixels + static_cast<std::ptrdiff_t>(y) * surface->pitch + std::ptrdiff_t{4} * x);
            *word = value;
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_DestroySurface(surface);
    if (!texture) util::abort_on_error("Failed to create gradient texture");
    return own_texture(texture, ScaleMode::LINEAR);
}

std::string get_save_path(const std::string& organisation, const std::string& application) {
    char* path = SDL_GetPrefPath(organisation.c_str(), application.c_str());
    if (!path) return {};
    std::string result(path);
    SDL_free(path);
    return result;
}

std::string read_save(const std::string& organisation, const std::string& application,
                      const std::string& file_name) {
    const std::string directory = get_save_path(organisation, application);
    if (directory.empty()) return {};
    const std::string path = directory + file_name;
    const SaveFile file = inspect_file(path, MAX_SAVE_SIZE);
    if (!file.problem.empty()) log::warn("Could not read save file {}: {}", path, file.problem);
    return file.data;
}

bool write_save(const std::string& organisation, const std::string& application,
                const std::string& file_name, const std::string& data) {
    const std::string directory = get_save_path(organisation, application);
    if (directory.empty()) return false;
    return replace_file(directory + file_name, data);
}

SaveFile inspect_save(const std::string& organisation, const std::string& application,
                      const std::string& file_name, std::size_t max_size) {
    const std::string directory = get_save_path(organisation, application);
    if (directory.empty()) return {};
    return inspect_file(directory + file_name, max_size);
}

bool update_save(const std::string& organisation, const std::string& application,
                 const std::string& file_name, std::size_t max_size,
                 const std::function<std::optional<std::string>(const SaveFile&)>& change) {
    const std::string directory = get_save_path(organisation, application);
    if (directory.empty()) return false;
    const std::string path = directory + file_name;
    const SaveLock lock(path);
    if (!lock.held()) return false;
    remove_orphaned_temporaries(path);
    const std::optional<std::string> data = change(inspect_file(path, max_size));
    return !data || replace_file(path, *data);
}

}  // namespace yox::assets
