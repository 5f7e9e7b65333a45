// A tone for the sound tests, written to the test's scratch folder.
#pragma once

#include "tests/support/scratch.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

namespace test_support {

// A mono tone at 44.1 kHz, one second unless told, as a 16-bit WAV.
inline std::string write_tone(const std::string& name, std::uint32_t frames = 44100) {
    const std::string path = test_support::scratch_path(name);
    const std::uint32_t bytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.05))));
    return path;
}

}  // namespace test_support
