// Start-up, the per-step event pump, the exit flag and shut-down.
#pragma once

namespace yox::core {}
