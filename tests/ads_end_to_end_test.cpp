// The ad schedule as a player meets it: the real menu and puzzle scenes, the
// desktop's house-ad SDK and the cross-promotion card against the game's own
// content server on loopback. Puzzle starts bring the full-screen house ad or
// our other app's card; closing, downloading, the back key and an app restart
// all go through the real network, the real settings store and the real scenes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "ads/CrossPromo.h"
#include "config/Settings.h"
#include "config/StoredKeys.h"
#include "platform/ads/HouseAdOverlay.h"
#include "platform/app/Screen.h"
#include "platform/render/Texture.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "support/AdsEndToEndFixture.h"
#include "support/PuzzlePlayer.h"

using namespace eng;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::string AD_LOADED = "HandleAdLoaded event received";
const std::string AD_OPENED = "HandleAdOpened event received";
const std::string AD_CLOSED = "HandleAdClosed event received";
const std::string AD_LEFT = "HandleAdLeavingApplication event received";
const std::string SHOW_PROMO = "[i] Show Cross promo";
const std::string PROMO_ERROR = "PROMO: error";
const std::string AD_DOCUMENT = "/ads/interstitial.json";

// The log line expected from a puzzle start with count n, so a test that stores 8 and starts a
// puzzle looks for "Counter: 9".
std::string CounterLine(int n) { return "[ADS Manager] Init(), Counter: " + std::to_string(n) + ", freq: 1"; }

// `text` as a pattern that matches just itself.
std::string Literal(const std::string& text) {
    static const std::regex special(R"([.?*+^$|()\[\]{}\\])");
    // In the replacement, $& stands for the matched character, so each special one gets a
    // backslash before it: "feed.php?pid" becomes "feed\.php\?pid". Without this the dots and
    // question marks of a URL would act as operators in the pattern.
    return std::regex_replace(text, special, R"(\$&)");
}

// The walk begins at the object itself, so an object counts as under itself. A null object or a
// null ancestor gives false.
bool Under(const SceneObject* object, const SceneObject* ancestor) {
    for (; object; object = object->Parent())
        if (object == ancestor) return true;
    return false;
}

bool Overlaps(const Rect& r, float width, float height) {
    // The comparisons are strict: a rectangle that only touches an edge is off the screen, as is
    // one without width or height. With a height of 720, y = 720 does not overlap, and neither
    // does y = -100 with h = 100.
    return r.x < width && r.x + r.w > 0 && r.y < height && r.y + r.h > 0 && r.w > 0 && r.h > 0;
}

class AdsEndToEnd : public AdsEndToEndFixture {
  protected:
    GameHarness& h() { return Game(); }

    SceneObject* Overlay() {
        SceneObject* overlay = h().World().FindAnyByName(ads::kHouseAdRoot);
        // An ad already marked for destruction counts as gone, so a test can check for null right
        // after the tap that closes it.
        return overlay && !overlay->PendingDestroy() ? overlay : nullptr;
    }
    SceneObject* Card() { return h().World().Find("CrossPromo"); }
    // Needs a card in the world; callers make sure of that with Card() first.
    CrossPromo& Promo() { return *Card()->Get<CrossPromo>(); }
    SceneObject& CardPart(const std::string& name) {
        SceneObject* part = Promo().content ? Promo().content->FindChild(name) : nullptr;
        // Throwing ends the test with the missing part's name, where a null result would be
        // dereferenced by the callers.
        if (!part) throw std::runtime_error("no " + name + " on the card");
        return *part;
    }
    // The panel's height above its resting place: 0 at rest, minus the screen height when it is
    // wholly below the screen.
    float PanelY() { return Promo().content->Get<RectTransform>()->OffsetMin().y; }
    std::shared_ptr<Texture> CardPicture(const std::string& part) {
        // Null as long as the image has no texture, which the wait for a resting card relies on.
        return CardPart(part).Get<UiImage>()->texture;
    }

