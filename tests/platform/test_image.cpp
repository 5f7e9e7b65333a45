#include "platform/sdl.h"
#include "tests/support/captured_stderr.h"
#include "tests/support/read_faults.h"
#include "tests/support/scratch.h"
#include "tests/support/special_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>  // Mesa's OpenGL driver leaks what it allocates
#endif

// SDL2 beneath the layer, to write a JPEG fixture; its headers cannot share a file with the
// layer's, so the few calls needed are declared here.
namespace sdl2 {
extern "C" {
struct SDL_Surface;
SDL_Surface* SDL_CreateRGBSurfaceWithFormat(Uint32 flags, int w, int h, int depth, Uint32 format);
void SDL_FreeSurface(SDL_Surface* surface);
int IMG_SaveJPG(SDL_Surface* surface, const char* file, int quality);
SDL_Surface* IMG_Load(const char* file);
SDL_Surface* SDL_ConvertSurfaceFormat(SDL_Surface* surface, Uint32 format, Uint32 flags);
struct SDL_Window;
struct SDL_Renderer;
struct SDL_RendererInfo {
    const char* name;
    Uint32 flags, num_texture_formats, texture_formats[16];
    int max_texture_width, max_texture_height;
};
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
void SDL_DestroyWindow(SDL_Window* window);
SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags);
void SDL_DestroyRenderer(SDL_Renderer* renderer);
int SDL_GetRendererInfo(SDL_Renderer* renderer, SDL_RendererInfo* info);
}
constexpr Uint32 pixelformat_rgb24 = 0x17101803;
constexpr Uint32 pixelformat_abgr8888 = 0x16762004;  // RGBA32 on a little-endian machine
// The start of SDL2's surface, whose layout its ABI fixes.
struct SurfaceStart {
    Uint32 flags;
    void* format;
    int w, h, pitch;
    void* pixels;
};
}  // namespace sdl2

namespace {

class Image : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }
    void TearDown() override { std::filesystem::remove(path); }
    const std::string path = test_support::scratch_path("picture.png");
};

// A 3 × 2 picture with every pixel different, translucent ones included.
SDL_Surface* make_picture() {
    SDL_Surface* surface = SDL_CreateSurface(3, 2, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    for (int y = 0; y < 2; ++y) {
        auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < 3; ++x) {
            const Uint8 rgba[4] = {Uint8(40 * x + 1), Uint8(100 * y + 2), Uint8(7 * x + 3),
                                   Uint8(255 - 60 * (x + y))};
            std::memcpy(row + 4 * x, rgba, 4);
        }
    }
    return surface;
}

TEST_F(Image, PngRoundTripKeepsEveryPixel) {
    SDL_Surface* picture = make_picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(IMG_SavePNG(picture, path.c_str())) << SDL_GetError();
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    ASSERT_EQ(loaded->w, 3);
    ASSERT_EQ(loaded->h, 2);
    ASSERT_EQ(loaded->format, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(static_cast<Uint8*>(loaded->pixels) + y * loaded->pitch,
                              static_cast<Uint8*>(picture->pixels) + y * picture->pitch, 12),
                  0)
            << "row " << y;
    SDL_DestroySurface(loaded);
    SDL_DestroySurface(picture);
}

