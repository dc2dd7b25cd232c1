/*
 * An ad service worked by hand: calls from the game are counted or recorded, and the Fire methods
 * and CompleteInitialize raise events at once, inside the caller's own call. Show changes state
 * only, so opening and closing have to be fired separately. The service keeps every handle it
 * creates, which lets a script reach them later.
 */
#include "platform/ads/ScriptedAdService.h"

namespace eng::ads {

namespace {

// Handlers are copied before they run: a handler may replace the very handle it belongs to.
template <class F, class... Args>
void Raise(const F& handler, const Args&... args) {
    if (const F copy = handler) copy(args...);
}

}  // namespace

void ScriptedInterstitial::Load(const AdRequest&) {
    if (!destroyed) ++loads;
}

// After one FireLoaded, two calls give shows = 2 but shownLoaded = 1, since the first uses the ad
// up.
void ScriptedInterstitial::Show() {
    if (destroyed) return;
    ++shows;
    if (!loaded) return;
    loaded = false;
    onScreen = true;
    ++shownLoaded;
}

void ScriptedInterstitial::FireLoaded() {
    // Set before the handler runs, so one that calls Show straight away finds the ad loaded.
    loaded = true;
    Raise(events.onLoaded);
}

void ScriptedInterstitial::FireFailedToLoad(const std::string& message) { Raise(events.onFailedToLoad, message); }

void ScriptedInterstitial::FireOpening() { Raise(events.onOpening); }

void ScriptedInterstitial::FireClosed() {
    onScreen = false;
    Raise(events.onClosed);
}

void ScriptedInterstitial::FireLeavingApplication() { Raise(events.onLeavingApplication); }

void ScriptedAdService::Initialize(std::function<void(const InitStatus&)> done) {
    ++initializeCalls;
    // A second call before completion replaces the first callback.
    pendingInit = std::move(done);
}

AdRequest ScriptedAdService::BuildDefaultRequest() {
    ++requestsBuilt;
    return {};
}

bool ScriptedAdService::CompleteInitialize() {
    auto done = std::move(pendingInit);
    // A moved-from function may still hold something, so it is emptied explicitly. Doing this
    // before the call lets the handler initialise again without its new callback being lost.
    pendingInit = nullptr;
    if (!done) return false;
    done(InitStatus{});
    return true;
}

std::shared_ptr<InterstitialAd> ScriptedAdService::CreateInterstitial(const std::string& adUnitId) {
    interstitials.push_back(std::make_shared<ScriptedInterstitial>(adUnitId));
    return interstitials.back();
}

std::shared_ptr<BannerView> ScriptedAdService::CreateBanner(const std::string& adUnitId, BannerSize size,
                                                            BannerPosition position) {
    banners.push_back(std::make_shared<ScriptedBanner>(adUnitId, size, position));
    return banners.back();
}

std::shared_ptr<RewardedAd> ScriptedAdService::CreateRewarded(const std::string& adUnitId) {
    rewardeds.push_back(std::make_shared<ScriptedRewarded>(adUnitId));
    return rewardeds.back();
}

// The list still owns the ad; null until one has been created.
ScriptedInterstitial* ScriptedAdService::LastInterstitial() const {
    return interstitials.empty() ? nullptr : interstitials.back().get();
}

}  // namespace eng::ads
