// PNG encoding of a canvas: 8-bit RGBA, straight alpha, no ancillary chunks.
#pragma once

#include "tools/assetgen/canvas.h"

#include <string>

namespace assetgen {

bool write_png(const std::string& path, const Image& img);

}  // namespace assetgen