    // Something of the card is drawn on the screen this frame.
    bool CardOnScreen() {
        const SceneObject* card = Card();
        if (!card) return false;
        // Going through the drawn elements tells a visible card from one that is in the world but
        // draws nothing or lies outside the screen.
        for (const UiElement& e : CollectUi(h().World()))
            if (Under(e.object, card) && Overlaps(e.screenRect, Screen::Width(), Screen::Height()))
                return true;
        return false;
    }

    // The house ad's canvas is the last drawn, with the puzzle's HUD under it.
    void ExpectOverlayOnTop() {
        const auto elements = CollectUi(h().World());
        // The list is taken in drawing order. From the ad's first element to the end, each one
        // must belong to the ad's canvas, since a later element of another canvas would cover it;
        // at least one element must come before.
        const auto first = std::find_if(elements.begin(), elements.end(), [](const UiElement& e) {
            return e.canvas->Owner().Name() == ads::kHouseAdRoot;
        });
        ASSERT_NE(first, elements.end()) << "the house ad is not drawn";
        EXPECT_NE(first, elements.begin()) << "nothing of the puzzle under the ad";
        for (auto e = first; e != elements.end(); ++e)
            EXPECT_EQ(e->canvas->Owner().Name(), ads::kHouseAdRoot)
                << e->object->Name() << " drawn over the ad";
    }

    void StoreCounter(int n) {
        // The next puzzle start counts one further than the value stored here.
        Prefs::SetInt(keys::ADS_COUNTER, n);
        Prefs::Save();
    }

    // The app is up and its interstitial is in from the server.
    void StartAppWithLoadedAd() {
        StartApp();
        ASSERT_TRUE(StepUntil([&] { return h().Log().Contains(AD_LOADED); })) << "the house ad never loaded";
    }

    // From the ninth start on: the card for the other app, in and resting.
    void StartPuzzleWithCard() {
        StoreCounter(8);
        // Clearing the log makes sure that the lines checked below come from this start and not
        // from an earlier one.
        h().Log().Clear();
        StartPuzzle();
        EXPECT_TRUE(h().Log().Contains(CounterLine(9)));
        EXPECT_TRUE(h().Log().Contains(SHOW_PROMO));
        // The card has to exist before the slide is watched, because PanelY() goes through it
        // without a check.
        ASSERT_NE(Card(), nullptr);
        EXPECT_EQ(Overlay(), nullptr) << "the card's start has no interstitial";
        ExpectCardSlidesInAndRests();
    }

    void ExpectCardSlidesInAndRests() {
        // The first height is taken before any frame is stepped, so it is the place where the
        // slide starts.
        std::vector<float> heights{PanelY()};
        const bool rested = StepUntil([&] {
            heights.push_back(PanelY());
            // Both pictures must be in as well as the panel at 0; a card that stands still with an
            // empty image does not count as rested.
            return CardPicture("PromoImage") && CardPicture("PromoIcon") && PanelY() == 0;
        });
        ASSERT_TRUE(rested) << "the card never came to rest; last at " << PanelY();
        EXPECT_EQ(heights.front(), -Screen::Height()) << "it starts below the screen";
        // Only heights strictly between the two ends count. On a screen 720 high, -720 and 0 are
        // left out and -400 is counted, so a panel that jumped straight into place would give
        // none.
        const auto between = std::count_if(heights.begin(), heights.end(),
                                           [](float y) { return y > -Screen::Height() && y < 0; });
        EXPECT_GE(between, 3) << "it slides rather than jumps";
        // The slide may overshoot its resting place, but by no more than 4 units.
        EXPECT_LE(*std::max_element(heights.begin(), heights.end()), 4.0f);
        h().Step(30);
        EXPECT_EQ(PanelY(), 0) << "it stays where it came to rest";
        EXPECT_TRUE(CardOnScreen());
    }

