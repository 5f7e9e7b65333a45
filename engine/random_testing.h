// Test seam of yox::random: lets a test script the generator's 32-bit outputs so that code
// drawing random numbers runs deterministically. Only tests include this header; nothing in
// the shipped program calls it, so the shipped program can neither seed nor script the generator.
//
// Each real draw takes one output x and maps it to u = float(x) * 2^-32, taking the next
// output when u rounds to 1 (x >= 0xFFFFFF80); so x = u * 2^32 picks a u. Integer draws
// and the fair coin go through the standard uniform integer distribution.
#pragma once

#include <cstdint>
#include <functional>

namespace yox::random::testing {

// Every later draw takes its 32-bit outputs from source instead of the generator.
void set_source(std::function<std::uint32_t()> source);
// Back to the generator, which continues where it was.
void reset_source();

}  // namespace yox::random::testing
