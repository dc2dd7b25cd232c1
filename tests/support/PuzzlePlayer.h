#pragma once
#include "platform/scene/Handle.h"
#include "puzzle/GameScene.h"
#include "support/GameHarness.h"

// A scripted player that works the puzzle through pointer input only.
class PuzzlePlayer {
public:
    explicit PuzzlePlayer(GameHarness& harness) : h(harness) {}

    GameScene& Game() { return h.Logic<GameScene>(); }

    // True when a press at the piece's centre would pick that very piece.
    bool Pickable(const eng::Handle& piece);
    // A panel piece that can be picked now, or none.
    eng::Handle PickablePanelPiece();
    // Presses on the piece's centre, moves to the world point in `steps` frames, releases.
    void DragPieceTo(const eng::Handle& piece, const eng::Vec3& target, int steps = 10);
    // Holds the "ScrollUp" or "ScrollDown" control for some frames.
    void HoldScroll(const std::string& controlName, int frames);
    // Takes every piece from the panel to its home; `idle` seconds pass between pieces.
    // Returns false if it got stuck.
    bool Solve(float idle = 0);

private:
    GameHarness& h;
};
