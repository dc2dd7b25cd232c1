#pragma once
#include <cstdint>
#include <random>

namespace cutter {

// Seeded random numbers that come out the same with every standard library:
// std::mt19937's sequence is fixed by the standard, the distributions are not,
// so the uniform mapping is done here.
class Random {
  public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    double Unit();  // [0, 1)
    double Between(double lo, double hi);
    bool Coin();

  private:
    std::mt19937 engine_;
};

}  // namespace cutter
