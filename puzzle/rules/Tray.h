#pragma once
#include <cstddef>
#include <vector>

#include "platform/core/Types.h"

// The tray (the side panel's column of pieces) on plain positions: which pieces it
// holds, its order, its slots, how far it scrolls, and which pieces move when one
// is taken out or brought back. A piece is in the tray while its x lies right of
// the tray's left edge; its place in the order is its height.
namespace rules {

constexpr float SCROLL_STEP = 0.1f;       // per frame tick while an arrow is held
constexpr float DROP_TOLERANCE = 0.15f;   // of a pitch, above the drop point, when a gap opens
constexpr float SLOT_GAP = 0.1f;          // between two pieces of the column
// How long the column's slides take: closing the gap a piece leaves, opening one for a piece.
constexpr float CLOSE_GAP_DURATION = 0.15f;
constexpr float OPEN_GAP_DURATION = 0.2f;

struct TrayPiece {
    eng::Vec3 position{0, 0, 0};
    float scale = 1;    // its local x scale: below 1 while shrunk to the tray's size
    bool held = false;  // the piece in the player's hand
};

bool InTray(eng::Vec3 position, float edge);

// The column's pitch, for pieces `tallest` high at board size shrunk to `trayScale`.
float SlotPitch(float tallest, float trayScale);
// Slot `index` (0 at the top) of a column at `columnX` under a view whose top is `viewTop`.
eng::Vec3 SlotPosition(float columnX, float viewTop, float pitch, int index);
// The largest scroll offset of a column of `count` pieces in a view `viewHeight` high:
// negative when the whole column fits.
float ScrollLength(float pitch, int count, float viewHeight);

// How far the column scrolls this tick (subtracted from the offset and from every tray
// piece's y) for a wheel turn and an arrow held (+SCROLL_STEP up, -SCROLL_STEP down),
// from the offset `offset` of at most about `length`; 0 when it does not. The limits are
// tested before the step, so the column passes one by at most a step; an arrow held
// lifts the wheel's own limits.
float ScrollStep(float wheel, float arrow, float offset, float length);

// The tray's pieces, top to bottom (pieces of equal height in the order given).
std::vector<size_t> TrayOrder(const std::vector<eng::Vec3>& positions, float edge);

// A piece taken out of its slot at height `slotY`: the shrunk tray pieces below it,
// which move up one pitch to close the gap.
std::vector<size_t> CloseGap(const std::vector<TrayPiece>& pieces, float edge, float slotY);

// A piece brought back at `drop`: the slot it takes, and the tray pieces that move down
// one pitch to open it (those at or below the drop point, with a tolerance above).
// The slot is that of the nearest of them; else one pitch under the nearest piece
// above; else `emptySlot`.
struct Opening {
    eng::Vec3 slot{0, 0, 0};
    std::vector<size_t> moveDown;
};
Opening OpenGap(const std::vector<TrayPiece>& pieces, float edge, eng::Vec3 drop, float pitch, eng::Vec3 emptySlot);

}  // namespace rules
