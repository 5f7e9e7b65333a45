// String-keyed registries of textures, fonts, samples and music.
// Placeholder: only what the core calls, until the registries land.
#pragma once

namespace yox::assets {

void clear_all();

}  // namespace yox::assets
