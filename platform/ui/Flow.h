#pragma once
#include <vector>

namespace eng {

// Controls laid out in rows, in their order: as few rows as the width allows, and the rows as
// even as can be (no lone control on a row of its own when two rows of three would do).
// `widths` and `gapsAfter` are per control; returns each control's row.
std::vector<int> FlowRows(const std::vector<float>& widths, const std::vector<float>& gapsAfter, float maxWidth);

// The width of each row for such a layout.
std::vector<float> RowWidths(const std::vector<float>& widths, const std::vector<float>& gapsAfter,
                             const std::vector<int>& rows);

}  // namespace eng
