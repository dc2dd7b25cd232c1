/*
 * Keeps the earliest requested tick: a later request never postpones it, and negative seconds
 * count as zero.
 */
#include "platform/task/NextTick.h"

#include <algorithm>

#include "platform/core/Clock.h"

namespace eng {

void NextTick::Within(double seconds) { due = std::min(due, Clock::Time() + std::max(0.0, seconds)); }

}  // namespace eng
