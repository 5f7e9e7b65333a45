#include "engine/sound.h"

// Placeholder bodies until the sound module lands.
namespace yox::sound {

bool _init() { return true; }
void _update() {}
void _shutdown() {}

}  // namespace yox::sound
