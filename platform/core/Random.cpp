#include "platform/core/Random.h"

#include <random>

#include "platform/core/EngineContext.h"

namespace eng {
namespace {

struct RandomState {
    std::mt19937 gen{std::random_device{}()};
};

// Each game draws from its own: a seeded game (a test) is not shifted by another one.
std::mt19937& Generator() { return EngineContext::Current().Own<RandomState>().gen; }

}  // namespace

int RandomRange(int a, int b) {
    if (b - a <= 1) return a;
    // Rejection sampling keeps every value equally likely.
    const unsigned span = static_cast<unsigned>(b - a);
    // A multiple of span: for span 6 it is 4294967292, so each remainder comes from equally many
    // accepted draws.
    const unsigned limit = static_cast<unsigned>(std::mt19937::max()) - static_cast<unsigned>(std::mt19937::max()) % span;
    unsigned v;
    do {
        v = static_cast<unsigned>(Generator()());
    } while (v >= limit);
    return a + static_cast<int>(v % span);
}

void SeedRandom(unsigned seed) { Generator().seed(seed); }

}  // namespace eng
