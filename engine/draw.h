// Drawing primitives and cached text.
// Placeholder: only what the display calls, until the drawing module lands.
#pragma once

namespace yox::draw {

void clear_text_cache();

}  // namespace yox::draw
