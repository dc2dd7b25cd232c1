// The puzzle scene's start: the board for the stored piece count, the picture,
// the hint and substrate, the sliders, and the column of shuffled pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "config/StoredKeys.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "support/GameHarness.h"

using namespace eng;

namespace {

// One stored piece count and what the scene must make of it. The scales are exact expectations for
// each board size, not values computed from the count.
struct BoardCase {
    int storedSize;  // 0: nothing stored
    size_t pieces;
    float boardScale;
    float panelScale;
};

class BoardSetup : public ::testing::TestWithParam<BoardCase> {};

TEST_P(BoardSetup, BuildsTheBoardForTheStoredCount) {
    const BoardCase c = GetParam();
    GameHarness h;
    // Done before the scene loads, because the board is picked while it starts. The case with 0
    // skips this and so starts with no picture.
    if (c.storedSize) h.CachePicture(c.storedSize);
    h.Load("GameScene");
    h.Step();
    auto& game = h.Logic<GameScene>();

    SceneObject* board = h.World().FindWithTag("Puzzle");
    // Fatal, since the pointer is dereferenced on the next line.
    ASSERT_NE(board, nullptr);
    // The hint and the substrate must take the board's scale, or they would no longer line up with
    // it.
    EXPECT_FLOAT_EQ(board->LocalScale().x, c.boardScale);
    EXPECT_FLOAT_EQ(h.Object("Hint").LocalScale().x, c.boardScale);
    EXPECT_FLOAT_EQ(h.Object("Substrance").LocalScale().y, c.boardScale);
    EXPECT_TRUE(h.Object("Hint").ActiveSelf());
    EXPECT_FLOAT_EQ(game.PanelMinScale(), c.panelScale);
    EXPECT_EQ(game.Pieces().size(), c.pieces);
    EXPECT_EQ(game.NeedCollect(), static_cast<int>(c.pieces));
    EXPECT_EQ(game.HomePositions().size(), c.pieces);

    const auto* picture = game.Pieces().front()->Get<MeshRenderer>()->material.mainTexture.get();
    if (c.storedSize) {
        ASSERT_NE(picture, nullptr);
        // The picture made for the board: its pixels are the board's on the screen.
        const Bounds b = h.Object("Hint").Get<MeshRenderer>()->WorldBounds();
        // A texture is a whole number of pixels wide while the projected board need not be, hence
        // the half-pixel tolerance: 1000.4 on the screen allows 1000. The absolute value makes the
        // order of the projected corners irrelevant.
        EXPECT_NEAR(static_cast<float>(picture->Width()), std::abs(h.ScreenOf(b.max).x - h.ScreenOf(b.min).x), 0.5f);
        // Compares pointers: the hint and the pieces share one texture, not two equal ones.
        EXPECT_EQ(h.Object("Hint").Get<MeshRenderer>()->material.mainTexture.get(), picture);
    } else {
        EXPECT_EQ(picture, nullptr);
    }
}

// The last row is the fallback: with nothing stored the scene builds the same board as for 12.
INSTANTIATE_TEST_SUITE_P(Counts, BoardSetup,
                         ::testing::Values(BoardCase{12, 12, 1.5f, 0.4f}, BoardCase{48, 48, 2.5f, 0.4f},
                                           BoardCase{108, 108, 2.49f, 0.5f}, BoardCase{0, 12, 1.5f, 0.4f}));

// Checks the column by index, not by name, since the pieces are shuffled.
TEST(BoardSetupColumn, StacksShuffledPiecesOnePitchApartBelowTheTop) {
    GameHarness h;
    h.CachePicture(48);
    h.Load("GameScene");
    h.Step();
    auto& game = h.Logic<GameScene>();
    const ViewRect view = game.CameraBounds();
    const float pitch = game.MaxPieceHeight();
    const auto& pieces = game.Pieces();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Vec3 p = pieces[i]->Position();
        EXPECT_NEAR(p.x, game.PanelColumnX(), 1e-4f);
        // Piece 0 sits one pitch below the top of the view and piece 47 sits 48 pitches below it.
        EXPECT_NEAR(p.y, view.Top() - pitch * static_cast<float>(i + 1), 1e-4f) << i;
        EXPECT_FLOAT_EQ(p.z, -1);
        EXPECT_FLOAT_EQ(pieces[i]->LocalScale().x, 0.4f);
    }
    // The column counts as one pitch longer than its pieces. With a pitch of 0.5 and a view 10
    // high, 48 pieces give 49 * 0.5 - 10 = 14.5.
    EXPECT_NEAR(game.ScrollLength(), pitch * (pieces.size() + 1) - view.size.y, 1e-4f);

