/*
 * Out-of-line body of the unregistered-scene report the scene header declares.
 */
#include "engine/scene.h"

#include <iostream>

namespace yox::scene::detail {

void report_unregistered_scene() {
    std::cerr << "yox: set_next_scene() with an unregistered scene id\n";
}

}  // namespace yox::scene::detail
