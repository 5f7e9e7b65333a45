#include "platform/backend.h"

#include <csetjmp>  // libpng leaves a failed read by a long jump back to its caller
#include <cstdio>   // snprintf
#include <cstring>  // memcpy
#include <string>
#include <string_view>

#include <SDL_image.h>

#include <png.h>  // PNGs are read by libpng's full reader, with handlers of the layer's own

namespace sdl3 {
namespace {

// A decoder allocates the whole picture before it reads a pixel, so a small file can claim
// gigabytes. Sizes are read from the header first and counted at four bytes a pixel, the
// most any of the decoders below produces.
constexpr Uint64 max_image_bytes = Uint64{64} << 20;
// Files past this are refused unread; the header walk below would otherwise wander through
// gigabytes of empty chunks. No picture the game could draw comes near it.
constexpr std::size_t max_image_file_bytes = std::size_t{64} << 20;

// Only formats whose size is read here are decoded at all. Not GIF: SDL2_image's LZW decoder
// corrupts the heap on damaged streams.
enum class Format { png, bmp, jpeg };

struct Header {
    Format format = Format::png;
    Uint64 w = 0, h = 0;
};

// Byte reads over the file, for the header walk.
struct Reader {
    ::SDL_RWops* source;

    bool read(void* out, std::size_t size) { return ::SDL_RWread(source, out, 1, size) == size; }
    bool skip(Sint64 count) { return ::SDL_RWseek(source, count, RW_SEEK_CUR) >= 0; }
    bool byte(Uint8* out) { return read(out, 1); }
    bool be16(Uint64* out) {
        Uint8 b[2];
        if (!read(b, 2)) return false;
        *out = Uint64{b[0]} << 8 | b[1];
        return true;
    }
};

Uint64 le32(const Uint8* b) {
    return b[0] | Uint64{b[1]} << 8 | Uint64{b[2]} << 16 | Uint64{b[3]} << 24;
}

// libpng insists on IHDR as the first chunk.
bool read_png(Reader& in, Header* header) {
    Uint8 b[16];
    if (!in.skip(8) || !in.read(b, sizeof b) ||
        std::string_view(reinterpret_cast<char*>(b + 4), 4) != "IHDR")
        return false;
    header->w = detail::read_be32(b + 8);
    header->h = detail::read_be32(b + 12);
    return true;
}

// Every chunk up to IEND must lie within the file: one that does not was cut short, which is
// said plainly before libpng meets it. The stream is rewound.
bool png_chunks_fit(::SDL_RWops* source) {
    const Sint64 size = ::SDL_RWsize(source);
    bool fit = false;
    Uint8 b[8];
    for (Sint64 at = 8; !fit && size >= 0 && ::SDL_RWseek(source, at, RW_SEEK_SET) >= 0 &&
                        ::SDL_RWread(source, b, 1, sizeof b) == sizeof b;) {
        at += 8 + static_cast<Sint64>(detail::read_be32(b)) + 4;  // header, data, CRC
        if (at > size) break;
        fit = std::string_view(reinterpret_cast<char*>(b + 4), 4) == "IEND";
    }
    ::SDL_RWseek(source, 0, RW_SEEK_SET);
    return fit;
}

bool read_bmp(Reader& in, Header* header) {
    Uint8 b[12];
    if (!in.skip(14) || !in.read(b, sizeof b)) return false;
    if (le32(b) == 12) {  // OS/2 core header: 16-bit sizes
        header->w = b[4] | Uint64{b[5]} << 8;
        header->h = b[6] | Uint64{b[7]} << 8;
        return true;
    }
    const auto width = static_cast<Sint32>(le32(b + 4));
    const auto height = static_cast<Sint32>(le32(b + 8));  // negative: rows run top-down
    header->w = width < 0 ? 0 : static_cast<Uint64>(width);
    header->h = height < 0 ? static_cast<Uint64>(-static_cast<Sint64>(height))
                           : static_cast<Uint64>(height);
    return true;
}

// Walks the markers as libjpeg does up to the frame header, which holds the size.
bool read_jpeg(Reader& in, Header* header) {
    if (!in.skip(2)) return false;
    for (;;) {
        Uint8 c = 0;
        do {
            if (!in.byte(&c)) return false;
        } while (c != 0xFF);
        do {
            if (!in.byte(&c)) return false;
        } while (c == 0xFF);
        if (c == 0 || c == 0x01 || (c >= 0xD0 && c <= 0xD7)) continue;  // no length follows
        if (c == 0xD8 || c == 0xD9 || c == 0xDA) return false;          // no frame before the scan
        Uint64 length = 0;
        if (!in.be16(&length) || length < 2) return false;
        const bool frame = c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC;
        if (!frame) {
            if (!in.skip(static_cast<Sint64>(length) - 2)) return false;
            continue;
        }
        return in.skip(1) && in.be16(&header->h) && in.be16(&header->w);
    }
}

// The format by its signature and the size its header gives; the stream is rewound.
bool read_header(::SDL_RWops* source, Header* header) {
    Uint8 magic[8] = {};
    const std::size_t got = ::SDL_RWread(source, magic, 1, sizeof magic);
    ::SDL_RWseek(source, 0, RW_SEEK_SET);
    const std::string_view start(reinterpret_cast<char*>(magic), got);
    Reader in{source};
    bool read = false;
    if (start.starts_with("\x89PNG\r\n\x1a\n")) {
        header->format = Format::png;
        read = read_png(in, header);
    } else if (start.starts_with("BM")) {
        header->format = Format::bmp;
        read = read_bmp(in, header);
    } else if (start.starts_with("\xFF\xD8")) {
        header->format = Format::jpeg;
        read = read_jpeg(in, header);
    } else {
        return detail::fail("Unsupported image format");
    }
    ::SDL_RWseek(source, 0, RW_SEEK_SET);
    return read || detail::fail("Image header is damaged");
}

// What libpng's callbacks share with the read. libpng leaves a failed read by a long jump
// over every frame between, so this is plain data, and so is the frame the jump lands in.
struct PngRead {
    const Uint8* data;
    std::size_t size, at;
    ::SDL_Surface* surface;
    png_bytep* rows;
    char cause[160];
};

void read_png_bytes(png_structp png, png_bytep out, std::size_t count) {
    auto* read = static_cast<PngRead*>(::png_get_io_ptr(png));
    if (count > read->size - read->at) ::png_error(png, "Read past the end of the file");
    std::memcpy(out, read->data + read->at, count);
    read->at += count;
}

// SDL2_image leaves libpng's own handlers, which print on the standard error stream and
// leave only "Error reading the PNG file." to tell. These keep the cause and print nothing.
void keep_png_error(png_structp png, png_const_charp message) {
    auto* read = static_cast<PngRead*>(::png_get_error_ptr(png));
    std::snprintf(read->cause, sizeof read->cause, "%s", message);
    ::png_longjmp(png, 1);
}

void drop_png_warning(png_structp, png_const_charp) {}

// libpng's full reader applies a gamma or a profile only when asked to, and nothing here asks:
// a picture comes as the samples it stores, as SDL2_image gives it. The chunks that name them
// are passed over unread, so that a large or damaged profile is never inflated or checked.
constexpr png_byte colour_chunks[] = "gAMA\0cHRM\0sRGB\0iCCP";

// Runs libpng's full reader into a new surface, left in `read` for the caller to keep or
// free. Everything libpng may jump out of runs here.
bool run_png_read(png_structp png, png_infop info, PngRead* read) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    ::png_set_read_fn(png, read, read_png_bytes);
    ::png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, colour_chunks, 4);
    ::png_read_info(png, info);
    ::png_set_expand(png);  // palettes to RGB, gray below 8 bits to 0-255, tRNS to alpha
    ::png_set_scale_16(png);
    ::png_set_gray_to_rgb(png);
    ::png_set_interlace_handling(png);
    ::png_read_update_info(png, info);
    const png_uint_32 w = ::png_get_image_width(png, info);
    const png_uint_32 h = ::png_get_image_height(png, info);
    const bool alpha = ::png_get_channels(png, info) == 4;
    read->surface = ::SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(w), static_cast<int>(h), alpha ? 32 : 24,
        alpha ? ::SDL_PIXELFORMAT_RGBA32 : ::SDL_PIXELFORMAT_RGB24);
    if (!read->surface) return false;
    // The transformations above leave nothing else; a row that would not fit is never read.
    if (::png_get_rowbytes(png, info) != std::size_t{w} * (alpha ? 4 : 3))
        ::png_error(png, "Unexpected pixel layout");
    read->rows = static_cast<png_bytep*>(::SDL_malloc(h * sizeof(png_bytep)));
    if (!read->rows) {
        ::SDL_OutOfMemory();
        return false;
    }
    const auto pitch = static_cast<std::size_t>(read->surface->pitch);
    for (png_uint_32 y = 0; y < h; ++y)
        read->rows[y] = static_cast<png_bytep>(read->surface->pixels) + y * pitch;
    ::png_read_image(png, read->rows);
    return true;
}

