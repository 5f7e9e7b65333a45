#include "engine/assets.h"

// Placeholder body until the registries land.
namespace yox::assets {

void clear_all() {}

}  // namespace yox::assets
