// The game's sound effects, mono, each finished to the shared peak.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/synth.h"

namespace assetgen {

struct Sound {
    std::string key;
    Samples samples;
};

std::vector<Sound> make_effects();

}  // namespace assetgen
