/*
 * Tests an image layer over SDL that loads PNG, BMP and JPEG files into surfaces and textures and
 * saves PNG. It checks pixel-exact round trips, a pixel-count cap and a file-size cap, exact
 * refusal messages, special files, failed or short reads, and that libpng prints nothing. Fixtures
 * are built in memory by small byte writers (le16/be32, png_header, bmp, gif) or by SDL2 and
 * libpng directly, then written to one scratch path that the Image fixture deletes after each
 * test. The parameterised PngKinds suite writes every PNG colour type, depth, interlacing and
 * ancillary chunk from deterministic samples. It predicts the RGBA the loader must return and
 * compares pixel by pixel. SDL is initialised once for the Image suites, while the texture-limit
 * test starts and quits SDL itself under another video driver.
 */
#include "platform/sdl.h"
#include "tests/support/captured_stderr.h"
#include "tests/support/read_faults.h"
#include "tests/support/scratch.h"
#include "tests/support/special_files.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <png.h>  // the test pictures are written by libpng itself, kind by kind

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>  // Mesa's OpenGL driver leaks what it allocates
#endif

// SDL2 beneath the layer, to write a JPEG fixture; its headers cannot share a file with the
// layer's, so the few calls needed are declared here.
namespace sdl2 {
extern "C" {
// Opaque here: SDL2 surfaces are only passed around as pointers, except where SurfaceStart reads
// their first fields.
struct SDL_Surface;
SDL_Surface* SDL_CreateRGBSurfaceWithFormat(Uint32 flags, int w, int h, int depth, Uint32 format);
void SDL_FreeSurface(SDL_Surface* surface);
int IMG_SaveJPG(SDL_Surface* surface, const char* file, int quality);
SDL_Surface* IMG_Load(const char* file);
SDL_Surface* SDL_ConvertSurfaceFormat(SDL_Surface* surface, Uint32 format, Uint32 flags);
struct SDL_Window;
struct SDL_Renderer;
// SDL_GetRendererInfo fills this struct in place, so its fields must keep SDL2's order and sizes;
// the test reads only name and the two maxima.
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
// Passed to SDL2 as its pixel format codes; the PngKinds test also accepts pixelformat_rgb24 as
// the layer's own 3-byte format, so the two must agree.
constexpr Uint32 pixelformat_rgb24 = 0x17101803;
constexpr Uint32 pixelformat_abgr8888 = 0x16762004;  // RGBA32 on a little-endian machine
// The start of SDL2's surface, whose layout its ABI fixes.
struct SurfaceStart {
    // Reached only by reinterpret_cast from an SDL2 surface pointer, so w, h, pitch and pixels
    // must sit at the same offsets as in SDL2's surface.
    Uint32 flags;
    void* format;
    int w, h, pitch;
    void* pixels;
};
}  // namespace sdl2

namespace {

class Image : public ::testing::Test {
protected:
    // A failed init aborts the whole suite, so no test runs without a video subsystem.
    static void SetUpTestSuite() { ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }
    // Runs even after a failed assertion, so no test sees the previous test's file; removing a
    // path that does not exist just returns false.
    void TearDown() override { std::filesystem::remove(path); }
    const std::string path = test_support::scratch_path("picture.png");
};

// A 3 × 2 picture with every pixel different, translucent ones included.
SDL_Surface* make_picture() {
    // The caller owns the surface. Channel values follow from x and y: pixel (0,0) is 1, 2, 3, 255
    // and pixel (2,1) is 81, 102, 17, 75, so alpha drops by 60 per step.
    SDL_Surface* surface = SDL_CreateSurface(3, 2, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    for (int y = 0; y < 2; ++y) {
        // Rows are addressed through pitch, which may exceed the 12 bytes of three pixels.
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
    // Only the first 12 bytes of each row are compared below, so padding past the pixels never
    // counts.
    ASSERT_TRUE(IMG_SavePNG(picture, path.c_str())) << SDL_GetError();
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    ASSERT_EQ(loaded->w, 3);
    ASSERT_EQ(loaded->h, 2);
    // RGBA32 is required, since the picture's translucent pixels would be lost in a 3-byte format.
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

    // Cleared first so that the message checked next can only have come from this call.
    SDL_SetError("");
    // A null renderer is refused with a message containing "is invalid", and a missing file is
    // refused as well.
    EXPECT_EQ(IMG_LoadTexture(nullptr, path.c_str()), nullptr);
    EXPECT_NE(std::string(SDL_GetError()).find("is invalid"), std::string::npos);
    EXPECT_EQ(IMG_LoadTexture(renderer, "no/such/image.png"), nullptr);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

TEST_F(Image, FailuresAreReported) {
    SDL_SetError("");
    // A missing file must leave a non-empty error; null arguments and an unwritable directory must
    // fail without crashing.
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
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next load; a failed write is silent.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads every byte without newline translation; a missing file yields an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian puts the low byte first: le16(0x1234) is 0x34 then 0x12. le32 and be32 are built
// from two 16-bit halves.
std::string le16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string le32(unsigned v) { return le16(v & 0xFFFF) + le16(v >> 16); }
std::string be16(unsigned v) { return {char(v >> 8 & 0xFF), char(v & 0xFF)}; }
std::string be32(unsigned v) { return be16(v >> 16) + be16(v & 0xFFFF); }

std::string png_header(unsigned w, unsigned h) {
    // 33 bytes: the 8-byte signature, then length 13, "IHDR", width, height and five more header
    // bytes, then a zero CRC field. Nothing follows, so any test using it stands or falls on the
    // header alone.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
           std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
}

// A file header and an info header of the given size and depth, then `pixels`.
std::string bmp(int w, int h, unsigned bits, const std::string& pixels) {
    // Only the 1-bit form carries an 8-byte colour table, so the pixel offset is 54 bytes, or 62
    // at 1 bit. A negative h is stored as its two's complement, which marks a top-down BMP.
    // Example: bmp(2, 2, 24, 16 bytes) holds rows of 6 bytes padded to 8, two rows, for a 70-byte
    // file.
    const std::string palette = bits == 1 ? std::string("\0\0\0\0\xff\xff\xff\0", 8) : "";
    const unsigned offset = 14 + 40 + unsigned(palette.size());
    return "BM" + le32(offset + unsigned(pixels.size())) + le32(0) + le32(offset) + le32(40) +
           le32(unsigned(w)) + le32(unsigned(h)) + le16(1) + le16(bits) + le32(0) +
           le32(unsigned(pixels.size())) + le32(2835) + le32(2835) + le32(0) + le32(0) + palette +
           pixels;
}

// A GIF whose one frame (after a comment) is w × h.
std::string gif(unsigned screen_w, unsigned screen_h, unsigned w, unsigned h) {
    // The screen size and the frame size are written separately, so the two can disagree; the
    // loader is expected to refuse GIF whatever they say.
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
    // SDL2 writes a real 16 × 8 RGB file at quality 90 to `path`, which the caller must remove.
    // With w == 0 the bytes come back unchanged. Any failure returns an empty string, which the
    // callers assert against.
    sdl2::SDL_Surface* surface =
        sdl2::SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 24, sdl2::pixelformat_rgb24);
    if (!surface) return {};
    const bool saved = sdl2::IMG_SaveJPG(surface, path.c_str(), 90) == 0;
    sdl2::SDL_FreeSurface(surface);
    if (!saved) return {};
    std::string bytes = read_file(path);
    if (w == 0) return bytes;
    // First baseline frame marker; its height and width follow the two marker bytes, two length
    // bytes and one precision byte, hence the offset of 5.
    const std::size_t frame = bytes.find("\xff\xc0");
    if (frame == std::string::npos) return {};
    bytes.replace(frame + 5, 4, be16(unsigned(h)) + be16(unsigned(w)));
    return bytes;
}

struct Fixture {
    const char* what;
    std::string bytes;
    // A refusal names the size the header claimed, so a top-down BMP's negative height appears as
    // positive.
    int w, h;  // of the picture loaded, or the size named in the refusal
};

TEST_F(Image, SmallImagesOfEveryFormatLoad) {
    // Built with the fixtures; the file is removed just after the array is built, since only the
    // bytes are kept.
    const std::string jpeg_file = path + ".jpg";
    const Fixture fixtures[] = {
        {"BMP, 24 bits, bottom-up", bmp(2, 2, 24, std::string(16, '\x40')), 2, 2},
        {"BMP, 1 bit, top-down", bmp(3, -2, 1, std::string(8, '\x80')), 3, 2},
        {"JPEG", jpeg(jpeg_file, 0, 0), 16, 8},
    };
    // Cleanup runs before any assertion below, so it is done even when a fixture fails.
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
    // Sizes just past the cap: 30000 × 30000 is 900 million pixels. 16777217 is one pixel more
    // than 4096 × 4096, the largest count that TheCapIsSixtyFourMebibytesOfPixels loads. 5000 ×
    // 4000 is 20 million pixels.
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
        // The expected message is "Image of WxH pixels is too large", with the width and height as
        // the header claimed them.
        const std::string size = std::to_string(fixture.w) + "x" + std::to_string(fixture.h);
        EXPECT_EQ(SDL_GetError(), "Image of " + size + " pixels is too large");
    }
}

TEST_F(Image, TheCapIsSixtyFourMebibytesOfPixels) {
    // 4096 × 4096 pixels at four bytes is exactly 64 MiB and must load; 4097 rows exceed the cap
    // by one row and must be refused.
    for (const int h : {4096, 4097}) {
        SDL_Surface* picture = SDL_CreateSurface(4096, h, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(IMG_SavePNG(picture, path.c_str())) << SDL_GetError();
        SDL_DestroySurface(picture);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        // Compared as booleans, so one check covers both the size that must load and the one that
        // must not.
        EXPECT_EQ(loaded != nullptr, h == 4096) << h << ": " << SDL_GetError();
        if (loaded) SDL_DestroySurface(loaded);
    }
}

TEST_F(Image, TextureLoadsAreCappedToo) {
    SDL_Window* window = SDL_CreateWindow("image", 64, 64, 0);
    ASSERT_NE(window, nullptr);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
    ASSERT_NE(renderer, nullptr);
    // The header alone suffices: the texture path applies the same cap with the same message.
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
    // Messages are compared exactly, so any rewording in the loader shows up here.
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
    // Each special file is made, loaded and removed in turn under its own name, so one kind never
    // leaves a file behind for the next.
    for (const Special kind : {Special::FIFO, Special::DEV_ZERO_LINK, Special::DIRECTORY}) {
        SCOPED_TRACE(test_support::name_of(kind));
        const std::string special = test_support::scratch_path(test_support::name_of(kind));
        test_support::make_special(kind, special);
        {
            // The deadline guards only the load; the error check and the removal run after it has
            // been destroyed.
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
    // The first 33 bytes of a real PNG are its signature and its whole IHDR chunk with CRC.
    SDL_Surface* picture = make_picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(IMG_SavePNG(picture, path.c_str()));
    SDL_DestroySurface(picture);
    const std::string start = read_file(path).substr(0, 33);
    ASSERT_EQ(start.size(), 33u);
    // 10 GiB, and 64 MiB plus one byte, the smallest size that must be refused; truncate extends
    // the file with zeros.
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
    // Leak reports are suppressed for allocations made while this object lives, which spans the
    // driver's whole use.
    const __lsan::ScopedDisabler mesa_leaks;
#endif
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // This test is not an Image test, so it must init and quit SDL itself; the environment
    // variable set just before stays set for the rest of the process.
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
    // A maximum of zero means no limit, so there is no edge to test.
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
        // Only refusals are checked for the renderer-limit wording; a success leaves the error
        // unchecked.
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
    // The file's true size is measured before any fault is installed, since the short-read message
    // must name it.
    SDL_Surface* picture = make_picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(IMG_SavePNG(picture, path.c_str()));
    SDL_DestroySurface(picture);
    const std::size_t size = read_file(path).size();
    {
        // The fault lasts only for this block, so the next block reads the file normally until its
        // own fault takes effect.
        const auto fault = test_support::ReadFault::failing(path, EIO);
        EXPECT_EQ(IMG_Load(path.c_str()), nullptr);
        EXPECT_STREQ(SDL_GetError(), std::strerror(EIO));
    }
    {
        const auto fault = test_support::ReadFault::ending_after(path, 40);
        EXPECT_EQ(IMG_Load(path.c_str()), nullptr);
        // A read that stops at 40 bytes must be reported with both counts, not decoded as a
        // truncated picture.
        EXPECT_EQ(SDL_GetError(),
                  "File shrank while it was read: 40 of " + std::to_string(size) + " bytes");
    }
}

// Where the data of `name`'s chunk starts in a PNG; npos without one.
std::size_t chunk_data(const std::string& png, const char* name) {
    // This is a plain byte search rather than a walk over the chunks, so the first match anywhere
    // in the file wins; the data starts after the four type letters.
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
    // Flipping bits in the compressed pixel data leaves the chunk structure intact but breaks the
    // zlib check.
    bad_pixels[idat + 3] = static_cast<char>(bad_pixels[idat + 3] ^ 0x55);
    // A text chunk with a wrong CRC before the pixels: libpng drops it with a warning.
    const std::size_t after_header = 8 + 8 + 13 + 4;
    // Three data bytes with an arbitrary CRC, so libpng finds the CRC wrong on an ancillary chunk
    // it may drop.
    const std::string text = be32(3) + "tEXt" + std::string("a\0b", 3) + be32(0x12345678);
    const std::string bad_text = whole.substr(0, after_header) + text + whole.substr(after_header);
    std::string error;
    const std::string printed = test_support::captured_stderr([&] {
        write_file(path, bad_pixels);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        EXPECT_EQ(loaded, nullptr);
        if (loaded) SDL_DestroySurface(loaded);
        // Copied inside the capture, before the second load can set or clear the error.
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
    // Each size has a zero side. The OS/2 form carries its 16-bit width and height, 2 and 0, in a
    // 12-byte header.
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

// The game's own pictures decode to the very pixels SDL2_image gives them.
TEST_F(Image, TheGamesPicturesDecodeAsSdl2ImageDecodesThem) {
    // The path is relative, so the test must run from the directory that holds assets; more than
    // 10 pictures must be found.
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
        // Any format other than RGBA32 is taken as 3 bytes a pixel, with alpha counted as 255.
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

// Kinds of PNG written by libpng from known samples, each decoded and compared with them.
enum class Extra { NONE, TRNS, GAMMA_1, GAMMA_HALF, SRGB, ICCP, CHRM };

struct PngKind {
    // Also the gtest name of the instance, so it must be unique and made of letters and digits.
    std::string name;
    int colour;  // PNG_COLOR_TYPE_*
    int depth;
    bool interlaced;
    Extra extra;
    int w, h;
};

int channels_of(int colour) {
    switch (colour) {
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        default:
            return 1;  // gray, or a palette index
    }
}

// Sample c of the i-th pixel at `depth` bits: the first pixel all zeros, the second all ones,
// the rest mixed so that neighbours, channels and the two bytes of a 16-bit sample differ.
unsigned sample_at(int i, int c, int depth) {
    // top is the largest sample: 1 at 1 bit, 15 at 4, 65535 at 16. From the third pixel on, an
    // integer hash wraps modulo 2^32 and is masked to `depth` bits.
    const unsigned top = (1u << depth) - 1;
    if (i < 2) return i == 0 ? 0 : top;
    std::uint32_t h = (unsigned(i) + 1) * 73856093u ^ (unsigned(c) + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h & top;
}

png_color palette_colour(int i) {
    // png_byte wraps modulo 256: entry 1 is 48, 45, 226, since 301 wraps to 45.
    return {png_byte(i * 37 + 11), png_byte(i * 101 + 200), png_byte(255 - i * 29)};
}

// The first half of the palette (at least one entry) carries alpha, entry 0 fully clear.
int palette_alphas(int depth) { return std::max(1, (1 << depth) / 2); }
// Entry 0 gets alpha 0, and the product wraps: entry 5 gets 265 - 256 = 9. palette_alphas gives 1,
// 2, 8 or 128 entries at depths 1, 2, 4 and 8.
png_byte palette_alpha(int i) { return png_byte(i * 53); }

// The tRNS key is the colour of the third pixel (or the last, in a smaller picture).
int key_pixel(const PngKind& kind) { return std::min(2, kind.w * kind.h - 1); }

// A monitor profile of no tags, for the colour space the kind needs.
void make_icc_profile(bool gray, png_byte* profile) {
    // `profile` must hold 132 bytes: a 128-byte header and a zero tag count, which the memset
    // leaves.
    std::memset(profile, 0, 132);
    const auto put = [&](int at, const std::string& bytes) {
        std::memcpy(profile + at, bytes.data(), bytes.size());
    };
    put(0, be32(132));
    put(8, be32(0x02100000));  // version 2.1
    put(12, "mntr");
    put(16, gray ? "GRAY" : "RGB ");
    put(20, "XYZ ");
    put(36, "acsp");
    put(68, be32(0xF6D6) + be32(0x10000) + be32(0xD32D));  // the D50 illuminant
}

struct PngOut {
    // write_png passes one PngOut as both the I/O pointer and the error pointer, so pixels and
    // warnings gather in the same object.
    std::string bytes, warnings;
};

void append_png_bytes(png_structp png, png_bytep data, png_size_t size) {
    // libpng's write callback appends each block in the order it is given.
    static_cast<PngOut*>(::png_get_io_ptr(png))->bytes.append(reinterpret_cast<char*>(data), size);
}
void flush_png(png_structp) {}
// Warnings are concatenated without separators; callers only check that none arrived.
void keep_png_warning(png_structp png, png_const_charp message) {
    static_cast<PngOut*>(::png_get_error_ptr(png))->warnings += message;
}

// Writes `kind` from `rows` (a byte a sample below 16 bits, two big-endian bytes at 16).
// libpng leaves a failed write by a long jump, so this frame holds plain data only.
bool write_png(const PngKind& kind, png_bytep* rows, PngOut* out) {
    // Only the warning handler is replaced; libpng's default error handler long-jumps to the
    // setjmp below.
    png_structp png =
        ::png_create_write_struct(PNG_LIBPNG_VER_STRING, out, nullptr, keep_png_warning);
    png_infop info = png ? ::png_create_info_struct(png) : nullptr;
    // A failure inside libpng returns here a second time with a nonzero value; the structs are
    // freed and false is returned.
    if (!info || setjmp(png_jmpbuf(png)) != 0) {
        ::png_destroy_write_struct(&png, &info);
        return false;
    }
    ::png_set_write_fn(png, out, append_png_bytes, flush_png);
    ::png_set_IHDR(png, info, png_uint_32(kind.w), png_uint_32(kind.h), kind.depth, kind.colour,
                   kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                   PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Sized for the largest palette, 1 << 8 entries, and for the 132-byte profile.
    png_color palette[256];
    png_byte alphas[256];
    png_byte profile[132];
    if (kind.colour == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 1 << kind.depth; ++i) palette[i] = palette_colour(i);
        ::png_set_PLTE(png, info, palette, 1 << kind.depth);
    }
    png_color_16 key{};
    // At 13 × 11 the key is pixel 2, and at 1 × 1 it is pixel 0.
    const int k = key_pixel(kind);
    switch (kind.extra) {
        case Extra::NONE:
            break;
        case Extra::TRNS:
            // A palette picture carries one alpha per leading entry instead of a key colour.
            if (kind.colour == PNG_COLOR_TYPE_PALETTE) {
                for (int i = 0; i < palette_alphas(kind.depth); ++i) alphas[i] = palette_alpha(i);
                ::png_set_tRNS(png, info, alphas, palette_alphas(kind.depth), nullptr);
                break;
            }
            // A gray key uses channel 0, the same sample that supplies red, so gray and RGB keys
            // are built alike.
            key.gray = png_uint_16(sample_at(k, 0, kind.depth));
            key.red = key.gray;
            key.green = png_uint_16(sample_at(k, 1, kind.depth));
            key.blue = png_uint_16(sample_at(k, 2, kind.depth));
            ::png_set_tRNS(png, info, nullptr, 0, &key);
            break;
        case Extra::GAMMA_1:
            ::png_set_gAMA_fixed(png, info, PNG_FP_1);
            break;
        case Extra::GAMMA_HALF:
            ::png_set_gAMA_fixed(png, info, PNG_FP_1 / 2);
            break;
        case Extra::SRGB:
            ::png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
            break;
        case Extra::ICCP:
            // Gray and gray-alpha lack the colour bit and get a gray profile; palette pictures
            // have it and get an RGB one.
            make_icc_profile((kind.colour & PNG_COLOR_MASK_COLOR) == 0, profile);
            ::png_set_iCCP(png, info, "bare", PNG_COMPRESSION_TYPE_BASE, profile, 132);
            break;
        case Extra::CHRM:  // the primaries of BT.2020, far from sRGB's
            ::png_set_cHRM(png, info, 0.3127, 0.3290, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046);
            break;
    }
    ::png_write_info(png, info);
    // Rows hold one sample per byte, so below 8 bits libpng must pack them; 16-bit rows are
    // already big-endian.
    if (kind.depth < 8) ::png_set_packing(png);
    ::png_write_image(png, rows);
    ::png_write_end(png, nullptr);
    ::png_destroy_write_struct(&png, &info);
    return true;
}

// The file of `kind`, and the RGBA pixels it holds (at 16 bits, times 257).
std::string write_png_kind(const PngKind& kind, std::vector<unsigned>* rgba) {
    // `rgba` receives four values per pixel in row-major order, cleared first. An empty result
    // means libpng failed to write.
    const int channels = channels_of(kind.colour);
    const int bytes = kind.depth == 16 ? 2 : 1;
    const unsigned top = (1u << kind.depth) - 1;
    const bool palette = kind.colour == PNG_COLOR_TYPE_PALETTE;
    // Gray below 8 bits comes scaled to 0-255; 16 bits stay as they are, for a check within 1.
    const unsigned scale = palette ? 1 : kind.depth == 16 ? 1 : 255 / top;
    const unsigned opaque = kind.depth == 16 ? 0xFFFF : 255;
    std::vector<std::vector<png_byte>> rows(std::size_t(kind.h));
    std::vector<png_bytep> row_pointers;
    std::vector<unsigned> key;
    // One key value per channel, taken from the key pixel; it is used only when the kind's extra
    // is TRNS.
    for (int c = 0; c < channels; ++c) key.push_back(sample_at(key_pixel(kind), c, kind.depth));
    rgba->clear();
    for (int y = 0; y < kind.h; ++y) {
        for (int x = 0; x < kind.w; ++x) {
            std::vector<unsigned> samples;
            for (int c = 0; c < channels; ++c) {
                samples.push_back(sample_at(y * kind.w + x, c, kind.depth));
                // A 16-bit sample is stored high byte first.
                if (bytes == 2) rows[y].push_back(png_byte(samples.back() >> 8));
                rows[y].push_back(png_byte(samples.back()));
            }
            if (palette) {
                const png_color colour = palette_colour(int(samples[0]));
                const bool clear =
                    kind.extra == Extra::TRNS && int(samples[0]) < palette_alphas(kind.depth);
                rgba->insert(rgba->end(), {colour.red, colour.green, colour.blue,
                                           clear ? palette_alpha(int(samples[0])) : 255u});
                continue;
            }
            // Every pixel whose samples all equal the key becomes clear, not only the key pixel
            // itself; at 2 bits gray has four values, so many pixels match.
            const bool keyed = kind.extra == Extra::TRNS && samples == key;
            // Only gray-alpha (2 channels) and RGBA (4) have an alpha channel, which is always the
            // last sample.
            const bool alpha = channels % 2 == 0;
            const unsigned a = alpha ? samples.back() * scale : keyed ? 0 : opaque;
            if (alpha) samples.pop_back();
            // Gray is copied into all three colour channels.
            if (samples.size() == 1) samples.resize(3, samples[0]);
            for (const unsigned v : samples) rgba->push_back(v * scale);
            rgba->push_back(a);
        }
        row_pointers.push_back(rows[y].data());
    }
    PngOut out;
    if (!write_png(kind, row_pointers.data(), &out)) return {};
    // A warning while writing would mean the fixture is not the file it claims to be.
    EXPECT_EQ(out.warnings, "");
    return out.bytes;
}

// Every colour type at each of its depths, plain and interlaced; then transparency, colour
// chunks, and opaque RGB at widths whose rows are no whole number of words.
std::vector<PngKind> png_kinds() {
    // Plain kinds come in two layouts: 15 type-and-depth pairs, plain and interlaced, make 30.
    // Nine keyed kinds in two layouts add 18, five chunks on four kinds add 20, and six sizes in
    // two layouts add 12, for 80 kinds in all.
    const struct {
        const char* name;
        int colour;
        std::vector<int> depths;
    } types[] = {
        {"Gray", PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},
        {"GrayAlpha", PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
        {"Rgb", PNG_COLOR_TYPE_RGB, {8, 16}},
        {"Rgba", PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
        {"Palette", PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
    };
    std::vector<PngKind> kinds;
    for (const auto& type : types) {
        for (const int depth : type.depths) {
            const std::string name = type.name + std::to_string(depth) + "Bit";
            // At 13 columns a 1-bit row spans two bytes with three bits unused.
            kinds.push_back({name, type.colour, depth, false, Extra::NONE, 13, 11});
            kinds.push_back({name + "Interlaced", type.colour, depth, true, Extra::NONE, 13, 11});
        }
    }
    const struct {
        const char* name;
        int colour, depth;
    } keyed[] = {
        {"Palette1Bit", PNG_COLOR_TYPE_PALETTE, 1}, {"Palette2Bit", PNG_COLOR_TYPE_PALETTE, 2},
        {"Palette4Bit", PNG_COLOR_TYPE_PALETTE, 4}, {"Palette8Bit", PNG_COLOR_TYPE_PALETTE, 8},
        {"Gray2Bit", PNG_COLOR_TYPE_GRAY, 2},       {"Gray8Bit", PNG_COLOR_TYPE_GRAY, 8},
        {"Gray16Bit", PNG_COLOR_TYPE_GRAY, 16},     {"Rgb8Bit", PNG_COLOR_TYPE_RGB, 8},
        {"Rgb16Bit", PNG_COLOR_TYPE_RGB, 16},
    };
    for (const auto& k : keyed) {
        const std::string name = k.name + std::string("Trns");
        kinds.push_back({name, k.colour, k.depth, false, Extra::TRNS, 13, 11});
        kinds.push_back({name + "Interlaced", k.colour, k.depth, true, Extra::TRNS, 13, 11});
    }
    const struct {
        const char* name;
        Extra extra;
    } chunks[] = {{"Gamma1", Extra::GAMMA_1},
                  {"GammaHalf", Extra::GAMMA_HALF},
                  {"Srgb", Extra::SRGB},
                  {"Iccp", Extra::ICCP},
                  {"Chrm", Extra::CHRM}};
    for (const auto& chunk : chunks) {
        kinds.push_back({std::string("Rgb8Bit") + chunk.name, PNG_COLOR_TYPE_RGB, 8, false,
                         chunk.extra, 13, 11});
        kinds.push_back({std::string("Gray8Bit") + chunk.name, PNG_COLOR_TYPE_GRAY, 8, false,
                         chunk.extra, 13, 11});
        kinds.push_back({std::string("Rgba16Bit") + chunk.name, PNG_COLOR_TYPE_RGB_ALPHA, 16, false,
                         chunk.extra, 13, 11});
        kinds.push_back({std::string("Palette8Bit") + chunk.name, PNG_COLOR_TYPE_PALETTE, 8, false,
                         chunk.extra, 13, 11});
    }
    for (const auto& [w, h] :
         std::vector<std::pair<int, int>>{{1, 1}, {2, 3}, {5, 4}, {7, 9}, {1, 300}, {301, 1}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        kinds.push_back({"Rgb8Bit" + size, PNG_COLOR_TYPE_RGB, 8, false, Extra::NONE, w, h});
        kinds.push_back(
            {"Rgb8BitInterlaced" + size, PNG_COLOR_TYPE_RGB, 8, true, Extra::NONE, w, h});
    }
    return kinds;
}

const char* chunk_of(Extra extra) {
    // Names the chunk the file must contain. With no extra it names IHDR, which every PNG written
    // here has, so the check still holds.
    switch (extra) {
        case Extra::TRNS:
            return "tRNS";
        case Extra::GAMMA_1:
        case Extra::GAMMA_HALF:
            return "gAMA";
        case Extra::SRGB:
            return "sRGB";
        case Extra::ICCP:
            return "iCCP";
        case Extra::CHRM:
            return "cHRM";
        case Extra::NONE:
            break;
    }
    return "IHDR";
}

// A failure names the kind, not its bytes.
void PrintTo(const PngKind& kind, std::ostream* out) { *out << kind.name; }

// Inherits the scratch path and the once-per-suite SDL setup from Image.
class PngKinds : public Image, public ::testing::WithParamInterface<PngKind> {};

// Each decodes to the samples it stores, in silence: no gamma applied, 16 bits brought to 8
// within 1, low-bit gray scaled to 0-255, tRNS as transparency, interlacing undone.
TEST_P(PngKinds, DecodeToTheSamplesTheyStore) {
    // PrintTo is found by argument-dependent lookup, in the same namespace as PngKind, so failures
    // print the kind's name.
    const PngKind& kind = GetParam();
    std::vector<unsigned> expected;
    const std::string bytes = write_png_kind(kind, &expected);
    ASSERT_FALSE(bytes.empty());
    ASSERT_NE(bytes.find(chunk_of(kind.extra)), std::string::npos);
    // The interlace byte follows the signature (8), IHDR's length and type (8), width and height
    // (8) and four header bytes, so it sits at offset 28.
    ASSERT_EQ(bytes[28] == 1, kind.interlaced);  // the interlace method, the IHDR's last byte
    write_file(path, bytes);
    SDL_Surface* loaded = nullptr;
    const std::string printed =
        test_support::captured_stderr([&] { loaded = IMG_Load(path.c_str()); });
    EXPECT_EQ(printed, "");
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    ASSERT_EQ(loaded->w, kind.w);
    ASSERT_EQ(loaded->h, kind.h);
    ASSERT_TRUE(loaded->format == SDL_PIXELFORMAT_RGBA32 ||
                loaded->format == SDL_PixelFormat(sdl2::pixelformat_rgb24));
    const int bytes_per_pixel = loaded->format == SDL_PIXELFORMAT_RGBA32 ? 4 : 3;
    // Expected 16-bit values are divided by 257, so 65535 maps to 255.
    const double unit = kind.depth == 16 ? 257.0 : 1.0;
    int wrong = 0;
    double worst = 0;
    std::ostringstream first;
    for (int y = 0; y < kind.h; ++y) {
        const auto* row = static_cast<const Uint8*>(loaded->pixels) + y * loaded->pitch;
        for (int x = 0; x < kind.w; ++x) {
            const Uint8* p = row + x * bytes_per_pixel;
            const unsigned* want = &expected[4 * std::size_t(y * kind.w + x)];
            double off = 0;
            for (int c = 0; c < 4; ++c) {
                const unsigned got = c < bytes_per_pixel ? p[c] : 255;
                // got becomes a double. With a sample of 33023 the expected value is about 128.5,
                // so 128 (cut or rounded down) and 129 (rounded up) both pass the tolerance of 1.
                off = std::max(off, std::abs(got - want[c] / unit));
            }
            // 16 bits may be rounded either way, or cut
            if (off <= (kind.depth == 16 ? 1.0 : 0.0)) continue;
            worst = std::max(worst, off);
            // Every wrong pixel is counted and the worst error kept, but only the first is
            // described.
            if (wrong++ > 0) continue;
            first << x << "," << y << ":";
            for (int c = 0; c < 4; ++c) first << " " << (c < bytes_per_pixel ? p[c] : 255);
            first << ", not";
            for (int c = 0; c < 4; ++c) first << " " << want[c] / unit;
        }
    }
    // The failure message gives the count, the worst error and one example pixel, rather than
    // flooding the output.
    EXPECT_EQ(wrong, 0) << "of " << kind.w * kind.h << " pixels, up to " << worst
                        << " off; the first at " << first.str();
    SDL_DestroySurface(loaded);
}

// png_kinds() runs once at registration, and each kind's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(EveryKind, PngKinds, ::testing::ValuesIn(png_kinds()),
                         [](const ::testing::TestParamInfo<PngKind>& info) {
                             return info.param.name;
                         });

}  // namespace
