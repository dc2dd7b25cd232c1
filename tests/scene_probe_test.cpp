// The probe the browser tests read to play as a person would: buttons and pieces where
// the screen shows them, from the top-left as a page counts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/SceneProbe.h"
#include "support/PuzzleFixture.h"

using namespace eng;

namespace {

class Probe : public PuzzleFixture {
protected:
    nlohmann::json Read() { return nlohmann::json::parse(SceneProbeJson(h.World())); }
    static Vec2 BottomUp(const nlohmann::json& at) { return {at[0].get<float>(), 720.f - at[1].get<float>()}; }
};

TEST_F(Probe, ShowsEachPieceAndItsHomeWhereTheScreenDoes) {
    auto probe = Read();
    EXPECT_EQ(probe["scene"], "GameScene");
    ASSERT_EQ(probe["pieces"].size(), 12u);
    Handle piece = player.PickablePanelPiece();
    for (const auto& p : probe["pieces"]) {
        if (p["name"] != piece->Name()) continue;
        EXPECT_TRUE(p["inTray"]);
        EXPECT_TRUE(p["pickable"]);
        EXPECT_FALSE(p["isHome"]);
        const Vec2 at = BottomUp(p["at"]);
        EXPECT_NEAR(at.x, h.ScreenOf(piece->Position()).x, 0.01f);
        EXPECT_NEAR(at.y, h.ScreenOf(piece->Position()).y, 0.01f);
        // Dragged where the probe says its home is, it snaps.
        h.Drag(at, BottomUp(p["home"]));
        h.StepSeconds(0.3f);
    }
    probe = Read();
    EXPECT_EQ(probe["collected"], 1);
    int home = 0;
    for (const auto& p : probe["pieces"]) home += p["isHome"].get<bool>() ? 1 : 0;
    EXPECT_EQ(home, 1);
    bool pause = false;
    for (const auto& b : probe["buttons"]) pause = pause || b["name"] == "PauseButton";
    EXPECT_TRUE(pause);
}

}  // namespace
