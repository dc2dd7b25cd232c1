#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ads/CrossPromo.h"
#include "config/Settings.h"
#include "platform/scene/Handle.h"
#include "support/GameHarness.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedServer.h"

// The cross-promotion card on the headless engine, over a small puzzle-like
// scene (a full-screen button under the card, a probe that sees the game's
// input), talking to a scripted server on loopback. The settings store holds a
// fixed installation identifier and the system language is German, so the
// request address is known in advance. Links the card opens are recorded.
//
// The harness clock is virtual; the network runs in real time, so waits step
// frames until a condition holds, within a frame budget.
class PromoFixture : public ::testing::Test {
  public:
    static constexpr int kFrameBudget = 2000;
    static constexpr const char* kUid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    static constexpr const char* kImageTarget = "/promo/image.jpg";
    static constexpr const char* kIconTarget = "/promo/icon.jpg";
    static constexpr const char* kStatsTarget =
        "/api/click.php?pid=com.pebblepine.jigsawtrails&target=lanterns";
    static constexpr const char* kClickUrl = "market://details?id=com.pebblepine.letterlanterns";
    static constexpr int kImageWidth = 320, kImageHeight = 180, kIconSide = 96;

    PromoFixture();
    void TearDown() override;

    // The scripted server's side.
    // The request target the card sends with the fixture's identifier and language.
    std::string PromoTarget(const std::string& packageId = Settings::PACKAGE_ID) const;
    void ScriptPromo(const std::string& body, int status = 200, bool held = false);
    void ScriptPictures();  // a good picture and icon at kImageTarget and kIconTarget
    void ScriptPicture(const std::string& target, int width, int height, uint8_t blue);
    // A record with every attribute (pointing at the scripted pictures and counter),
    // with some replaced and some left out.
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    Attributes FullRecord(const Attributes& replaced = {},
                          const std::vector<std::string>& omitted = {}) const;
    static std::string RecordXml(const Attributes& attributes);
    static std::string PromoXml(const std::vector<Attributes>& records);

    // The card.
    CrossPromo& Open(std::optional<std::string> packageId = Settings::PACKAGE_ID);
    bool CardAlive() const { return static_cast<bool>(card); }
    CrossPromo& Card();
    eng::SceneObject& Part(const std::string& name);  // a child of the card's panel
    float PanelY();                                   // the y of both panel offsets (checked equal)
    bool Shown();                                     // both pictures are in and the panel rests
    // Frames of `dt` (0: the virtual clock stands still while the network goes on).
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = kFrameBudget,
                   float dt = GameHarness::FRAME);
    bool StepUntilShown() {
        return StepUntil([this] { return Shown(); });
    }
    bool StepUntilGone() {
        return StepUntil([this] { return !CardAlive(); });
    }
    // The card's log lines but the request address.
    std::vector<std::string> PromoLines();
    int UnderCardPicks();
    bool ProbeSawBack();
    // What a fresh look at the settings database finds: only saved values.
    std::string SavedString(const std::string& key);

    GameHarness h;
    ScriptedServer scripted;
    std::vector<std::string> opened;  // links the card asked to open
    eng::Handle card;

  private:
    std::optional<ScopedEnv> lang, language;
};