    // Where the card itself (not the dimmed backdrop around it) is on screen; empty when it is not drawn.
    std::optional<Rect> CardFace() {
        const SceneObject* card = Card();
        // The root object is named CrossPromo and the face is a "Card" element below it, so both
        // the ancestor and the name are tested. The null test matters because Under would
        // otherwise be asked about no card at all.
        for (const UiElement& e : CollectUi(h().World()))
            if (card && Under(e.object, card) && e.object->Name() == "Card") return e.screenRect;
        return std::nullopt;
    }

    // Frames until the card is gone: the panel's heights and the card's place on the way.
    struct Leaving {
        std::vector<float> heights;
        std::optional<Rect> lastFace;
    };
    Leaving StepUntilCardGone() {
        Leaving leaving;
        // Each check records the panel only while the card still exists, so the last height and
        // the last face describe the final check before it went. The face is empty if the card was
        // not drawn then.
        EXPECT_TRUE(StepUntil([&] {
            if (!Card()) return true;
            leaving.heights.push_back(PanelY());
            leaving.lastFace = CardFace();
            return false;
        })) << "the card stays";
        return leaving;
    }
};

// ---- The house interstitial ---------------------------------------------------

TEST_F(AdsEndToEnd, TheHouseAdComesFromTheSecondStartOnAndAFreshOneIsFetchedAfterEachClose) {
    // One run of the app with three puzzle starts: count 1 shows no ad, counts 2 and 3 do. Closing
    // the ad of the second start leads to a second load, so the ad's document has been requested
    // twice before the third start shows what that load brought.
    StartApp();
    EXPECT_TRUE(h().Log().Contains("[ADS Manager] Start()"));
    EXPECT_FALSE(h().Log().Contains(AD_LOADED));
    EXPECT_EQ(Requests(AD_DOCUMENT), 0) << "nothing is asked for before the SDK is ready on a later frame";
    ASSERT_TRUE(StepUntil([&] { return h().Log().Contains(AD_LOADED); }));
    ASSERT_TRUE(StepUntilRequested("/ads/house-1.jpg"));
    EXPECT_EQ(Requests(AD_DOCUMENT), 1);

    // The first start of a fresh install is left alone.
    StartPuzzle();
    h().Step(5);
    EXPECT_TRUE(h().Log().Contains(CounterLine(1)));
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_FALSE(h().Log().Contains(AD_OPENED));

    // The second puts the server's picture over the puzzle.
    StartPuzzle();
    EXPECT_TRUE(h().Log().Contains(CounterLine(2)));
    ASSERT_NE(Overlay(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return h().Log().Contains(AD_OPENED); }));
    ExpectOverlayOnTop();
    const auto picture = h().Object(ads::kHouseAdPicture).Get<UiImage>()->texture;
    ASSERT_NE(picture, nullptr);
    // The size identifies the texture as the picture the server gave, not just some image on the
    // overlay.
    EXPECT_EQ(picture->Width(), kHouseAdWidth);
    EXPECT_EQ(picture->Height(), kHouseAdHeight);

    // A press on a piece of the board lands on the ad: no piece is picked, the
    // ad's link opens and the ad stays up for the player's return.
    PuzzlePlayer player(h());
    const Handle piece = player.PickablePanelPiece();
    ASSERT_TRUE(piece);
    const Vec3 before = piece->Position();
    // The piece's world position is turned into a screen point, so the press would reach the piece
    // if the ad did not take it.
    h().PointerDown(h().ScreenOf(before));
    h().Step();
    // This is checked while the pointer is still down, since after the release no piece might be
    // held in either case.
    EXPECT_FALSE(player.Game().CurrentPiece()) << "a piece was picked under the ad";
    h().PointerUp(h().ScreenOf(before));
    h().Step();
    EXPECT_EQ(piece->Position(), before);
    EXPECT_THAT(opened, ElementsAre(kHouseAdLink));
    EXPECT_TRUE(StepUntil([&] { return h().Log().Contains(AD_LEFT); }));
    EXPECT_NE(Overlay(), nullptr);

    h().Tap(h().ScreenOfUi(ads::kHouseAdClose));
    EXPECT_EQ(Overlay(), nullptr);
    // The overlay is gone with the tap itself, while the closed event and the next load may take
    // further frames, so those are waited for.
    ASSERT_TRUE(StepUntil([&] { return h().Log().Contains(AD_CLOSED); }));
    ASSERT_TRUE(StepUntil([&] { return h().Log().Count(AD_LOADED) == 2; })) << "no fresh ad after the close";
    ASSERT_TRUE(StepUntilRequested("/ads/house-1.jpg", 2));
    EXPECT_EQ(Requests(AD_DOCUMENT), 2);
    EXPECT_EQ(h().World().SceneName(), "GameScene");
    // The one entry is the link opened by the earlier press on the ad.
    EXPECT_EQ(opened.size(), 1u) << "closing opens nothing";

    StartPuzzle();
    EXPECT_TRUE(h().Log().Contains(CounterLine(3)));
    ASSERT_NE(Overlay(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return h().Log().Count(AD_OPENED) == 2; }));
    EXPECT_EQ(SavedCounter(), 3);
}

