// The game's control bindings: which keys, mouse buttons and controller inputs drive each action.
#pragma once

namespace controls {

// Replaces every action with the game's nine.
void bind();

}  // namespace controls
