// The whole road of one game, through the pointer only: the menu with its
// thumbnails from the content server, a picture and a piece count chosen, the
// puzzle solved, and the best time on the thumbnail back in the menu. With
// JIGSAW_SNAPSHOT_DIR set the frames are saved as PNG files to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "catalogue/MainScene.h"
#include "config/Endpoints.h"
#include "config/StoredKeys.h"
#include "config/TimeFormat.h"
#include "platform/render/MeshRenderer.h"
#include "platform/core/Jobs.h"
#include "platform/image/Image.h"
#include "platform/net/WebClient.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/TempFolder.h"
#include "platform/ui/Widgets.h"
#include "server/ContentServer.h"
#include "support/GameHarness.h"
#include "support/PuzzlePlayer.h"
#include "support/TestPictures.h"

using namespace eng;

namespace {

// Small pictures that differ by their blue.
void WritePicture(const std::filesystem::path& file, uint8_t blue) {
    files::WriteAllAtomic(file.string(), *EncodeJpeg(GradientPicture(320, 240, blue), 90));
}

class MenuPath : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path root = contentFolder.Path();
        for (const char* folder : {"1-other", "2-nature", "3-architecture", "4-animals", "5-vehicle"})
            std::filesystem::create_directories(root / folder);
        for (int i = 0; i < 5; ++i)
            WritePicture(root / "1-other" / ("picture-" + std::to_string(i) + ".jpg"), static_cast<uint8_t>(40 * i));
        server = std::make_unique<content::ContentServer>(content::ContentServer::Settings{root, "127.0.0.1", 0, ""},
                                                          [](std::string_view) {});
        ASSERT_TRUE(server->Start()) << server->Error();
        SetFeedBaseUrl(server->BaseUrl());
        backend = SdlRenderBackend::Offscreen(1280, 720);
    }
    void TearDown() override {
        // Nothing of this menu may run in the next test of the process (its queue goes with the harness).
        Jobs::Drain();
        WebClient::Shutdown();
        h.Engine().SetBackend(nullptr);
    }

    // Steps frames while the network and the picture worker do their part.
    bool StepUntil(const std::function<bool()>& condition, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (condition()) return true;
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }
    bool ThumbShowsPicture(const std::string& name) {
        SceneObject* thumb = h.World().FindAnyByName(name);
        return thumb && thumb->Get<UiImage>()->texture != nullptr;
    }
    void Snapshot(const std::string& name) {
        if (!backend) return;
        h.Engine().SetBackend(backend.get());
        h.Step();
        h.Engine().SetBackend(nullptr);
        if (const char* dir = std::getenv("JIGSAW_SNAPSHOT_DIR")) backend->SavePng(std::string(dir) + "/" + name + ".png");
    }

    TempFolder contentFolder;
    std::unique_ptr<content::ContentServer> server;
    std::unique_ptr<SdlRenderBackend> backend;
    GameHarness h;
};

TEST_F(MenuPath, PickAPictureSolveItAndSeeTheBestTimeOnItsThumbnail) {
    h.Load("MainScene");
    const auto allShown = [&] {
        for (int i = 0; i < 5; ++i)
            if (!ThumbShowsPicture("Thumb " + std::to_string(i))) return false;
        return MainScene::ExecuteOnMainThread().empty() && Jobs::Pending() == 0 && !Prefs::GetString(keys::IMAGE).empty();
    };
    ASSERT_TRUE(StepUntil(allShown));
    // The first picture is selected by itself and framed.
    const std::string firstKey = Prefs::GetString(keys::IMAGE);
    EXPECT_EQ(firstKey, MainScene::MD5(server->BaseUrl() + "/pictures/1-other/picture-0.jpg"));
    Snapshot("menu");

    // The player picks the third picture, then 12 pieces.
    h.Tap(h.ScreenOfUi("Thumb 2"));
    const std::string chosen = MainScene::MD5(server->BaseUrl() + "/pictures/1-other/picture-2.jpg");
    EXPECT_EQ(Prefs::GetString(keys::IMAGE), chosen);
    EXPECT_TRUE(files::Exists(h.DataFolder() + "/" + chosen + ".jpg"));
    h.Tap(h.ScreenOfUi("Play"));
    h.StepSeconds(0.4f);
    Snapshot("size-dialog");
    h.Tap(h.ScreenOfUi("Size 12"));
    EXPECT_EQ(Prefs::GetInt(keys::SIZE), 12);
    h.StepSeconds(0.5f);
    ASSERT_EQ(h.World().SceneName(), "GameScene");

    // The board carries the chosen picture; the player solves it.
    h.Step();
    PuzzlePlayer player(h);
    ASSERT_NE(player.Game().Pieces().front()->Get<MeshRenderer>()->material.mainTexture, nullptr);
    ASSERT_TRUE(player.Solve());
    h.StepSeconds(2.5f);
    const float best = Prefs::GetFloat(keys::BestTime(chosen, 12));
    EXPECT_GT(best, 0);
    h.Tap(h.ScreenOfUi("Finish Menu"));
    h.Step();
    ASSERT_EQ(h.World().SceneName(), "MainScene");

    // Back in the menu the thumbnail shows the time for 12 pieces only.
    ASSERT_TRUE(StepUntil([&] { return ThumbShowsPicture("Thumb 2"); }));
    SceneObject& thumb = h.Object("Thumb 2");
    EXPECT_TRUE(thumb.FindDescendant("TimePanel")->ActiveSelf());
    EXPECT_TRUE(thumb.FindDescendant("Icon1")->ActiveSelf());
    EXPECT_FALSE(thumb.FindDescendant("Icon2")->ActiveSelf());
    EXPECT_EQ(thumb.FindDescendant("Icon1")->FindDescendant("Time")->Get<TextLabel>()->text, BadgeText(best));
    EXPECT_FALSE(h.Object("Thumb 0").FindDescendant("TimePanel")->ActiveSelf());
    Snapshot("menu-after-game");
    Jobs::Drain();
}

}  // namespace
