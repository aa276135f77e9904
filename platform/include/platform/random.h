// The C library's pseudo-random numbers as the original platform's runtime
// gives them: one generator per process, seeded with Srand, answering 0 to
// kRandMax (0x7fff) from Rand with the runtime's linear congruential rule,
// so a seed gives the same series there and here.
//
// Tests that must know what a random choice picks put a source of their own
// in front of the generator (SetRandomSource); Srand then leaves their
// source alone.
#pragma once

#include <cstdint>
#include <functional>

namespace plat {

inline constexpr int kRandMax = 0x7fff;

void Srand(uint32_t seed);
// 0 to kRandMax.
int Rand();

// Test seam: while set, Rand answers what `source` returns (taken modulo
// kRandMax + 1); an empty function gives the generator back.
void SetRandomSource(std::function<int()> source);

}  // namespace plat