TEST_F(Image, LoadTextureHasTheImagesSize) {
    SDL_Surface* picture = make_picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(IMG_SavePNG(picture, path.c_str()));
    SDL_DestroySurface(picture);
    SDL_Window* window = SDL_CreateWindow("image", 64, 64, 0);
    ASSERT_NE(window, nullptr);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
    ASSERT_NE(renderer, nullptr);

    SDL_Texture* texture = IMG_LoadTexture(renderer, path.c_str());
    ASSERT_NE(texture, nullptr) << SDL_GetError();
    float w = 0, h = 0;
    ASSERT_TRUE(SDL_GetTextureSize(texture, &w, &h));
    EXPECT_EQ(w, 3.0f);
    EXPECT_EQ(h, 2.0f);
    SDL_DestroyTexture(texture);

    SDL_SetError("");
    EXPECT_EQ(IMG_LoadTexture(nullptr, path.c_str()), nullptr);
    EXPECT_NE(std::string(SDL_GetError()).find("is invalid"), std::string::npos);
    EXPECT_EQ(IMG_LoadTexture(renderer, "no/such/image.png"), nullptr);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

TEST_F(Image, FailuresAreReported) {
    SDL_SetError("");
    EXPECT_EQ(IMG_Load("no/such/image.png"), nullptr);
    EXPECT_STRNE(SDL_GetError(), "");
    EXPECT_EQ(IMG_Load(nullptr), nullptr);
    EXPECT_FALSE(IMG_SavePNG(nullptr, path.c_str()));
    SDL_Surface* picture = make_picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(IMG_SavePNG(picture, nullptr));
    EXPECT_FALSE(IMG_SavePNG(picture, "/no/such/dir/out.png"));
    SDL_DestroySurface(picture);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string le16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string le32(unsigned v) { return le16(v & 0xFFFF) + le16(v >> 16); }
std::string be16(unsigned v) { return {char(v >> 8 & 0xFF), char(v & 0xFF)}; }
std::string be32(unsigned v) { return be16(v >> 16) + be16(v & 0xFFFF); }

std::string png_header(unsigned w, unsigned h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
           std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
}

// A file header and an info header of the given size and depth, then `pixels`.
std::string bmp(int w, int h, unsigned bits, const std::string& pixels) {
    const std::string palette = bits == 1 ? std::string("\0\0\0\0\xff\xff\xff\0", 8) : "";
    const unsigned offset = 14 + 40 + unsigned(palette.size());
    return "BM" + le32(offset + unsigned(pixels.size())) + le32(0) + le32(offset) + le32(40) +
           le32(unsigned(w)) + le32(unsigned(h)) + le16(1) + le16(bits) + le32(0) +
           le32(unsigned(pixels.size())) + le32(2835) + le32(2835) + le32(0) + le32(0) + palette +
           pixels;
}

// A GIF whose one frame (after a comment) is w × h.
std::string gif(unsigned screen_w, unsigned screen_h, unsigned w, unsigned h) {
    return "GIF89a" + le16(screen_w) + le16(screen_h) + std::string("\x80\0\0", 3) +
           std::string("\0\0\0\xff\xff\xff", 6) +
           std::string(
               "!\xfe\x03"
               "abc\0",
               7) +
           "," + le16(0) + le16(0) + le16(w) + le16(h) + std::string("\0\x02\x02\x44\x01\0;", 7);
}

// A JPEG that SDL2 wrote, its frame header then made to claim w × h.
std::string jpeg(const std::string& path, int w, int h) {
    sdl2::SDL_Surface* surface =
        sdl2::SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 24, sdl2::pixelformat_rgb24);
    if (!surface) return {};
    const bool saved = sdl2::IMG_SaveJPG(surface, path.c_str(), 90) == 0;
    sdl2::SDL_FreeSurface(surface);
    if (!saved) return {};
    std::string bytes = read_file(path);
    if (w == 0) return bytes;
    const std::size_t frame = bytes.find("\xff\xc0");
    if (frame == std::string::npos) return {};
    bytes.replace(frame + 5, 4, be16(unsigned(h)) + be16(unsigned(w)));
    return bytes;
}

struct Fixture {
    const char* what;
    std::string bytes;
    int w, h;  // of the picture loaded, or the size named in the refusal
};

TEST_F(Image, SmallImagesOfEveryFormatLoad) {
    const std::string jpeg_file = path + ".jpg";
    const Fixture fixtures[] = {
        {"BMP, 24 bits, bottom-up", bmp(2, 2, 24, std::string(16, '\x40')), 2, 2},
        {"BMP, 1 bit, top-down", bmp(3, -2, 1, std::string(8, '\x80')), 3, 2},
        {"JPEG", jpeg(jpeg_file, 0, 0), 16, 8},
    };
    std::filesystem::remove(jpeg_file);
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.what);
        ASSERT_FALSE(fixture.bytes.empty());
        write_file(path, fixture.bytes);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        ASSERT_NE(loaded, nullptr) << SDL_GetError();
        EXPECT_EQ(loaded->w, fixture.w);
        EXPECT_EQ(loaded->h, fixture.h);
        SDL_DestroySurface(loaded);
    }
}

