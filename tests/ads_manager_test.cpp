// The ad scheduler on the real scenes: the first scene holds it, every puzzle
// start counts, and the scripted SDK decides when each ad event fires.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "ads/ADSManager.h"
#include "ads/CrossPromo.h"
#include "config/Endpoints.h"
#include "config/Settings.h"
#include "config/StoredKeys.h"
#include "platform/ads/ScriptedAdService.h"
#include "platform/app/AppServices.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/SettingsStore.h"
#include "support/GameHarness.h"
#include "support/RefusedPort.h"

using namespace eng;

namespace {

const std::string START_LINE = "[ADS Manager] Start()";
const std::string TIME_LINE = "[ADS Manager] Time";
const std::string PROMO_LINE = "[i] Show Cross promo";

std::string CounterLine(int n) { return "[ADS Manager] Init(), Counter: " + std::to_string(n) + ", freq: 1"; }

// Each test runs the real scenes against a scripted SDK, so an ad becomes ready, opens or closes
// just when the test fires that event. Members are destroyed in reverse order: the harness with
// its scenes goes first, while the refused port and the service it talks to still exist.
class AdsManagerTest : public ::testing::Test {
protected:
    // The service has to be in place before a scene loads, because the scheduler initialises the
    // SDK it finds when the menu starts.
    void SetUp() override {
        ads::SetService(service);
        // The menu's feed and the card's promotion request fail at once.
        SetFeedBaseUrl(refused.BaseUrl() + "/");
        // Reports success without opening anything, so a link followed during a test starts no
        // browser.
        app::SetUrlOpener([](const std::string&) { return true; });
    }

    // The app starts in the menu, which holds the scheduler.
    void StartApp() {
        h.Load("MainScene");
        h.Step();
    }
    // The ASSERT inside leaves just this helper, not the calling test; a test that goes on after a
    // failed initialisation finds no interstitial to work with.
    void StartAppWithSdk() {
        StartApp();
        ASSERT_TRUE(service->CompleteInitialize());
    }
    // Counts one start when the scheduler already exists, so a test that needs counting calls
    // StartApp or StartAppWithSdk first. The picture is cached before the load so that the puzzle
    // scene finds it.
    void StartPuzzle() {
        h.CachePicture(12);
        h.Load("GameScene");
        h.Step();
    }
    // Throws instead of using ASSERT, which cannot be used in a function that returns a value. The
    // exception fails the test before a null scheduler is dereferenced.
    ADSManager& Manager() {
        ADSManager* instance = ADSManager::GetInstance();
        if (!instance) throw std::runtime_error("no ad scheduler");
        return *instance;
    }
    // Reads the settings file through a second store, so it sees what reached the disk and not
    // what Prefs still holds in memory. A counter that was not written gives -1, which keeps it
    // apart from a stored 0.
    int SavedCounter() {
        SettingsStore fresh;
        fresh.Open(h.DataFolder() + "/settings.db");
        return fresh.GetInt(keys::ADS_COUNTER, -1);
    }
    // The comparison adds 0 or 1 for each object visited, so a duplicate scheduler shows up as 2
    // even though GetInstance returns a single pointer.
    size_t ManagerObjects() {
        size_t count = 0;
        h.World().Visit([&](SceneObject& o) { count += o.Get<ADSManager>() != nullptr; });
        return count;
    }
    SceneObject* Card() { return h.World().Find("CrossPromo"); }

