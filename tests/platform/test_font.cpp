#include "platform/sdl.h"
#include "tests/support/read_faults.h"
#include "tests/support/scratch.h"
#include "tests/support/special_files.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <dlfcn.h>     // the C library's open, behind this executable's
#include <fcntl.h>     // AT_FDCWD
#include <sys/stat.h>  // the file's times, to put them back
#include <unistd.h>    // getpid, truncate

// SDL2_ttf beneath the layer, as the reference for whole sizes. Its header cannot share a
// file with the layer's, so the few calls needed are declared here.
namespace sdl2 {
extern "C" {
struct TTF_Font;
TTF_Font* TTF_OpenFont(const char* file, int ptsize);
void TTF_CloseFont(TTF_Font* font);
int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h);
int TTF_FontHeight(const TTF_Font* font);
}
}  // namespace sdl2

// This executable's open(2) stands in front of the C library's, so that a test can put
// another file in a path's place just before the path is opened, or just after.
namespace interposed {
std::mutex lock;
std::string watched;            // the next open of this path
std::function<void()> swap_in;  // runs once, with that open
bool after_open = false;        // once the file is open, not before
}  // namespace interposed

extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        std::va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    std::function<void()> swap;
    bool after = false;
    {
        const std::lock_guard guard(interposed::lock);
        if (!interposed::watched.empty() && interposed::watched == path) {
            swap = std::move(interposed::swap_in);
            after = interposed::after_open;
            interposed::watched.clear();
        }
    }
    if (swap && !after) swap();
    using Open = int (*)(const char*, int, ...);
    static const auto next = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open"));
    const int fd = next(path, flags, mode);
    if (swap && after) {
        const int error = errno;
        swap();
        errno = error;
    }
    return fd;
}

namespace {

constexpr const char* font_path = "assets/fonts/PressStart2P-Regular.ttf";

struct Size {
    int w = -1, h = -1;
    bool operator==(const Size&) const = default;
};

Size string_size(TTF_Font* font, const char* text, std::size_t length = 0) {
    Size size;
    EXPECT_TRUE(TTF_GetStringSize(font, text, length, &size.w, &size.h)) << SDL_GetError();
    return size;
}

Size text_size(TTF_Font* font, const char* text, std::size_t length = 0) {
    Size size;
    TTF_Text* made = TTF_CreateText(nullptr, font, text, length);
    EXPECT_NE(made, nullptr) << SDL_GetError();
    EXPECT_TRUE(TTF_GetTextSize(made, &size.w, &size.h)) << SDL_GetError();
    TTF_DestroyText(made);
    return size;
}

bool error_mentions(const char* word) {
    return std::string(SDL_GetError()).find(word) != std::string::npos;
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TTF_Init()); }
    void TearDown() override {
        while (TTF_WasInit() > 0) TTF_Quit();
    }

    TTF_Font* open(float ptsize) { return open_at(font_path, ptsize); }
    static TTF_Font* open_at(const std::string& path, float ptsize) {
        TTF_Font* font = TTF_OpenFont(path.c_str(), ptsize);
        EXPECT_NE(font, nullptr) << SDL_GetError();
        return font;
    }
};

TEST(FontLibrary, InitIsCountedAndQuitStopsAtZero) {
    ASSERT_EQ(TTF_WasInit(), 0);
    ASSERT_TRUE(TTF_Init());
    ASSERT_TRUE(TTF_Init());
    EXPECT_EQ(TTF_WasInit(), 2);
    TTF_Quit();
    EXPECT_EQ(TTF_WasInit(), 1);
    TTF_Quit();
    EXPECT_EQ(TTF_WasInit(), 0);
    TTF_Quit();
    EXPECT_EQ(TTF_WasInit(), 0);
    EXPECT_EQ(TTF_OpenFont(font_path, 12.0f), nullptr);
}

// Press Start 2P is monospaced on an 8-unit grid: at whole sizes every glyph advances
// exactly the point size, and a line is as tall as the point size.
TEST_F(FontTest, WholeSizesAdvanceOnePointSizePerGlyph) {
    const std::string text = "HELLO, World! 0123456789";
    for (int ptsize : {8, 12, 16, 24, 48, 72}) {
        SCOPED_TRACE(ptsize);
        TTF_Font* font = open(static_cast<float>(ptsize));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(string_size(font, text.c_str()), (Size{ptsize * int(text.size()), ptsize}));
        EXPECT_EQ(TTF_GetFontHeight(font), ptsize);
        EXPECT_EQ(TTF_GetFontSize(font), static_cast<float>(ptsize));
        TTF_CloseFont(font);
    }
}

// Sizes where the glyphs overshoot the grid (7, 17, 18) included: they show any
// difference in how the size reaches FreeType.
TEST_F(FontTest, WholeSizesMeasureLikeSdl2TtfOpenedPlainly) {
    const char* texts[] = {"HELLO, World!", "gjpqy,;", "A"};
    for (int ptsize : {1, 7, 8, 12, 16, 17, 18, 24, 33, 72}) {
        SCOPED_TRACE(ptsize);
        TTF_Font* font = open(static_cast<float>(ptsize));
        sdl2::TTF_Font* plain = sdl2::TTF_OpenFont(font_path, ptsize);
        ASSERT_NE(font, nullptr);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(TTF_GetFontHeight(font), sdl2::TTF_FontHeight(plain));
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            Size expected;
            ASSERT_EQ(sdl2::TTF_SizeUTF8(plain, text, &expected.w, &expected.h), 0);
            EXPECT_EQ(string_size(font, text), expected);
        }
        sdl2::TTF_CloseFont(plain);
        TTF_CloseFont(font);
    }
}

