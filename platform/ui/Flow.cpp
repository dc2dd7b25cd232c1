/*
 * Splits a line of controls into rows by a greedy fill, then bisects the width limit to even the
 * rows out. FlowRows repeats the same greedy pass with different limits, and RowWidths measures
 * the rows it returned.
 */
#include "platform/ui/Flow.h"

#include <algorithm>

namespace eng {
namespace {

// Greedy: each control on the current row while it fits, else on a new one.
std::vector<int> Greedy(const std::vector<float>& widths, const std::vector<float>& gaps, float maxWidth) {
    std::vector<int> rows(widths.size(), 0);
    int row = 0;
    float used = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        const float gap = i > 0 ? gaps[i - 1] : 0;
        // The used > 0 test keeps an overwide control from leaving an empty row before it.
        if (used > 0 && used + gap + widths[i] > maxWidth) {
            ++row;
            used = 0;
        }
        used += (used > 0 ? gap : 0) + widths[i];
        rows[i] = row;
    }
    return rows;
}

int RowCount(const std::vector<int>& rows) { return rows.empty() ? 0 : rows.back() + 1; }

}  // namespace

std::vector<int> FlowRows(const std::vector<float>& widths, const std::vector<float>& gapsAfter, float maxWidth) {
    std::vector<float> gaps = gapsAfter;
    // Missing gaps count as zero, so Greedy can read gaps[i - 1] for each control.
    gaps.resize(widths.size(), 0);
    const std::vector<int> fewest = Greedy(widths, gaps, maxWidth);
    if (RowCount(fewest) <= 1) return fewest;
    // The narrowest width that still needs no more rows evens them out.
    float lo = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end()), hi = maxWidth;
    if (lo >= hi) return fewest;
    // hi stays a limit that needs no extra row, so the last pass uses it. Four widths of 100
    // without gaps under 300 fill as 3 + 1; hi drops to 200 and gives 2 + 2.
    for (int i = 0; i < 30; ++i) {
        const float mid = (lo + hi) / 2;
        if (RowCount(Greedy(widths, gaps, mid)) <= RowCount(fewest)) hi = mid;
        else lo = mid;
    }
    return Greedy(widths, gaps, hi);
}

std::vector<float> RowWidths(const std::vector<float>& widths, const std::vector<float>& gapsAfter,
                             const std::vector<int>& rows) {
    std::vector<float> out(rows.empty() ? 0 : static_cast<size_t>(rows.back() + 1), 0);
    for (size_t i = 0; i < widths.size() && i < rows.size(); ++i) {
        const size_t r = static_cast<size_t>(rows[i]);
        const bool first = i == 0 || rows[i - 1] != rows[i];
        out[r] += (first ? 0 : (i - 1 < gapsAfter.size() ? gapsAfter[i - 1] : 0)) + widths[i];
    }
    return out;
}

}  // namespace eng
