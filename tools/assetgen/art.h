// The game's images, drawn from shapes on small pixel grids.
#pragma once

#include "tools/assetgen/canvas.h"

#include <string>
#include <vector>

namespace assetgen {

struct Picture {
    std::string key;
    Image image;
};

// Every image the generator draws, by key.
std::vector<Picture> make_pictures();
// Every picture on a checkerboard, in its tints and at its drawn sizes, with a mock play field.
Image make_preview(const std::vector<Picture>& pictures);

}  // namespace assetgen