// Pictures come 8 bits a channel, with alpha where the file has any: 16-bit samples brought
// to 8 with rounding, interlaced ones as their plain form. What follows the pixels is not
// read, as SDL2_image does not read it: the chunks were all seen to lie within the file.
::SDL_Surface* decode_png(const void* data, std::size_t size) {
    PngRead read{static_cast<const Uint8*>(data), size, 0, nullptr, nullptr, {}};
    png_structp png =
        ::png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, keep_png_error, drop_png_warning);
    png_infop info = png ? ::png_create_info_struct(png) : nullptr;
    if (!info) ::SDL_OutOfMemory();
    const bool decoded = info && run_png_read(png, info, &read);
    ::png_destroy_read_struct(&png, &info, nullptr);
    ::SDL_free(static_cast<void*>(read.rows));
    if (decoded) return read.surface;
    ::SDL_FreeSurface(read.surface);
    // Without a cause, SDL's error says what could not be had.
    if (read.cause[0] != '\0')
        detail::fail((std::string("PNG file is damaged: ") + read.cause).c_str());
    return nullptr;
}

::SDL_Surface* decode(::SDL_RWops* source, const void* data, std::size_t size, Format format) {
    switch (format) {
        case Format::png:
            return decode_png(data, size);
        case Format::bmp:
            return ::IMG_LoadBMP_RW(source);
        case Format::jpeg:
            return ::IMG_LoadJPG_RW(source);
    }
    return nullptr;
}

