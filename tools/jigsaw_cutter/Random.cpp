#include "Random.h"

namespace cutter {

double Random::Unit() {
    // 53 random bits from two draws, as a double in [0, 1).
    const uint64_t high = engine_() >> 5;
    const uint64_t low = engine_() >> 6;
    return static_cast<double>((high << 26) | low) * (1.0 / 9007199254740992.0);
}

double Random::Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }

bool Random::Coin() { return (engine_() & 0x80000000u) != 0; }

}  // namespace cutter