TEST_F(FontTest, FractionalSizesLieBetweenTheirNeighbours) {
    const std::string text(50, '0');
    TTF_Font* low = open(12.0f);
    TTF_Font* mid = open(12.5f);
    TTF_Font* high = open(13.0f);
    ASSERT_TRUE(low && mid && high);
    EXPECT_EQ(TTF_GetFontSize(mid), 12.5f);
    for (int hinting : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(hinting);
        for (TTF_Font* font : {low, mid, high})
            TTF_SetFontHinting(font, static_cast<TTF_HintingFlags>(hinting));
        const Size l = string_size(low, text.c_str());
        const Size m = string_size(mid, text.c_str());
        const Size h = string_size(high, text.c_str());
        EXPECT_LE(l.w, m.w);
        EXPECT_LE(m.w, h.w);
        EXPECT_LE(l.h, m.h);
        EXPECT_LE(m.h, h.h);
    }
    // Unhinted, advances keep their fraction: 50 glyphs of 12.5 px, not of 12 or 13.
    TTF_SetFontHinting(mid, TTF_HINTING_NONE);
    EXPECT_EQ(string_size(mid, text.c_str()).w, 625);
    TTF_SetFontHinting(mid, TTF_HINTING_LIGHT);
    EXPECT_EQ(string_size(mid, text.c_str()).w, 625);
    ASSERT_TRUE(TTF_SetFontSize(mid, 12.25f));
    EXPECT_EQ(TTF_GetFontSize(mid), 12.25f);
    EXPECT_EQ(string_size(mid, text.c_str()).w, 612);  // 612.5 px, cut to whole pixels
    for (TTF_Font* font : {low, mid, high}) TTF_CloseFont(font);
}

TEST_F(FontTest, SetFontSizeRemeasuresAndRejectsBadSizes) {
    TTF_Font* font = open(8.0f);
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(TTF_SetFontSize(font, 24.0f));
    EXPECT_EQ(string_size(font, "ABC"), (Size{72, 24}));
    EXPECT_EQ(TTF_GetFontHeight(font), 24);
    for (float bad : {0.0f, -4.0f, NAN, INFINITY, 0.001f}) {
        SCOPED_TRACE(bad);
        const Uint32 before = TTF_GetFontGeneration(font);
        EXPECT_FALSE(TTF_SetFontSize(font, bad));
        EXPECT_EQ(TTF_GetFontSize(font), 24.0f);
        EXPECT_EQ(TTF_GetFontGeneration(font), before);
        EXPECT_EQ(TTF_OpenFont(font_path, bad), nullptr);
    }
    EXPECT_EQ(string_size(font, "ABC"), (Size{72, 24}));
    TTF_CloseFont(font);
}

TEST_F(FontTest, HintingIsPassedOnAndReadBack) {
    TTF_Font* font = open(12.25f);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(TTF_GetFontHinting(font), TTF_HINTING_NORMAL);
    const std::string text(50, '0');
    // Full and mono hinting round each advance to 12 px, light and none keep 12.25.
    const struct {
        TTF_HintingFlags hinting;
        int width;
    } cases[] = {{TTF_HINTING_LIGHT, 612},
                 {TTF_HINTING_MONO, 600},
                 {TTF_HINTING_NONE, 612},
                 {TTF_HINTING_NORMAL, 600},
                 {TTF_HINTING_LIGHT_SUBPIXEL, 612}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hinting);
        TTF_SetFontHinting(font, c.hinting);
        EXPECT_EQ(TTF_GetFontHinting(font), c.hinting);
        EXPECT_EQ(string_size(font, text.c_str()).w, c.width);
    }
    TTF_SetFontHinting(font, TTF_HINTING_INVALID);
    EXPECT_EQ(TTF_GetFontHinting(font), TTF_HINTING_LIGHT_SUBPIXEL);
    TTF_SetFontHinting(font, static_cast<TTF_HintingFlags>(5));
    EXPECT_EQ(TTF_GetFontHinting(font), TTF_HINTING_LIGHT_SUBPIXEL);
    TTF_CloseFont(font);
}

TEST_F(FontTest, GenerationChangesWithEveryLayoutChangeAndOnlyThen) {
    TTF_Font* font = open(16.0f);
    ASSERT_NE(font, nullptr);
    std::set<Uint32> seen{0u, TTF_GetFontGeneration(font)};
    EXPECT_EQ(seen.size(), 2u);  // a real font never reports 0
    const auto expect_new = [&] { EXPECT_TRUE(seen.insert(TTF_GetFontGeneration(font)).second); };

    ASSERT_TRUE(TTF_SetFontSize(font, 24.0f));
    expect_new();
    Uint32 current = TTF_GetFontGeneration(font);
    ASSERT_TRUE(TTF_SetFontSize(font, 24.0f));
    EXPECT_EQ(TTF_GetFontGeneration(font), current);

    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    expect_new();
    current = TTF_GetFontGeneration(font);
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    EXPECT_EQ(TTF_GetFontGeneration(font), current);
    TTF_SetFontHinting(font, TTF_HINTING_INVALID);
    EXPECT_EQ(TTF_GetFontGeneration(font), current);

    // Back to an earlier state is still a change: a new value, never an old one.
    ASSERT_TRUE(TTF_SetFontSize(font, 16.0f));
    expect_new();
    TTF_SetFontHinting(font, TTF_HINTING_NORMAL);
    expect_new();
    ASSERT_TRUE(TTF_SetFontSize(font, 16.5f));
    expect_new();

    // Measuring and rendering change nothing.
    current = TTF_GetFontGeneration(font);
    string_size(font, "ABC");
    SDL_DestroySurface(TTF_RenderText_Blended(font, "ABC", 0, SDL_Color{255, 255, 255, 255}));
    EXPECT_EQ(TTF_GetFontGeneration(font), current);
    TTF_CloseFont(font);
}

// A cache keyed on (font address, generation) must not mistake a new font at a freed
// font's address for the old one.
TEST_F(FontTest, GenerationsAreNotReusedAcrossFonts) {
    std::set<Uint32> seen;
    for (int round = 0; round < 20; ++round) {
        TTF_Font* font = open(16.0f);
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(seen.insert(TTF_GetFontGeneration(font)).second);
        TTF_Font* copy = TTF_CopyFont(font);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(seen.insert(TTF_GetFontGeneration(copy)).second);
        TTF_CloseFont(copy);
        TTF_CloseFont(font);
    }
}

