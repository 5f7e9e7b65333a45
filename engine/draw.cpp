#include "engine/draw.h"

// Placeholder body until the drawing module lands.
namespace yox::draw {

void clear_text_cache() {}

}  // namespace yox::draw
