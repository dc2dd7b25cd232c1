#pragma once

namespace eng {

// A uniformly random integer in [a, b), from a generator seeded from the system's random source.
int RandomRange(int a, int b);
// Tests fix the sequence.
void SeedRandom(unsigned seed);

}  // namespace eng