// Decodes the file unless its header asks for more than the byte cap or, where given, more
// than max_w × max_h pixels.
::SDL_Surface* load_checked(const char* path, int max_w, int max_h) {
    std::size_t size = 0;
    void* data = detail::load_regular_file(path, max_image_file_bytes, &size);
    if (!data) return nullptr;
    // SDL2 makes no stream of nothing; an empty file is no picture either.
    ::SDL_RWops* source = size == 0 ? nullptr : ::SDL_RWFromConstMem(data, static_cast<int>(size));
    if (size == 0) detail::fail("Unsupported image format");
    if (!source) {
        ::SDL_free(data);
        return nullptr;
    }
    Header header;
    ::SDL_Surface* surface = nullptr;
    if (read_header(source, &header)) {
        const std::string pixels = std::to_string(header.w) + "x" + std::to_string(header.h);
        if (header.w == 0 || header.h == 0) {
            detail::fail(("Image of " + pixels + " pixels is empty").c_str());
        } else if (header.w * header.h > max_image_bytes / 4) {  // each side is below 2^32
            detail::fail(("Image of " + pixels + " pixels is too large").c_str());
        } else if ((max_w > 0 && header.w > Uint64(max_w)) ||
                   (max_h > 0 && header.h > Uint64(max_h))) {
            detail::fail(
                ("Image of " + pixels + " pixels is larger than the renderer's largest texture")
                    .c_str());
        } else if (header.format == Format::png && !png_chunks_fit(source)) {
            detail::fail("Image file is cut short");
        } else {
            surface = decode(source, data, size, header.format);
        }
    }
    ::SDL_RWclose(source);
    ::SDL_free(data);
    return surface;
}

}  // namespace

SDL_Surface* IMG_Load(const char* path) {
    if (!path) {
        detail::fail_null("file");
        return nullptr;
    }
    return detail::wrap_surface(load_checked(path, 0, 0));
}

SDL_Texture* IMG_LoadTexture(SDL_Renderer* renderer, const char* path) {
    if (!renderer) {
        detail::fail_null("renderer");
        return nullptr;
    }
    if (!path) {
        detail::fail_null("file");
        return nullptr;
    }
    ::SDL_RendererInfo info{};
    if (::SDL_GetRendererInfo(renderer->handle, &info) != 0) return nullptr;
    // 0: the renderer sets no limit of its own.
    SDL_Surface* surface =
        detail::wrap_surface(load_checked(path, info.max_texture_width, info.max_texture_height));
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_DestroySurface(surface);
    return texture;
}

bool IMG_SavePNG(SDL_Surface* surface, const char* path) {
    if (!surface) return detail::fail_null("surface");
    if (!path) return detail::fail_null("file");
    return ::IMG_SavePNG(detail::unwrap_surface(surface), path) == 0;
}

}  // namespace sdl3
