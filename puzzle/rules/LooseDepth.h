#pragma once
#include <vector>

// Depths of the puzzle's layers (smaller is nearer). Pieces lying loose on the board
// stack inside a band between the pieces at rest and the scroll controls, so the
// piece in the player's hand, in front of both, is never covered by a pile.
namespace depth {

constexpr float REST = -1.0f;           // pieces at home and in the tray
constexpr float LOOSE_FIRST = -1.03f;   // the first loose piece
constexpr float LOOSE_STEP = 0.005f;    // each later one this much nearer
constexpr float LOOSE_NEAREST = -1.9f;  // the band's near end; the scroll controls are at -2
constexpr float HELD = -5.0f;           // the piece being dragged

// Whether a depth lies in the loose band.
bool IsLoose(float z);

// The depth of a new loose drop, one step nearer than the nearest of `loose` (the
// depths of the pieces lying loose), or the band's first depth when there are none.
// When that would leave the band, `loose` is renumbered first: the same order, one
// step apart from the band's far end.
float NextLoose(std::vector<float>& loose);

}  // namespace depth