// ---- The cross-promotion card ---------------------------------------------------

TEST_F(AdsEndToEnd, TheNinthStartShowsTheOtherAppsCardAndItsCloseControlTakesItAway) {
    StartAppWithLoadedAd();
    StartPuzzleWithCard();

    // The pattern has to match a whole log line, so it fixes the parameters and their order. The
    // server's address and the package go in as literal text; the user id may be any 36 hex digits
    // and hyphens, and the language any run of letters.
    const std::regex request(
        "PROMO URL: " + Literal(ServerBase() + "/api/feed.php?pid=" + Settings::PACKAGE_ID) +
        "&ver=1&os=android&uid=[0-9a-f-]{36}&lng=[A-Za-z]+&sw=1280&sh=720");
    const auto lines = h().Log().Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return std::regex_match(line, request);
    })) << ::testing::PrintToString(lines);

    EXPECT_EQ(CardPart("PromoTitle").Get<TextLabel>()->text, kOtherTitle);
    EXPECT_EQ(CardPicture("PromoImage")->Width(), kOtherImageWidth);
    EXPECT_EQ(CardPicture("PromoImage")->Height(), kOtherImageHeight);
    EXPECT_EQ(CardPicture("PromoIcon")->Width(), kOtherIconSide);
    EXPECT_EQ(CardPicture("PromoIcon")->Height(), kOtherIconSide);
    ASSERT_TRUE(StepUntilRequested("/promo/" + std::string(kOtherPackage) + "/icon.png"));
    EXPECT_EQ(Requests("/promo/" + std::string(kOtherPackage) + "/image.jpg"), 1);
    // The path stops at the folder's slash, so a request for any file of our own app would be
    // counted.
    EXPECT_EQ(Requests("/promo/" + Settings::PACKAGE_ID + "/"), 0) << "our own app is never offered to us";

    h().Tap(h().ScreenOfUi("PromoClose"));
    const auto [heights, lastFace] = StepUntilCardGone();
    ASSERT_FALSE(heights.empty());
    ASSERT_TRUE(lastFace);
    // Heights grow upwards, with 0 at the bottom of the screen, so a top edge at or below 0 means
    // that nothing of the card is left in view.
    EXPECT_LE(lastFace->y + lastFace->h, 0) << "it is off the screen before it goes";
    // Read backwards, the heights must rise or stay equal, which means the panel never moves up on
    // its way out. Heights of 0, -300, -720 pass; 0, -300, -200 do not.
    EXPECT_TRUE(std::is_sorted(heights.rbegin(), heights.rend())) << ::testing::PrintToString(heights);
    EXPECT_EQ(heights.back(), -Screen::Height()) << "it leaves by the bottom of the screen";
    EXPECT_EQ(Requests("/api/click.php"), 0);
    EXPECT_THAT(opened, IsEmpty());
    EXPECT_EQ(h().World().SceneName(), "GameScene");
    // Closing the card must not leave a change of scene waiting for a later frame either.
    EXPECT_TRUE(h().World().PendingScene().empty());
}