// Headers that claim more than 64 MiB of pixels are refused before any decoding; each of
// these small files decodes into a large picture otherwise.
TEST_F(Image, HeadersAskingTooMuchAreRefusedBeforeDecoding) {
    const std::string jpeg_file = path + ".jpg";
    const Fixture fixtures[] = {
        {"PNG", png_header(30000, 30000), 30000, 30000},
        {"PNG, one row", png_header(16777217, 1), 16777217, 1},
        {"BMP", bmp(40000, 40000, 32, ""), 40000, 40000},
        {"BMP, top-down", bmp(5000, -4000, 1, std::string(4000, '\0')), 5000, 4000},
        {"BMP, OS/2 header",
         "BM" + le32(26) + le32(0) + le32(26) + le32(12) + le16(5000) + le16(4000) + le16(1) +
             le16(24),
         5000, 4000},
        {"JPEG", jpeg(jpeg_file, 5000, 4000), 5000, 4000},
    };
    std::filesystem::remove(jpeg_file);
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.what);
        ASSERT_FALSE(fixture.bytes.empty());
        write_file(path, fixture.bytes);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        EXPECT_EQ(loaded, nullptr);
        if (loaded) SDL_DestroySurface(loaded);
        const std::string size = std::to_string(fixture.w) + "x" + std::to_string(fixture.h);
        EXPECT_EQ(SDL_GetError(), "Image of " + size + " pixels is too large");
    }
}