TEST_F(FontTest, CopyMeasuresLikeItsSourceAndIsIndependent) {
    TTF_Font* source = open(12.5f);
    ASSERT_NE(source, nullptr);
    TTF_SetFontHinting(source, TTF_HINTING_LIGHT);
    const std::string text(50, '0');
    const Size before = string_size(source, text.c_str());
    ASSERT_EQ(before.w, 625);

    TTF_Font* copy = TTF_CopyFont(source);
    ASSERT_NE(copy, nullptr) << SDL_GetError();
    EXPECT_NE(copy, source);
    EXPECT_EQ(TTF_GetFontSize(copy), 12.5f);
    EXPECT_EQ(TTF_GetFontHinting(copy), TTF_HINTING_LIGHT);
    EXPECT_EQ(TTF_GetFontHeight(copy), TTF_GetFontHeight(source));
    EXPECT_EQ(string_size(copy, text.c_str()), before);

    // Changing the source leaves the copy alone, and closing it too.
    ASSERT_TRUE(TTF_SetFontSize(source, 24.0f));
    TTF_SetFontHinting(source, TTF_HINTING_MONO);
    EXPECT_EQ(string_size(copy, text.c_str()), before);
    EXPECT_EQ(TTF_GetFontSize(copy), 12.5f);
    TTF_CloseFont(source);
    EXPECT_EQ(string_size(copy, text.c_str()), before);

    // And the other way round.
    TTF_Font* second = TTF_CopyFont(copy);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(TTF_SetFontSize(copy, 8.0f));
    EXPECT_EQ(string_size(second, text.c_str()), before);
    EXPECT_EQ(string_size(copy, "AB"), (Size{16, 8}));
    TTF_CloseFont(copy);
    TTF_CloseFont(second);
}

TEST_F(FontTest, StringSizeMeasuresExactlyLengthBytesOfUtf8) {
    TTF_Font* font = open(16.0f);
    ASSERT_NE(font, nullptr);
    // Not NUL-terminated: measuring past the length would read outside the array.
    const char unterminated[] = {'A', 'B', 'C', 'D'};
    const struct {
        const char* text;
        std::size_t length;
        int glyphs;
    } cases[] = {
        {"HELLO WORLD", 0, 11},     {"HELLO WORLD", 5, 5},
        {"HELLO WORLD", 1, 1},      {unterminated, 4, 4},
        {unterminated, 2, 2},       {"\xC3\x84\xC3\x96", 0, 2},  // two glyphs of two bytes each
        {"\xC3\x84\xC3\x96", 2, 1}, {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.length ? c.length : std::strlen(c.text)));
        EXPECT_EQ(string_size(font, c.text, c.length), (Size{16 * c.glyphs, 16}));
    }
    int w = -1;
    EXPECT_TRUE(TTF_GetStringSize(font, "AB", 0, &w, nullptr));
    EXPECT_EQ(w, 32);
    TTF_CloseFont(font);
}

