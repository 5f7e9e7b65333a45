/*
 * Writes float samples as a 16-bit PCM WAV file at RATE, with a 44-byte header followed by the
 * data. The header is assembled in memory with put_le. The samples are then converted and written
 * in chunks, and any failed write or close makes the result false.
 */
#include "tools/assetgen/wav.h"

#include "tools/assetgen/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace assetgen {
namespace {

void put_le(std::vector<unsigned char>& out, std::uint32_t v, int bytes) {
    // Least significant byte first, as RIFF requires.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

}  // namespace

bool write_wav(const std::string& path, const std::vector<float>& samples, int channels) {
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<unsigned char> head;
    head.insert(head.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after this field: 36 header bytes plus the data.
    put_le(head, 36 + data_bytes, 4);
    head.insert(head.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_le(head, 16, 4);
    put_le(head, 1, 2);  // PCM
    put_le(head, static_cast<std::uint32_t>(channels), 2);
    put_le(head, RATE, 4);
    // Byte rate and block align assume 2 bytes per sample per channel.
    put_le(head, static_cast<std::uint32_t>(RATE * channels * 2), 4);
    put_le(head, static_cast<std::uint32_t>(channels * 2), 2);
    put_le(head, 16, 2);
    head.insert(head.end(), {'d', 'a', 't', 'a'});
    put_le(head, data_bytes, 4);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
    // Converted through a small buffer: the music alone is millions of samples.
    std::vector<unsigned char> buf;
    buf.reserve(1 << 16);
    for (std::size_t i = 0; i < samples.size() && ok; ++i) {
        // Clamped to ±1 and scaled by 32767, then taken through int16 so that negatives keep their
        // two's-complement bit pattern.
        const auto v = static_cast<std::uint16_t>(
            static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f)));
        buf.push_back(static_cast<unsigned char>(v & 0xffu));
        buf.push_back(static_cast<unsigned char>(v >> 8));
        // Flushes every 64 KiB and at the last sample; an empty buffer writes only the header.
        if (buf.size() >= (1 << 16) || i + 1 == samples.size()) {
            ok = std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
            buf.clear();
        }
    }
    // A failed close also reports failure, since buffered bytes may not have reached the file.
    return std::fclose(f) == 0 && ok;
}

}  // namespace assetgen
