/*
 * Plays the puzzle by turning world positions into screen points and sending pointer input there
 * through the harness. Solve repeats one step: drag a reachable panel piece to its home, or scroll
 * when none can be reached. Nothing is remembered between calls; whether a piece is in the panel
 * is read each time from its x against the panel's left edge.
 */
#include "support/PuzzlePlayer.h"

#include "platform/app/Screen.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"

using namespace eng;

// The first thing the ray hits must be this piece, so one covered by a neighbour is refused, as is
// one off the screen.
bool PuzzlePlayer::Pickable(const Handle& piece) {
    if (!piece) return false;
    const Vec2 s = h.ScreenOf(piece->Position());
    if (s.x < 0 || s.y < 0 || s.x > Screen::Width() || s.y > Screen::Height()) return false;
    auto hit = Raycast(ScreenPointToRay(s));
    return hit && &hit->collider->Owner() == piece.Get();
}

Handle PuzzlePlayer::PickablePanelPiece() {
    GameScene& game = Game();
    for (const Handle& piece : game.Pieces())
        if (piece->Position().x > game.PanelLeftEdge() && Pickable(piece)) return piece;
    return Handle();
}

void PuzzlePlayer::DragPieceTo(const Handle& piece, const Vec3& target, int steps) {
    h.Drag(h.ScreenOf(piece->Position()), h.ScreenOf(target), steps);
}

void PuzzlePlayer::HoldScroll(const std::string& controlName, int frames) {
    const Vec2 control = h.ScreenOf(h.Object(controlName).Position());
    h.PointerDown(control);
    h.Step(frames);
    h.PointerUp(control);
    h.Step();
}

bool PuzzlePlayer::Solve(float idle) {
    // Each pass drags one piece or scrolls for ten frames; 1000 passes count as stuck.
    for (int guard = 0; guard < 1000; ++guard) {
        GameScene& game = Game();
        bool inPanel = false;
        for (const Handle& piece : game.Pieces()) inPanel = inPanel || piece->Position().x > game.PanelLeftEdge();
        if (!inPanel) return true;
        Handle piece = PickablePanelPiece();
        if (!piece) {
            // Pieces scrolled out above the view come back with the up control.
            bool above = false;
            for (const Handle& p : game.Pieces())
                above = above || (p->Position().x > game.PanelLeftEdge() && p->Position().y > game.CameraBounds().Top());
            HoldScroll(above ? "ScrollUp" : "ScrollDown", 10);
            continue;
        }
        DragPieceTo(piece, game.HomePositions().at(piece->Name()));
        h.StepSeconds(0.2f);  // the snap move ends
        if (idle > 0) h.StepSeconds(idle);
    }
    return false;
}