TEST_F(FontTest, TextObjectsBreakLinesAtNewlines) {
    TTF_Font* font = open(16.0f);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(TTF_GetFontHeight(font), 16);
    // Width: the widest line in glyphs; height: lines of 16 px each.
    const struct {
        const char* text;
        std::size_t length;
        int glyphs, lines;
    } cases[] = {
        {"HELLO", 0, 5, 1},    {"AB\nCDE\nF", 0, 3, 3}, {"ABCDE\nF", 0, 5, 2}, {"\nAB", 0, 2, 2},
        {"AB\n", 0, 2, 1},  // a final newline starts no line
        {"ABC\n\nA", 0, 3, 3}, {"AB\nCDE\nF", 4, 2, 2}, {"", 0, 0, 1},         {nullptr, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(text_size(font, c.text, c.length), (Size{16 * c.glyphs, 16 * c.lines}));
    }
    EXPECT_EQ(text_size(font, "HELLO"), string_size(font, "HELLO"));
    TTF_CloseFont(font);
}

TEST_F(FontTest, TextFollowsItsFontAndOutlivesItSafely) {
    TTF_Font* font = open(8.0f);
    ASSERT_NE(font, nullptr);
    TTF_Text* text = TTF_CreateText(nullptr, font, "AB\nC", 0);
    ASSERT_NE(text, nullptr);
    Size size;
    ASSERT_TRUE(TTF_GetTextSize(text, &size.w, &size.h));
    EXPECT_EQ(size, (Size{16, 16}));
    ASSERT_TRUE(TTF_SetFontSize(font, 16.0f));
    ASSERT_TRUE(TTF_GetTextSize(text, &size.w, &size.h));
    EXPECT_EQ(size, (Size{32, 32}));

    TTF_CloseFont(font);
    EXPECT_FALSE(TTF_GetTextSize(text, &size.w, &size.h));
    TTF_DestroyText(text);
}

TEST_F(FontTest, RenderedSurfacesHaveTheMeasuredSize) {
    TTF_Font* font = open(16.0f);
    ASSERT_NE(font, nullptr);
    const SDL_Color colour{10, 200, 30, 255};
    const struct {
        const char* text;
        std::size_t length;
    } cases[] = {{"HELLO", 0}, {"HELLO", 2}, {"gjpqy,;", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Size expected = string_size(font, c.text, c.length);
        for (bool blended : {false, true}) {
            SDL_Surface* surface = blended ? TTF_RenderText_Blended(font, c.text, c.length, colour)
                                           : TTF_RenderText_Solid(font, c.text, c.length, colour);
            ASSERT_NE(surface, nullptr) << SDL_GetError();
            EXPECT_EQ((Size{surface->w, surface->h}), expected);
            EXPECT_NE(surface->pixels, nullptr);
            SDL_DestroySurface(surface);
        }
    }
    TTF_CloseFont(font);
}

// A 16-bit field of a font table, set to a value.
struct Patch {
    const char* table;
    std::size_t offset;
    int value;
};

// A copy of the font with some fields patched, as in a font damaged in its headers, opened.
TTF_Font* open_damaged_font(std::initializer_list<Patch> patches, float ptsize) {
    std::ifstream in(font_path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto be = [&](std::size_t at, int count) {
        std::size_t read = 0;
        for (int i = 0; i < count; ++i)
            read = read << 8 | static_cast<unsigned char>(bytes.at(at + i));
        return read;
    };
    for (const Patch& patch : patches) {
        std::size_t field = 0;
        for (std::size_t i = 0, tables = be(4, 2); i < tables && field == 0; ++i)
            if (bytes.compare(12 + 16 * i, 4, patch.table) == 0)
                field = be(12 + 16 * i + 8, 4) + patch.offset;
        EXPECT_NE(field, 0u) << patch.table;
        bytes.at(field) = static_cast<char>(patch.value >> 8 & 0xFF);
        bytes.at(field + 1) = static_cast<char>(patch.value & 0xFF);
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("varnok_font_" + std::to_string(::getpid()) + ".ttf"))
                                 .string();
    std::ofstream(path, std::ios::binary) << bytes;
    TTF_Font* font = TTF_OpenFont(path.c_str(), ptsize);
    EXPECT_NE(font, nullptr) << SDL_GetError();
    std::filesystem::remove(path);
    return font;
}

TEST_F(FontTest, TextPastTheLargestTextureIsNotRendered) {
    // An em of 16 units, the least a TrueType font may have: every glyph and the line grow
    // 62.5 times.
    TTF_Font* damaged = open_damaged_font({{"head", 18, 16}}, 32.0f);
    ASSERT_NE(damaged, nullptr);
    TTF_Font* font = open(32.0f);
    ASSERT_NE(font, nullptr);
    TTF_Font* small_damaged = TTF_CopyFont(damaged);
    ASSERT_TRUE(TTF_SetFontSize(small_damaged, 2.0f));
    const std::string widest(512, 'A'), too_wide(513, 'A');
    const struct {
        const char* what;
        TTF_Font* font;
        const std::string& text;
        Size size;
        bool rendered;
    } cases[] = {
        // 12000 × 2000: four bytes a pixel make 96 MB.
        {"damaged font", damaged, "VARNOK", {12000, 2000}, false},
        {"damaged font, small size", small_damaged, "VARNOK", {750, 125}, true},
        {"as wide as a texture may be", font, widest, {16384, 32}, true},
        {"a pixel wider", font, too_wide, {16416, 32}, false},
    };
    const SDL_Color white{255, 255, 255, 255};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(string_size(c.font, c.text.c_str()), c.size);
        for (bool blended : {false, true}) {
            SDL_SetError("");
            SDL_Surface* surface = blended
                                       ? TTF_RenderText_Blended(c.font, c.text.c_str(), 0, white)
                                       : TTF_RenderText_Solid(c.font, c.text.c_str(), 0, white);
            EXPECT_EQ(surface != nullptr, c.rendered) << (blended ? "blended" : "solid");
            if (surface) {
                EXPECT_EQ((Size{surface->w, surface->h}), c.size);
                SDL_DestroySurface(surface);
            } else {
                EXPECT_EQ(SDL_GetError(), "Text of " + std::to_string(c.size.w) + "x" +
                                              std::to_string(c.size.h) + " pixels is too large");
            }
        }
    }
    TTF_CloseFont(small_damaged);
    TTF_CloseFont(font);
    TTF_CloseFont(damaged);
}

TEST_F(FontTest, BlendedSurfaceCarriesTheColourOnTransparency) {
    TTF_Font* font = open(16.0f);
    ASSERT_NE(font, nullptr);
    SDL_Surface* surface = TTF_RenderText_Blended(font, "H", 0, SDL_Color{10, 200, 30, 255});
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format, SDL_PIXELFORMAT_ARGB8888);
    int opaque = 0, clear = 0;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            if (row[x] == 0xFF0AC81Eu) ++opaque;
            if ((row[x] >> 24) == 0) ++clear;
        }
    }
    EXPECT_GT(opaque, 0);
    EXPECT_GT(clear, 0);
    EXPECT_EQ(opaque + clear, surface->w * surface->h);  // a pixel font has no soft edge
    SDL_DestroySurface(surface);
    TTF_CloseFont(font);
}

TEST_F(FontTest, EmptyTextRendersNothingWithAnError) {
    TTF_Font* font = open(16.0f);
    ASSERT_NE(font, nullptr);
    SDL_SetError("");
    EXPECT_EQ(TTF_RenderText_Solid(font, "", 0, SDL_Color{255, 255, 255, 255}), nullptr);
    EXPECT_TRUE(error_mentions("zero width"));
    SDL_SetError("");
    EXPECT_EQ(TTF_RenderText_Blended(font, "", 0, SDL_Color{255, 255, 255, 255}), nullptr);
    EXPECT_TRUE(error_mentions("zero width"));
    TTF_CloseFont(font);
}

