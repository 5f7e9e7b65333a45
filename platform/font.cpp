#include "platform/backend.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <SDL_ttf.h>

#include <fcntl.h>     // O_RDONLY
#include <sys/stat.h>  // a file's identity, to share its bytes
#include <unistd.h>    // close

namespace sdl3 {

// A font file read once and shared by a font and all its copies, so that a copy never
// depends on the file still being where it was.
struct FontFile {
    void* data = nullptr;
    std::size_t size = 0;
    ~FontFile() { ::SDL_free(data); }
    FontFile() = default;
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
};

struct TTF_Font {
    ::TTF_Font* handle = nullptr;  // null once the font library has shut down under it
    std::shared_ptr<const FontFile> file;
    float ptsize = 0.0f;
    int hinting = 0;
    Uint32 generation = 0;
    std::unordered_set<TTF_Text*> texts;  // detached when the font closes
};

struct TTF_Text {
    TTF_Font* font = nullptr;
    std::string text;
};

namespace {

// Every font not yet closed. Leaked on purpose: fonts may be closed from other modules'
// static destructors, after this file's own statics would be gone.
std::unordered_set<TTF_Font*>& open_fonts() {
    static auto* fonts = new std::unordered_set<TTF_Font*>;
    return *fonts;
}

// One counter for all fonts, so that a font opened at a freed font's address never
// repeats a generation that a cache may still hold for the old one.
Uint32 last_generation = 0;

Uint32 next_generation() {
    if (++last_generation == 0) ++last_generation;  // 0 stays the answer for no font
    return last_generation;
}

constexpr int hinting_count = 5;

// No font comes near this; a bigger file is not one, and would be held in memory whole.
constexpr std::size_t max_font_file_bytes = std::size_t{64} << 20;

// The bytes of every font file still in use, by the file's identity: a file opened at several
// sizes is read once. A file changed since it was read has another size or time and is read
// again.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long seconds = 0, nanoseconds = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

std::map<FileIdentity, std::weak_ptr<const FontFile>>& shared_files() {
    static auto* files = new std::map<FileIdentity, std::weak_ptr<const FontFile>>;
    return *files;
}

bool is_sfnt(std::uint32_t version) {
    return version == 0x00010000u || version == 0x74727565u /* true */ ||
           version == 0x4F54544Fu /* OTTO */ || version == 0x74797031u /* typ1 */;
}

// FreeType opens a font whose tables run past the end of the file and then draws nothing
// from them; so every table of the (first) font in the file must lie within it. Formats
// without a table directory are left to FreeType. The file holds at least a tag.
bool tables_fit(const FontFile& file) {
    const auto* bytes = static_cast<const unsigned char*>(file.data);
    const std::uint64_t size = file.size;
    std::uint64_t directory = 0;
    const std::uint32_t tag = detail::read_be32(bytes);
    if (tag == 0x74746366u /* ttcf */) {
        if (size < 16) return false;
        directory = detail::read_be32(bytes + 12);
    } else if (!is_sfnt(tag)) {
        return true;
    }
    if (directory + 12 > size || !is_sfnt(detail::read_be32(bytes + directory))) return false;
    const std::uint64_t tables = std::uint64_t{bytes[directory + 4]} << 8 | bytes[directory + 5];
    if (directory + 12 + 16 * tables > size) return false;
    for (std::uint64_t i = 0; i < tables; ++i) {
        const unsigned char* record = bytes + directory + 12 + 16 * i;
        if (std::uint64_t{detail::read_be32(record + 8)} + detail::read_be32(record + 12) > size)
            return false;
    }
    return true;
}

// The file's bytes, shared with every font already open on the same, unchanged file. The
// identity is the open descriptor's and the bytes are read through it, so a file put in the
// path's place meanwhile is never stored under the identity of the one it replaced.
std::shared_ptr<const FontFile> read_font_file(const char* path) {
    const int fd = detail::open_regular_file(path, O_RDONLY, nullptr);
    if (fd < 0) {
        detail::fail(errno == ENODEV ? "not a regular file" : std::strerror(errno));
        return nullptr;
    }
    struct stat info {};
    FileIdentity identity;
    const bool known = ::fstat(fd, &info) == 0;
    if (known) {
        identity = {info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                    info.st_mtim.tv_nsec};
        const auto found = shared_files().find(identity);
        if (found != shared_files().end()) {
            if (auto shared = found->second.lock()) {
                ::close(fd);
                return shared;
            }
        }
    }
    auto file = std::make_shared<FontFile>();
    file->data = detail::load_open_file(fd, max_font_file_bytes, &file->size);
    if (!file->data) return nullptr;
    if (file->size == 0) {
        detail::fail("Font file is empty");
        return nullptr;
    }
    if (file->size < 4) {
        detail::fail("Font file is too short to be a font");
        return nullptr;
    }
    if (!tables_fit(*file)) {
        detail::fail("Font file is cut short");
        return nullptr;
    }
    if (known) {
        // Entries of files no longer open go as new ones come.
        std::erase_if(shared_files(), [](const auto& entry) { return entry.second.expired(); });
        shared_files()[identity] = file;
    }
    return file;
}

// SDL2_ttf allocates the whole surface a text measures, and a damaged font can measure a
// short line in gigabytes. Renderers on common hardware hold no wider or taller texture, so
// such a surface could never be drawn; a line of text is far below the byte cap.
constexpr int max_text_side = 16384;
constexpr Sint64 max_text_bytes = Sint64{64} << 20;

// SDL2_ttf takes whole points. At 1 dpi FreeType's pixel size is points / 72, so
// asking for p × 72 points carries p in steps of 1/72 pt (whole sizes exactly), and
// FreeType then rounds to its 1/64-pixel grid as it does for any size.
constexpr unsigned size_dpi = 1;
constexpr int size_steps = 72;

// Whole SDL2 points for a fractional size, or 0 when the size cannot be set.
int scale_ptsize(float ptsize) {
    if (!(ptsize > 0.0f)) return 0;
    const double scaled = std::round(static_cast<double>(ptsize) * size_steps);
    // SDL2_ttf hands FreeType points × 64 as an int.
    if (scaled < 1.0 || scaled > INT_MAX / 64) return 0;
    return static_cast<int>(scaled);
}

// The SDL2 font behind a layer font, or null with an error when there is none.
::TTF_Font* live_handle(TTF_Font* font) {
    if (!font->handle) detail::fail("Font was closed when the font library shut down");
    return font->handle;
}

TTF_Font* open_font(std::shared_ptr<const FontFile> file, float ptsize, int hinting) {
    const int scaled = scale_ptsize(ptsize);
    if (scaled == 0) {
        detail::fail_null("ptsize");
        return nullptr;
    }
    if (file->size > static_cast<std::size_t>(INT_MAX)) {
        detail::fail("Font file is too large");
        return nullptr;
    }
    ::SDL_RWops* source = ::SDL_RWFromConstMem(file->data, static_cast<int>(file->size));
    if (!source) return nullptr;
    ::TTF_Font* handle = ::TTF_OpenFontDPIRW(source, 1, scaled, size_dpi, size_dpi);
    if (!handle) return nullptr;
    if (hinting != 0) ::TTF_SetFontHinting(handle, hinting);
    auto* font = new TTF_Font;
    font->handle = handle;
    font->file = std::move(file);
    font->ptsize = ptsize;
    font->hinting = hinting;
    font->generation = next_generation();
    open_fonts().insert(font);
    return font;
}

// Text from a pointer and a length where 0 means NUL-terminated.
std::string text_copy(const char* text, std::size_t length) {
    if (!text) return {};
    return length == 0 ? std::string(text) : std::string(text, length);
}

bool measure_line(::TTF_Font* handle, const std::string& line, int* w, int* h) {
    return ::TTF_SizeUTF8(handle, line.c_str(), w, h) == 0;
}

SDL_Surface* render_text(TTF_Font* font, const char* text, std::size_t length, SDL_Color fg,
                         bool blended) {
    if (!font) {
        detail::fail_null("font");
        return nullptr;
    }
    if (!text) {
        detail::fail_null("text");
        return nullptr;
    }
    ::TTF_Font* handle = live_handle(font);
    if (!handle) return nullptr;
    const std::string line = text_copy(text, length);
    int w = 0, h = 0;
    if (!measure_line(handle, line, &w, &h)) return nullptr;
    // Counted at four bytes a pixel, as a blended surface takes.
    if (w > max_text_side || h > max_text_side || Sint64{w} * h * 4 > max_text_bytes) {
        detail::fail(
            ("Text of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is too large")
                .c_str());
        return nullptr;
    }
    const ::SDL_Color colour{fg.r, fg.g, fg.b, fg.a};
    // SDL2_ttf reports "Text has zero width" for empty text, as SDL3_ttf does.
    ::SDL_Surface* surface = blended ? ::TTF_RenderUTF8_Blended(handle, line.c_str(), colour)
                                     : ::TTF_RenderUTF8_Solid(handle, line.c_str(), colour);
    return detail::wrap_surface(surface);
}

}  // namespace

bool TTF_Init() { return ::TTF_Init() == 0; }

void TTF_Quit() {
    if (::TTF_WasInit() == 1) {
        // FreeType frees every face when the library goes: close the SDL2 fonts while
        // they are still valid, and keep the layer fonts as dead husks until closed.
        for (TTF_Font* font : open_fonts()) {
            if (font->handle) ::TTF_CloseFont(font->handle);
            font->handle = nullptr;
        }
    }
    ::TTF_Quit();
}

int TTF_WasInit() { return ::TTF_WasInit(); }

TTF_Font* TTF_OpenFont(const char* path, float ptsize) {
    if (!path) {
        detail::fail_null("file");
        return nullptr;
    }
    if (::TTF_WasInit() == 0) {
        detail::fail("Library not initialized");
        return nullptr;
    }
    std::shared_ptr<const FontFile> file = read_font_file(path);
    if (!file) return nullptr;
    return open_font(std::move(file), ptsize, 0);
}

TTF_Font* TTF_CopyFont(TTF_Font* font) {
    if (!font) {
        detail::fail_null("font");
        return nullptr;
    }
    if (::TTF_WasInit() == 0) {
        detail::fail("Library not initialized");
        return nullptr;
    }
    return open_font(font->file, font->ptsize, font->hinting);
}

void TTF_CloseFont(TTF_Font* font) {
    if (!font) {
        detail::fail_null("font");
        return;
    }
    for (TTF_Text* text : font->texts) text->font = nullptr;
    open_fonts().erase(font);
    if (font->handle) ::TTF_CloseFont(font->handle);
    delete font;
}

bool TTF_SetFontSize(TTF_Font* font, float ptsize) {
    if (!font) return detail::fail_null("font");
    const int scaled = scale_ptsize(ptsize);
    if (scaled == 0) return detail::fail_null("ptsize");
    ::TTF_Font* handle = live_handle(font);
    if (!handle) return false;
    if (ptsize == font->ptsize) return true;
    // A failed resize may still have touched the face, so it counts as a change too.
    font->generation = next_generation();
    if (::TTF_SetFontSizeDPI(handle, scaled, size_dpi, size_dpi) != 0) return false;
    font->ptsize = ptsize;
    return true;
}

float TTF_GetFontSize(TTF_Font* font) {
    if (!font) {
        detail::fail_null("font");
        return 0.0f;
    }
    return font->ptsize;
}

void TTF_SetFontHinting(TTF_Font* font, TTF_HintingFlags hinting) {
    if (!font) {
        detail::fail_null("font");
        return;
    }
    // The layer's values are SDL2_ttf's: normal, light, mono, none, light subpixel.
    const int value = static_cast<int>(hinting);
    if (value < 0 || value >= hinting_count) {
        detail::fail_null("hinting");
        return;
    }
    ::TTF_Font* handle = live_handle(font);
    if (!handle || value == font->hinting) return;
    ::TTF_SetFontHinting(handle, value);
    // SDL2_ttf shapes with HarfBuzz, which keeps the advances of the old hinting until the
    // size is set again.
    ::TTF_SetFontSizeDPI(handle, scale_ptsize(font->ptsize), size_dpi, size_dpi);
    font->hinting = value;
    font->generation = next_generation();
}

TTF_HintingFlags TTF_GetFontHinting(TTF_Font* font) {
    if (!font) {
        detail::fail_null("font");
        return TTF_HINTING_INVALID;
    }
    return static_cast<TTF_HintingFlags>(font->hinting);
}

int TTF_GetFontHeight(TTF_Font* font) {
    if (!font) {
        detail::fail_null("font");
        return 0;
    }
    ::TTF_Font* handle = live_handle(font);
    return handle ? ::TTF_FontHeight(handle) : 0;
}

Uint32 TTF_GetFontGeneration(TTF_Font* font) {
    if (!font) {
        detail::fail_null("font");
        return 0;
    }
    return font->generation;
}

bool TTF_GetStringSize(TTF_Font* font, const char* text, std::size_t length, int* w, int* h) {
    if (!font) return detail::fail_null("font");
    if (!text) return detail::fail_null("text");
    ::TTF_Font* handle = live_handle(font);
    if (!handle) return false;
    int width = 0, height = 0;
    if (!measure_line(handle, text_copy(text, length), &width, &height)) return false;
    if (w) *w = width;
    if (h) *h = height;
    return true;
}

SDL_Surface* TTF_RenderText_Solid(TTF_Font* font, const char* text, std::size_t length,
                                  SDL_Color fg) {
    return render_text(font, text, length, fg, false);
}

SDL_Surface* TTF_RenderText_Blended(TTF_Font* font, const char* text, std::size_t length,
                                    SDL_Color fg) {
    return render_text(font, text, length, fg, true);
}

TTF_Text* TTF_CreateText(TTF_TextEngine*, TTF_Font* font, const char* text, std::size_t length) {
    if (!font) {
        detail::fail_null("font");
        return nullptr;
    }
    if (!text && length != 0) {
        detail::fail_null("text");
        return nullptr;
    }
    auto* made = new TTF_Text{font, text_copy(text, length)};
    font->texts.insert(made);
    return made;
}

bool TTF_GetTextSize(TTF_Text* text, int* w, int* h) {
    if (!text) return detail::fail_null("text");
    if (!text->font) return detail::fail("Text has no font");
    ::TTF_Font* handle = live_handle(text->font);
    if (!handle) return false;
    // Lines break at "\n"; a final "\n" ends the last line without starting another,
    // as in SDL2_ttf's own wrapped layout.
    int width = 0, tallest = 0, lines = 0;
    const std::string_view all = text->text;
    std::size_t start = 0;
    do {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        int line_w = 0, line_h = 0;
        if (!measure_line(handle, std::string(all.substr(start, end - start)), &line_w, &line_h))
            return false;
        width = std::max(width, line_w);
        tallest = std::max(tallest, line_h);
        ++lines;
        start = end + 1;
    } while (start < all.size());
    if (w) *w = width;
    // A damaged font's line skip can be negative; lines then share a row, never climb.
    if (h) *h = (lines - 1) * std::max(0, ::TTF_FontLineSkip(handle)) + tallest;
    return true;
}

void TTF_DestroyText(TTF_Text* text) {
    if (!text) {
        detail::fail_null("text");
        return;
    }
    if (text->font) text->font->texts.erase(text);
    delete text;
}

}  // namespace sdl3