TEST_F(AdsEndToEnd, TheClockStandsStillWhileTheCardCoversThePuzzle) {
    StartAppWithLoadedAd();
    StartPuzzleWithCard();
    // The time is read once the card is at rest, so two seconds of frames with the card up must
    // leave it exactly the same.
    const float before = h().Logic<GameScene>().PlayTime();
    h().StepSeconds(2.0f);
    EXPECT_FLOAT_EQ(h().Logic<GameScene>().PlayTime(), before) << "time on the card was counted";
    h().Tap(h().ScreenOfUi("PromoClose"));
    StepUntilCardGone();
    // The time is read again once the card has gone, so whatever the slide out added does not blur
    // the second measurement. One second of play must then add one second, give or take two
    // frames.
    const float after = h().Logic<GameScene>().PlayTime();
    h().StepSeconds(1.0f);
    EXPECT_NEAR(h().Logic<GameScene>().PlayTime(), after + 1.0f, 2 * GameHarness::FRAME);
}

TEST_F(AdsEndToEnd, TheDownloadControlCountsOneClickOnTheServerAndOpensTheOtherAppsLink) {
    StartAppWithLoadedAd();
    StartPuzzleWithCard();

    const Rect atRest = *CardFace();
    h().Tap(h().ScreenOfUi("PromoDownload"));
    const auto leaving = StepUntilCardGone();
    ASSERT_TRUE(leaving.lastFace);
    EXPECT_LT(leaving.lastFace->y, atRest.y) << "it goes down";
    EXPECT_LE(leaving.lastFace->y + leaving.lastFace->h, 0) << "it is off the screen before it goes";
    // A desktop build opens the same app's page in its software centre.
    EXPECT_THAT(opened, ElementsAre("appstream:com.pebblepine.letterlanterns"));
    const auto stats = nlohmann::json::parse(Fetch("/api/stats"));
    EXPECT_EQ(stats, (nlohmann::json{{"clicks", {{kOtherPackage, 1}}}})) << stats.dump();
    ASSERT_TRUE(StepUntilRequested("/api/click.php"));
    EXPECT_EQ(Requests("/api/click.php?pid=" + Settings::PACKAGE_ID + "&target=" + kOtherPackage + "&uid="),
              1);
    EXPECT_EQ(h().World().SceneName(), "GameScene");
}

TEST_F(AdsEndToEnd, TheBackKeyUnderTheCardTakesItAwayAndTheGameBackToTheMenu) {
    StartAppWithLoadedAd();
    StartPuzzleWithCard();

    h().Back();
    h().Step();
    // The card and the puzzle both see the key: the card starts down and the
    // menu replaces the puzzle, the card with it, at the end of that frame.
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(h().World().SceneName(), "MainScene");
    // Thirty more frames show that no late answer or animation brings the card back over the menu.
    h().Step(30);
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(h().World().SceneName(), "MainScene");
    EXPECT_THAT(opened, IsEmpty());
}

