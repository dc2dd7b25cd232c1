// The clock, the finish sequence and the best times.
#include <gtest/gtest.h>
#include <cmath>
#include <ostream>

#include "config/StoredKeys.h"
#include "config/TimeFormat.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Widgets.h"
#include "platform/render/Texture.h"
#include "support/FinishedBoard.h"
#include "support/PuzzleFixture.h"

using namespace eng;

namespace {

// One row holds a time and the exact text expected for it. Three suites share the type but call
// different formatters: 3725 s must read "1:02:05" on the clock, "1 hour, 2 minutes and 5
// seconds." in the message and "1h02" on the badge.
struct TextCase {
    float seconds;
    const char* text;
};
// The text names the row (CTest shows it), not the pointer's bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.seconds << " s"; }

class ClockLabel : public ::testing::TestWithParam<TextCase> {};
TEST_P(ClockLabel, ShowsMinutesAndSecondsThenHoursRoundedToTheMillisecond) {
    EXPECT_EQ(GameScene::ClockText(GetParam().seconds), GetParam().text);
}
// Seconds are first rounded to the millisecond and then cut, not rounded, to whole seconds. So
// 59.9996 becomes 60.000 and reads "01:00", while 59.9994 becomes 59.999 and stays "00:59". Hours
// appear from 3600 s on and are not padded.
INSTANTIATE_TEST_SUITE_P(Times, ClockLabel,
                         ::testing::Values(TextCase{0, "00:00"}, TextCase{9.4f, "00:09"}, TextCase{59.9996f, "01:00"},
                                           TextCase{59.9994f, "00:59"}, TextCase{61, "01:01"}, TextCase{3599.9f, "59:59"},
                                           TextCase{3599.9996f, "1:00:00"}, TextCase{3600, "1:00:00"},
                                           TextCase{3725, "1:02:05"}, TextCase{36000, "10:00:00"},
                                           TextCase{360000, "100:00:00"}));

class FinishMessage : public ::testing::TestWithParam<TextCase> {};
TEST_P(FinishMessage, ReadsWholeHoursMinutesAndSeconds) {
    EXPECT_EQ(GameScene::DurationText(GetParam().seconds), GetParam().text);
}
// Hours are left out when zero, but minutes are always written, so 59.4 s reads "0 minutes and 59
// seconds." A count of one takes the singular in each unit, which 7261 s checks for minutes and
// seconds together.
INSTANTIATE_TEST_SUITE_P(Times, FinishMessage,
                         ::testing::Values(TextCase{65.4f, "1 minute and 5 seconds."},
                                           TextCase{3725, "1 hour, 2 minutes and 5 seconds."},
                                           TextCase{3600, "1 hour, 0 minutes and 0 seconds."},
                                           TextCase{7261, "2 hours, 1 minute and 1 second."},
                                           TextCase{3599.4f, "59 minutes and 59 seconds."},
                                           TextCase{360000, "100 hours, 0 minutes and 0 seconds."},
                                           TextCase{59.9996f, "1 minute and 0 seconds."},
                                           TextCase{59.4f, "0 minutes and 59 seconds."},
                                           TextCase{61.0f, "1 minute and 1 second."}));

class BestTimeBadge : public ::testing::TestWithParam<TextCase> {};
TEST_P(BestTimeBadge, ShowsHoursInFiveCharactersAtMost) {
    EXPECT_EQ(BadgeText(GetParam().seconds), GetParam().text);
}
// The form changes twice to stay within five characters. Up to 59:59 it is minutes and seconds,
// from 3600 s hours and two-digit minutes, and from 100 hours the minutes go: 359999 s is "99h59",
// one second more is "100h".
INSTANTIATE_TEST_SUITE_P(Times, BestTimeBadge,
                         ::testing::Values(TextCase{75.4f, "01:15"}, TextCase{3599.4f, "59:59"},
                                           TextCase{3600, "1h00"}, TextCase{3725, "1h02"},
                                           TextCase{45000, "12h30"}, TextCase{359999, "99h59"},
                                           TextCase{360000, "100h"}, TextCase{3600000, "1000h"}));

class Finish : public PuzzleFixture {
protected:
    // The key joins the stored picture name with a fixed count of 12, so it matches what the scene
    // writes only while the fixture plays a 12-piece board.
    std::string Key() { return keys::BestTime(Prefs::GetString(keys::IMAGE), 12); }
    std::string Message() { return h.Object("TimeMessage").Get<TextLabel>()->text; }
    float DialogY() { return h.Object("FinishDialog").Position().y; }
    // A failed ASSERT_TRUE returns from this helper only; the calling test still runs on. The 2.5
    // s let the whole finish sequence play before anything is read.
    void SolveAndFinish() {
        ASSERT_TRUE(player.Solve());
        h.StepSeconds(2.5f);
    }
};

TEST_F(Finish, FasterThanTheStoredBestReplacesItAndShowsThePreviousBest) {
    // The old best has to be stored before solving, because finishing compares against it and then
    // overwrites it. 1000 s is 16 x 60 + 40, hence the text expected below.
    Prefs::SetFloat(Key(), 1000.0f);
    Prefs::Save();
    SolveAndFinish();
    // Read after the wait, so matching the stored best also requires that the clock has not run on
    // since that was written.
    const float played = Game().PlayTime();
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Key()), played);
    EXPECT_EQ(Message(), "Your time: " + GameScene::DurationText(played) +
                             " <color=#BDBDBDFF>Best time: 16 minutes and 40 seconds.</color>");
}

