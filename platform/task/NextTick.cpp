/*
 * Lowers the shared due time to the earliest request, counting negative delays as zero.
 */
#include "platform/task/NextTick.h"

#include <algorithm>

#include "platform/core/Clock.h"

namespace eng {

void NextTick::Within(double seconds) {
    double& due = EngineContext::Current().nextTickDue;
    due = std::min(due, Clock::Time() + std::max(0.0, seconds));
}

}  // namespace eng
