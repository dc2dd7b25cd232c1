#include "catalogue/ThumbWindow.h"

#include <algorithm>
#include <cmath>

RowWindow NearRows(float offset, float viewHeight, float cellHeight, float spacing, float padding) {
    const float pitch = cellHeight + spacing;
    if (!(pitch > 0) || !(viewHeight >= 0)) return {};
    // A row is in view when any of its height is: from its top to its bottom edge.
    const int first = static_cast<int>(std::floor((offset - padding - cellHeight) / pitch)) + 1;
    const int last = static_cast<int>(std::floor((offset + viewHeight - padding) / pitch));
    return {std::max(0, first - NEAR_ROWS), last + NEAR_ROWS};
}
