// The puzzle's rules on plain values, without a scene: the snap test, the count of
// pieces home, the tray's order, slots, scrolling and gaps, the loose band, and the
// kept game's record made from the puzzle and laid out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/rules/KeptGame.h"
#include "puzzle/rules/LooseDepth.h"
#include "puzzle/rules/Placement.h"
#include "puzzle/rules/Tray.h"

using eng::Vec3;

namespace {

// Compares each axis to within a hundred-thousandth, because sums such as 5 - 1.1 don't come out
// exactly in float. EXPECT_NEAR doesn't stop the test, so one call can report all three axes.
void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// `dropped` is tested against the one home fixed in the test, and `what` names the row when it
// fails.
struct SnapCase {
    const char* what;
    Vec3 dropped;
    bool snaps;
};

// The distance is measured across the board in x and y. The drop at depth -5 over a home at depth
// -1 still snaps, though it is 4 away in depth. The 0.6 and 0.4 row stays under 0.7 on each axis
// but is about 0.72 in a straight line, so a check made axis by axis would fail here.
TEST(PuzzleRules, SnapsOnlyStrictlyWithinTheSnapDistanceWithTheLiftLeftOut) {
    const Vec3 home{1, 2, -1};
    for (const SnapCase& c : {SnapCase{"on its home", {1, 2, -1}, true},
                              SnapCase{"lifted above its home", {1, 2, -5}, true},
                              SnapCase{"0.69 to the right", {1.69f, 2, -5}, true},
                              SnapCase{"0.7 to the right", {1.7f, 2, -5}, false},
                              SnapCase{"0.6 down and 0.4 across (0.72)", {1.4f, 1.4f, -1.03f}, false},
                              SnapCase{"0.4 down and 0.4 across (0.57)", {1.4f, 1.6f, -1.03f}, true}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rules::Snaps(c.dropped, home), c.snaps);
    }
}

TEST(PuzzleRules, CountsThePiecesStandingExactlyOnTheirHomes) {
    const std::map<std::string, Vec3> homes = {{"A", {0, 0, -1}}, {"B", {1, 0, -1}}, {"C", {2, 0, -1}}, {"D", {3, 0, -1}}};
    const std::vector<rules::PlacedPiece> pieces = {
        {"A", {0, 0, -1}},           // home
        {"B", {1.000001f, 0, -1}},   // a millionth off: home
        {"C", {2.0001f, 0, -1}},     // a ten-thousandth off: not home
        {"D", {3, 0, -1.03f}},       // loose over its home: not home
        {"E", {0, 0, -1}},           // no home at all
    };
    EXPECT_EQ(rules::CountHome(pieces, homes), 2);
    EXPECT_EQ(rules::CountHome({}, homes), 0);
}

// `offset` is how far the column has scrolled, 0 at the top and `length` at the end. A positive
// wheel, arrow or step goes towards the top, a negative one towards the end.
struct ScrollCase {
    const char* what;
    float wheel, arrow, offset, length;
    float step;
};

// The limit is checked against the offset before the step, not after it, so one step may
// overshoot: from 9.95 the down arrow still gives -0.1, and at 10.05 it gives 0. A negative length
// puts offset 0 past the end already, so a short column doesn't scroll down. In the last row the
// wheel alone would be refused at -0.2, but with an arrow held both are summed: 0.5 - 0.1 = 0.4.
TEST(PuzzleRules, ScrollingStopsOneStepPastEitherEndAndAnArrowLiftsTheWheelsLimits) {
    for (const ScrollCase& c : {
             ScrollCase{"nothing turned or held", 0, 0, 3, 10, 0},
             ScrollCase{"the up arrow at the top: once", 0, 0.1f, 0, 10, 0.1f},
             ScrollCase{"the up arrow past the top: no more", 0, 0.1f, -0.1f, 10, 0},
             ScrollCase{"the down arrow before the end", 0, -0.1f, 9.95f, 10, -0.1f},
             ScrollCase{"the down arrow past the end", 0, -0.1f, 10.05f, 10, 0},
             ScrollCase{"the down arrow, column shorter than the view", 0, -0.1f, 0, -2, 0},
             ScrollCase{"a backward wheel, column shorter than the view", -0.5f, 0, 0, -2, 0},
             ScrollCase{"a forward wheel past the top", 0.5f, 0, -0.2f, 10, 0},
             ScrollCase{"a forward wheel in the middle", 0.5f, 0, 4, 10, 0.5f},
             ScrollCase{"wheel and arrow add up", -0.5f, -0.1f, 4, 10, -0.6f},
             ScrollCase{"the arrow lifts the wheel's limit", 0.5f, -0.1f, -0.2f, 10, 0.4f},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(rules::ScrollStep(c.wheel, c.arrow, c.offset, c.length), c.step);
    }
}

// A piece 2 high at half scale takes 1, and the pitch leaves 0.1 more. Slot n lies n + 1 pitches
// below the top: slot 0 at 5 - 1.1 = 3.9, slot 3 at 5 - 4.4 = 0.6. The length likewise counts one
// pitch more than there are pieces, so 12 pieces in a view of 10 give 14.3 - 10 = 4.3.
TEST(PuzzleRules, TheColumnStartsOnePitchBelowTheTopAndScrollsUntilTheLastPieceIsUp) {
    const float pitch = rules::SlotPitch(2, 0.5f);
    EXPECT_FLOAT_EQ(pitch, 1.1f);
    ExpectNear(rules::SlotPosition(7, 5, pitch, 0), {7, 3.9f, -1});
    ExpectNear(rules::SlotPosition(7, 5, pitch, 3), {7, 0.6f, -1});
    EXPECT_FLOAT_EQ(rules::ScrollLength(pitch, 12, 10), 1.1f * 13 - 10);
    EXPECT_LT(rules::ScrollLength(pitch, 3, 10), 0) << "a column that fits in the view";
}

// The result holds indices into the input, not positions. Pieces 0 and 3 share a height and keep
// their input order, and piece 5, exactly on the edge at x = 6, is left out.
TEST(PuzzleRules, TheTraysOrderIsTopToBottomOfThePiecesRightOfItsEdge) {
    const std::vector<Vec3> at = {{7, 1, -1}, {2, 9, -1}, {7, 3, -1}, {7, 1, -1}, {7.5f, -4, -1}, {6, 8, -1}};
    EXPECT_EQ(rules::TrayOrder(at, 6), (std::vector<size_t>{2, 0, 3, 4})) << "left of or on the edge: not in the tray";
    EXPECT_TRUE(rules::TrayOrder({}, 6).empty());
}

// The arguments after the pieces are the tray's edge, x = 6, and the height of the emptied slot, y
// = 2. A piece moves up if it is right of the edge, below the slot, shrunk and not held; each of
// the other rows breaks one of these conditions.
TEST(PuzzleRules, TakingAPieceOutMovesUpTheShrunkTrayPiecesBelowItsSlot) {
    const std::vector<rules::TrayPiece> pieces = {
        {{7, 3, -1}, 0.5f, false},   // above the slot
        {{7, 1, -1}, 0.5f, false},   // below: moves
        {{7, -1, -1}, 0.5f, true},   // below, but in the hand
        {{7, -2, -1}, 1.0f, false},  // below, but full size (growing out of the tray)
        {{2, -3, -1}, 0.5f, false},  // below, but on the board
        {{7, -4, -1}, 0.5f, false},  // below: moves
    };
    EXPECT_EQ(rules::CloseGap(pieces, 6, 2), (std::vector<size_t>{1, 5}));
}

struct GapCase {
    const char* what;
    Vec3 drop;
    Vec3 slot;
    std::vector<size_t> moveDown;
};

// The opened slot takes its x and depth from the column, not from the drop at x = 6.5 and depth
// -5. A drop at 2.9 still takes the slot of the piece at 3, a tenth above it. Below the last
// piece, at y = 2, the new slot is one pitch further down, at y = 1.
TEST(PuzzleRules, BringingAPieceBackOpensTheSlotOfTheNearestPieceAtOrBelowTheDrop) {
    const float pitch = 1;
    const Vec3 empty{7, 4.5f, -1};
    const std::vector<rules::TrayPiece> column = {
        {{7, 4, -1}, 0.5f, false}, {{7, 3, -1}, 0.5f, false}, {{7, 2, -1}, 0.5f, false}, {{3, 0, -1}, 1, true}};
    for (const GapCase& c : {
             GapCase{"above the top piece: everything moves down", {6.5f, 4.6f, -5}, {7, 4, -1}, {0, 1, 2}},
             GapCase{"between two pieces", {6.5f, 2.6f, -5}, {7, 2, -1}, {2}},
             GapCase{"just under a piece, within the tolerance", {6.5f, 2.9f, -5}, {7, 3, -1}, {1, 2}},
             GapCase{"below the last piece: nothing moves", {6.5f, 0.5f, -5}, {7, 1, -1}, {}},
         }) {
        SCOPED_TRACE(c.what);
        const rules::Opening opening = rules::OpenGap(column, 6, c.drop, pitch, empty);
        ExpectNear(opening.slot, c.slot);
        EXPECT_EQ(opening.moveDown, c.moveDown);
    }
    // The single piece is in the hand and off the tray, so there is no column to measure from and
    // the caller's `empty` slot comes back unchanged.
    const rules::Opening none = rules::OpenGap({{{3, 0, -1}, 1, true}}, 6, {6.5f, 0, -5}, pitch, empty);
    ExpectNear(none.slot, empty);
    EXPECT_TRUE(none.moveDown.empty());
}

// Nearer means a smaller z. NextLoose takes the depths by reference and may rewrite them, so a
// caller must put the changed values back on its pieces.
TEST(PuzzleRules, EachLooseDropLiesOneStepNearerAndAFullBandIsRenumberedInOrder) {
    std::vector<float> none;
    EXPECT_FLOAT_EQ(depth::NextLoose(none), depth::LOOSE_FIRST);
    std::vector<float> two = {depth::LOOSE_FIRST, depth::LOOSE_FIRST - depth::LOOSE_STEP};
    EXPECT_FLOAT_EQ(depth::NextLoose(two), depth::LOOSE_FIRST - 2 * depth::LOOSE_STEP);
    // Three depths count as full because one has reached LOOSE_NEAREST; it is the depth that
    // matters, not the number of pieces. Renumbering goes by depth and leaves the vector's order
    // alone: -1.2 is farthest and becomes LOOSE_FIRST, -1.5 comes one step nearer, and the last
    // two steps.
    std::vector<float> full = {-1.5f, depth::LOOSE_NEAREST, -1.2f};
    const float next = depth::NextLoose(full);
    EXPECT_EQ(full, (std::vector<float>{depth::LOOSE_FIRST - depth::LOOSE_STEP, depth::LOOSE_FIRST - 2 * depth::LOOSE_STEP,
                                        depth::LOOSE_FIRST}))
        << "farthest first, the order kept";
    EXPECT_FLOAT_EQ(next, depth::LOOSE_FIRST - 3 * depth::LOOSE_STEP);
    EXPECT_TRUE(depth::IsLoose(next));
    EXPECT_FALSE(depth::IsLoose(depth::REST));
    EXPECT_FALSE(depth::IsLoose(depth::HELD));
}

// One piece at home, one loose and two in the tray, with the lower tray piece listed first so that
// sorting shows. Tests reach the loose piece as index 2, so the order here matters.
rules::PuzzleState Puzzle() {
    rules::PuzzleState state;
    state.picture = "ABC";
    state.size = 12;
    state.time = 61.5f;
    state.scroll = 1.25f;
    state.scrollLength = 4;
    state.trayEdge = 6;
    state.pieces = {
        {"Low", {7, -2, -1}, {1, 1, -1}, false},
        {"Home", {1, 1, -1}, {1, 1, -1}, false},
        {"Loose", {2, 3, -1.03f}, {0, 0, -1}, false},
        {"High", {7, 3, -1}, {2, 2, -1}, false},
    };
    return state;
}

// `order` keeps the puzzle's own sequence, while `tray` is sorted by height: High at y = 3 comes
// before Low at y = -2.
TEST(PuzzleRules, TheRecordSortsEachPieceIntoHomeLooseOrTheTrayTopToBottom) {
    const PuzzleProgress record = rules::RecordOf(Puzzle(), std::nullopt);
    EXPECT_EQ(record.picture, "ABC");
    EXPECT_EQ(record.size, 12);
    EXPECT_FLOAT_EQ(record.time, 61.5f);
    EXPECT_FLOAT_EQ(record.scroll, 1.25f);
    EXPECT_FLOAT_EQ(record.scrollLength, 4);
    EXPECT_EQ(record.order, (std::vector<std::string>{"Low", "Home", "Loose", "High"}));
    EXPECT_EQ(record.home, (std::vector<std::string>{"Home"}));
    ASSERT_EQ(record.loose.size(), 1u);
    EXPECT_EQ(record.loose[0].name, "Loose");
    ASSERT_EQ(record.tray.size(), 2u);
    EXPECT_EQ(record.tray[0].name, "High");
    EXPECT_EQ(record.tray[1].name, "Low");
}

struct HeldCase {
    const char* what;
    std::optional<PuzzleProgress> stored;
    bool home;
    Vec3 loose;
};

// A held piece's own position is passing, so the stored record decides where it goes. Without one,
// it keeps its x and y but takes the first loose depth in place of the hand's -5.
TEST(PuzzleRules, APieceInTheHandIsRecordedWhereTheLastRecordHadIt) {
    PuzzleProgress wasHome, wasLoose;
    wasHome.home = {"Loose"};
    wasLoose.loose = {{"Loose", {-3, 2, -1.04f}}};
    for (const HeldCase& c : {HeldCase{"no record yet: loose where it is", std::nullopt, false, {2, 3, depth::LOOSE_FIRST}},
                              HeldCase{"recorded home", wasHome, true, {}},
                              HeldCase{"recorded loose", wasLoose, false, {-3, 2, -1.04f}}}) {
        SCOPED_TRACE(c.what);
        rules::PuzzleState state = Puzzle();
        state.pieces[2].at = {2, 3, -5};
        state.pieces[2].heldOffTray = true;
        const PuzzleProgress record = rules::RecordOf(state, c.stored);
        const bool home = std::find(record.home.begin(), record.home.end(), "Loose") != record.home.end();
        EXPECT_EQ(home, c.home);
        // A piece recorded at home has no loose entry, so the checks below don't apply to it.
        if (c.home) continue;
        ASSERT_EQ(record.loose.size(), 1u);
        ExpectNear(record.loose[0].position, c.loose);
    }
}

// The last two arguments of LayoutOf are the tray's edge and the x of its column. With the same
// edge and column as before, the pieces return to their old positions.
TEST(PuzzleRules, ARecordIsLaidOutWhereItWasWithLoosePiecesKeptClearOfANarrowerTray) {
    rules::PuzzleState state = Puzzle();
    const PuzzleProgress record = rules::RecordOf(state, std::nullopt);
    std::map<std::string, Vec3> homes;
    for (const auto& piece : state.pieces) homes[piece.name] = piece.home;

    const rules::Layout same = rules::LayoutOf(record, homes, 6, 7);
    EXPECT_EQ(same.order, record.order);
    EXPECT_EQ(same.home, 1);
    std::map<std::string, rules::PiecePlace> placed;
    for (const auto& place : same.places) placed[place.name] = place;
    // Checked before the lookups below, since operator[] on a map would quietly add an empty place
    // for a missing name.
    ASSERT_EQ(placed.size(), 4u);
    for (const auto& piece : state.pieces) {
        SCOPED_TRACE(piece.name);
        ExpectNear(placed[piece.name].position, piece.at);
        // Pieces in the tray are laid out shrunk; those at home or loose on the board are full
        // size.
        EXPECT_EQ(placed[piece.name].fullSize, !rules::InTray(piece.at, 6));
    }

    // The edge moves from 6 to 1.5, so the loose piece at x = 2 would now count as in the tray. It
    // is moved to x = 1, half a unit left of the edge, with its height and depth kept. Tray pieces
    // take the new column's x, 2.5, and keep their height.
    const rules::Layout narrower = rules::LayoutOf(record, homes, 1.5f, 2.5f);
    for (const auto& place : narrower.places) {
        if (place.name == "Loose") ExpectNear(place.position, {1, 3, -1.03f});
        if (place.name == "High") ExpectNear(place.position, {2.5f, 3, -1});
    }
}

}  // namespace
