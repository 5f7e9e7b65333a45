// Voices, buses, ducking and music over the mixer.
// Placeholder: only the hooks the core calls, until the sound module lands.
#pragma once

namespace yox::sound {

bool _init();
void _update();
void _shutdown();

}  // namespace yox::sound