TEST_F(FontTest, NullHandlesAreRejectedWithAnError) {
    const SDL_Color white{255, 255, 255, 255};
    int w = 7, h = 7;
    const auto rejected = [](const char* parameter) {
        const bool named = error_mentions(parameter);
        SDL_SetError("");
        return named;
    };
    SDL_SetError("");
    EXPECT_EQ(TTF_OpenFont(nullptr, 12.0f), nullptr);
    EXPECT_TRUE(rejected("file"));
    EXPECT_EQ(TTF_CopyFont(nullptr), nullptr);
    EXPECT_TRUE(rejected("font"));
    TTF_CloseFont(nullptr);
    EXPECT_TRUE(rejected("font"));
    EXPECT_FALSE(TTF_SetFontSize(nullptr, 12.0f));
    EXPECT_TRUE(rejected("font"));
    EXPECT_EQ(TTF_GetFontSize(nullptr), 0.0f);
    EXPECT_TRUE(rejected("font"));
    TTF_SetFontHinting(nullptr, TTF_HINTING_MONO);
    EXPECT_TRUE(rejected("font"));
    EXPECT_EQ(TTF_GetFontHinting(nullptr), TTF_HINTING_INVALID);
    EXPECT_TRUE(rejected("font"));
    EXPECT_EQ(TTF_GetFontHeight(nullptr), 0);
    EXPECT_TRUE(rejected("font"));
    EXPECT_EQ(TTF_GetFontGeneration(nullptr), 0u);
    EXPECT_TRUE(rejected("font"));
    EXPECT_FALSE(TTF_GetStringSize(nullptr, "A", 0, &w, &h));
    EXPECT_TRUE(rejected("font"));
    EXPECT_EQ(TTF_RenderText_Solid(nullptr, "A", 0, white), nullptr);
    EXPECT_TRUE(rejected("font"));
    EXPECT_EQ(TTF_RenderText_Blended(nullptr, "A", 0, white), nullptr);
    EXPECT_TRUE(rejected("font"));
    EXPECT_EQ(TTF_CreateText(nullptr, nullptr, "A", 0), nullptr);
    EXPECT_TRUE(rejected("font"));
    EXPECT_FALSE(TTF_GetTextSize(nullptr, &w, &h));
    EXPECT_TRUE(rejected("text"));
    TTF_DestroyText(nullptr);
    EXPECT_TRUE(rejected("text"));

    TTF_Font* font = open(12.0f);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(TTF_GetStringSize(font, nullptr, 0, &w, &h));
    EXPECT_TRUE(rejected("text"));
    EXPECT_EQ(TTF_RenderText_Solid(font, nullptr, 0, white), nullptr);
    EXPECT_TRUE(rejected("text"));
    EXPECT_EQ(TTF_CreateText(nullptr, font, nullptr, 3), nullptr);
    EXPECT_TRUE(rejected("text"));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 7);
    TTF_CloseFont(font);
}

TEST_F(FontTest, OpeningAMissingOrBrokenFileFails) {
    SDL_SetError("");
    EXPECT_EQ(TTF_OpenFont("assets/fonts/no-such-font.ttf", 12.0f), nullptr);
    EXPECT_STRNE(SDL_GetError(), "");
    SDL_SetError("");
    EXPECT_EQ(TTF_OpenFont("assets/fonts", 12.0f), nullptr);
    EXPECT_STRNE(SDL_GetError(), "");

    const std::filesystem::path junk = test_support::scratch_dir() / "junk.ttf";
    std::FILE* file = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("this is not a font file", file);
    std::fclose(file);
    SDL_SetError("");
    EXPECT_EQ(TTF_OpenFont(junk.c_str(), 12.0f), nullptr);
    EXPECT_STRNE(SDL_GetError(), "");
    std::filesystem::remove(junk);
}

// Engine handles may outlive the font library; nothing they do afterwards may crash.
TEST_F(FontTest, FontsOutlivingTheLibraryFailSafely) {
    TTF_Font* font = open(16.0f);
    ASSERT_NE(font, nullptr);
    TTF_Text* text = TTF_CreateText(nullptr, font, "AB", 0);
    ASSERT_NE(text, nullptr);
    const Uint32 generation = TTF_GetFontGeneration(font);
    TTF_Quit();
    ASSERT_EQ(TTF_WasInit(), 0);

    int w = 0, h = 0;
    EXPECT_FALSE(TTF_GetStringSize(font, "AB", 0, &w, &h));
    EXPECT_EQ(TTF_GetFontHeight(font), 0);
    EXPECT_FALSE(TTF_SetFontSize(font, 24.0f));
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    EXPECT_EQ(TTF_RenderText_Blended(font, "AB", 0, SDL_Color{255, 255, 255, 255}), nullptr);
    EXPECT_EQ(TTF_CopyFont(font), nullptr);
    EXPECT_FALSE(TTF_GetTextSize(text, &w, &h));
    EXPECT_EQ(TTF_GetFontSize(font), 16.0f);
    EXPECT_EQ(TTF_GetFontGeneration(font), generation);

    // A restarted library does not revive the old font, but serves new ones.
    ASSERT_TRUE(TTF_Init());
    EXPECT_FALSE(TTF_GetStringSize(font, "AB", 0, &w, &h));
    TTF_Font* fresh = open(16.0f);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(string_size(fresh, "AB"), (Size{32, 16}));
    TTF_Font* copy = TTF_CopyFont(font);  // the file was kept, so a copy can be made
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(string_size(copy, "AB"), (Size{32, 16}));
    TTF_DestroyText(text);
    TTF_CloseFont(font);
    TTF_CloseFont(copy);
    TTF_CloseFont(fresh);
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// FreeType opens a font whose glyphs are cut off and then draws nothing: the real font cut
// anywhere, in its table directory, between tables or inside the last one, is refused.
TEST_F(FontTest, AFontCutShortIsRefusedAtLoad) {
    const std::string whole = read_bytes(font_path);
    ASSERT_EQ(whole.size(), 116008u);
    const std::string cut = test_support::scratch_path("cut.ttf");
    for (const std::size_t size :
         {std::size_t{6}, std::size_t{100}, std::size_t{266}, std::size_t{5000}, std::size_t{10000},
          std::size_t{11770}, std::size_t{16459}, std::size_t{16460}, std::size_t{50000},
          std::size_t{100000}, std::size_t{116000}, std::size_t{116007}}) {
        SCOPED_TRACE(size);
        write_bytes(cut, whole.substr(0, size));
        SDL_SetError("");
        TTF_Font* font = TTF_OpenFont(cut.c_str(), 16.0f);
        EXPECT_EQ(font, nullptr);
        if (font) TTF_CloseFont(font);
        EXPECT_STREQ(SDL_GetError(), "Font file is cut short");
    }
    write_bytes(cut, whole);
    TTF_Font* font = TTF_OpenFont(cut.c_str(), 16.0f);
    ASSERT_NE(font, nullptr) << SDL_GetError();
    EXPECT_EQ(string_size(font, "AB"), (Size{32, 16}));
    TTF_CloseFont(font);
    std::filesystem::remove(cut);
}

// A font file is held in memory whole, so one past the cap is refused before it is read.
TEST_F(FontTest, AFontFilePastTheCapIsRefusedUnread) {
    const std::string huge = test_support::scratch_path("huge.ttf");
    write_bytes(huge, read_bytes(font_path));
    ASSERT_EQ(::truncate(huge.c_str(), (off_t{64} << 20) + 1), 0);
    {
        const test_support::Deadline deadline(5);
        EXPECT_EQ(TTF_OpenFont(huge.c_str(), 16.0f), nullptr);
    }
    EXPECT_STREQ(SDL_GetError(), "File is larger than 64 MiB");
    std::filesystem::remove(huge);
}

// One file opened at several sizes is read once. Seen from outside: bytes changed under the
// same size and time are not read again while a font holds the file, and are once the file
// really changed or no font holds it any more.
TEST_F(FontTest, AFileOpenedAtSeveralSizesIsReadOnce) {
    const std::string shared = test_support::scratch_path("shared.ttf");
    const std::string whole = read_bytes(font_path);
    write_bytes(shared, whole);
    struct stat before {};
    ASSERT_EQ(::stat(shared.c_str(), &before), 0);
    TTF_Font* first = open_at(shared, 8.0f);
    ASSERT_NE(first, nullptr);
    // Junk of the same length, with the file's old time put back.
    write_bytes(shared, std::string(whole.size(), 'x'));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, shared.c_str(), times, 0), 0);
    TTF_Font* second = open_at(shared, 16.0f);
    ASSERT_NE(second, nullptr) << "the file was read again";
    EXPECT_EQ(string_size(second, "AB"), (Size{32, 16}));
    EXPECT_EQ(string_size(first, "AB"), (Size{16, 8}));
    TTF_CloseFont(first);
    TTF_CloseFont(second);
    // Nothing holds the bytes now: the junk is read, and refused.
    EXPECT_EQ(TTF_OpenFont(shared.c_str(), 16.0f), nullptr);
    std::filesystem::remove(shared);
}

