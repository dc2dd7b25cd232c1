#pragma once
#include <string>

#include "platform/core/Types.h"
#include "platform/scene/Part.h"

namespace eng {

// Lays its children out in a grid, left to right and top to bottom, in child
// order. The number of columns follows the width the same way the menu works
// out the grid's height.
class GridLayout final : public Part {
public:
    Vec2 cellSize{200, 150};
    Vec2 spacing{10, 10};
    Vec2 padding{10, 10};  // left and top inset

    // Columns that fit a width: k = floor(W / w), columns = floor((W - sx * k) / w), at least 1.
    int ColumnsFor(float width) const;
    void Apply();
};

// A vertically scrolling viewport: its rectangle clips its child named
// `contentName`, which the player moves with the wheel or by dragging.
class ScrollView final : public Part {
public:
    float offset = 0;  // how far the content is scrolled down, in local units
    float wheelStep = 60;
    std::string contentName = "Content";

    float MaxOffset() const;
    void ScrollBy(float amount);
    void Apply();  // keeps the content at the offset, within its limits
};

}  // namespace eng
