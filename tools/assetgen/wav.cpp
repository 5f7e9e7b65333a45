#include "tools/assetgen/wav.h"

#include "tools/assetgen/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace assetgen {
namespace {

void put_le(std::vector<unsigned char>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

}  // namespace

bool write_wav(const std::string& path, const std::vector<float>& samples, int channels) {
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<unsigned char> file;
    file.reserve(44 + data_bytes);
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    put_le(file, 36 + data_bytes, 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_le(file, 16, 4);
    put_le(file, 1, 2);  // PCM
    put_le(file, static_cast<std::uint32_t>(channels), 2);
    put_le(file, RATE, 4);
    put_le(file, static_cast<std::uint32_t>(RATE * channels * 2), 4);
    put_le(file, static_cast<std::uint32_t>(channels * 2), 2);
    put_le(file, 16, 2);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    put_le(file, data_bytes, 4);
    for (float s : samples) {
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        put_le(file, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) & 0xffffu, 2);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace assetgen
