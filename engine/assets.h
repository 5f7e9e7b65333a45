// String-keyed registries of textures, fonts, samples and music loaded from beside the
// executable; generated textures; the per-user save directory and whole-file saves.
#pragma once

#include "engine/color.h"
#include "engine/types.h"
#include "platform/sdl.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace yox::assets {

// The executable's directory followed directly by the relative path.
std::string get_path(const std::string& relative);

// Plain loaders: a new, unregistered handle each call; a failure is fatal.
std::shared_ptr<SDL_Texture> load_texture(const std::string& path);
std::shared_ptr<TTF_Font> load_font(const std::string& path, float size,
                                    FontStyle style = FontStyle::NORMAL);
std::shared_ptr<MIX_Audio> load_sample(const std::string& path);
std::shared_ptr<MIX_Audio> load_music(const std::string& path);

// Keyed loaders: the registered handle when the key is known, else load and register.
std::shared_ptr<SDL_Texture> load_texture(const std::string& path, const std::string& key);
std::shared_ptr<TTF_Font> load_font(const std::string& path, float size, const std::string& key,
                                    FontStyle style = FontStyle::NORMAL);
std::shared_ptr<MIX_Audio> load_sample(const std::string& path, const std::string& key);
std::shared_ptr<MIX_Audio> load_music(const std::string& path, const std::string& key);

// Getters: an unknown key is fatal.
std::shared_ptr<SDL_Texture> get_texture(const std::string& key);
std::shared_ptr<TTF_Font> get_font(const std::string& key);
std::shared_ptr<MIX_Audio> get_sample(const std::string& key);
std::shared_ptr<MIX_Audio> get_music(const std::string& key);

void unload_texture(const std::string& key);
void unload_font(const std::string& key);
void unload_sample(const std::string& key);
void unload_music(const std::string& key);
void clear_all();

// A blank render target.
std::shared_ptr<SDL_Texture> create_texture(int width, int height);
std::shared_ptr<SDL_Texture> create_radial_gradient(int size, Color inner, Color outer,
                                                    Falloff falloff);

// The per-user directory, ending in a separator; "" when there is none.
std::string get_save_path(const std::string& organisation, const std::string& application);
// Save files past this are refused unread: no game keeps that much, and a huge one is
// more likely a device or a disk image in the file's place.
inline constexpr std::size_t MAX_SAVE_SIZE = std::size_t{16} << 20;

// The whole file; "" when it is missing or unreadable. Only a regular file of at most
// MAX_SAVE_SIZE bytes is read; any other file in its place is refused with a warning.
std::string read_save(const std::string& organisation, const std::string& application,
                      const std::string& file_name);
// Replaces the file atomically: the data goes to a synced temporary file of this writer's
// own, created new (never through a link), then a rename that is synced too. On failure the
// old file is left as it was and SDL_GetError tells why. Once renamed the data is saved: a
// folder that cannot be synced after it is only a warning.
bool write_save(const std::string& organisation, const std::string& application,
                const std::string& file_name, const std::string& data);

// A save file as found: whether it is there, its bytes, and why it could not be read.
struct SaveFile {
    bool found = false;
    std::string data;
    std::string problem;  // empty when it was read or is missing
};
// Reads the file as read_save does, with nothing logged; a file of more than `max_size`
// bytes is refused unread.
SaveFile inspect_save(const std::string& organisation, const std::string& application,
                      const std::string& file_name, std::size_t max_size = MAX_SAVE_SIZE);
// Read, change, write, while holding a lock on the file that every other update of it
// waits for, for about a second at most (the kernel drops it if the process dies). `change`
// gets the file as found and returns its new content, or nothing to leave it as it is. False
// with SDL_GetError set when the lock or the write failed; a write whose rename has happened
// is a success, with a warning when its folder could not be synced after it.
bool update_save(const std::string& organisation, const std::string& application,
                 const std::string& file_name, std::size_t max_size,
                 const std::function<std::optional<std::string>(const SaveFile&)>& change);

}  // namespace yox::assets
