// RIFF/WAVE encoding: 16-bit PCM at 44.1 kHz, samples in −1 … 1 (interleaved when stereo).
#pragma once

#include <string>
#include <vector>

namespace assetgen {

bool write_wav(const std::string& path, const std::vector<float>& samples, int channels);

}  // namespace assetgen
