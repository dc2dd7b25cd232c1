// The single instance, the counting rule and the cross-promotion card.
#include "ads/ADSManager.h"

#include <nlohmann/json.hpp>

#include "ads/CrossPromo.h"
#include "config/Settings.h"
#include "config/StoredKeys.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/Prefs.h"

using namespace eng;

// Without the key the name stays empty, and ShowPromo() then returns before it instantiates
// anything.
void ADSManager::Configure(const nlohmann::json& fields) { promoPrefab = fields.value("promoPrefab", std::string()); }

void ADSManager::Awake() {
    ADSManager*& instance = State().instance;
    // The first manager to wake keeps the place. A later one destroys its own object and leaves
    // the registered pointer alone.
    if (instance && instance != this) {
        Destroy(&Owner());
        return;
    }
    instance = this;
    DontDestroyOnLoad();
}

void ADSManager::Start() {
    if (State().instance != this) return;  // a copy from a later load of the first scene, on its way out
    LogInfo("[ADS Manager] Start()");
    InitAdmob();
}

void ADSManager::OnDestroy() {
    // A duplicate stops here, so its removal can't unregister the manager that stays.
    if (State().instance != this) return;
    State().instance = nullptr;
    // The handles are ours; nothing of them may call back into a destroyed manager.
    lifetime.reset();
    // Guarded() handlers hold the token weakly. With it already reset, a handler that Destroy()
    // sets off finds it expired and does nothing.
    if (interstitial) interstitial->Destroy();
    if (banner) banner->Destroy();
}

// Counts the start and saves the number before any choice, so the schedule carries on across runs.
// The flag is cleared first and set again only on the interstitial path.
void ADSManager::Show() {
    advertisementTime = false;
    const int n = Prefs::GetInt(keys::ADS_COUNTER, 0) + 1;
    Prefs::SetInt(keys::ADS_COUNTER, n);
    Prefs::Save();
    LogInfo("[ADS Manager] Init(), Counter: " + std::to_string(n) + ", freq: " + std::to_string(Settings::ADS_FREQUENCY));
    // A start that is also a multiple of RATE_FREQUENCY gets no card but still goes through the
    // interstitial test. With frequencies of 10 and 5, say, start 5 shows the card and start 10
    // does not.
    if (n % Settings::RATE_FREQUENCY != 0 && n % Settings::PROMO_FREQUENCY == 0) {
        ShowPromo();
        return;
    }
    // Matters when ADS_FREQUENCY is 1: start 1 would otherwise pass the next test.
    if (n < 2) return;
    if (n % Settings::ADS_FREQUENCY != 0) return;
    LogInfo("[ADS Manager] Time");
    advertisementTime = true;
    AdmobShowInterstitial();
}

void ADSManager::ShowPromo() {
    LogInfo("[i] Show Cross promo");
    // CrossPromo::Start gives the card this name, so a card already up blocks a second one.
    if (Find("CrossPromo") || promoPrefab.empty()) return;
    std::shared_ptr<SceneObject> card;
    try {
        card = Resources::Instantiate(promoPrefab, Vec3(0), Quat(1, 0, 0, 0));
    } catch (const ResourceError& e) {
        LogError(e.what());
        return;
    }
    SceneObject* root = World::Current()->AddRoot(std::move(card));
    if (auto* promo = root->Get<CrossPromo>()) promo->Show(Settings::PACKAGE_ID);
}

// Unlike OnDestroy(), this keeps the lifetime token, so guarded handlers still run afterwards.
void ADSManager::Clean() {
    LogInfo("[ADS Manager] Clean()");
    if (interstitial) interstitial->Destroy();
}

void RegisterADSManager() {
    Registry::Register<ADSManager>("ADSManager", {
                                                     {"ShowPromo", Registry::Method(&ADSManager::ShowPromo)},
                                                     {"Clean", Registry::Method(&ADSManager::Clean)},
                                                     {"AdmobShowInterstitial", Registry::Method(&ADSManager::AdmobShowInterstitial)},
                                                     {"AdmobShowBanner", Registry::Method(&ADSManager::AdmobShowBanner)},
                                                     {"AdmobHideBanner", Registry::Method(&ADSManager::AdmobHideBanner)},
                                                     {"AdmobDestroyBanner", Registry::Method(&ADSManager::AdmobDestroyBanner)},
                                                     {"AdmobShowRewarded", Registry::Method(&ADSManager::AdmobShowRewarded)},
                                                 });
}
