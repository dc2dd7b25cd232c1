#pragma once
#include <functional>
#include <memory>
#include <string>

namespace eng::ads {

// The advertising SDK as the game sees it, by role. Every event is raised on the
// main thread from AdService::Poll (the engine calls it once a frame), never from
// inside the call that caused it, so a handler may create or destroy handles freely.

// A request with no targeting and no extras; a new one is built for every load.
struct AdRequest {};

// What initialising reports; the game does not look at it.
struct InitStatus {
    bool ready = true;
};

// The events of an interstitial or a banner: one handler each, empty = not subscribed.
struct AdEvents {
    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onClosed;
    std::function<void()> onLeavingApplication;
};

// A full-screen ad. Created with nothing loaded.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    AdEvents events;
    // Returns at once; loaded or failed-to-load arrives on a later frame.
    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    // Covers the screen with the loaded ad (opening, then closed when the player
    // closes it). With nothing loaded it shows nothing and raises nothing.
    virtual void Show() = 0;
    // Releases the handle; it is not used afterwards (any call then does nothing).
    virtual void Destroy() = 0;
};

enum class BannerSize { SmartBanner };  // the full width of the screen
enum class BannerPosition { Bottom };

class BannerView {
public:
    virtual ~BannerView() = default;
    AdEvents events;
    virtual void Load(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
};

struct Reward {
    std::string type;
    double amount = 0;
};

struct RewardedEvents {
    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void(const std::string& message)> onFailedToShow;
    std::function<void(const Reward& reward)> onUserEarnedReward;
    std::function<void()> onClosed;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    RewardedEvents events;
    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

class AdService {
public:
    virtual ~AdService() = default;
    // Calls `done` once, on a later frame, when the SDK is ready.
    virtual void Initialize(std::function<void(const InitStatus&)> done) = 0;
    virtual AdRequest BuildDefaultRequest() { return {}; }
    virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, BannerSize size,
                                                     BannerPosition position) = 0;
    virtual std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) = 0;
    // Raises the events that are due; called by the engine once a frame.
    virtual void Poll() {}
    // The back key while a full-screen ad is up closes that ad, as on a phone, and
    // the game never sees the key. True when it did.
    virtual bool TakeBackKey() { return false; }
};

// The service the game talks to. Until one is installed, a service that never
// completes initialising (so no ad is ever created) stands in.
AdService& Service();
// Installs a service (the app: house ads; tests: a scripted one); null restores the stand-in.
void SetService(std::shared_ptr<AdService> service);
// Engine side: once a frame, after input and network progress.
void PollService();
// Engine side: offers this frame's back key to the service first.
bool TakeBackKey();

}  // namespace eng::ads