TEST_F(AdsEndToEnd, WithOnlyOurOwnAppOnTheServerThePromotionStartShowsNoCard) {
    // The promotion is removed before the app starts, so the feed has no other app to offer from
    // the first request on.
    RemovePromo(kOtherPackage);
    StartAppWithLoadedAd();
    StoreCounter(8);
    h().Log().Clear();
    StartPuzzle();
    EXPECT_TRUE(h().Log().Contains(SHOW_PROMO));

    // A card object may exist while the feed is being asked, but it must not be drawn. Visibility
    // is sampled before the first step and at each check after it, so a card that flashed up
    // briefly would be noticed.
    bool everSeen = CardOnScreen();
    ASSERT_TRUE(StepUntil([&] {
        everSeen = everSeen || CardOnScreen();
        return !Card();
    })) << "the card stays";
    EXPECT_FALSE(everSeen) << "an empty card showed";
    EXPECT_TRUE(h().Log().Contains(PROMO_ERROR));
    // An answer without an offer ends in the plain promotion error; the connection itself must
    // have worked, which the single feed request below confirms.
    EXPECT_FALSE(h().Log().ContainsSubstring("PROMO connection exception"));
    ASSERT_TRUE(StepUntilRequested("/api/feed.php"));
    EXPECT_EQ(Requests("/api/feed.php?pid=" + Settings::PACKAGE_ID), 1);
    EXPECT_EQ(Requests("/promo/"), 0);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(h().World().SceneName(), "GameScene");
}

// ---- Across an app restart ------------------------------------------------------

struct RestartCase {
    const char* name;
    int stored;       // the counter before the first run; -1 a fresh install
    int firstRun;     // what the start in the first run counts
    bool firstAd;     // ... and whether it shows the house ad
    bool secondCard;  // the start after the restart: the card, else the house ad
};

// GoogleTest prints a parameter through this operator, so a failure names the case instead of
// showing the struct's bytes.
std::ostream& operator<<(std::ostream& out, const RestartCase& c) { return out << c.name; }

class AdsAcrossRestart : public AdsEndToEnd, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(AdsAcrossRestart, TheCounterKeepsCountingFromWhereTheLastRunLeftIt) {
    const RestartCase& c = GetParam();
    StartAppWithLoadedAd();
    // With -1 nothing is written and the count starts as on a fresh install. Otherwise the value
    // is stored after the app has started, and the puzzle start still has to count on from it.
    if (c.stored >= 0) StoreCounter(c.stored);
    StartPuzzle();
    EXPECT_TRUE(h().Log().Contains(CounterLine(c.firstRun)));
    EXPECT_EQ(Overlay() != nullptr, c.firstAd);
    QuitApp();
    // Read after the app has quit, so the count must have reached the store and not just the
    // memory of the first run.
    EXPECT_EQ(SavedCounter(), c.firstRun);

    StartAppWithLoadedAd();
    StartPuzzle();
    // The second run must go on by one. From a stored 7, the first run counts 8 and the second 9,
    // which brings the card; a fresh install counts 1 and then 2, which brings the house ad.
    const int n = c.firstRun + 1;
    EXPECT_TRUE(h().Log().Contains(CounterLine(n)));
    EXPECT_EQ(SavedCounter(), n);
    // A start shows either the card or the house ad, so each branch also checks that the other one
    // is absent.
    if (c.secondCard) {
        EXPECT_EQ(Overlay(), nullptr);
        ASSERT_NE(Card(), nullptr);
        ExpectCardSlidesInAndRests();
        EXPECT_EQ(CardPart("PromoTitle").Get<TextLabel>()->text, kOtherTitle);
    } else {
        ASSERT_NE(Overlay(), nullptr);
        EXPECT_TRUE(StepUntil([&] { return h().Log().Contains(AD_OPENED); }));
        EXPECT_EQ(Card(), nullptr);
    }
}

// The two cases sit on either side of a change: from no ad to the ad between counts 1 and 2, and
// from the ad to the card between 8 and 9. The last argument makes each case's name part of the
// test's name, so names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ads, AdsAcrossRestart,
    ::testing::Values(RestartCase{"FirstStartThenTheAdAfterTheRestart", -1, 1, false, false},
                      RestartCase{"EighthStartsAdThenTheCardAfterTheRestart", 7, 8, true, true}),
    [](const ::testing::TestParamInfo<RestartCase>& test) { return std::string(test.param.name); });

}  // namespace
