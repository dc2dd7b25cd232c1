#pragma once
#include <algorithm>
#include <cmath>

#include "platform/core/Types.h"

namespace eng {

// A rectangle of whole pixels (on the screen or in an offscreen picture: origin bottom-left, y up).
struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    bool operator==(const PixelBox&) const = default;
};

// The pixels a clip rectangle keeps: its edges rounded to the nearest pixel edge.
inline PixelBox RoundedPixels(const Rect& r) {
    const auto round = [](float v) { return static_cast<int>(std::floor(v + 0.5f)); };
    const int left = round(r.x), right = round(r.x + r.w), bottom = round(r.y), top = round(r.y + r.h);
    return {left, bottom, right - left, top - bottom};
}

inline PixelBox Intersection(const PixelBox& a, const PixelBox& b) {
    const int left = std::max(a.x, b.x), right = std::min(a.x + a.w, b.x + b.w);
    const int bottom = std::max(a.y, b.y), top = std::min(a.y + a.h, b.y + b.h);
    if (right <= left || top <= bottom) return {};
    return {left, bottom, right - left, top - bottom};
}

}  // namespace eng
