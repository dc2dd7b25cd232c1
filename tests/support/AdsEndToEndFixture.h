#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/HouseAdService.h"
#include "platform/storage/TempFolder.h"
#include "server/ContentServer.h"
#include "support/GameHarness.h"

// The whole ad schedule on the headless engine: the real menu and puzzle scenes,
// the desktop's house-ad SDK and the cross-promotion card, all talking to the
// game's content server on loopback over a content folder made here:
//   1-other/first.jpg                              the menu's one picture
//   promo/<our own package>/                       our own app (never promoted to us)
//   promo/com.pebblepine.letterlanterns/           the other app
//   ads/ads.json + ads/house-1.jpg                 one house ad
// The app can be quit and started again on the same data folder. Links the game
// opens are recorded, nothing is opened for real.
//
// The clock is virtual; the network and the picture worker run in real time, so
// waits step frames (yielding the processor between them) until a condition
// holds, within a frame budget.
class AdsEndToEndFixture : public ::testing::Test {
  public:
    static constexpr int kFrameBudget = 30000;
    static constexpr const char* kOtherPackage = "com.pebblepine.letterlanterns";
    static constexpr const char* kOtherTitle = "Letter Lanterns";
    static constexpr const char* kOtherClickUrl = "market://details?id=com.pebblepine.letterlanterns";
    static constexpr const char* kOwnTitle = "Jigsaw Trails";
    static constexpr const char* kHouseAdLink = "https://example.com/tide-pool-solitaire";
    // Each picture its own size, so a texture tells which file it came from.
    static constexpr int kOtherImageWidth = 512, kOtherImageHeight = 250, kOtherIconSide = 96;
    static constexpr int kOwnImageWidth = 400, kOwnImageHeight = 196, kOwnIconSide = 64;
    static constexpr int kHouseAdWidth = 640, kHouseAdHeight = 360;

    AdsEndToEndFixture();
    ~AdsEndToEndFixture() override;
    void TearDown() override;

    // The app: a fresh SDK on the content server, the engine on the data folder,
    // the menu scene (which holds the scheduler) and its first frame.
    void StartApp();
    // Everything of the app goes; the data folder stays.
    void QuitApp();
    GameHarness& Game();
    // A puzzle start as the game makes one: the chosen picture, then the puzzle scene's first frame.
    void StartPuzzle();

    bool StepUntil(const std::function<bool()>& condition, int maxFrames = kFrameBudget);
    // Frames while `frame` says go on (it gets to look at each frame); false when the budget ran out.
    bool StepWhile(const std::function<bool()>& frame, int maxFrames = kFrameBudget);

    // The content server.
    std::string ServerBase() const { return server->BaseUrl(); }
    std::vector<std::string> ContentLog() const;        // "METHOD TARGET STATUS BYTES" per request
    int Requests(const std::string& pathPrefix) const;  // GET lines whose target starts so
    // The server writes its line once the answer is out, so the game may have it first.
    bool StepUntilRequested(const std::string& pathPrefix, int count = 1);
    void RemovePromo(const std::string& package);
    // A GET to the content server through the game's own network, waited for by stepping frames.
    std::string Fetch(const std::string& target);

    int SavedCounter();  // what a fresh look at the settings database finds

    eng::TempFolder contentFolder;
    eng::TempFolder dataFolder;
    std::vector<std::string> opened;  // links the game asked to open

  private:
    void FillContent();

    std::unique_ptr<content::ContentServer> server;
    mutable std::mutex logMutex;
    std::vector<std::string> contentLog;
    std::shared_ptr<eng::ads::HouseAdService> sdk;
    std::optional<GameHarness> game;
};
