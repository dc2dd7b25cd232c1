// Picking, dragging, dropping and snapping pieces.
#include <gtest/gtest.h>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "puzzle/rules/LooseDepth.h"
#include "support/PuzzleFixture.h"

using namespace eng;

namespace {

// Moves pieces with raw pointer events and checks where they come to rest: snapped home, loose on
// the board or back in a tray slot. Depth carries the stacking order, smaller z being nearer the
// viewer, and a held piece is in front of everything. Crossing the panel's edge changes the scroll
// length at once, while the piece's scale and its neighbours' positions slide over the following
// frames, which is why tests step time between the two kinds of check. TakeOutTo first parks a
// piece on the board when a test needs one outside the tray.
class Drag : public PuzzleFixture {};

// The offset is in world units along x from the piece's home.
struct SnapCase {
    float offset;
    bool snaps;
};

class Snap : public PuzzleFixture, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(Snap, SnapsOnlyStrictlyWithinTheSnapDistance) {
    const SnapCase c = GetParam();
    Handle piece = TakeOutTo({-6, -3, 0});
    const Vec3 home = Home(piece);
    h.PointerDown(h.ScreenOf(piece->Position()));
    h.Step();
    ReleaseAt(piece, {home.x + c.offset, home.y, -5});
    h.StepSeconds(0.4f);
    EXPECT_EQ(SamePosition(piece->Position(), home), c.snaps);
    if (!c.snaps) {
        // A drop that does not snap stays exactly where it was released; it is not pulled part of
        // the way.
        EXPECT_FLOAT_EQ(piece->Position().x, home.x + c.offset);
    }
}

// 0.69 and 0.7 sit on either side of the limit: the comparison is strict, so 0.7 itself stays
// loose.
INSTANTIATE_TEST_SUITE_P(Distances, Snap, ::testing::Values(SnapCase{0.69f, true}, SnapCase{0.7f, false}, SnapCase{0, true}));

TEST_F(Drag, PickLiftsThePieceAndDragKeepsThePointerOffset) {
    Handle piece = player.PickablePanelPiece();
    // Grabbed a few pixels off centre on purpose: a piece that jumped to centre itself under the
    // pointer would move by more or less than the pointer's 200 and 50.
    const Vec2 grab = h.ScreenOf(piece->Position()) + Vec2(3, -4);
    h.PointerDown(grab);
    h.Step();
    EXPECT_FLOAT_EQ(piece->Position().z, -5);
    EXPECT_TRUE(piece->Get<MeshRenderer>()->shadow);
    const Vec2 before = h.ScreenOf(piece->Position());
    h.PointerMove(grab + Vec2(-200, -50));
    h.Step();
    const Vec2 after = h.ScreenOf(piece->Position());
    EXPECT_NEAR(after.x - before.x, -200, 0.01f);
    EXPECT_NEAR(after.y - before.y, -50, 0.01f);
}

TEST_F(Drag, LooseDropsLieInFrontOfWhatIsUnderThemAndOfEveryEarlierDrop) {
    // On the empty board.
    Handle first = TakeOutTo({-6, -3, 0});
    EXPECT_FLOAT_EQ(first->Position().z, depth::LOOSE_FIRST);
    // On a loose piece: one step nearer.
    Handle second = TakeOutTo({-6, -3, 0});
    EXPECT_FLOAT_EQ(second->Position().z, depth::LOOSE_FIRST - depth::LOOSE_STEP);
    // On a piece at home, and in front of every earlier loose piece.
    Handle homed = player.PickablePanelPiece();
    player.DragPieceTo(homed, Home(homed));
    h.StepSeconds(0.3f);
    ASSERT_TRUE(SamePosition(homed->Position(), Home(homed)));
    // A piece at home uses up no loose step, so this third loose drop is two steps in front of the
    // first.
    Handle third = TakeOutTo(Home(homed) + Vec3(0.2f, 0.1f, 0));
    EXPECT_FLOAT_EQ(third->Position().z, depth::LOOSE_FIRST - 2 * depth::LOOSE_STEP);
}

// Every drop on one spot lifts the pile; far more drops than the band has steps
// renumber it, and the piece in the hand stays in front of the pile throughout.
TEST_F(Drag, TheHeldPieceStaysInFrontOfAPileOfAnyHeight) {
    const Vec3 spot{-6, -3, 0};
    std::vector<Handle> pile;  // bottom first
    for (int i = 0; i < 6; ++i) pile.push_back(TakeOutTo(spot));
    const Vec2 at = h.ScreenOf(spot);
    // Each round lifts and drops the same top piece, so with the six that built the pile there are
    // 256 drops on one spot.
    for (int round = 0; round < 250; ++round) {
        h.PointerDown(at);
        h.Step();
        const Handle held = Game().CurrentPiece();
        ASSERT_TRUE(held);
        ASSERT_EQ(held, pile.back()) << "the press picks the top of the pile";
        // Checked against every other piece, in the tray and on the board, not just the pile.
        for (const Handle& piece : Game().Pieces()) {
            if (piece == held) continue;
            ASSERT_LT(held->Position().z, piece->Position().z) << "round " << round;
        }
        h.PointerUp(at);
        h.Step();
        // Writing i + 1 < size avoids subtracting from an unsigned size; six pieces give five
        // neighbouring pairs.
        for (size_t i = 0; i + 1 < pile.size(); ++i)
            ASSERT_GT(pile[i]->Position().z, pile[i + 1]->Position().z) << "the pile keeps its order, round " << round;
        for (const Handle& piece : pile) ASSERT_TRUE(depth::IsLoose(piece->Position().z)) << "round " << round;
    }
}

TEST_F(Drag, PieceReleasedInsideThePanelSlidesBackToItsSlot) {
    Handle piece = player.PickablePanelPiece();
    const Vec3 slot = piece->Position();
    const Vec2 at = h.ScreenOf(slot);
    // A short move that stays inside the panel, so the release sends the piece back instead of
    // leaving it on the board.
    h.Drag(at, at + Vec2(-10, 20), 4);
    EXPECT_FALSE(SamePosition(piece->Position(), slot));
    h.StepSeconds(0.25f);
    EXPECT_TRUE(SamePosition(piece->Position(), slot));
    EXPECT_FLOAT_EQ(piece->LocalScale().x, Game().PanelMinScale());
}

TEST_F(Drag, PieceCannotBeDraggedRightOfThePanelMiddle) {
    Handle piece = Grab();
    // Far enough to the right to pass the panel's middle, where the piece's x must stop although
    // the pointer goes on.
    h.PointerMove(h.ScreenOf(piece->Position()) + Vec2(300, 0));
    h.Step();
    EXPECT_FLOAT_EQ(piece->Position().x, h.Object("Panel").Position().x);
}

TEST_F(Drag, LeavingThePanelGrowsThePieceAndClosesTheGap) {
    GameScene& game = Game();
    // One tray slot is as tall as the tallest piece, so taking a piece out shortens the scroll by
    // this much and raises each piece below it by the same amount.
    const float pitch = game.MaxPieceHeight();
    const float lengthBefore = game.ScrollLength();
    Handle piece = Grab();
    const Vec3 slot = game.HomePositions().count(piece->Name()) ? piece->Position() : Vec3(0);
    // The heights are noted before the move, since these pieces begin to slide once the gap opens.
    std::vector<std::pair<Handle, float>> below;
    for (const Handle& other : game.Pieces())
        if (other != piece && other->Position().y < slot.y) below.emplace_back(other, other->Position().y);
    h.PointerMove(h.ScreenOf({0, 0, 0}));
    h.Step();
    EXPECT_FALSE(game.FromPanel());
    EXPECT_NEAR(game.ScrollLength(), lengthBefore - pitch, 1e-4f);
    h.StepSeconds(0.2f);
    EXPECT_FLOAT_EQ(piece->LocalScale().x, 1.0f);
    for (const auto& [other, y] : below) EXPECT_NEAR(other->Position().y, y + pitch, 1e-4f);
}

TEST_F(Drag, EnteringThePanelEndsTheDragAndSlidesThePieceIntoTheOpenedSlot) {
    GameScene& game = Game();
    Handle piece = TakeOutTo({-5, 0, 0});
    const float lengthBefore = game.ScrollLength();
    // Pick it on the board and push it over the panel edge, at the height of the third slot.
    Handle third = game.Pieces()[0] == piece ? game.Pieces()[3] : game.Pieces()[2];
    const Vec3 target{game.PanelLeftEdge() + 0.3f, third->Position().y, 0};
    h.PointerDown(h.ScreenOf(piece->Position()));
    h.Step();
    // Ten equal steps, each worked out from where the piece is now: first 1/10 of the way, then
    // 1/9 of the remaining 9/10, again a tenth, and at last all that is left.
    for (int i = 1; i <= 10; ++i) {
        h.PointerMove(h.ScreenOf(piece->Position() + (target - piece->Position()) * (1.0f / (11 - i))));
        h.Step();
        // Once the drag has ended the piece slides on its own, so there is nothing left to steer.
        if (!game.CurrentPiece()) break;
    }
    EXPECT_FALSE(game.CurrentPiece()) << "the drag ends at the panel edge";
    EXPECT_NEAR(game.ScrollLength(), lengthBefore + game.MaxPieceHeight(), 1e-4f);
    h.StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(piece->LocalScale().x, game.PanelMinScale());
    EXPECT_NEAR(piece->Position().x, game.PanelColumnX(), 1e-3f);
    // Released later, the held pointer changes nothing.
    h.PointerUp(h.ScreenOf(target));
    h.Step();
    EXPECT_NEAR(piece->Position().x, game.PanelColumnX(), 1e-3f);
}

TEST_F(Drag, PickingAPieceAtHomeAgainWorksAndTheCountChangesAtTheNextSnap) {
    Handle piece = player.PickablePanelPiece();
    player.DragPieceTo(piece, Home(piece));
    h.StepSeconds(0.4f);
    EXPECT_EQ(Game().PiecesCollected(), 1);
    player.DragPieceTo(piece, {-6, -3, 0});
    h.StepSeconds(0.4f);
    // The count is taken at a snap, so it still reads 1 here with no piece at home. The next snap
    // counts afresh and finds one piece, not two.
    EXPECT_EQ(Game().PiecesCollected(), 1) << "no snap, no count";
    Handle other = player.PickablePanelPiece();
    player.DragPieceTo(other, Home(other));
    h.StepSeconds(0.4f);
    EXPECT_EQ(Game().PiecesCollected(), 1) << "the moved piece is no longer home";
}

TEST_F(Drag, BackKeyLoadsTheMenuEvenWhilePaused) {
    // Pausing blocks the pieces but must not block the way out.
    Game().Pause();
    h.Back();
    h.Step();
    EXPECT_EQ(h.World().SceneName(), "MainScene");
}

}  // namespace