TEST_F(Image, TheCapIsSixtyFourMebibytesOfPixels) {
    for (const int h : {4096, 4097}) {
        SDL_Surface* picture = SDL_CreateSurface(4096, h, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(IMG_SavePNG(picture, path.c_str())) << SDL_GetError();
        SDL_DestroySurface(picture);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        EXPECT_EQ(loaded != nullptr, h == 4096) << h << ": " << SDL_GetError();
        if (loaded) SDL_DestroySurface(loaded);
    }
}

TEST_F(Image, TextureLoadsAreCappedToo) {
    SDL_Window* window = SDL_CreateWindow("image", 64, 64, 0);
    ASSERT_NE(window, nullptr);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
    ASSERT_NE(renderer, nullptr);
    write_file(path, png_header(30000, 30000));
    EXPECT_EQ(IMG_LoadTexture(renderer, path.c_str()), nullptr);
    EXPECT_STREQ(SDL_GetError(), "Image of 30000x30000 pixels is too large");
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

TEST_F(Image, OtherFormatsAndDamagedHeadersAreRefused) {
    const struct {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        // A 1 × 1 QOI picture, which SDL2_image would decode without a size check.
        {"QOI",
         "qoif" + be32(1) + be32(1) + std::string("\x04\x00\xfe\x10\x20\x30", 6) +
             std::string(7, '\0') + "\x01",
         "Unsupported image format"},
        {"text", "not a picture", "Unsupported image format"},
        {"empty", "", "Unsupported image format"},
        {"PNG cut in its header", png_header(2, 2).substr(0, 20), "Image header is damaged"},
        {"PNG without IHDR first",
         std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IDAT" + std::string(17, '\0'),
         "Image header is damaged"},
        // A 4 × 3 palette picture whose tRNS chunk claims 8193 bytes of the 40 left: libpng,
        // reading on past the end, used to loop for ever.
        {"PNG chunk past the end",
         std::string(
             "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x04\0\0\0\x03\x02\x03\0\0\0\xc9\x9a"
             "\x46\x55\0\0\0\x0cPLTE\0\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\xdc\x4c"
             "\x38\x9c\0\0\x20\x01tRNS\x80\xad\x5e\x5b\x46\0\0\0\x0cIDAT\x78\x9c\x63\x90\x66"
             "\0\x42\0\0\xf9\0\x52\x20\xd6\xf5\x07\0\0\0\0IEND\xae\x42\x60\x82",
             106),
         "Image file is cut short"},
        {"PNG without IEND", png_header(2, 2), "Image file is cut short"},
        {"GIF", gif(1, 1, 1, 1), "Unsupported image format"},
        {"JPEG scan before its frame", std::string("\xff\xd8\xff\xda\x00\x02", 6),
         "Image header is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path, c.bytes);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        EXPECT_EQ(loaded, nullptr);
        if (loaded) SDL_DestroySurface(loaded);
        EXPECT_STREQ(SDL_GetError(), c.error);
    }
}

// Nothing but a regular file is read: a FIFO would block the open for ever, a device or a
// directory would never end or never start.
TEST_F(Image, WhatIsNoRegularFileIsRefusedAtOnce) {
    using test_support::Special;
    for (const Special kind : {Special::FIFO, Special::DEV_ZERO_LINK, Special::DIRECTORY}) {
        SCOPED_TRACE(test_support::name_of(kind));
        const std::string special = test_support::scratch_path(test_support::name_of(kind));
        test_support::make_special(kind, special);
        {
            const test_support::Deadline deadline(5);
            EXPECT_EQ(IMG_Load(special.c_str()), nullptr);
        }
        EXPECT_STREQ(SDL_GetError(), "not a regular file");
        std::filesystem::remove(special);
    }
}

// A real PNG's signature and header, then 10 GB of nothing (zero-length chunks as far as
// the header walk could tell): refused by its size before a byte is read.
TEST_F(Image, AHugeFileIsRefusedUnread) {
    SDL_Surface* picture = make_picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(IMG_SavePNG(picture, path.c_str()));
    SDL_DestroySurface(picture);
    const std::string start = read_file(path).substr(0, 33);
    ASSERT_EQ(start.size(), 33u);
    for (const off_t size : {off_t{10} << 30, (off_t{64} << 20) + 1}) {
        SCOPED_TRACE(size);
        write_file(path, start);
        ASSERT_EQ(::truncate(path.c_str(), size), 0);
        {
            const test_support::Deadline deadline(5);
            EXPECT_EQ(IMG_Load(path.c_str()), nullptr);
        }
        EXPECT_STREQ(SDL_GetError(), "File is larger than 64 MiB");
    }
}

// The renderer's largest texture, side by side: exactly that size loads, a pixel more does
// not. The dummy driver's software renderer sets no limit; the offscreen one's OpenGL does.
TEST(ImageAtTheTextureLimit, ExactlyTheLargestSideLoadsAndOneMoreIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
    const __lsan::ScopedDisabler mesa_leaks;
#endif
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("limit", 64, 64, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    // SDL2 beside the layer, on the same driver, tells the limit.
    sdl2::SDL_Window* probe_window = sdl2::SDL_CreateWindow("probe", 0, 0, 64, 64, 0);
    ASSERT_NE(probe_window, nullptr);
    sdl2::SDL_Renderer* probe = sdl2::SDL_CreateRenderer(probe_window, -1, 0);
    ASSERT_NE(probe, nullptr);
    sdl2::SDL_RendererInfo info{};
    ASSERT_EQ(sdl2::SDL_GetRendererInfo(probe, &info), 0);
    sdl2::SDL_DestroyRenderer(probe);
    sdl2::SDL_DestroyWindow(probe_window);
    if (info.max_texture_width == 0 || info.max_texture_height == 0)
        GTEST_SKIP() << "the renderer " << info.name << " sets no limit";
    const std::string file = test_support::scratch_path("limit.png");
    const int max_w = info.max_texture_width, max_h = info.max_texture_height;
    const struct {
        int w, h;
        bool loads;
    } cases[] = {{max_w, 1, true}, {max_w + 1, 1, false}, {1, max_h, true}, {1, max_h + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SDL_Surface* picture = SDL_CreateSurface(c.w, c.h, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(IMG_SavePNG(picture, file.c_str())) << SDL_GetError();
        SDL_DestroySurface(picture);
        SDL_Texture* texture = IMG_LoadTexture(renderer, file.c_str());
        EXPECT_EQ(texture != nullptr, c.loads) << SDL_GetError();
        if (!c.loads) {
            EXPECT_NE(
                std::string(SDL_GetError()).find("larger than the renderer's largest texture"),
                std::string::npos)
                << SDL_GetError();
        }
        if (texture) SDL_DestroyTexture(texture);
    }
    std::filesystem::remove(file);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

// A read that fails is refused with its cause, and one that ends before the file's size is
// refused too, never taken for a picture that is not there.
TEST_F(Image, AFailedOrShortReadIsRefusedWithItsCause) {
    SDL_Surface* picture = make_picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(IMG_SavePNG(picture, path.c_str()));
    SDL_DestroySurface(picture);
    const std::size_t size = read_file(path).size();
    {
        const auto fault = test_support::ReadFault::failing(path, EIO);
        EXPECT_EQ(IMG_Load(path.c_str()), nullptr);
        EXPECT_STREQ(SDL_GetError(), std::strerror(EIO));
    }
    {
        const auto fault = test_support::ReadFault::ending_after(path, 40);
        EXPECT_EQ(IMG_Load(path.c_str()), nullptr);
        EXPECT_EQ(SDL_GetError(),
                  "File shrank while it was read: 40 of " + std::to_string(size) + " bytes");
    }
}

// Where the data of `name`'s chunk starts in a PNG; npos without one.
std::size_t chunk_data(const std::string& png, const char* name) {
    const std::size_t type = png.find(name);
    return type == std::string::npos ? std::string::npos : type + 4;
}

// libpng's own warnings and errors never reach the standard error stream: a damaged picture
// is refused with one message that says what was wrong, and one whose damage libpng can
// pass over loads in silence.
TEST_F(Image, ADamagedPngIsRefusedWithItsCauseAndNothingElseIsPrinted) {
    SDL_Surface* picture = make_picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(IMG_SavePNG(picture, path.c_str()));
    SDL_DestroySurface(picture);
    const std::string whole = read_file(path);
    std::string bad_pixels = whole;
    const std::size_t idat = chunk_data(whole, "IDAT");
    ASSERT_NE(idat, std::string::npos);
    bad_pixels[idat + 3] = static_cast<char>(bad_pixels[idat + 3] ^ 0x55);
    // A text chunk with a wrong CRC before the pixels: libpng drops it with a warning.
    const std::size_t after_header = 8 + 8 + 13 + 4;
    const std::string text = be32(3) + "tEXt" + std::string("a\0b", 3) + be32(0x12345678);
    const std::string bad_text = whole.substr(0, after_header) + text + whole.substr(after_header);
    std::string error;
    const std::string printed = test_support::captured_stderr([&] {
        write_file(path, bad_pixels);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        EXPECT_EQ(loaded, nullptr);
        if (loaded) SDL_DestroySurface(loaded);
        error = SDL_GetError();
        write_file(path, bad_text);
        loaded = IMG_Load(path.c_str());
        EXPECT_NE(loaded, nullptr) << SDL_GetError();
        if (loaded) SDL_DestroySurface(loaded);
    });
    EXPECT_EQ(error, "PNG file is damaged: IDAT: incorrect data check");
    EXPECT_EQ(printed, "");
}

// A picture of no pixels is refused by its header, in every format.
TEST_F(Image, AnEmptyPictureIsRefused) {
    const Fixture fixtures[] = {
        {"PNG", png_header(0, 0), 0, 0},
        {"PNG, no rows", png_header(4, 0), 4, 0},
        {"BMP", bmp(0, 0, 24, ""), 0, 0},
        {"BMP, no columns", bmp(0, 3, 24, ""), 0, 3},
        {"BMP, OS/2 header",
         "BM" + le32(26) + le32(0) + le32(26) + le32(12) + le16(2) + le16(0) + le16(1) + le16(24),
         2, 0},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.what);
        write_file(path, fixture.bytes);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        EXPECT_EQ(loaded, nullptr);
        if (loaded) SDL_DestroySurface(loaded);
        const std::string size = std::to_string(fixture.w) + "x" + std::to_string(fixture.h);
        EXPECT_EQ(SDL_GetError(), "Image of " + size + " pixels is empty");
    }
}

// The game's own pictures decode to the very pixels SDL2_image gives them (none carries a
// gamma for libpng's simplified reader to apply).
TEST_F(Image, TheGamesPicturesDecodeAsSdl2ImageDecodesThem) {
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator("assets/images")) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        ++pictures;
        SDL_Surface* ours = IMG_Load(entry.path().c_str());
        ASSERT_NE(ours, nullptr) << SDL_GetError();
        sdl2::SDL_Surface* decoded = sdl2::IMG_Load(entry.path().c_str());
        ASSERT_NE(decoded, nullptr);
        sdl2::SDL_Surface* converted =
            sdl2::SDL_ConvertSurfaceFormat(decoded, sdl2::pixelformat_abgr8888, 0);
        sdl2::SDL_FreeSurface(decoded);
        ASSERT_NE(converted, nullptr);
        const auto* theirs = reinterpret_cast<const sdl2::SurfaceStart*>(converted);
        ASSERT_EQ(ours->w, theirs->w);
        ASSERT_EQ(ours->h, theirs->h);
        const int bytes = ours->format == SDL_PIXELFORMAT_RGBA32 ? 4 : 3;
        for (int y = 0; y < ours->h; ++y) {
            const auto* row = static_cast<const Uint8*>(ours->pixels) + y * ours->pitch;
            const auto* expected = static_cast<const Uint8*>(theirs->pixels) + y * theirs->pitch;
            for (int x = 0; x < ours->w; ++x) {
                const Uint8* p = row + x * bytes;
                const Uint8 rgba[4] = {p[0], p[1], p[2], bytes == 4 ? p[3] : Uint8{255}};
                ASSERT_EQ(std::memcmp(rgba, expected + 4 * x, 4), 0) << x << ", " << y;
            }
        }
        sdl2::SDL_FreeSurface(converted);
        SDL_DestroySurface(ours);
    }
    EXPECT_GT(pictures, 10);
}

}  // namespace
