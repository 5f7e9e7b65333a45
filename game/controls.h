// The game's control bindings: which keys, buttons and gamepad controls drive each action.
#pragma once

namespace controls {

// Replaces every action with the game's nine.
void bind();

}  // namespace controls
