// Scrolling the panel's column and re-flowing it when pieces leave or return.
#include <gtest/gtest.h>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "support/PuzzleFixture.h"

using namespace eng;

namespace {

class Scroll : public PuzzleFixture {
protected:
    Vec2 Control(const std::string& name) { return h.ScreenOf(h.Object(name).Position()); }
    Vec2 OverPanel() { return h.ScreenOf({Game().PanelColumnX(), 0, 0}); }
    float FirstY() { return Game().Pieces().front()->Position().y; }
    void Hold(const std::string& control, int frames) {
        h.PointerDown(Control(control));
        h.Step(frames);
    }
    void Release(const std::string& control) {
        h.PointerUp(Control(control));
        h.Step();
    }
};

TEST_F(Scroll, ScrollUpAtTheTopMovesTheColumnOnceAndNoFurther) {
    const float y0 = FirstY();
    Hold("ScrollUp", 20);
    EXPECT_NEAR(Game().CurrentScrollPosition(), -0.1f, 1e-5f);
    EXPECT_NEAR(FirstY(), y0 - 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(h.Object("ScrollUp").Get<MeshRenderer>()->material.color.a, 0.4f);
    Release("ScrollUp");
    EXPECT_FLOAT_EQ(h.Object("ScrollUp").Get<MeshRenderer>()->material.color.a, 0.7f);
}

TEST_F(Scroll, ScrollDownStopsAtMostOneStepPastTheEnd) {
    const float length = Game().ScrollLength();
    ASSERT_GT(length, 0);
    Hold("ScrollDown", 200);
    const float pos = Game().CurrentScrollPosition();
    EXPECT_GT(pos, length);
    EXPECT_LE(pos, length + 0.1f + 1e-4f);
    const float y = FirstY();
    h.Step(10);
    EXPECT_FLOAT_EQ(FirstY(), y);
    Release("ScrollDown");
}

TEST_F(Scroll, WheelMovesTheColumnByItsAxisOnlyOverThePanel) {
    struct Case {
        float x;  // pointer world x
        float wheel;
        float expectedPosition;
    };
    // First scroll down by the wheel, then a forward turn, then nothing left of the panel.
    const float y0 = FirstY();
    h.PointerMove(OverPanel());
    h.Wheel(-0.5f);
    h.Step();
    EXPECT_NEAR(Game().CurrentScrollPosition(), 0.5f, 1e-5f);
    EXPECT_NEAR(FirstY(), y0 + 0.5f, 1e-5f);
    h.Wheel(0.25f);
    h.Step();
    EXPECT_NEAR(Game().CurrentScrollPosition(), 0.25f, 1e-5f);
    h.PointerMove(h.ScreenOf({0, 0, 0}));
    h.Wheel(-1.0f);
    h.Step();
    EXPECT_NEAR(Game().CurrentScrollPosition(), 0.25f, 1e-5f);
    // A forward turn at the top end passes it by at most one turn.
    h.PointerMove(OverPanel());
    h.Wheel(1.0f);
    h.Step();
    h.Wheel(1.0f);
    h.Step();
    EXPECT_NEAR(Game().CurrentScrollPosition(), -0.75f, 1e-5f);
}

// Fast wheel turns while the column still closes the gap a piece left: every turn
// scrolls every piece, and the column stays evenly spaced.
TEST_F(Scroll, EveryWheelTurnCountsWhileTheColumnSlides) {
    GameScene& game = Game();
    const float pitch = game.MaxPieceHeight();
    Handle taken = player.PickablePanelPiece();
    const float takenY = taken->Position().y;
    std::vector<std::pair<Handle, float>> column;
    for (const Handle& piece : game.Pieces())
        if (piece != taken) column.emplace_back(piece, piece->Position().y);
    h.PointerDown(h.ScreenOf(taken->Position()));
    h.Step();
    h.PointerMove(h.ScreenOf({-5, -2, 0}));
    h.Step();  // out of the tray: the pieces below it start to close the gap
    h.PointerUp(h.ScreenOf({-5, -2, 0}));
    h.Step();
    h.PointerMove(OverPanel());
    for (int turn = 0; turn < 5; ++turn) {
        h.Wheel(-0.3f);
        h.Step();
    }
    h.StepSeconds(0.3f);
    EXPECT_NEAR(game.CurrentScrollPosition(), 1.5f, 1e-4f);
    for (const auto& [piece, y] : column)
        EXPECT_NEAR(piece->Position().y, y + 1.5f + (y < takenY ? pitch : 0.0f), 1e-4f) << piece->Name();
}

TEST_F(Scroll, HeldControlAndWheelAddUpAndTheWheelLimitDoesNotApply) {
    h.PointerDown(Control("ScrollDown"));
    h.Wheel(1.0f);  // forward at the top would be refused on its own
    h.Step();
    EXPECT_NEAR(Game().CurrentScrollPosition(), -1.0f + 0.1f, 1e-5f);
    Release("ScrollDown");
}

TEST_F(Scroll, AColumnThatFitsTheViewDoesNotScrollDown) {
    while (Game().ScrollLength() >= 0) TakeOutTo({-6, -3.5f, 0});
    Hold("ScrollDown", 5);
    EXPECT_FLOAT_EQ(Game().CurrentScrollPosition(), 0);
    Release("ScrollDown");
    h.PointerMove(OverPanel());
    h.Wheel(-1);
    h.Step();
    EXPECT_FLOAT_EQ(Game().CurrentScrollPosition(), 0);
}

TEST_F(Scroll, ScrollingPausesWhileAPieceIsDragged) {
    Grab();
    h.Wheel(-1);
    h.Step();
    EXPECT_FLOAT_EQ(Game().CurrentScrollPosition(), 0);
}

// Where a piece brought back into the panel goes.
class Reflow : public PuzzleFixture {
protected:
    // Every piece but the first `keep` off the panel, the kept ones in their slots.
    std::vector<Handle> KeepInPanel(size_t keep) {
        std::vector<Handle> kept;
        for (const Handle& piece : Game().Pieces()) {
            if (kept.size() < keep) {
                kept.push_back(piece);
            } else {
                piece->SetPosition({-6, -4, -1.03f});
            }
        }
        return kept;
    }
    float Pitch() { return Game().MaxPieceHeight(); }
};

TEST_F(Reflow, AboveTheTopPieceTakesItsSlotAndEveryPieceMovesDown) {
    auto kept = KeepInPanel(4);
    const Vec3 top = kept[0]->Position();
    const float before = Game().ScrollLength();
    const Vec3 slot = Game().MovePiecesDown({Game().PanelColumnX(), top.y + 0.5f * Pitch(), -5});
    EXPECT_TRUE(SamePosition(slot, top));
    EXPECT_NEAR(Game().ScrollLength(), before + Pitch(), 1e-5f);
    std::vector<float> ys;
    for (auto& k : kept) ys.push_back(k->Position().y);
    h.StepSeconds(0.3f);
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_NEAR(kept[i]->Position().y, ys[i] - Pitch(), 1e-4f);
}

TEST_F(Reflow, BetweenPiecesTakesTheNearestSlotAtOrBelowWithTolerance) {
    auto kept = KeepInPanel(4);
    const Vec3 second = kept[1]->Position();
    // Slightly above the second piece (within 0.15 pitch): still its slot.
    const Vec3 slot = Game().MovePiecesDown({Game().PanelColumnX(), second.y + 0.1f * Pitch(), -5});
    EXPECT_TRUE(SamePosition(slot, second));
    h.StepSeconds(0.3f);
    EXPECT_TRUE(SamePosition(kept[0]->Position(), Vec3(kept[0]->Position().x, kept[0]->Position().y, -1)));
    EXPECT_NEAR(kept[1]->Position().y, second.y - Pitch(), 1e-4f);
}

TEST_F(Reflow, BelowTheLastPieceGetsTheSlotUnderItAndNothingMoves) {
    auto kept = KeepInPanel(3);
    const Vec3 last = kept[2]->Position();
    const Vec3 slot = Game().MovePiecesDown({Game().PanelColumnX(), last.y - 2 * Pitch(), -5});
    EXPECT_NEAR(slot.y, last.y - Pitch(), 1e-5f);
    h.StepSeconds(0.3f);
    EXPECT_TRUE(SamePosition(kept[2]->Position(), last));
}

TEST_F(Reflow, AnEmptyPanelGivesTheSlotHalfAPitchBelowTheTop) {
    KeepInPanel(0);
    const Vec3 slot = Game().MovePiecesDown({Game().PanelColumnX(), 0, -5});
    EXPECT_NEAR(slot.x, Game().PanelColumnX(), 1e-5f);
    EXPECT_NEAR(slot.y, Game().CameraBounds().Top() - Pitch() / 2, 1e-5f);
    EXPECT_FLOAT_EQ(slot.z, -1);
}

}  // namespace

namespace {

// Deep in a long column a position read back through the board's scale and turn
// is off by more than the equality test: the move must still end.
TEST_F(Reflow, AMoveFarFromTheOriginEndsAfterArriving) {
    Handle piece = Game().Pieces().front();
    piece->SetPosition({Game().PanelColumnX(), -300.123f, -1});
    Game().StartCoroutine(Game().MoveTo(piece, {Game().PanelColumnX(), -400.567f, -1}, 0.15f));
    const size_t running = Game().RunningTaskCount();
    h.StepSeconds(0.3f);
    EXPECT_NEAR(piece->Position().y, -400.567f, 1e-3f);
    EXPECT_LT(Game().RunningTaskCount(), running);
}

}  // namespace