TEST_F(Finish, SlowerOrEqualToTheStoredBestKeepsIt) {
    Prefs::SetFloat(Key(), 1.0f);
    Prefs::Save();
    SolveAndFinish();
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Key()), 1.0f);
    EXPECT_NE(Message().find("Best time: 0 minutes and 1 second."), std::string::npos);
}

TEST_F(Finish, TheSequenceHidesThePanelGrowsTheBoardAndSlidesTheDialogInOnTime) {
    // Starting the coroutine directly, without solving, gives the steps below a known starting
    // moment: they check at 0.25, 0.95 and 1.55 s.
    Game().StartCoroutine(Game().ShowFinishDialog());
    EXPECT_TRUE(h.Object("Panel").ActiveSelf()) << "the first step only writes the message";
    h.StepSeconds(0.25f);
    EXPECT_FALSE(h.Object("Panel").ActiveSelf());
    EXPECT_FALSE(h.Object("ScrollUp").ActiveSelf());
    EXPECT_FALSE(h.Object("ScrollDown").ActiveSelf());
    h.StepSeconds(0.7f);
    ExpectFinishedBoardInView(h);
    EXPECT_FLOAT_EQ(DialogY(), -45) << "the dialog waits 0.6 s after the board has grown";
    h.StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(DialogY(), 45);
}

TEST_F(Finish, LastTwoSnapsCloseTogetherRunTheSequenceOnceAndShowTheEarlierBest) {
    // 5000 s is 1 hour, 23 minutes and 20 seconds. A second run of the sequence would find the new
    // time already stored and show that as the best, so the old text in the message proves a
    // single run.
    Prefs::SetFloat(Key(), 5000.0f);
    Prefs::Save();
    GameScene& game = Game();
    // Every piece home but two, then the last two within 0.3 s of each other.
    std::vector<Handle> last;
    // The guard ends the loop if drags stop emptying the panel; the assertion after it then
    // reports the failure.
    for (int guard = 0; guard < 100 && last.size() < 2; ++guard) {
        Handle piece = player.PickablePanelPiece();
        size_t inPanel = 0;
        for (const Handle& p : game.Pieces()) inPanel += p->Position().x > game.PanelLeftEdge();
        // The last two pieces are set down left of the board, at y -3 and then -2, instead of
        // being dragged home. Leaving the panel also lowers the next round's count.
        if (inPanel <= 2) {
            last.push_back(piece);
            piece->SetPosition({-6.5f, -4.0f + static_cast<float>(last.size()), -1.03f});
            continue;
        }
        player.DragPieceTo(piece, Home(piece));
        h.StepSeconds(0.3f);
    }
    ASSERT_EQ(last.size(), 2u);
    // No time is stepped between these two drags, unlike the 0.3 s after each earlier one, so the
    // second drop follows closely on the first.
    player.DragPieceTo(last[0], Home(last[0]), 4);
    player.DragPieceTo(last[1], Home(last[1]), 4);
    h.StepSeconds(3.0f);
    EXPECT_EQ(game.PiecesCollected(), 12);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Key()), game.PlayTime());
    EXPECT_NE(Message().find("Best time: 1 hour, 23 minutes and 20 seconds."), std::string::npos) << Message();
    EXPECT_FLOAT_EQ(DialogY(), 45);
}

