#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "puzzle/PuzzleProgress.h"

// The kept game's record made from the puzzle's state, and the layout made from a
// record, on plain values.
namespace rules {

// The puzzle as the record needs it, one entry per piece in the scene's order.
struct PieceState {
    std::string name;
    eng::Vec3 at{0, 0, 0};  // where it rests (or is headed); a piece lifted from the tray: its slot
    eng::Vec3 home{0, 0, 0};
    bool heldOffTray = false;  // in the hand and out of the tray: it has no resting place yet
};
struct PuzzleState {
    std::string picture;
    int size = 0;
    float time = 0;
    float scroll = 0;
    float scrollLength = 0;
    float trayEdge = 0;
    std::vector<PieceState> pieces;
};

// The record of `state`. A piece in the hand goes where `stored` (the last record)
// had it, or loose where it is.
PuzzleProgress RecordOf(const PuzzleState& state, const std::optional<PuzzleProgress>& stored);

// Where each piece of a record goes, in the order home, loose, tray. Pieces home and
// loose are drawn at full size; a loose piece is kept clear of the tray's edge, which
// moves with the window's width.
struct PiecePlace {
    std::string name;
    eng::Vec3 position{0, 0, 0};
    bool fullSize = false;
};
struct Layout {
    std::vector<std::string> order;
    std::vector<PiecePlace> places;
    int home = 0;
};
Layout LayoutOf(const PuzzleProgress& record, const std::map<std::string, eng::Vec3>& homes, float trayEdge,
                float columnX);

}  // namespace rules
