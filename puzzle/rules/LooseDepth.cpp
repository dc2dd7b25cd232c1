/*
 * Hands out depths for loose pieces and packs the pile again when the band runs out.
 */
#include "puzzle/rules/LooseDepth.h"

#include <algorithm>
#include <numeric>

namespace depth {

// Half a step of slack at both ends absorbs float rounding, so -1.03 and -1.9 both count.
bool IsLoose(float z) { return z < REST - LOOSE_STEP / 2 && z > LOOSE_NEAREST - LOOSE_STEP / 2; }

namespace {

void Renumber(std::vector<float>& loose) {
    // Farthest first keeps the piles' order.
    std::vector<size_t> order(loose.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return loose[a] > loose[b]; });
    for (size_t rank = 0; rank < order.size(); ++rank)
        loose[order[rank]] = LOOSE_FIRST - static_cast<float>(rank) * LOOSE_STEP;
}

}  // namespace

float NextLoose(std::vector<float>& loose) {
    if (loose.empty()) return LOOSE_FIRST;
    float next = *std::min_element(loose.begin(), loose.end()) - LOOSE_STEP;
    if (next < LOOSE_NEAREST - LOOSE_STEP / 2) {
        Renumber(loose);
        // With three pieces renumbered to -1.03, -1.035 and -1.04, the new one gets -1.045.
        next = LOOSE_FIRST - static_cast<float>(loose.size()) * LOOSE_STEP;
    }
    return next;
}

}  // namespace depth
