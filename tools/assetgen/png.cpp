/*
 * Encodes an Image as a PNG byte stream in memory, then writes it to disk in one go. Each row gets
 * filter byte 2 and stores each byte minus the byte above it; zlib compresses all rows into a
 * single IDAT chunk placed between IHDR and IEND. put_chunk frames each chunk, and the function
 * returns false if compression, opening, writing or closing fails.
 */
#include "tools/assetgen/png.h"

#include <cstdio>
#include <vector>

#include <zlib.h>

namespace assetgen {
namespace {

void put_u32(std::vector<unsigned char>& out, std::uint32_t v) {
    // PNG integers are big-endian: the shift goes 24, 16, 8, 0, so the most significant byte comes
    // first.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

void put_chunk(std::vector<unsigned char>& out, const char* type,
               const std::vector<unsigned char>& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and data bytes but not the length, so `start` is taken after the
    // length is written.
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool write_png(const std::string& path, const Image& img) {
    // Filter "Up" on every row: sky gradients and flat sprite fills compress well with it.
    const std::size_t stride = static_cast<std::size_t>(img.w) * 4;
    std::vector<unsigned char> raw;
    raw.reserve((stride + 1) * img.h);
    const auto* bytes = reinterpret_cast<const unsigned char*>(img.px.data());
    for (int y = 0; y < img.h; ++y) {
        raw.push_back(2);
        const unsigned char* row = bytes + y * stride;
        for (std::size_t i = 0; i < stride; ++i)
            raw.push_back(static_cast<unsigned char>(row[i] - (y > 0 ? row[i - stride] : 0)));
    }
    // compressBound is the worst-case size; compress2 updates packed_size to the real length.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK)
        return false;
    packed.resize(packed_size);

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    put_u32(header, static_cast<std::uint32_t>(img.w));
    put_u32(header, static_cast<std::uint32_t>(img.h));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive, no interlace
    put_chunk(file, "IHDR", header);
    put_chunk(file, "IDAT", packed);
    put_chunk(file, "IEND", {});

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // The file is closed even if the write failed, and a failed close also counts as failure.
    return std::fclose(f) == 0 && ok;
}

}  // namespace assetgen