// Shared bytes against bytes of its own: a font that takes another's bytes measures every
// text at every size exactly as one opened from a copy of the file.
TEST_F(FontTest, SharedBytesMeasureLikeAFileReadAlone) {
    const std::string copy = test_support::scratch_path("alone.ttf");
    write_bytes(copy, read_bytes(font_path));
    TTF_Font* holder = open(10.0f);  // keeps the file's bytes in use throughout
    ASSERT_NE(holder, nullptr);
    std::mt19937 random(20261216);
    std::uniform_real_distribution<float> size_of(4.0f, 64.0f);
    std::uniform_int_distribution<int> char_of(32, 126), length_of(1, 24);
    for (int round = 0; round < 200; ++round) {
        const float ptsize = std::round(size_of(random) * 4.0f) / 4.0f;
        TTF_Font* shared = open(ptsize);
        TTF_Font* alone = open_at(copy, ptsize);
        ASSERT_NE(shared, nullptr);
        ASSERT_NE(alone, nullptr);
        for (int i = 0; i < 20; ++i) {
            std::string text(static_cast<std::size_t>(length_of(random)), ' ');
            for (char& c : text) c = static_cast<char>(char_of(random));
            ASSERT_EQ(string_size(shared, text.c_str()), string_size(alone, text.c_str()))
                << ptsize << " \"" << text << '"';
        }
        EXPECT_EQ(TTF_GetFontHeight(shared), TTF_GetFontHeight(alone));
        TTF_CloseFont(shared);
        TTF_CloseFont(alone);
    }
    TTF_CloseFont(holder);
    std::filesystem::remove(copy);
}

void put_be32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

std::uint32_t get_be32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The plain form of the rule: each table of the first font starts within the file and has
// no more bytes than the file has left after its start.
bool every_table_within(const std::string& bytes, std::size_t directory, int tables) {
    for (int i = 0; i < tables; ++i) {
        const std::size_t record = directory + 12 + 16 * static_cast<std::size_t>(i);
        const std::uint32_t offset = get_be32(bytes, record + 8);
        const std::uint32_t length = get_be32(bytes, record + 12);
        if (offset > bytes.size() || length > bytes.size() - offset) return false;
    }
    return true;
}

// Random table directories, plain fonts and collections, offsets and lengths near the file's
// end and near 2^32 (where a 32-bit sum wraps): a font is refused as cut short exactly when
// the plain rule finds a table past the end.
TEST_F(FontTest, TheTableCheckAgreesWithThePlainRuleOnRandomDirectories) {
    const std::string path = test_support::scratch_path("random-directory.ttf");
    std::mt19937 random(41);
    int refused = 0, passed = 0;
    for (int round = 0; round < 3000; ++round) {
        const bool collection = random() % 4 == 0;
        const int tables = static_cast<int>(random() % 6);
        const std::size_t directory = collection ? 16 + random() % 8 : 0;
        const std::size_t size =
            directory + 12 + 16 * static_cast<std::size_t>(tables) + random() % 300;
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        if (collection) {
            put_be32(bytes, 0, 0x74746366u);  // ttcf
            put_be32(bytes, 4, 0x00010000u);
            put_be32(bytes, 8, 1);
            put_be32(bytes, 12, static_cast<std::uint32_t>(directory));
        }
        put_be32(bytes, directory, random() % 2 ? 0x00010000u : 0x4F54544Fu);
        bytes[directory + 4] = 0;
        bytes[directory + 5] = static_cast<char>(tables);
        const auto value_near = [&](std::uint64_t base) {
            const std::int64_t spread = static_cast<std::int64_t>(random() % 9) - 4;
            return static_cast<std::uint32_t>(base + static_cast<std::uint64_t>(spread));
        };
        for (int i = 0; i < tables; ++i) {
            const std::size_t record = directory + 12 + 16 * static_cast<std::size_t>(i);
            std::uint32_t offset = 0, length = 0;
            switch (random() % 4) {
                case 0:  // anywhere within the file, any length that may or may not fit
                    offset = static_cast<std::uint32_t>(random() % (size + 1));
                    length = static_cast<std::uint32_t>(random() % (size + 1));
                    break;
                case 1:  // ending right at the file's end, give or take a few
                    offset = static_cast<std::uint32_t>(random() % (size + 1));
                    length = value_near(size - offset);
                    break;
                case 2:  // a sum that wraps 32 bits to a small number
                    offset = value_near(0x100000000ull - 64);
                    length = static_cast<std::uint32_t>(64 + random() % 64);
                    break;
                default:
                    offset = static_cast<std::uint32_t>(random() % 64);
                    length = value_near(0x100000000ull - offset);
                    break;
            }
            put_be32(bytes, record + 8, offset);
            put_be32(bytes, record + 12, length);
        }
        const bool fits = every_table_within(bytes, directory, tables);
        write_bytes(path, bytes);
        SDL_SetError("");
        TTF_Font* font = TTF_OpenFont(path.c_str(), 16.0f);
        const bool opened = font != nullptr;
        if (font) TTF_CloseFont(font);
        const bool cut_short = std::string(SDL_GetError()) == "Font file is cut short";
        ASSERT_EQ(cut_short, !fits) << "round " << round << ", " << tables << " tables in " << size
                                    << " bytes" << (collection ? ", a collection" : "");
        if (!fits) {
            EXPECT_FALSE(opened);
        }
        ++(fits ? passed : refused);
    }
    // Both sides of the rule were reached often.
    EXPECT_GT(refused, 500);
    EXPECT_GT(passed, 500);
    std::filesystem::remove(path);
}