// With no count stored, the key ends in 0 although the board still needs 12 pieces: the count in
// the key and the count in play are separate values.
TEST(FinishWithoutStoredCount, UsesTheKeyEndingInTimeZero) {
    GameHarness h;
    h.Load("GameScene");
    h.Step();
    auto& game = h.Logic<GameScene>();
    game.StartCoroutine(game.ShowFinishDialog());
    EXPECT_TRUE(Prefs::HasKey("Time0"));
    EXPECT_EQ(game.NeedCollect(), 12);
}

class FinishBoardGrowth : public ::testing::TestWithParam<int> {};
TEST_P(FinishBoardGrowth, BoardGrowsTowardScaleThreeAndStaysWhollyInViewBelowTheTopBar) {
    GameHarness h;
    h.CachePicture(GetParam());
    h.Load("GameScene");
    h.Step();
    auto& game = h.Logic<GameScene>();
    game.StartCoroutine(game.ShowFinishDialog());
    // One second covers the board's growth, which the sequence test above already expects to be
    // over at 0.95 s.
    h.StepSeconds(1.0f);
    ExpectFinishedBoardInView(h);
}
INSTANTIATE_TEST_SUITE_P(Counts, FinishBoardGrowth, ::testing::Values(12, 48, 108));

// The grown board's picture stands on whole pixels, a whole number of them wide and high, and
// the picture made for it is exactly that size: it lies pixel for pixel on the screen's, so
// nothing resamples it again on the way.
struct GrownCase {
    int width, height, pieces;
};
class FinishedBoardPixels : public ::testing::TestWithParam<GrownCase> {};
TEST_P(FinishedBoardPixels, LieOnTheScreensPixelsOneForOne) {
    const GrownCase c = GetParam();
    GameHarness h(c.width, c.height);
    h.CachePicture(c.pieces);
    h.Load("GameScene");
    h.Step();
    auto& game = h.Logic<GameScene>();
    game.StartCoroutine(game.ShowFinishDialog());
    h.StepSeconds(1.5f);
    const SceneObject* board = h.World().FindWithTag("Puzzle");
    const SceneObject& hint = h.Object("Hint");
    const Bounds first = hint.Get<MeshRenderer>()->WorldBounds();
    // The hint's bounds are measured at its own scale, and k carries them over to the grown board.
    // With the hint at 1.5 and the board at 3, k is 2, so an edge 2 units from the hint's centre
    // lies 4 from the board's.
    const float k = board->LocalScale().x / hint.LocalScale().x;
    const Vec2 low = h.ScreenOf(board->Position() + (first.min - hint.Position()) * k);
    const Vec2 high = h.ScreenOf(board->Position() + (first.max - hint.Position()) * k);
    for (float v : {low.x, low.y, high.x, high.y}) EXPECT_NEAR(v, std::round(v), 0.02f) << "on whole pixels";
    const Texture& picture = *hint.Get<MeshRenderer>()->material.mainTexture;
    EXPECT_NEAR(static_cast<float>(picture.Width()), std::abs(high.x - low.x), 0.02f);
    EXPECT_NEAR(static_cast<float>(picture.Height()), std::abs(high.y - low.y), 0.02f);
    ExpectFinishedBoardInView(h);
}
INSTANTIATE_TEST_SUITE_P(Screens, FinishedBoardPixels,
                         ::testing::Values(GrownCase{1280, 720, 12}, GrownCase{1366, 768, 48}, GrownCase{2560, 1440, 12},
                                           GrownCase{2560, 1440, 108}, GrownCase{800, 480, 48}),
                         [](const auto& test) {
                             // Test names must be unique within a suite. 2560x1440 occurs twice,
                             // so the piece count leads: "12At2560x1440" and "108At2560x1440".
                             return std::to_string(test.param.pieces) + "At" + std::to_string(test.param.width) + "x" +
                                    std::to_string(test.param.height);
                         });

}  // namespace
