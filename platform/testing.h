// Seams for tests of the layer and of the code above it. Nothing in the shipped
// program calls these.
#pragma once

#include "platform/sdl.h"

namespace sdl3::testing {

// While frozen, SDL_GetTicksNS returns the given value instead of the clock.
void freeze_ticks_ns(Uint64 ns);
void unfreeze_ticks();

}  // namespace sdl3::testing