// The real font inside a collection, and with its last table's padding cut off: still a font.
TEST_F(FontTest, ACollectionAndAnUnpaddedLastTableAreFonts) {
    const std::string whole = read_bytes(font_path);
    ASSERT_EQ(whole.size(), 116008u);
    const int tables =
        static_cast<unsigned char>(whole[4]) << 8 | static_cast<unsigned char>(whole[5]);
    std::uint64_t end = 0;
    for (int i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
        end = std::max<std::uint64_t>(
            end, std::uint64_t{get_be32(whole, record + 8)} + get_be32(whole, record + 12));
    }
    ASSERT_LE(end, whole.size());
    const std::string path = test_support::scratch_path("variant.ttf");
    // The collection: a header in front, every table offset moved by its length.
    std::string collection(16, '\0');
    put_be32(collection, 0, 0x74746366u);
    put_be32(collection, 4, 0x00010000u);
    put_be32(collection, 8, 1);
    put_be32(collection, 12, 16);
    std::string moved = whole;
    for (int i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
        put_be32(moved, record + 8, get_be32(whole, record + 8) + 16);
    }
    for (const std::string& variant : {collection + moved, whole.substr(0, end)}) {
        SCOPED_TRACE(variant.size());
        write_bytes(path, variant);
        TTF_Font* font = open_at(path, 16.0f);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(string_size(font, "AB"), (Size{32, 16}));
        TTF_CloseFont(font);
    }
    std::filesystem::remove(path);
}

