#include "engine/assets.h"

#include "engine/display.h"
#include "engine/draw.h"
#include "engine/easing.h"
#include "engine/internal.h"
#include "engine/log.h"
#include "engine/sound.h"
#include "engine/util.h"

#include <cmath>
#include <cstdint>
#include <filesystem>  // whether a file is there, removals with error codes
#include <unordered_map>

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
    if (!audio) util::abort_on_error(failure + full);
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

// Writes the data and makes it durable before the caller renames the file into place.
bool write_synced(const std::string& path, const std::string& data) {
    SDL_IOStream* stream = SDL_IOFromFile(path.c_str(), "wb");
    if (!stream) return false;
    const bool written = SDL_WriteIO(stream, data.data(), data.size()) == data.size();
    const bool synced = written && SDL_FlushIO(stream);
    const bool closed = SDL_CloseIO(stream);
    return written && synced && closed;
}

}  // namespace

std::string get_path(const std::string& relative) {
    const char* base = SDL_GetBasePath();
    return base ? std::string(base) + relative : relative;
}

std::shared_ptr<SDL_Texture> load_texture(const std::string& path) {
    const std::string full = get_path(path);
    SDL_Texture* texture = IMG_LoadTexture(display::get_renderer(), full.c_str());
    if (!texture) util::abort_on_error("Failed to load texture: " + full);
    return own_texture(texture, ScaleMode::NEAREST);
}

std::shared_ptr<TTF_Font> load_font(const std::string& path, float size, FontStyle style) {
    const std::string full = get_path(path);
    TTF_Font* font = TTF_OpenFont(full.c_str(), size);
    if (!font) util::abort_on_error("Failed to load font: " + full);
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
    SDL_IOStream* stream = SDL_IOFromFile(path.c_str(), "rb");
    if (!stream) {
        // A missing file is the normal first run; anything else in its place is worth a word.
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            log::warn("Could not read save file {}: {}", path, SDL_GetError());
        return {};
    }
    const std::int64_t size = SDL_GetIOSize(stream);
    std::string content;
    if (size < 0 || size > static_cast<std::int64_t>(MAX_SAVE_SIZE)) {
        log::warn("Could not read save file {}: {}", path,
                  size < 0 ? SDL_GetError() : "larger than 16 MiB");
    } else {
        content.resize(static_cast<std::size_t>(size));
        content.resize(SDL_ReadIO(stream, content.data(), content.size()));
    }
    SDL_CloseIO(stream);
    return content;
}

bool write_save(const std::string& organisation, const std::string& application,
                const std::string& file_name, const std::string& data) {
    const std::string directory = get_save_path(organisation, application);
    if (directory.empty()) return false;
    const std::string target = directory + file_name;
    const std::string temporary = target + ".tmp";
    if (!write_synced(temporary, data)) return false;
    if (SDL_RenamePath(temporary.c_str(), target.c_str())) return true;
    // The target is left alone whatever happened: it may be the only good copy.
    const std::string reason = SDL_GetError();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    SDL_SetError(reason.c_str());
    return false;
}

}  // namespace yox::assets
