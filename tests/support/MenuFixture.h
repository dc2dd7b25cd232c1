#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/MainScene.h"
#include "platform/input/InputState.h"
#include "platform/render/Texture.h"
#include "platform/storage/TempFolder.h"
#include "server/ContentServer.h"
#include "support/GameHarness.h"
#include "support/RefusedPort.h"
#include "support/ScriptedServer.h"

// The menu scene on the headless engine, talking to real servers on loopback:
// the game's content server on a temporary content folder (the feeds' address
// by default), a scripted server for the answers the content server never
// gives, and a port that refuses connections. Links the menu opens and sounds
// it raises are recorded; nothing is opened or quit for real.
//
// The harness clock is virtual; the network and the picture worker run in real
// time, so waits step frames until a condition holds, within a frame budget.
class MenuFixture : public ::testing::Test {
  protected:
    static constexpr int kFrameBudget = 2000;

    explicit MenuFixture(int width = 1280, int height = 720);
    ~MenuFixture() override;
    void TearDown() override;

    // The content folder behind the content server.
    // Writes a generated JPEG into the category's folder; returns its address on the server.
    std::string AddPicture(int cat, const std::string& name, int width = 320, int height = 240, int seed = 0);
    static std::vector<uint8_t> PictureBytes(int width, int height, int seed = 0);
    static std::string FeedText(const std::vector<std::string>& urls);
    std::vector<std::string> ContentLog() const;  // the content server's request lines

    // The menu's caches in the data folder.
    std::string FeedCachePath(int cat) const;
    void CacheFeed(int cat, const std::string& text);
    std::string PictureCachePath(const std::string& url) const;
    void CachePicture(const std::string& url, int width = 320, int height = 240, int seed = 0);
    std::vector<uint8_t> FileBytes(const std::string& path) const;  // empty when missing

    // Scripted answers: a picture at `target` of the scripted server, returning its address.
    std::string ScriptPicture(const std::string& target, bool held, int width = 320, int height = 240,
                              int seed = 0);
    void ScriptFeed(int cat, const std::vector<std::string>& urls);

    // Running.
    void StartMenu();  // loads the menu scene and runs its first frame
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = kFrameBudget);
    // No request outstanding, nothing queued, no job pending and no menu task running.
    bool Idle();
    bool Settle(int maxFrames = kFrameBudget);
    MainScene& Menu() { return h.Logic<MainScene>(); }
    void Tap(const std::string& objectName) { h.Tap(h.ScreenOfUi(objectName)); }
    // Play, then the piece count's button ("Size 12"): returns once the puzzle has started.
    void PlayAt(const std::string& sizeButton);

    // Keys: the name of the control the focus ring is drawn on ("" with none), one key and its
    // frame, and Tab until `name` has the focus (false when a round finds it nowhere).
    std::string Focused();
    void Key(eng::NavKey key);
    bool TabTo(const std::string& name);

    // Looking.
    std::vector<std::string> ThumbNames();  // the grid's children, in order
    eng::SceneObject* Thumb(int i);         // nullptr when there is none
    std::shared_ptr<eng::Texture> PictureOf(int i);
    float Y(const std::string& objectName) { return h.Object(objectName).Position().y; }
    eng::SceneObject* BorderParent() { return h.Object("Border").Parent(); }
    bool BorderShown();
    float ContentHeight();
    // What a fresh look at the settings database finds: only saved values.
    int SavedInt(const std::string& key, int def = -1);
    std::string SavedString(const std::string& key, const std::string& def = "");
    int Sounds(const std::string& name) const;                      // how often it was raised
    std::vector<float> SoundValues(const std::string& name) const;  // the values it was raised with

    GameHarness h;
    eng::TempFolder contentFolder;
    std::unique_ptr<content::ContentServer> contentServer;
    ScriptedServer scripted;
    RefusedPort refused;
    std::vector<std::string> opened;  // links the menu asked to open

  private:
    struct SoundLog {
        std::vector<std::pair<std::string, float>> heard;
        void Hear(const std::string& name, float value) { heard.emplace_back(name, value); }
    };
    SoundLog sounds;
    mutable std::mutex contentLogMutex;
    std::vector<std::string> contentLog;
};