// Fonts on one file opened and closed in random order, the one that read the bytes often
// closed first: every font still open measures and draws as one opened on a copy of its own
// (AddressSanitizer sees any use of bytes freed under a font).
TEST_F(FontTest, FontsSharingAFileOutliveEachOtherInAnyOrder) {
    const std::string copy = test_support::scratch_path("own.ttf");
    write_bytes(copy, read_bytes(font_path));
    std::mt19937 random(7);
    std::vector<TTF_Font*> open_fonts;
    for (int step = 0; step < 1500; ++step) {
        const unsigned action = random() % 3;
        if (action == 0 || open_fonts.empty()) {
            TTF_Font* font = random() % 4 == 0 && !open_fonts.empty()
                                 ? TTF_CopyFont(open_fonts[random() % open_fonts.size()])
                                 : open(static_cast<float>(4 + random() % 40));
            ASSERT_NE(font, nullptr) << SDL_GetError();
            open_fonts.push_back(font);
        } else if (action == 1) {
            const std::size_t at = random() % open_fonts.size();
            TTF_CloseFont(open_fonts[at]);
            open_fonts.erase(open_fonts.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            TTF_Font* font = open_fonts[random() % open_fonts.size()];
            TTF_Font* alone = open_at(copy, TTF_GetFontSize(font));
            ASSERT_NE(alone, nullptr);
            const char* text = step % 2 ? "Varnok 2.0" : "HI 0042";
            ASSERT_EQ(string_size(font, text), string_size(alone, text)) << "step " << step;
            SDL_Surface* drawn =
                TTF_RenderText_Blended(font, text, 0, SDL_Color{255, 255, 255, 255});
            ASSERT_NE(drawn, nullptr) << SDL_GetError();
            SDL_DestroySurface(drawn);
            TTF_CloseFont(alone);
        }
    }
    for (TTF_Font* font : open_fonts) TTF_CloseFont(font);
    std::filesystem::remove(copy);
}

// A read that fails is refused with its cause, and one that ends before the file's size is
// refused too, never taken for the font; reads that come a byte at a time lose nothing.
TEST_F(FontTest, AFailedOrShortReadIsRefusedWithItsCause) {
    const std::string path = test_support::scratch_path("faulty.ttf");
    write_bytes(path, read_bytes(font_path));
    {
        const auto fault = test_support::ReadFault::failing(path, EIO);
        SDL_SetError("");
        EXPECT_EQ(TTF_OpenFont(path.c_str(), 16.0f), nullptr);
        EXPECT_STREQ(SDL_GetError(), std::strerror(EIO));
        EXPECT_GT(fault.reads(), 0);
    }
    {
        const auto fault = test_support::ReadFault::ending_after(path, 50000);
        SDL_SetError("");
        EXPECT_EQ(TTF_OpenFont(path.c_str(), 16.0f), nullptr);
        EXPECT_STREQ(SDL_GetError(), "File shrank while it was read: 50000 of 116008 bytes");
    }
    {
        const auto fault = test_support::ReadFault::trickling(path);
        TTF_Font* font = open_at(path, 16.0f);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(string_size(font, "AB"), (Size{32, 16}));
        TTF_CloseFont(font);
    }
    std::filesystem::remove(path);
}

TEST_F(FontTest, AnEmptyOrTinyFileIsRefusedAsSuch) {
    const std::string path = test_support::scratch_path("tiny.ttf");
    const struct {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"", "Font file is empty"},
        {std::string("\0", 1), "Font file is too short to be a font"},
        {std::string("\0\1\0", 3), "Font file is too short to be a font"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        write_bytes(path, c.bytes);
        EXPECT_EQ(TTF_OpenFont(path.c_str(), 16.0f), nullptr);
        EXPECT_STREQ(SDL_GetError(), c.error);
    }
    std::filesystem::remove(path);
}

// The real font with its units per em doubled: every glyph measures half the size.
std::string half_width_font() {
    std::string bytes = read_bytes(font_path);
    const int tables =
        static_cast<unsigned char>(bytes[4]) << 8 | static_cast<unsigned char>(bytes[5]);
    for (int i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
        if (bytes.compare(record, 4, "head") != 0) continue;
        const std::size_t units = get_be32(bytes, record + 8) + 18;
        const unsigned doubled = 2u * (static_cast<unsigned char>(bytes[units]) << 8 |
                                       static_cast<unsigned char>(bytes[units + 1]));
        bytes[units] = static_cast<char>(doubled >> 8);
        bytes[units + 1] = static_cast<char>(doubled & 0xFF);
    }
    return bytes;
}

// A link flipped to another font just as the path is opened, before or after: the font is
// the file that was opened, and its bytes are shared under that file's own identity, so
// each of the two fonts opened again by its own path measures as itself.
TEST_F(FontTest, AFileSwappedInAsItIsOpenedIsSharedAsItself) {
    const std::string first = test_support::scratch_path("first.ttf");
    const std::string second = test_support::scratch_path("second.ttf");
    const std::string link = test_support::scratch_path("link.ttf");
    write_bytes(first, read_bytes(font_path));
    write_bytes(second, half_width_font());
    TTF_Font* alone = open_at(second, 16.0f);
    ASSERT_NE(alone, nullptr);
    const Size first_size{32, 16}, second_size{16, 8};
    ASSERT_EQ(string_size(alone, "AB"), second_size);
    TTF_CloseFont(alone);
    const auto point_link_at = [&](const std::string& target) {
        std::filesystem::remove(link);
        std::filesystem::create_symlink(target, link);
    };
    for (const bool after_open : {false, true}) {
        SCOPED_TRACE(after_open ? "flipped just after the open" : "flipped just before the open");
        point_link_at(first);
        {
            const std::lock_guard guard(interposed::lock);
            interposed::watched = link;
            interposed::swap_in = [&] { point_link_at(second); };
            interposed::after_open = after_open;
        }
        TTF_Font* swapped = open_at(link, 16.0f);
        ASSERT_NE(swapped, nullptr);
        EXPECT_TRUE(interposed::watched.empty());
        EXPECT_EQ(string_size(swapped, "AB"), after_open ? first_size : second_size);
        for (const auto& [path, size] :
             {std::pair{first, first_size}, std::pair{second, second_size}}) {
            TTF_Font* again = open_at(path, 16.0f);
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(string_size(again, "AB"), size) << path;
            TTF_CloseFont(again);
        }
        TTF_CloseFont(swapped);
    }
    for (const std::string& path : {first, second, link}) std::filesystem::remove(path);
}

// Rewritten in place within the same second, with the same size: only the nanoseconds of
// the modification time tell, and they are enough for the file to be read again.
TEST_F(FontTest, AFileChangedWithinTheSameSecondIsReadAgain) {
    const std::string path = test_support::scratch_path("same-second.ttf");
    const std::string whole = read_bytes(font_path);
    write_bytes(path, whole);
    const auto set_modified = [&](long nanoseconds) {
        const timespec times[2] = {{1700000000, 0}, {1700000000, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    set_modified(100);
    TTF_Font* holder = open_at(path, 16.0f);  // keeps the first bytes shared
    ASSERT_NE(holder, nullptr);
    write_bytes(path, std::string(whole.size(), 'x'));
    set_modified(200);
    SDL_SetError("");
    TTF_Font* font = TTF_OpenFont(path.c_str(), 16.0f);
    EXPECT_EQ(font, nullptr) << "the bytes read before were taken again";
    if (font) TTF_CloseFont(font);
    TTF_CloseFont(holder);
    std::filesystem::remove(path);
}

// A table directory that claims more records than the file holds is cut short, whatever
// lies past the file's end. The file is large enough to be read into fresh pages, where
// records read past its end would look like empty tables that fit.
TEST_F(FontTest, ADirectoryPastTheEndOfTheFileIsCutShort) {
    const std::string path = test_support::scratch_path("directory-past-the-end.ttf");
    const std::size_t size = (std::size_t{33} << 20) + 100;
    const std::size_t directory = size - 12 - 16;  // room for one record
    std::string head(16, '\0');
    put_be32(head, 0, 0x74746366u);  // ttcf
    put_be32(head, 4, 0x00010000u);
    put_be32(head, 8, 1);
    put_be32(head, 12, static_cast<std::uint32_t>(directory));
    std::string tail(12 + 16, '\0');
    put_be32(tail, 0, 0x00010000u);
    tail[5] = 3;                      // tables: the second and third lie past the end
    put_be32(tail, 12, 0x68656164u);  // head
    put_be32(tail, 12 + 8, 0);
    put_be32(tail, 12 + 12, 16);
    write_bytes(path, head);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(directory)), 0);
    std::ofstream(path, std::ios::binary | std::ios::app) << tail;
    ASSERT_EQ(std::filesystem::file_size(path), size);
    SDL_SetError("");
    TTF_Font* font = TTF_OpenFont(path.c_str(), 16.0f);
    EXPECT_EQ(font, nullptr);
    if (font) TTF_CloseFont(font);
    EXPECT_STREQ(SDL_GetError(), "Font file is cut short");
    std::filesystem::remove(path);
}

}  // namespace
