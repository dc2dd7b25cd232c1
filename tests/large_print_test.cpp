// Larger print: the player's text size (100, 125, 150 %) for the menus, the dialogs and the
// puzzle's controls, kept with the settings; the rows the top bar flows into.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/MainScene.h"
#include "config/ChosenCredit.h"
#include "config/StoredKeys.h"
#include "config/TimeFormat.h"
#include "config/UiScale.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/TempFolder.h"
#include "platform/ui/Flow.h"
#include "platform/ui/UiFocus.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "support/GameHarness.h"
#include "support/LayoutCheck.h"
#include "support/MenuFixture.h"
#include "support/PuzzlePlayer.h"
#include "support/Snapshot.h"
#include "support/WindowSizes.h"

using namespace eng;

namespace {

struct FlowCase {
    const char* name;
    std::vector<float> widths;
    std::vector<float> gaps;
    float maxWidth;
    std::vector<int> rows;
};

class Flow : public testing::TestWithParam<FlowCase> {};

TEST_P(Flow, FewestRowsAndAsEvenAsTheyGo) {
    const FlowCase& c = GetParam();
    EXPECT_EQ(FlowRows(c.widths, c.gaps, c.maxWidth), c.rows);
}

// The top bar's own shape: the clock (230, then 6) and six buttons of 64 twelve apart.
const std::vector<float> BAR{230, 64, 64, 64, 64, 64, 64};
const std::vector<float> BAR_GAPS{6, 12, 12, 12, 12, 12, 12};

INSTANTIATE_TEST_SUITE_P(
    Rows, Flow,
    testing::Values(FlowCase{"AllOnOneRowWhereTheyFit", BAR, BAR_GAPS, 700, {0, 0, 0, 0, 0, 0, 0}},
                    FlowCase{"ExactlyTheWidthIsOneRow", BAR, BAR_GAPS, 680, {0, 0, 0, 0, 0, 0, 0}},
                    // Greedy would leave the last button alone on a second row.
                    FlowCase{"NoLoneButtonOnARowOfItsOwn", BAR, BAR_GAPS, 640, {0, 0, 1, 1, 1, 1, 1}},
                    FlowCase{"ThreeRowsWhenTwoDoNotFit", BAR, BAR_GAPS, 240, {0, 1, 1, 1, 2, 2, 2}},
                    FlowCase{"AControlWiderThanTheRoomStillGetsARow", {300, 64}, {12}, 200, {0, 1}},
                    FlowCase{"NothingToLayOut", {}, {}, 100, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// What the canvases that follow the text size measure now.
float HudUnitsHigh(GameHarness& h) { return h.Object("HUD").Get<Canvas>()->RootSize().y; }

// Screen pixels, y up.
float BoardTopOnScreen(GameHarness& h) { return h.ScreenOf(h.Object("Substrance").Get<MeshRenderer>()->WorldBounds().max).y; }

float BarBottomOnScreen(GameHarness& h) {
    for (const UiElement& e : CollectUi(h.World()))
        if (e.object->Name() == "TopBar") return e.screenRect.y;
    return 0;
}

float BarRightOnScreen(GameHarness& h) {
    for (const UiElement& e : CollectUi(h.World()))
        if (e.object->Name() == "TopBar") return e.screenRect.x + e.screenRect.w;
    return 0;
}

bool ShownAsChosen(GameHarness& h, int percent) {
    const std::string name = "Text Size " + std::to_string(percent);
    return h.Object(name).Get<UiImage>()->color.a > 0.9f;
}

TEST(LargePrint, TheSizeChosenInThePuzzleIsKeptAndInForceAfterARestart) {
    TempFolder data;
    {
        GameHarness h(data.Path(), 800, 480);
        h.CachePicture(12);
        h.Load("GameScene");
        h.Step();
        EXPECT_FLOAT_EQ(HudUnitsHigh(h), 720);
        EXPECT_TRUE(ShownAsChosen(h, 100));
        h.Tap(h.ScreenOfUi("SettingsButton"));
        h.StepSeconds(0.3f);
        h.Tap(h.ScreenOfUi("Text Size 150"));
        h.Step();
        EXPECT_FLOAT_EQ(HudUnitsHigh(h), 480) << "in force at once";
        EXPECT_TRUE(ShownAsChosen(h, 150));
        EXPECT_FALSE(ShownAsChosen(h, 100));
        // The bar went on in a second row; the board moved down out of its way, pieces and all.
        EXPECT_GT(h.Object("TopBar").Get<RectTransform>()->sizeDelta.y, 72);
        EXPECT_LT(BoardTopOnScreen(h), BarBottomOnScreen(h));
        GameScene& game = h.Logic<GameScene>();
        h.Tap(h.ScreenOfUi("Settings Done"));
        h.StepSeconds(0.3f);
        PuzzlePlayer player(h);
        ASSERT_TRUE(player.Solve()) << "the pieces still go home on the moved board";
        h.StepSeconds(0.5f);  // the last snap is counted
        EXPECT_EQ(game.PiecesCollected(), game.NeedCollect());
    }
    GameHarness h(data.Path(), 800, 480);
    EXPECT_EQ(h.Store().GetInt(keys::UI_SCALE, 0), 150) << "read back from the settings database";
    h.Load("GameScene");
    h.Step();
    EXPECT_FLOAT_EQ(HudUnitsHigh(h), 480);
    EXPECT_TRUE(ShownAsChosen(h, 150));
    // A finger does what the mouse did.
    const auto fingerTap = [&h](const std::string& name) {
        const Vec2 at = h.ScreenOfUi(name);
        h.FingerDown(at);
        h.Step();
        h.FingerUp(at);
        h.Step();
    };
    fingerTap("SettingsButton");
    h.StepSeconds(0.3f);
    fingerTap("Text Size 125");
    EXPECT_EQ(h.Store().GetInt(keys::UI_SCALE, 0), 125);
    EXPECT_FLOAT_EQ(HudUnitsHigh(h), 576);
}

// At the largest print on a low screen the bar takes two rows; a board that would reach under
// them is made smaller, and the puzzle still plays to its end.
struct BoardCase {
    int pieces, width, height;
};

class LargePrintBoard : public testing::TestWithParam<BoardCase> {};

TEST_P(LargePrintBoard, StandsClearOfTheBarAndPlaysToTheEnd) {
    const BoardCase c = GetParam();
    GameHarness h(c.width, c.height);
    Prefs::SetInt(keys::UI_SCALE, 150);
    h.CachePicture(c.pieces);
    h.Load("GameScene");
    h.Step();
    EXPECT_LE(BoardTopOnScreen(h), BarBottomOnScreen(h));
    EXPECT_LE(BarRightOnScreen(h), h.ScreenOf({h.Logic<GameScene>().PanelLeftEdge(), 0, 0}).x);
    EXPECT_GE(h.ScreenOf(h.Object("Substrance").Get<MeshRenderer>()->WorldBounds().min).y, -0.5f) << "and within the screen";
    PuzzlePlayer player(h);
    ASSERT_TRUE(player.Solve());
    h.StepSeconds(0.5f);
    EXPECT_EQ(h.Logic<GameScene>().PiecesCollected(), c.pieces);
}

INSTANTIATE_TEST_SUITE_P(Boards, LargePrintBoard,
                         testing::Values(BoardCase{12, 800, 480}, BoardCase{48, 800, 480}, BoardCase{108, 800, 480},
                                         BoardCase{48, 780, 360}),
                         [](const auto& test) {
                             return std::to_string(test.param.pieces) + "At" + std::to_string(test.param.width) + "x" +
                                    std::to_string(test.param.height);
                         });

TEST(LargePrint, AStoredSizeThatIsNoStepReadsAsTheSmallest) {
    GameHarness h(800, 480);
    for (int stored : {0, 90, 140, 200}) {
        Prefs::SetInt(keys::UI_SCALE, stored);
        EXPECT_EQ(ui_scale::Stored(), 100) << stored;
    }
}

class LargePrintMenu : public MenuFixture {
  protected:
    LargePrintMenu() : MenuFixture(800, 480) {}
};

TEST_F(LargePrintMenu, TheMenusControlStepsThroughTheSizesAndKeepsEach) {
    AddPicture(1, "a.jpg");
    StartMenu();
    ASSERT_TRUE(Settle());
    const float menuHigh = h.Object("Menu").Get<Canvas>()->RootSize().y;
    EXPECT_FLOAT_EQ(menuHigh, 720);
    for (int expected : {125, 150, 100}) {
        Tap("TextSize");
        h.Step();
        EXPECT_EQ(SavedInt(keys::UI_SCALE), expected);
        EXPECT_EQ(h.Object("TextSize Text").Get<TextLabel>()->text, "Text " + std::to_string(expected) + " %");
        EXPECT_FLOAT_EQ(h.Object("Menu").Get<Canvas>()->RootSize().y, 720.0f * 100 / static_cast<float>(expected));
    }
}

// Keys alone: the menu's control and the settings dialog's buttons take the focus and Enter, and
// at the largest print the arrows walk the categories' list, scrolling it, to the last one.
class LargePrintKeys : public MenuFixture {
  protected:
    LargePrintKeys() : MenuFixture(800, 480) {}
};

TEST_F(LargePrintKeys, ChangeTheSizeInTheMenuAndInThePuzzleAndReachEveryCategory) {
    AddPicture(1, "a.jpg");
    StartMenu();
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(TabTo("TextSize"));
    Key(NavKey::Press);
    Key(NavKey::Press);
    EXPECT_EQ(SavedInt(keys::UI_SCALE), 150);
    EXPECT_EQ(Focused(), "TextSize") << "the focus stays where it was";

    ASSERT_TRUE(TabTo("Category 1"));
    for (int i = 0; i < 4; ++i) Key(NavKey::Down);
    ASSERT_EQ(Focused(), "Category 5");
    bool whole = false;
    for (const UiElement& e : CollectUi(h.World()))
        if (e.object->Name() == "Category 5")
            whole = e.clipped && e.screenRect.y >= e.clip.y - 1 && e.screenRect.y + e.screenRect.h <= e.clip.y + e.clip.h + 1;
    EXPECT_TRUE(whole) << "the list scrolled the focused category into view";
    for (int i = 0; i < 4; ++i) Key(NavKey::Up);
    ASSERT_EQ(Focused(), "Category 1") << "and back up it";
    Key(NavKey::Press);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(TabTo("Play"));
    Key(NavKey::Press);
    h.StepSeconds(0.5f);
    ASSERT_TRUE(TabTo("Size 12"));
    Key(NavKey::Press);
    ASSERT_TRUE(StepUntil([&] { return h.World().SceneName() == "GameScene"; }));
    h.Step();
    ASSERT_TRUE(TabTo("SettingsButton"));
    Key(NavKey::Press);
    h.StepSeconds(0.3f);
    ASSERT_TRUE(TabTo("Text Size 100"));
    Key(NavKey::Press);
    EXPECT_EQ(SavedInt(keys::UI_SCALE), 100);
    EXPECT_FLOAT_EQ(HudUnitsHigh(h), 720);
}

// Every screen and dialog a player meets, at every text size and every window size we test
// (a phone-shaped browser canvas among them): nothing cut, nothing off the screen, no two
// controls over each other, and every control still within reach.
// The tested sizes and a phone-shaped browser canvas (780x360 CSS pixels).
std::vector<WindowSize> LargePrintWindowsList() {
    std::vector<WindowSize> sizes(kTestedWindowSizes.begin(), kTestedWindowSizes.end());
    sizes.push_back({780, 360});
    return sizes;
}
const std::vector<WindowSize> kLargePrintWindows = LargePrintWindowsList();

class LargePrintScreens : public MenuFixture, public testing::WithParamInterface<std::tuple<int, WindowSize>> {
  protected:
    LargePrintScreens() : MenuFixture(std::get<1>(GetParam()).width, std::get<1>(GetParam()).height) {
        Prefs::SetInt(keys::UI_SCALE, std::get<0>(GetParam()));
    }

    // The faults on the screen now; with JIGSAW_SNAPSHOT_DIR set, the screen saved for a look.
    std::vector<std::string> Faults(const std::string& screen) {
        const WindowSize size = std::get<1>(GetParam());
        SnapshotIfAsked(h, "large-print-" + std::to_string(std::get<0>(GetParam())) + "-" + std::to_string(size.width) +
                               "x" + std::to_string(size.height) + "-" + screen);
        return LayoutFaults(h.World(), fonts, static_cast<float>(size.width), static_cast<float>(size.height));
    }
    // Whether the whole of the object shows: within the screen and within the view it scrolls in.
    bool WhollyShown(const std::string& name) {
        for (const UiElement& e : CollectUi(h.World())) {
            if (e.object->Name() != name) continue;
            const WindowSize size = std::get<1>(GetParam());
            const Rect& r = e.screenRect;
            const bool inView = !e.clipped || (r.x >= e.clip.x - 1 && r.y >= e.clip.y - 1 &&
                                               r.x + r.w <= e.clip.x + e.clip.w + 1 && r.y + r.h <= e.clip.y + e.clip.h + 1);
            return inView && r.x >= -1 && r.y >= -1 && r.x + r.w <= static_cast<float>(size.width) + 1 &&
                   r.y + r.h <= static_cast<float>(size.height) + 1;
        }
        return false;
    }
    // The wheel over the categories until the button shows whole.
    bool ScrollIntoView(const std::string& button) {
        for (int i = 0; i < 20 && !WhollyShown(button); ++i) {
            h.PointerMove(h.ScreenOfUi("Category View"));
            h.Wheel(-1);
            h.Step();
        }
        return WhollyShown(button);
    }

    TextRenderer fonts;
};

TEST_P(LargePrintScreens, EveryScreenAndDialogFitsAndEveryControlIsWithinReach) {
    const std::string a = AddPicture(1, "a.jpg"), b = AddPicture(1, "b.jpg");
    AddPicture(5, "c.jpg");
    for (int pieces : {12, 48, 108}) Prefs::SetFloat(keys::BestTime(MainScene::MD5(a), pieces), 100 * 3600);
    Prefs::Save();
    StartMenu();
    ASSERT_TRUE(Settle());
    // A game left in progress, for the thumbnail's badge.
    Tap("Thumb 1");
    PlayAt("Size 12");
    h.Back();
    h.Step(2);
    ASSERT_EQ(h.World().SceneName(), "MainScene");
    ASSERT_TRUE(Settle());
    h.Object("Category 6").SetActive(true);  // as it is once the player has pictures of their own
    h.Step();
    EXPECT_EQ(Faults("menu"), std::vector<std::string>{}) << "the menu";

    // Every category within reach: the list scrolls to the last one and it takes a tap.
    ASSERT_TRUE(ScrollIntoView("Category 5"));
    Tap("Category 5");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SavedInt(keys::LAST_CAT), 5);
    EXPECT_EQ(Faults("menu-scrolled"), std::vector<std::string>{}) << "the menu scrolled";

    Menu().ShowRateDialog();
    h.StepSeconds(0.4f);
    EXPECT_TRUE(WhollyShown("RateDialog"));
    EXPECT_EQ(Faults("rate"), std::vector<std::string>{}) << "the rate dialog";
    Tap("Rate Later");
    h.StepSeconds(0.4f);

    // A picture that is gone brings the message dialog.
    Prefs::SetString(keys::IMAGE, "0123456789ABCDEF0123456789ABCDEF");
    Tap("Play");
    h.StepSeconds(0.4f);
    EXPECT_TRUE(WhollyShown("ConnectionDialog"));
    EXPECT_EQ(Faults("message"), std::vector<std::string>{}) << "the message dialog";
    Tap("Connection OK");
    h.StepSeconds(0.4f);

    Tap("Thumb 0");
    // A credit as long as a feed gives, for the line under the board.
    StoreChosenCredit(PictureCredit{"Anna-Maria Example-Photographer", "CC BY-SA 4.0"});
    Tap("Play");
    h.StepSeconds(0.4f);
    EXPECT_TRUE(WhollyShown("SizeDialog"));
    EXPECT_EQ(Faults("size"), std::vector<std::string>{}) << "the size dialog";

    Tap("Size 12");
    ASSERT_TRUE(StepUntil([this] { return h.World().SceneName() == "GameScene"; }));
    h.Step();
    h.Object("TimeLabel").Get<TextLabel>()->text = ClockText(100 * 3600);
    EXPECT_TRUE(WhollyShown("TopBar"));
    EXPECT_EQ(Faults("puzzle"), std::vector<std::string>{}) << "the puzzle";
    // The bar keeps clear of the tray and of the board.
    const float trayLeft = h.ScreenOf({h.Logic<GameScene>().PanelLeftEdge(), 0, 0}).x;
    EXPECT_LE(BarRightOnScreen(h), trayLeft);
    EXPECT_LE(BoardTopOnScreen(h), BarBottomOnScreen(h));

    h.Tap(h.ScreenOfUi("SettingsButton"));
    h.StepSeconds(0.3f);
    EXPECT_TRUE(WhollyShown("SettingsDialog"));
    EXPECT_EQ(Faults("settings"), std::vector<std::string>{}) << "the settings dialog";
    h.Tap(h.ScreenOfUi("Settings Done"));
    h.StepSeconds(0.3f);

    h.Tap(h.ScreenOfUi("PauseButton"));
    h.Step();
    EXPECT_TRUE(WhollyShown("PauseLabel"));
    EXPECT_EQ(Faults("paused"), std::vector<std::string>{}) << "paused";
    h.Tap(h.ScreenOfUi("PauseButton"));
    h.Step();

    PuzzlePlayer player(h);
    ASSERT_TRUE(player.Solve());
    h.StepSeconds(2.5f);
    EXPECT_TRUE(WhollyShown("FinishDialog"));
    EXPECT_EQ(Faults("finish"), std::vector<std::string>{}) << "the finish";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LargePrintScreens,
    testing::Combine(testing::ValuesIn(ui_scale::STEPS),
                     testing::ValuesIn(kLargePrintWindows)),
    [](const auto& test) { return std::to_string(std::get<0>(test.param)) + "At" + WindowSizeName(std::get<1>(test.param)); });

}  // namespace
