// Random numbers from one generator, seeded once, non-deterministically, before main.
#pragma once

namespace yox::random {

// True when a uniform real in [0, 1) is below p: never for p <= 0, always for p >= 1.
bool chance(float p);
// A fair coin.
bool chance();

// Uniform in [low, high) with low and high the smaller and larger argument; equal bounds give that
// bound.
float between(float a, float b);
// between(0, x).
float random(float x);

// Uniform over the integers from the smaller to the larger argument, both included.
int between(int a, int b);
// between(0, x).
int random(int x);

}  // namespace yox::random
