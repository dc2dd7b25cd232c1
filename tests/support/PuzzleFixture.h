#pragma once
#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "puzzle/GameScene.h"
#include "support/GameHarness.h"
#include "support/PuzzlePlayer.h"

// A started puzzle scene with a cached picture, ready for pointer input.
class PuzzleFixture : public ::testing::Test {
protected:
    explicit PuzzleFixture(int pieces = 12) : player(h) {
        h.CachePicture(pieces);
        h.Load("GameScene");
        h.Step();
    }
    GameScene& Game() { return h.Logic<GameScene>(); }
    eng::Vec3 Home(const eng::Handle& piece) { return Game().HomePositions().at(piece->Name()); }

    // Picks a panel piece and holds it, lifted, without moving it.
    eng::Handle Grab() {
        eng::Handle piece = player.PickablePanelPiece();
        h.PointerDown(h.ScreenOf(piece->Position()));
        h.Step();
        return piece;
    }
    // Takes a panel piece out and drops it loose at a board point.
    eng::Handle TakeOutTo(const eng::Vec3& target) {
        eng::Handle piece = player.PickablePanelPiece();
        player.DragPieceTo(piece, target);
        h.StepSeconds(0.3f);
        return piece;
    }
    // Places the held piece exactly and releases without moving the pointer.
    void ReleaseAt(const eng::Handle& piece, const eng::Vec3& where) {
        piece->SetPosition(where);
        h.PointerUp(h.ScreenOf(piece->Position()));
        h.Step();
    }

    GameHarness h;
    PuzzlePlayer player;
};
