/*
 * Places grid cells and scrolled content by writing the anchors, pivots and local positions of
 * child rectangles. ScrollView limits its offset each time it applies it, so a caller may write
 * offset directly and then call Apply.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace eng {

int GridLayout::ColumnsFor(float width) const {
    // k ignores the gaps; the next line then takes k gaps off the width. For 1000 with cells of
    // 200 and gaps of 10, k is 5 and (1000 - 50) / 200 = 4.75 gives 4 columns. The minimum of 1
    // keeps Apply from dividing by zero.
    const int k = static_cast<int>(std::floor(width / cellSize.x));
    const int columns = static_cast<int>(std::floor((width - spacing.x * static_cast<float>(k)) / cellSize.x));
    return std::max(1, columns);
}

void GridLayout::Apply() {
    auto* rect = Owner().Get<RectTransform>();
    if (!rect) return;
    const Vec2 size = rect->Size();
    const int columns = ColumnsFor(size.x);
    // Centre the used width so the grid sits in the middle of its view.
    const float used = static_cast<float>(columns) * cellSize.x + static_cast<float>(columns - 1) * spacing.x;
    const float left = std::max(padding.x, (size.x - used) / 2);
    int index = 0;
    for (const auto& child : Owner().Children()) {
        auto* cell = child->Get<RectTransform>();
        // Skipped children do not advance index, so the cells after them close up.
        if (!cell || !child->ActiveSelf() || child->PendingDestroy()) continue;
        cell->anchorMin = cell->anchorMax = {0, 1};
        cell->pivot = {0.5f, 0.5f};
        cell->sizeDelta = cellSize;
        const int col = index % columns, row = index / columns;
        child->SetLocalPosition({left + cellSize.x * (static_cast<float>(col) + 0.5f) + spacing.x * static_cast<float>(col),
                                 -(padding.y + cellSize.y * (static_cast<float>(row) + 0.5f) + spacing.y * static_cast<float>(row)),
                                 0});
        ++index;
    }
}

namespace {

RectTransform* ContentRect(const SceneObject& view, const std::string& name) {
    SceneObject* content = view.FindChild(name);
    return content ? content->Get<RectTransform>() : nullptr;
}

}  // namespace

float ScrollView::MaxOffset() const {
    auto* content = ContentRect(Owner(), contentName);
    auto* view = Owner().Get<RectTransform>();
    if (!content || !view) return 0;
    // Content shorter than the view gives 0, which also keeps the bounds of std::clamp in order.
    return std::max(0.0f, content->Size().y - view->Size().y);
}

void ScrollView::ScrollBy(float amount) {
    offset = std::clamp(offset + amount, 0.0f, MaxOffset());
    Apply();
}

void ScrollView::Apply() {
    offset = std::clamp(offset, 0.0f, MaxOffset());
    SceneObject* content = Owner().FindChild(contentName);
    if (!content) return;
    // Content hangs from the view's top edge and moves up as the player scrolls down.
    if (auto* rect = content->Get<RectTransform>()) {
        rect->anchorMin = {0, 1};
        rect->anchorMax = {1, 1};
        rect->pivot = {0.5f, 1};
    }
    // Positive y is up, so a larger offset lifts the content.
    content->SetLocalPosition({0, offset, 0});
}

}  // namespace eng