    // Homes: board positions after the turn and scale, z = -1, one per unique name.
    std::set<std::string> names;
    for (const auto& [name, home] : game.HomePositions()) {
        names.insert(name);
        EXPECT_FLOAT_EQ(home.z, -1);
        EXPECT_LT(std::abs(home.x), 6.0f);
    }
    // Going through a set means a repeated name would count once and bring the total below 48.
    EXPECT_EQ(names.size(), 48u);
    // The turned board puts the picture's left column on the left of the screen.
    EXPECT_LT(game.HomePositions().at("Piece_0_0").x, game.HomePositions().at("Piece_7_0").x);
    // Names give the column first and then the row, both from 0, so on this board of 8 by 6 the
    // row runs to 5, and row 0 is the top one.
    EXPECT_GT(game.HomePositions().at("Piece_0_0").y, game.HomePositions().at("Piece_0_5").y);
}

TEST(BoardSetupPanel, PanelIsFlushRightAndControlsSitAtItsEnds) {
    GameHarness h;
    h.Load("GameScene");
    h.Step();
    auto& game = h.Logic<GameScene>();
    const ViewRect view = game.CameraBounds();
    const Bounds panel = h.Object("Panel").Get<MeshRenderer>()->WorldBounds();
    // Edges are compared through world bounds, so the check holds whatever the panel's scale and
    // centre are.
    EXPECT_NEAR(panel.max.x, view.Right(), 1e-4f);
    EXPECT_NEAR(panel.Size().y, view.size.y, 1e-4f);
    const Bounds up = h.Object("ScrollUp").Get<MeshRenderer>()->WorldBounds();
    const Bounds down = h.Object("ScrollDown").Get<MeshRenderer>()->WorldBounds();
    EXPECT_NEAR(up.max.y, view.Top(), 1e-4f);
    EXPECT_NEAR(down.min.y, view.Bottom(), 1e-4f);
    // One unit away from the pieces, which lie at z = -1, so the controls and the column do not
    // share a depth.
    EXPECT_FLOAT_EQ(h.Object("ScrollUp").Position().z, -2);
}

TEST(BoardSetupStart, HidesDialogsAndSetsTheSlidersFromTheStore) {
    GameHarness h;
    // The store has to be written before the scene loads, as the sliders take their values at its
    // start.
    Prefs::SetFloat(keys::SOUND_VOLUME, 0.25f);
    Prefs::Save();
    h.Load("GameScene");
    h.Step();
    EXPECT_FLOAT_EQ(h.Object("FinishDialog").Position().y, -45);
    EXPECT_FLOAT_EQ(h.Object("SettingsDialog").Position().y, -35);
    // The label and both dialogs are checked by where they are parked, not by their active flag;
    // 1.5 * 720 is 1080.
    EXPECT_FLOAT_EQ(h.Object("PauseLabel").Position().y, 1.5f * 720);
    EXPECT_FLOAT_EQ(h.Object("Sound Slider").Get<Slider>()->Value(), 0.25f);
    // This test stores no music volume, so 1.0 is the value used when there is none.
    EXPECT_FLOAT_EQ(h.Object("Music Slider").Get<Slider>()->Value(), 1.0f);
}

TEST(BoardSetupPicture, UndecodablePictureGivesABoardWithoutPictureAndALogLine) {
    GameHarness h;
    h.CachePicture(12);
    // Overwrites the cached file under the name the store already holds, so the scene still finds
    // a picture and fails only when decoding it.
    const std::string file = h.DataFolder() + "/" + Prefs::GetString(keys::IMAGE) + ".jpg";
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fputs("not a picture", f);
    // Closing flushes the text to disk, which must happen before the scene reads the file.
    std::fclose(f);
    h.Load("GameScene");
    h.Step();
    auto& game = h.Logic<GameScene>();
    // Taking the first piece also relies on the board having been built in spite of the bad
    // picture.
    EXPECT_EQ(game.Pieces().front()->Get<MeshRenderer>()->material.mainTexture, nullptr);
    EXPECT_TRUE(h.Log().ContainsSubstring("does not decode"));
}

}  // namespace
