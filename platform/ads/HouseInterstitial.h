#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/AdService.h"
#include "platform/ads/HouseAdOverlay.h"
#include "platform/ads/HouseEventQueue.h"
#include "platform/ads/HousePolled.h"
#include "platform/image/Image.h"
#include "platform/scene/Handle.h"

namespace eng {
class Texture;
class WebRequest;
}  // namespace eng

namespace eng::ads {

// A full-screen house ad from our content server: the ad document
// (<base>ads/interstitial.json?unit=<unit>), then its picture, decoded off the
// main thread. Made by HouseAdService (always in a shared_ptr), which polls it
// once a frame; every event is raised from that poll.
class HouseInterstitial : public InterstitialAd,
                          public HousePolled,
                          public std::enable_shared_from_this<HouseInterstitial> {
  public:
    // `baseUrl` ends in "/".
    HouseInterstitial(std::string baseUrl, std::string adUnitId);

    // Starts over, dropping a load under way and a picture not shown yet.
    void Load(const AdRequest& request) override;
    bool IsLoaded() const override;
    void Show() override;
    void Destroy() override;
    void Poll() override;
    bool CloseOnBack() override;

  private:
    enum class Stage { Idle, Document, Picture, Decoding, Ready };

    std::string DocumentUrl() const;
    void Advance();
    void OnDocument(const WebRequest& answer);
    void OnPicture(const WebRequest& answer);
    void OnDecoded(uint64_t load, std::optional<Image> picture);
    void Fail(const std::string& message);
    void PostLoadEvent(std::function<void()> event);
    HouseAdActions OverlayActions(const std::string& link);
    void OnOverlayClosed();
    void OnLeftForLink();
    void NoticeOverlayGone();

    const std::string baseUrl;
    const std::string unitId;
    HouseEventQueue queue;
    Stage stage = Stage::Idle;
    uint64_t loadNumber = 0;  // results of an earlier load are dropped
    std::shared_ptr<WebRequest> request;
    std::string pendingClickUrl;  // of the ad being loaded
    std::shared_ptr<Texture> picture;
    std::string clickUrl;  // of the loaded picture
    Handle overlay;        // the ad on screen
    bool showing = false;
    bool destroyed = false;
};

}  // namespace eng::ads