    std::shared_ptr<ads::ScriptedAdService> service = std::make_shared<ads::ScriptedAdService>();
    RefusedPort refused;
    GameHarness h;
};

TEST_F(AdsManagerTest, CountingRuleOverSixtyFourStarts) {
    // Multiples of 9 that are not multiples of 7 give the card; every other start
    // from the second on asks for an interstitial, the 63rd included.
    const std::set<int> cardStarts = {9, 18, 27, 36, 45, 54};
    StartAppWithSdk();
    StartPuzzle();
    Prefs::SetInt(keys::ADS_COUNTER, 0);  // the puzzle start above counted once already
    Prefs::Save();

    for (int n = 1; n <= 64; ++n) {
        SCOPED_TRACE("start " + std::to_string(n));
        // Fetched anew in each round because closing an ad puts a fresh, unloaded one in its
        // place. After a start that shows nothing, such as 1 or 9, the next round meets the same
        // ad again.
        ads::ScriptedInterstitial* ad = service->LastInterstitial();
        ad->FireLoaded();
        // The count belongs to the ad and not to the round, so the check below compares the
        // difference.
        const int shownBefore = ad->shownLoaded;
        h.Log().Clear();

        // Called directly, which counts a start without reloading the puzzle scene 64 times.
        Manager().Show();

        EXPECT_EQ(SavedCounter(), n);
        EXPECT_TRUE(h.Log().Contains(CounterLine(n)));
        const bool card = cardStarts.count(n) > 0;
        // Start 1 gives neither, 2 to 8 the interstitial, 9 the card. Start 63 is 7 times 9 and so
        // gives the interstitial again.
        const bool interstitial = !card && n >= 2;
        EXPECT_EQ(h.Log().Contains(PROMO_LINE), card);
        EXPECT_EQ(Card() != nullptr, card);
        EXPECT_EQ(h.Log().Contains(TIME_LINE), interstitial);
        // The flag has to drop as well as rise: start 8 leaves it true and the card's start 9 must
        // turn it false.
        EXPECT_EQ(ADSManager::advertisementTime, interstitial);
        EXPECT_EQ(ad->shownLoaded - shownBefore, interstitial ? 1 : 0);

        // A card left up would still be found on the next start, where none is expected, and would
        // keep a later promotion start from making its own.
        if (SceneObject* promo = Card()) h.World().Destroy(promo);
        if (ad->onScreen) ad->FireClosed();  // the player closes it; a fresh one is requested
        h.Step();
    }
}

TEST_F(AdsManagerTest, FirstPuzzleStartOnAFreshInstallShowsNothing) {
    StartAppWithSdk();
    // The ad is ready before the first start, so the missing show can only come from the count.
    service->LastInterstitial()->FireLoaded();
    h.Log().Clear();
    StartPuzzle();

    EXPECT_EQ(SavedCounter(), 1);
    EXPECT_TRUE(h.Log().Contains(CounterLine(1)));
    EXPECT_FALSE(h.Log().Contains(TIME_LINE));
    EXPECT_FALSE(h.Log().Contains(PROMO_LINE));
    EXPECT_EQ(service->LastInterstitial()->shows, 0);

    // The second start asks for the interstitial that is ready.
    StartPuzzle();
    EXPECT_EQ(SavedCounter(), 2);
    EXPECT_TRUE(h.Log().Contains(TIME_LINE));
    EXPECT_EQ(service->LastInterstitial()->shownLoaded, 1);
}

TEST_F(AdsManagerTest, PuzzleStartWithoutTheSchedulerCountsNothing) {
    // The puzzle is loaded without the menu before it, so no scheduler has been created.
    StartPuzzle();
    EXPECT_EQ(ADSManager::GetInstance(), nullptr);
    EXPECT_EQ(SavedCounter(), -1);
    EXPECT_FALSE(h.Log().ContainsSubstring("[ADS Manager]"));
}

TEST_F(AdsManagerTest, OneInstanceSurvivesSceneLoadsAndInitialisesTheSdkOnce) {
    StartApp();
    EXPECT_TRUE(h.Log().Contains(START_LINE));
    EXPECT_EQ(service->initializeCalls, 1);
    EXPECT_TRUE(service->interstitials.empty());  // nothing before the SDK is ready
    ADSManager* first = &Manager();

    StartPuzzle();
    h.Load("MainScene");  // the menu again brings a second copy, which removes itself
    // Gives the second copy time to remove itself before the objects are counted.
    h.Step(2);

    EXPECT_EQ(&Manager(), first);
    EXPECT_EQ(ManagerObjects(), 1u);
    // The log is not cleared on the way, so a single line means the second copy did not get as far
    // as its own start.
    EXPECT_EQ(h.Log().Count(START_LINE), 1u);
    EXPECT_EQ(service->initializeCalls, 1);
}

TEST_F(AdsManagerTest, SdkReadinessRequestsTheFirstInterstitial) {
    StartAppWithSdk();
    ASSERT_EQ(service->interstitials.size(), 1u);
    const auto& ad = *service->interstitials[0];
    EXPECT_EQ(ad.unitId, Settings::ADMOB_ANDROID_INTERSTITIAL_ID);
    EXPECT_EQ(ad.loads, 1);
    EXPECT_EQ(service->requestsBuilt, 1);
    // Checked before any event fires: an unset handler would lose its event silently or break the
    // script.
    EXPECT_TRUE(ad.events.onLoaded && ad.events.onFailedToLoad && ad.events.onOpening && ad.events.onClosed &&
                ad.events.onLeavingApplication);
    // Requesting an ad is not enough; it counts as loaded once the SDK's loaded event has come in.
    EXPECT_FALSE(Manager().AdmobInterstitialLoaded());
    service->LastInterstitial()->FireLoaded();
    EXPECT_TRUE(Manager().AdmobInterstitialLoaded());
}

TEST_F(AdsManagerTest, EveryInterstitialEventWritesItsLine) {
    StartAppWithSdk();
    ads::ScriptedInterstitial* ad = service->LastInterstitial();
    ad->FireLoaded();
    ad->FireOpening();
    ad->FireLeavingApplication();
    EXPECT_TRUE(h.Log().Contains("HandleAdLoaded event received"));
    EXPECT_TRUE(h.Log().Contains("HandleAdOpened event received"));
    EXPECT_TRUE(h.Log().Contains("HandleAdLeavingApplication event received"));
    EXPECT_EQ(service->interstitials.size(), 1u);  // none of these replaces the ad
}

TEST_F(AdsManagerTest, ClosingTheAdRequestsAFreshOneBeforeTheNextStart) {
    StartAppWithSdk();
    service->LastInterstitial()->FireLoaded();
    StartPuzzle();
    StartPuzzle();  // the second start shows it
    // Kept apart because back() refers to the replacement as soon as the close has requested one.
    auto shown = service->interstitials.back();
    ASSERT_TRUE(shown->onScreen);

    shown->FireClosed();

    EXPECT_TRUE(h.Log().Contains("HandleAdClosed event received"));
    EXPECT_TRUE(shown->destroyed);
    ASSERT_EQ(service->interstitials.size(), 2u);
    EXPECT_EQ(service->interstitials.back()->loads, 1);
    EXPECT_FALSE(service->interstitials.back()->destroyed);
}

TEST_F(AdsManagerTest, AFailedLoadIsLoggedAndNeverRetried) {
    StartAppWithSdk();
    service->LastInterstitial()->FireFailedToLoad("No fill");
    EXPECT_TRUE(h.Log().Contains("HandleFailedToReceiveAd event received with message: No fill"));

    // Three starts reach the counter, but the first asks for no ad, hence the two time lines
    // below. The single load shows that neither the failure nor the later starts request again.
    for (int i = 0; i < 3; ++i) StartPuzzle();

    EXPECT_EQ(SavedCounter(), 3);
    EXPECT_EQ(h.Log().Count(TIME_LINE), 2u);  // asked for twice, nothing to show
    EXPECT_EQ(service->interstitials.size(), 1u);
    EXPECT_EQ(service->LastInterstitial()->shownLoaded, 0);
    EXPECT_EQ(service->LastInterstitial()->loads, 1);
}

TEST_F(AdsManagerTest, WithoutSdkReadinessNoInterstitialExists) {
    StartApp();
    StartPuzzle();
    StartPuzzle();
    // The second start writes its line even with no interstitial to ask, so the line proves an
    // attempt and not a shown ad.
    EXPECT_TRUE(h.Log().Contains(TIME_LINE));
    EXPECT_TRUE(service->interstitials.empty());
}

TEST_F(AdsManagerTest, MasterSwitchGatesCreatingAndShowing) {
    // Switched off before the SDK reports ready, since readiness is the moment the first
    // interstitial would be created.
    ADSManager::ads_enabled = false;
    StartAppWithSdk();
    EXPECT_TRUE(service->interstitials.empty());

    // Switching back on creates nothing by itself, so Clean still runs without an interstitial.
    ADSManager::ads_enabled = true;
    Manager().Clean();  // no handle: only the line
    EXPECT_TRUE(h.Log().Contains("[ADS Manager] Clean()"));
    ASSERT_TRUE(service->interstitials.empty());
}

TEST_F(AdsManagerTest, MasterSwitchOffKeepsALoadedAdOffScreen) {
    StartAppWithSdk();
    service->LastInterstitial()->FireLoaded();
    // The ad was created and loaded while the switch was on, so this tests the check made at show
    // time.
    ADSManager::ads_enabled = false;
    Manager().AdmobShowInterstitial();
    EXPECT_EQ(service->LastInterstitial()->shows, 0);
}

TEST_F(AdsManagerTest, CleanDestroysTheInterstitialAndKeepsTheHandle) {
    StartAppWithSdk();
    service->LastInterstitial()->FireLoaded();
    Manager().Clean();
    EXPECT_TRUE(h.Log().Contains("[ADS Manager] Clean()"));
    EXPECT_TRUE(service->LastInterstitial()->destroyed);
    Manager().AdmobShowInterstitial();  // the destroyed handle is asked, and does nothing
    EXPECT_EQ(service->LastInterstitial()->shownLoaded, 0);
    // The loaded event did arrive earlier; the answer follows the destroyed ad and does not
    // remember that event.
    EXPECT_FALSE(Manager().AdmobInterstitialLoaded());
}

TEST_F(AdsManagerTest, BannerAndRewardedOperationsStayIdle) {
    StartAppWithSdk();
    ADSManager& m = Manager();
    m.AdmobShowBanner();
    m.AdmobHideBanner();
    m.AdmobDestroyBanner();
    m.AdmobShowRewarded();
    EXPECT_FALSE(m.AdmobRewardedLoaded());
    EXPECT_TRUE(service->banners.empty());
    EXPECT_TRUE(service->rewardeds.empty());
}

TEST_F(AdsManagerTest, PromotionStartWithACardAlreadyUpMakesNoSecond) {
    StartAppWithSdk();
    StartPuzzle();
    // One below a promotion start: Show counts first and then decides on 9. The 17 further down
    // leads to 18 in the same way.
    Prefs::SetInt(keys::ADS_COUNTER, 8);
    Prefs::Save();
    Manager().Show();
    ASSERT_NE(Card(), nullptr);

    // Not saved before Show, which works because the scheduler counts on from the value Prefs
    // holds in memory.
    Prefs::SetInt(keys::ADS_COUNTER, 17);
    Manager().Show();

    size_t cards = 0;
    // Walks all objects, since finding a card by name would not reveal a second one.
    h.World().Visit([&](SceneObject& o) { cards += o.Get<CrossPromo>() != nullptr; });
    EXPECT_EQ(cards, 1u);
    EXPECT_EQ(h.Log().Count(PROMO_LINE), 2u);
    EXPECT_FALSE(h.Log().Contains(TIME_LINE));
}

TEST_F(AdsManagerTest, PromotionStartWithoutATemplateShowsNothing) {
    StartAppWithSdk();
    service->LastInterstitial()->FireLoaded();
    StartPuzzle();
    // Without a template the promotion start still counts and logs, but does not fall back to the
    // interstitial that is loaded and waiting.
    Manager().promoPrefab.clear();
    Prefs::SetInt(keys::ADS_COUNTER, 8);
    h.Log().Clear();

    Manager().Show();

    // Compares the whole log, so any further line fails the test; that is why it is cleared after
    // the puzzle start.
    EXPECT_EQ(h.Log().Lines(), (std::vector<std::string>{CounterLine(9), PROMO_LINE}));
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(service->LastInterstitial()->shows, 0);
}

TEST_F(AdsManagerTest, TheCardBelongsToThePuzzleScene) {
    StartAppWithSdk();
    StartPuzzle();
    Prefs::SetInt(keys::ADS_COUNTER, 8);
    Manager().Show();
    ASSERT_NE(Card(), nullptr);
    // The scheduler outlives this load but the card must not, or it would cover the menu.
    h.Load("MainScene");
    h.Step();
    EXPECT_EQ(Card(), nullptr);
}

TEST_F(AdsManagerTest, EventsAfterTheSchedulerIsGoneAreIgnored) {
    StartAppWithSdk();
    // Holds on to the ad so that its events can still be fired once the scheduler that registered
    // the handlers is gone.
    auto ad = service->interstitials.back();
    h.World().UnloadAll();
    EXPECT_EQ(ADSManager::GetInstance(), nullptr);
    h.Log().Clear();

    ad->FireLoaded();
    ad->FireClosed();

    EXPECT_TRUE(h.Log().Lines().empty());
    // A close normally requests a replacement; with no scheduler left, the list must not grow.
    EXPECT_EQ(service->interstitials.size(), 1u);
}

}  // namespace
