/*
 * Turns a puzzle's state into a record that can be stored, and a record back into positions.
 * RecordOf sorts the pieces into home, loose and tray, and asks the last record about one in the
 * hand. LayoutOf sets them out again for the present tray edge and column, which may differ from
 * those at the time of saving.
 */
#include "puzzle/rules/KeptGame.h"

#include <algorithm>

#include "puzzle/rules/LooseDepth.h"
#include "puzzle/rules/Placement.h"
#include "puzzle/rules/Tray.h"

namespace rules {
namespace {

// A loose piece stays this far left of the tray's edge when a narrower window would put it under the tray.
constexpr float TRAY_CLEARANCE = 0.5f;
// Where a piece held since the last record goes when that record does not know it.
constexpr float HELD_LOOSE_Z = depth::LOOSE_FIRST;

// Looks in the stored home list, then in the loose one. A piece the record had in the tray is not
// looked for, so it ends up loose at its present x and y, like one the record lacks.
void KeepHeld(PuzzleProgress& record, const std::optional<PuzzleProgress>& stored, const PieceState& piece) {
    if (stored) {
        if (std::find(stored->home.begin(), stored->home.end(), piece.name) != stored->home.end()) {
            record.home.push_back(piece.name);
            return;
        }
        for (const auto& loose : stored->loose) {
            if (loose.name != piece.name) continue;
            record.loose.push_back(loose);
            return;
        }
    }
    record.loose.push_back({piece.name, {piece.at.x, piece.at.y, HELD_LOOSE_Z}});
}

}  // namespace

PuzzleProgress RecordOf(const PuzzleState& state, const std::optional<PuzzleProgress>& stored) {
    PuzzleProgress record;
    record.picture = state.picture;
    record.size = state.size;
    record.time = state.time;
    record.scroll = state.scroll;
    record.scrollLength = state.scrollLength;
    std::vector<eng::Vec3> trayPlaces;
    std::vector<std::string> trayNames;
    for (const PieceState& piece : state.pieces) {
        record.order.push_back(piece.name);
        // The hand comes first because a held piece has no resting place to judge by; the tray
        // comes before home, so anything right of the edge counts as tray.
        if (piece.heldOffTray) {
            KeepHeld(record, stored, piece);
        } else if (InTray(piece.at, state.trayEdge)) {
            trayPlaces.push_back(piece.at);
            trayNames.push_back(piece.name);
        } else if (AtHome(piece.at, piece.home)) {
            record.home.push_back(piece.name);
        } else {
            record.loose.push_back({piece.name, piece.at});
        }
    }
    // The indices refer to `trayPlaces`, so `trayNames` has to grow in step with it.
    for (size_t i : TrayOrder(trayPlaces, state.trayEdge)) record.tray.push_back({trayNames[i], trayPlaces[i].y});
    return record;
}

Layout LayoutOf(const PuzzleProgress& record, const std::map<std::string, eng::Vec3>& homes, float trayEdge,
                float columnX) {
    Layout layout;
    layout.order = record.order;
    // `at` throws for a name without a home, so the record must fit the board before it gets here.
    for (const std::string& name : record.home) layout.places.push_back({name, homes.at(name), true});
    for (const auto& loose : record.loose) {
        eng::Vec3 at = loose.position;
        // With the edge at 4, a stored x of 3.8 becomes 3.5, while 1.2 stays.
        at.x = std::min(at.x, trayEdge - TRAY_CLEARANCE);
        layout.places.push_back({loose.name, at, true});
    }
    for (const auto& slot : record.tray) layout.places.push_back({slot.name, {columnX, slot.y, depth::REST}, false});
    layout.home = static_cast<int>(record.home.size());
    return layout;
}

}  // namespace rules
