// A scene switch waits while the runner's check says the scene's resources are not in yet (the
// browser fetches the boards after its first frame), and is forgotten when they cannot come:
// the scene the player is in stays, and still plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/GameHarness.h"

namespace {

using Switch = eng::Engine::SceneSwitch;

TEST(SceneCheck, ASwitchWaitsForTheCheckGoesWhenItSaysSoAndIsForgottenWhenItDrops) {
    GameHarness h;
    h.Load("MainScene");
    h.Step();
    Switch answer = Switch::Wait;
    std::vector<std::string> asked;
    h.Engine().SetSceneCheck([&](const std::string& scene) {
        asked.push_back(scene);
        return answer;
    });

    h.World().RequestScene("GameScene");
    h.Step(3);
    EXPECT_EQ(h.World().SceneName(), "MainScene");
    EXPECT_EQ(h.World().PendingScene(), "GameScene") << "kept for a later frame";
    EXPECT_EQ(asked, std::vector<std::string>(3, "GameScene")) << "asked again each frame";

    answer = Switch::Go;
    h.Step();
    EXPECT_EQ(h.World().SceneName(), "GameScene");
    EXPECT_TRUE(h.World().PendingScene().empty());

    answer = Switch::Drop;
    h.World().RequestScene("MainScene");
    h.Step();
    EXPECT_EQ(h.World().SceneName(), "GameScene") << "the scene stays";
    EXPECT_TRUE(h.World().PendingScene().empty()) << "the request is forgotten";
    const size_t before = asked.size();
    h.Step(2);
    EXPECT_EQ(asked.size(), before) << "nothing is asked once it is forgotten";
}

}  // namespace
