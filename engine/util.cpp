/*
 * Small engine helpers: fatal exit with a message box, texture, font and text measurement, opening
 * a URL, and checked whole-buffer reads. Text sizes are kept in an LRU cache keyed by font, text
 * and the font's generation, so a font whose generation changes misses its old entries. Lookups go
 * through a borrowed view of the key, so a hit copies no string.
 */
#include "engine/util.h"

#include "engine/log.h"
#include "engine/lru_cache.h"

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace yox::util {
namespace {

// The stored key owns a font reference and a copy of the text.
struct TextSizeCacheKey {
    std::shared_ptr<TTF_Font> font;
    std::string text;
    Uint32 generation;
};

// A key's members without owning them, so that a hit builds no key.
struct TextSizeKeyView {
    const TTF_Font* font;
    std::string_view text;
    Uint32 generation;
};

TextSizeKeyView view_of(const TextSizeCacheKey& key) {
    return {key.font.get(), key.text, key.generation};
}
const TextSizeKeyView& view_of(const TextSizeKeyView& key) { return key; }

// Transparent comparer: owned keys and views compare by font address, text bytes and generation.
struct TextSizeKeyEqual {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
        const TextSizeKeyView &x = view_of(a), &y = view_of(b);
        return x.font == y.font && x.text == y.text && x.generation == y.generation;
    }
};

// The string_view hash equals the string hash of the same bytes.
struct TextSizeKeyHash {
    using is_transparent = void;
    template <typename K>
    std::size_t operator()(const K& k) const {
        const TextSizeKeyView& key = view_of(k);
        auto fold = [](std::uint64_t h, std::uint64_t v) {
            return h ^ (v + 0x9e3779b9u + (h << 6) + (h >> 2));
        };
        // The hash starts from the font address, then folds in the text hash and the generation.
        std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.font);
        h = fold(h, std::hash<std::string_view>{}(key.text));
        h = fold(h, key.generation);
        return static_cast<std::size_t>(h);
    }
};

// Holds at most 512 entries in this LruCache.
detail::LruCache<TextSizeCacheKey, Vec2<int>, TextSizeKeyHash, TextSizeKeyEqual> text_size_cache(
    512);

}  // namespace

void abort_on_error(const std::string& message) {
    log::log_fatal(message);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message.c_str(), nullptr);
    // Exits with status -1 once the error is logged and shown.
    std::exit(-1);
}

Vec2<float> get_texture_size(const std::shared_ptr<SDL_Texture>& texture) {
    float w = 0.0f;
    float h = 0.0f;
    // On failure the size is 0 by 0.
    if (!SDL_GetTextureSize(texture.get(), &w, &h)) return {};
    return {w, h};
}

int get_font_height(const std::shared_ptr<TTF_Font>& font) {
    return font ? TTF_GetFontHeight(font.get()) : 0;
}

// A null font gives 0 by 0 without touching the cache. A failed layout also caches 0 by 0, so it
// is not retried until the generation changes.
Vec2<int> get_text_size(const std::shared_ptr<TTF_Font>& font, std::string_view text) {
    if (!font) return {};
    const Uint32 generation = TTF_GetFontGeneration(font.get());
    if (const auto cached = text_size_cache.get(TextSizeKeyView{font.get(), text, generation}))
        return *cached;
    TextSizeCacheKey key{font, std::string(text), generation};
    // The key's copy is NUL-terminated: SDL3_ttf reads a length of 0 as "up to the NUL".
    Vec2<int> size;
    if (TTF_Text* laid_out =
            TTF_CreateText(nullptr, font.get(), key.text.c_str(), key.text.size())) {
        TTF_GetTextSize(laid_out, &size.x, &size.y);
        TTF_DestroyText(laid_out);
    }
    text_size_cache.put(std::move(key), size);
    return size;
}

void clear_text_size_cache() { text_size_cache.clear(); }

bool open_url(const std::string& url) {
    if (SDL_OpenURL(url.c_str())) return true;
    log::warn("Could not open " + url + ": " + SDL_GetError());
    return false;
}

// data must already be sized to the expected length. A short read without a stream error sets an
// SDL error naming the bytes read; on a stream error SDL's own message is kept.
bool read_whole(SDL_IOStream* stream, std::string& data) {
    const std::size_t read = SDL_ReadIO(stream, data.data(), data.size());
    if (read == data.size()) return true;
    if (SDL_GetIOStatus(stream) != SDL_IO_STATUS_ERROR)
        SDL_SetError(("shrank while it was read: " + std::to_string(read) + " of " +
                      std::to_string(data.size()) + " bytes")
                         .c_str());
    return false;
}

}  // namespace yox::util
