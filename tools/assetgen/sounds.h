// The game's sound effects, mono, each finished to the shared peak.
#pragma once

#include "tools/assetgen/synth.h"

#include <string>
#include <vector>

namespace assetgen {

struct Sound {
    std::string key;
    Samples samples;
};

std::vector<Sound> make_effects();

}  // namespace assetgen
