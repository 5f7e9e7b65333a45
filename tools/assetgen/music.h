// The title-to-game music: a stereo chiptune loop from a small pattern sequencer.
#pragma once

#include "tools/assetgen/synth.h"

namespace assetgen {

inline constexpr std::size_t MUSIC_STEP = 5000;  // samples per sixteenth: about 132 beats a minute

// Interleaved left/right; the last sample runs straight into the first.
Samples make_music();

}  // namespace assetgen
