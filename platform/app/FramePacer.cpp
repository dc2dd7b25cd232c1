/*
 * Computes the next frame's due time and returns what is left; input drops untilDue but keeps the
 * minimum interval.
 */
#include "platform/app/FramePacer.h"

#include <algorithm>

namespace eng {

double FramePacer::WaitBefore(double now, double lastFrameStart, double untilDue, bool inputCame) const {
    const double earliest = lastFrameStart + minimumInterval;
    const double due = inputCame ? earliest : std::max(earliest, lastFrameStart + untilDue);
    return std::max(0.0, due - now);
}

}  // namespace eng
