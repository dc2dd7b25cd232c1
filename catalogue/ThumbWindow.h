#pragma once

// The rows of the thumbnail grid that hold pictures: the ones in the view and
// NEAR_ROWS more on each side. Rows further away keep only their placeholder and
// get their picture back from the cache when they come near again.
inline constexpr int NEAR_ROWS = 1;

struct RowWindow {
    int first = 0;
    int last = -1;  // inclusive; last < first: no row
    bool Contains(int row) const { return row >= first && row <= last; }
};

// Rows of `cellHeight` with `spacing` between them, the first `padding` below the
// content's top; the view shows `viewHeight` from `offset` down.
RowWindow NearRows(float offset, float viewHeight, float cellHeight, float spacing, float padding);
