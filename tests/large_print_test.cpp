// Larger print: the player's text size (100, 125, 150 %) for the menus, the dialogs and the
// puzzle's controls, kept with the settings; the rows the top bar flows into.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/MainScene.h"
#include "config/StoredKeys.h"
#include "config/UiScale.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/TempFolder.h"
#include "platform/ui/Flow.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "support/GameHarness.h"
#include "support/MenuFixture.h"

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
    }
    GameHarness h(data.Path(), 800, 480);
    EXPECT_EQ(h.Store().GetInt(keys::UI_SCALE, 0), 150) << "read back from the settings database";
    h.Load("GameScene");
    h.Step();
    EXPECT_FLOAT_EQ(HudUnitsHigh(h), 480);
    EXPECT_TRUE(ShownAsChosen(h, 150));
}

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

}  // namespace
