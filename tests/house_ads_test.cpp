// House ads on the desktop: initialising, loading the ad document and its
// picture from a scripted server on loopback (and every way that fails),
// showing the full-screen ad over the puzzle, closing it, following its link,
// keeping the game's input away from what lies under it, and handles that are
// destroyed or outlive the service. Every event must come from the engine's
// poll on a later frame, never from inside the call that caused it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/AdService.h"
#include "platform/ads/HouseAdOverlay.h"
#include "platform/ads/HouseAdService.h"
#include "platform/app/AppServices.h"
#include "platform/core/Jobs.h"
#include "platform/image/Image.h"
#include "platform/input/Input.h"
#include "platform/net/UrlEscape.h"
#include "platform/net/WebClient.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/render/Shapes.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"
#include "support/GameHarness.h"
#include "support/PuzzlePlayer.h"
#include "support/RefusedPort.h"
#include "support/ScriptedServer.h"
#include "support/TestPictures.h"

using namespace eng;
using namespace eng::ads;
using ::testing::HasSubstr;

namespace {

// Budget for StepUntil. Each frame waits at least a millisecond, so a condition that never holds
// gives up after two seconds or more of sleeping instead of hanging the run.
constexpr int kFrameBudget = 2000;
constexpr char kUnit[] = "house/interstitial 1&x";  // needs escaping in the query
constexpr char kPictureTarget[] = "/ads/pictures/spring.jpg";
constexpr char kLink[] = "https://example.com/jigsaw-trails";
constexpr int kPictureWidth = 600, kPictureHeight = 400;

// The scripted server's bodies are strings. Copying by iterators keeps zero bytes inside the JPEG,
// which a conversion through a C string would cut off.
std::string AsText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The encoder's result is dereferenced unchecked, so pass only pictures it can encode; the ones
// used here are valid and small enough.
std::string JpegOf(const Image& picture) { return AsText(*EncodeJpeg(picture, 90)); }

// An empty link leaves the "clickURL" key out altogether rather than writing an empty text, so the
// NoLink case gets a document that has no link. Building through the JSON library takes care of
// quoting.
std::string AdDocument(const std::string& image, const std::string& link) {
    nlohmann::json document = {{"image", image}};
    if (!link.empty()) document["clickURL"] = link;
    return document.dump();
}

// What an ad told the game: how often each event came, and the failures' messages.
struct Heard {
    int loaded = 0, opening = 0, closed = 0, leaving = 0;
    std::vector<std::string> failures;
    // One number to compare when a test wants to say that nothing further was heard, whichever
    // kind of event it might have been.
    int Total() const { return loaded + opening + closed + leaving + static_cast<int>(failures.size()); }
};

// What the game's own logic saw of the input.
class InputProbe : public Behaviour {
  public:
    // These stay set once seen, so a test can play several frames of input and check at the end
    // that none of them let a press or the wheel through.
    bool sawPointer = false, sawWheel = false;
    int backPresses = 0;
    void Update() override {
        sawPointer = sawPointer || Input::PointerDown() || Input::PointerHeld() || Input::PointerUp();
        sawWheel = sawWheel || Input::Wheel() != 0;
        backPresses += Input::BackDown() ? 1 : 0;
    }
};

// The puzzle scene on the headless engine with the house service installed,
// pointed at a scripted server. The engine polls the service every frame.
class HouseAds : public ::testing::Test {
  protected:
    // The picture is cached before GameScene loads, so the scene starts with a stored 12-piece
    // picture. The size is a parameter because the harness takes it at construction;
    // HouseAdScreens passes its own.
    explicit HouseAds(int width = 1280, int height = 720) : h(width, height) {
        h.CachePicture(12);
        h.Load("GameScene");
        h.Step();
    }
    // The base ends in a slash while the targets the tests count begin with one, so the service is
    // expected to join them without doubling it.
    void SetUp() override { Install(server.BaseUrl() + "/"); }
    // Runs before the fixture's members are destroyed, so the workers and the network are finished
    // with while the server and the recorded events still exist.
    void TearDown() override {
        // Closes the connections curl keeps alive, so the server stops at once.
        Jobs::Drain();
        WebClient::Shutdown();
    }

    // Can be called again to replace the service, as the failure tests do to point it at a
    // refusing port. That has to happen before NewAd, because ads are made by whatever service is
    // current at that moment.
    void Install(const std::string& base) {
        service = std::make_shared<HouseAdService>(base);
        SetService(service);
    }
    // Escapes the unit just as the service is expected to. If the two disagreed, the server would
    // see a different target and the request counts and scripted answers would miss.
    static std::string DocumentTarget(const std::string& unit = kUnit) {
        return "/ads/interstitial.json?unit=" + UrlEscape(unit);
    }
    // The picture and an ad document pointing at it.
    void ServeAd(const std::string& link = kLink,
                 const Image& picture = GradientPicture(kPictureWidth, kPictureHeight, 90)) {
        // The document carries the picture's full address on this server. Setting both targets
        // again also replaces an earlier scripted answer, so a test that holds one of them back
        // must do so after this call.
        server.Set(kPictureTarget, {200, JpegOf(picture), "image/jpeg"});
        server.Set(DocumentTarget(), {200, AdDocument(server.Url(kPictureTarget), link)});
    }

    // Wires each event to a fresh record at the end of the deque, so the first ad made is
    // HeardBy(0), the second HeardBy(1). The handlers keep a reference to that record, which
    // therefore has to outlive the ad's last event.
    std::shared_ptr<InterstitialAd> NewAd(const std::string& unit = kUnit) {
        auto ad = service->CreateInterstitial(unit);
        Heard& record = heard.emplace_back();
        ad->events.onLoaded = [&record] { ++record.loaded; };
        ad->events.onFailedToLoad = [&record](const std::string& message) {
            record.failures.push_back(message);
        };
        ad->events.onOpening = [&record] { ++record.opening; };
        ad->events.onClosed = [&record] { ++record.closed; };
        ad->events.onLeavingApplication = [&record] { ++record.leaving; };
        return ad;
    }
    // Bounds-checked: asking about an ad that NewAd did not make throws instead of reading a
    // record that is not there.
    Heard& HeardBy(size_t ad) { return heard.at(ad); }

    // The network and the picture worker run in real time: frames go on, with a
    // moment between them, until the condition holds or the budget is spent.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = kFrameBudget) {
        // The condition is tested before each step, so one that already holds costs no frame, and
        // once more after the last step, so an event arriving on the final frame still counts.
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (condition()) return true;
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }
    // No transfer running and no picture being decoded, then one more frame for the events.
    bool Settle() {
        // The result is taken before the extra frame and is false when the budget ran out with
        // work still under way. Callers assert it, since counting events afterwards proves nothing
        // unless the work has really ended.
        const bool idle = StepUntil([] { return WebClient::Outstanding() == 0 && Jobs::Pending() == 0; });
        h.Step();
        return idle;
    }
    // Serves the ordinary ad, makes a new handle and steps until its load is heard. The record is
    // found as the last in the deque, so this also works when other ads were made before. EXPECT
    // is used because ASSERT cannot return from a function that has a result.
    std::shared_ptr<InterstitialAd> LoadedAd() {
        ServeAd();
        auto ad = NewAd();
        ad->Load(service->BuildDefaultRequest());
        EXPECT_TRUE(StepUntil([&] { return HeardBy(heard.size() - 1).loaded > 0; }));
        return ad;
    }

    // Null when no ad is up. Looking the root up by name on every call keeps the tests from
    // holding a pointer to an overlay that has been closed.
    SceneObject* Overlay() { return h.World().FindAnyByName(kHouseAdRoot); }
    // Puts a recorder in place of whatever opens addresses, so following a link in a test starts
    // no browser. Returning true reports the link as opened.
    void RecordLinks() {
        app::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // Tests add the probe after the ad is up, so what it records is only what reaches the scene
    // under the ad. The object in the world owns it, so the reference is good only while that
    // object stays there.
    InputProbe& AddInputProbe() {
        auto object = std::make_shared<SceneObject>("Input Probe");
        auto* probe = object->Add<InputProbe>();
        h.World().AddRoot(object);
        return *probe;
    }

    GameHarness h;
    ScriptedServer server;
    std::shared_ptr<HouseAdService> service;
    // A deque and not a vector: adding at its end leaves references to earlier elements valid, and
    // the handlers set in NewAd hold such references. A vector could move its records when the
    // second ad is made.
    std::deque<Heard> heard;  // by the order the ads were made in
    std::vector<std::string> opened;
};

// The inner request is queued while completions are being delivered. After the first step only the
// outer one has run (done 1, later 0), so a poll must not also deliver what was added during it,
// or a completion that asks again could keep a frame going forever.
TEST_F(HouseAds, InitialisingCompletesOnceOnTheNextFrame) {
    int done = 0, later = 0;
    service->Initialize([&](const InitStatus& status) {
        EXPECT_TRUE(status.ready);
        ++done;
        // Asked from inside a completion: heard on the frame after.
        service->Initialize([&](const InitStatus&) { ++later; });
    });
    EXPECT_EQ(done, 0) << "not from inside Initialize";
    h.Step();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(later, 0);
    h.Step(3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(later, 1);
}

// Walks the whole good path: nothing is heard from inside Load, then the document and its picture
// are fetched once each, and settling afterwards shows that no second event trails behind the
// first.
TEST_F(HouseAds, ALoadFetchesTheDocumentForTheUnitAndDecodesItsPicture) {
    ServeAd();
    auto ad = NewAd();
    ad->Load(service->BuildDefaultRequest());
    EXPECT_EQ(HeardBy(0).Total(), 0);
    EXPECT_FALSE(ad->IsLoaded());
    ASSERT_TRUE(StepUntil([&] { return HeardBy(0).loaded > 0; }))
        << ::testing::PrintToString(HeardBy(0).failures);
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(server.Requests(DocumentTarget()), 1) << "the unit travels escaped";
    EXPECT_EQ(server.Requests(kPictureTarget), 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(HeardBy(0).loaded, 1);
    EXPECT_TRUE(HeardBy(0).failures.empty());

    // The overlay exists as soon as Show returns; only the opening event waits for the next frame.
    // The texture keeps the served 600 x 400, so the picture is fitted to the screen when drawn
    // and not by resampling.
    ad->Show();
    ASSERT_NE(Overlay(), nullptr);
    const auto& texture = Overlay()->FindDescendant(kHouseAdPicture)->Get<UiImage>()->texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), kPictureWidth);
    EXPECT_EQ(texture->Height(), kPictureHeight);
}

struct FailureCase {
    const char* name;
    int documentStatus;    // 0: the server's port refuses connections
    std::string document;  // "{picture}" stands for the picture's address
    int pictureStatus;     // 0: the picture's address refuses connections
    std::string picture;   // "{jpeg}" stands for a real picture
    const char* message;
    bool messageIsPart;  // curl's text: only a part is known
};
// Lets the test library print a case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }

// The picture's address is left as a hole because the server's port is known only once the fixture
// is running.
const std::string kGoodDocument = R"({"image": "{picture}", "clickURL": "https://example.com"})";

class HouseAdFailures : public HouseAds, public ::testing::WithParamInterface<FailureCase> {
  protected:
    // Replaces the first occurrence only, and returns text without the hole unchanged. So a body
    // such as "oops" or {"image": 7} passes through as written.
    std::string Fill(std::string text, const std::string& hole, const std::string& with) {
        if (const auto at = text.find(hole); at != std::string::npos) text.replace(at, hole.size(), with);
        return text;
    }
};

// Each case breaks one step of the load and expects one failure carrying that step's reason, no
// loaded event, and a handle that shows nothing. Status 0 sends the request to a refusing port;
// 404 is had by setting no answer, which leaves the server to reply for an unknown target.
TEST_P(HouseAdFailures, EndInFailedToLoadWithTheReason) {
    const FailureCase& c = GetParam();
    RefusedPort refused;
    const std::string pictureUrl =
        c.pictureStatus == 0 ? refused.BaseUrl() + kPictureTarget : server.Url(kPictureTarget);
    // Must come before NewAd, which makes its ad from the service installed last. The answer set
    // on the scripted server below is then simply never asked for.
    if (c.documentStatus == 0) Install(refused.BaseUrl() + "/");
    if (c.documentStatus != 404)
        server.Set(DocumentTarget(), {c.documentStatus, Fill(c.document, "{picture}", pictureUrl)});
    if (c.pictureStatus != 404)
        server.Set(
            kPictureTarget,
            {c.pictureStatus, Fill(c.picture, "{jpeg}", JpegOf(GradientPicture(64, 48, 10))), "image/jpeg"});
    auto ad = NewAd();
    ad->Load(service->BuildDefaultRequest());
    // Waiting for the first failure is not enough: settling afterwards gives a second failure, or
    // a late loaded event, the time to turn up before the counts are checked.
    ASSERT_TRUE(StepUntil([&] { return !HeardBy(0).failures.empty(); }));
    ASSERT_TRUE(Settle());
    const Heard& got = HeardBy(0);
    ASSERT_EQ(got.failures.size(), 1u);
    // For refused connections the expected part is "onnect", without its first letter, so it
    // matches both "Connection refused" and "Couldn't connect".
    if (c.messageIsPart) {
        EXPECT_THAT(got.failures[0], HasSubstr(c.message));
    } else {
        EXPECT_EQ(got.failures[0], c.message);
    }
    EXPECT_EQ(got.loaded, 0);
    EXPECT_FALSE(ad->IsLoaded());
    // A failed load must leave nothing to show: the call opens no overlay and adds no event, so
    // the single failure is still the total.
    ad->Show();
    h.Step(2);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(got.Total(), 1);
}

// An answer of nothing but white space counts as "no fill", the same as a 204, while an empty
// picture is a decoding failure. The names become part of the test names, so they have to be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Loads, HouseAdFailures,
    ::testing::Values(
        FailureCase{"NoDocument", 404, "", 200, "{jpeg}", "404 Not Found", false},
        FailureCase{"ServerRefuses", 0, "", 200, "{jpeg}", "onnect", true},
        FailureCase{"ServerError", 500, "oops", 200, "{jpeg}", "500 Internal Server Error", false},
        FailureCase{"NoContent", 204, "", 200, "{jpeg}", "no fill", false},
        FailureCase{"EmptyAnswer", 200, " \n", 200, "{jpeg}", "no fill", false},
        FailureCase{"NotJson", 200, "<html>ads</html>", 200, "{jpeg}", "bad ad document: not JSON", false},
        FailureCase{"NotAnObject", 200, R"(["{picture}"])", 200, "{jpeg}", "bad ad document: not an object",
                    false},
        FailureCase{"NoImage", 200, R"({"clickURL": "https://example.com"})", 200, "{jpeg}",
                    "bad ad document: no \"image\" text", false},
        FailureCase{"ImageNotText", 200, R"({"image": 7})", 200, "{jpeg}",
                    "bad ad document: no \"image\" text", false},
        FailureCase{"ImageEmpty", 200, R"({"image": ""})", 200, "{jpeg}", "bad ad document: empty \"image\"",
                    false},
        FailureCase{"LinkNotText", 200, R"({"image": "{picture}", "clickURL": ["x"]})", 200, "{jpeg}",
                    "bad ad document: \"clickURL\" is not text", false},
        FailureCase{"NoPicture", 200, kGoodDocument, 404, "", "404 Not Found", false},
        FailureCase{"PictureRefused", 200, kGoodDocument, 0, "", "onnect", true},
        FailureCase{"PictureNotAnImage", 200, kGoodDocument, 200, "GIF89a but not really",
                    "picture does not decode", false},
        FailureCase{"PictureCutShort", 200, kGoodDocument, 200, "\xFF\xD8\xFF\xE0", "picture does not decode",
                    false},
        FailureCase{"PictureEmpty", 200, kGoodDocument, 204, "", "picture does not decode", false}),
    [](const ::testing::TestParamInfo<FailureCase>& test) { return std::string(test.param.name); });

// Show before any Load is a quiet no-op: it is not reported as a failure, so a game that listens
// for events hears nothing at all.
TEST_F(HouseAds, ShowingWithNothingLoadedShowsAndRaisesNothing) {
    auto ad = NewAd();
    ad->Show();
    h.Step(3);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(HeardBy(0).Total(), 0);
}

TEST_F(HouseAds, TheShownAdCoversTheScreenOnTopOfEveryCanvasAndOpensOnTheNextFrame) {
    auto ad = LoadedAd();
    ad->Show();
    EXPECT_EQ(HeardBy(0).opening, 0) << "not from inside Show";
    EXPECT_FALSE(ad->IsLoaded()) << "a shown ad is used up";
    h.Step();
    EXPECT_EQ(HeardBy(0).opening, 1);

    // The collected elements come in drawing order, later ones on top. The test finds the first
    // element of the ad and requires everything after it to belong to the ad too; starting at
    // size() marks "not found". A first index above 0 shows that the puzzle's own elements are
    // there, underneath.
    const auto elements = CollectUi(h.World());
    ASSERT_FALSE(elements.empty());
    size_t first = elements.size();
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].canvas->Owner().Name() == kHouseAdRoot) first = std::min(first, i);
    ASSERT_LT(first, elements.size());
    for (size_t i = first; i < elements.size(); ++i)
        EXPECT_EQ(elements[i].canvas->Owner().Name(), kHouseAdRoot)
            << elements[i].object->Name() << " drawn over the ad";
    EXPECT_GT(first, 0u) << "the puzzle's HUD is under it";

    // The ad was used up by the first Show, so this one must neither raise opening again nor build
    // a second overlay beside the first.
    ad->Show();
    h.Step(2);
    EXPECT_EQ(HeardBy(0).opening, 1) << "shown once";
    int overlays = 0;
    h.World().Visit([&](SceneObject& o) { overlays += o.Name() == kHouseAdRoot; });
    EXPECT_EQ(overlays, 1);
}

struct ScreenCase {
    const char* name;
    int width, height;
};
std::ostream& operator<<(std::ostream& out, const ScreenCase& c) { return out << c.name; }

class HouseAdScreens : public HouseAds, public ::testing::WithParamInterface<ScreenCase> {
  protected:
    // The parameter is set before the fixture is constructed and GetParam is static, so it can be
    // read here while the base is still being built. That is needed because the harness takes its
    // size in its constructor.
    HouseAdScreens() : HouseAds(GetParam().width, GetParam().height) {}
    // Returns the first element with the name. A missing one is recorded as a failure and gives an
    // empty rectangle, so the comparisons that follow fail as well but nothing is dereferenced.
    Rect ScreenRectOf(const std::string& name) {
        for (const UiElement& e : CollectUi(h.World()))
            if (e.object->Name() == name) return e.screenRect;
        ADD_FAILURE() << "no " << name << " on screen";
        return {};
    }
};

TEST_P(HouseAdScreens, TheAdFillsAnyScreenWithItsControlsInTheTopCorners) {
    const auto w = static_cast<float>(GetParam().width), ht = static_cast<float>(GetParam().height);
    // At 1920 x 1080 the scale is 1.5, so the close control is 72 wide, its right edge is at 1890
    // and its top at 1050. In portrait, 720 x 1280, it is about 1.78, giving a width near 85 and a
    // margin near 36. Screen y grows upwards, so the top edge is y + h.
    const float scale = ht / 720;  // the controls keep their size relative to the screen's height
    auto ad = LoadedAd();
    ad->Show();
    h.Step();
    // The picture is 3:2 and none of the screens is, yet its rectangle has to match the screen's
    // exactly: no bars are left at the sides or the ends.
    for (const char* name : {kHouseAdBackdrop, kHouseAdPicture}) {
        const Rect r = ScreenRectOf(name);
        EXPECT_NEAR(r.x, 0, 0.5f) << name;
        EXPECT_NEAR(r.y, 0, 0.5f) << name;
        EXPECT_NEAR(r.w, w, 0.5f) << name;
        EXPECT_NEAR(r.h, ht, 0.5f) << name;
    }
    const Rect close = ScreenRectOf(kHouseAdClose);
    EXPECT_NEAR(close.x + close.w, w - 20 * scale, 1) << "20 from the right";
    EXPECT_NEAR(close.y + close.h, ht - 20 * scale, 1) << "20 from the top";
    EXPECT_NEAR(close.w, 48 * scale, 1);
    const Rect badge = ScreenRectOf(kHouseAdBadge);
    EXPECT_NEAR(badge.x, 20 * scale, 1);
    EXPECT_NEAR(badge.y + badge.h, ht - 20 * scale, 1);

    // Tapping where the control is drawn shows that its press area moves and scales with it on
    // each screen.
    h.Tap(h.ScreenOfUi(kHouseAdClose));
    h.Step();
    EXPECT_EQ(HeardBy(0).closed, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ads, HouseAdScreens,
    ::testing::Values(ScreenCase{"Desktop720p", 1280, 720}, ScreenCase{"FullHd", 1920, 1080},
                      ScreenCase{"Square4By3", 1024, 768}, ScreenCase{"Portrait", 720, 1280}),
    [](const ::testing::TestParamInfo<ScreenCase>& test) { return std::string(test.param.name); });

// The overlay goes away with the click itself, while the closed event waits for the next frame.
// The second Show checks that closing does not make the used-up ad available again.
TEST_F(HouseAds, TheCloseControlTakesTheAdAwayAndClosesOnTheNextFrame) {
    auto ad = LoadedAd();
    ad->Show();
    h.Step();
    h.Tap(h.ScreenOfUi(kHouseAdClose));
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(HeardBy(0).closed, 0) << "not from inside the click";
    h.Step();
    EXPECT_EQ(HeardBy(0).closed, 1);
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_EQ(HeardBy(0).leaving, 0);
    ad->Show();
    h.Step(2);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(HeardBy(0).opening, 1);
    EXPECT_EQ(HeardBy(0).closed, 1);
}

// The ad takes the key before the scene's behaviours can read it. The probe's zero shows that
// directly, and the unchanged scene name shows that the puzzle's own reaction, going to the menu,
// did not happen either.
TEST_F(HouseAds, TheBackKeyClosesTheAdAndTheSceneUnderItNeverSeesIt) {
    auto ad = LoadedAd();
    ad->Show();
    h.Step();
    InputProbe& probe = AddInputProbe();
    h.Back();
    h.Step();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(probe.backPresses, 0);
    EXPECT_EQ(h.World().SceneName(), "GameScene");
    h.Step();
    EXPECT_EQ(HeardBy(0).closed, 1);

    // With no ad up, the key is the game's again: the puzzle goes back to the menu.
    h.Back();
    h.Step();
    EXPECT_EQ(h.World().SceneName(), "MainScene");
}

// "opens" says whether the link should be followed. When it is not, the tap must raise no leaving
// event and hand nothing to the opener.
struct LinkCase {
    const char* name;
    std::string link;
    bool opens;
};
std::ostream& operator<<(std::ostream& out, const LinkCase& c) { return out << c.name; }

class HouseAdLinks : public HouseAds, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(HouseAdLinks, TappingThePictureFollowsAWebLinkAndLeavesTheAdUp) {
    const LinkCase& c = GetParam();
    RecordLinks();
    ServeAd(c.link);
    auto ad = NewAd();
    ad->Load(service->BuildDefaultRequest());
    ASSERT_TRUE(StepUntil([&] { return HeardBy(0).loaded > 0; }));
    ad->Show();
    h.Step();
    // The middle of the 1280 x 720 screen, on the picture and well away from the badge and the
    // close control in the top corners.
    h.Tap({640, 360});
    EXPECT_EQ(HeardBy(0).leaving, 0) << "not from inside the click";
    h.Step();
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.link} : std::vector<std::string>{});
    EXPECT_EQ(HeardBy(0).leaving, c.opens ? 1 : 0);
    EXPECT_NE(Overlay(), nullptr) << "the player closes it on coming back";
    EXPECT_EQ(HeardBy(0).closed, 0);
}

// Web and store addresses are followed, a script address is not, and an empty link stands for a
// document without one. The ad stays up in all four cases.
INSTANTIATE_TEST_SUITE_P(
    Ads, HouseAdLinks,
    ::testing::Values(LinkCase{"WebPage", kLink, true},
                      LinkCase{"StorePage", "market://details?id=com.example.jigsaw", true},
                      LinkCase{"Script", "javascript:alert(1)", false}, LinkCase{"NoLink", "", false}),
    [](const ::testing::TestParamInfo<LinkCase>& test) { return std::string(test.param.name); });

TEST_F(HouseAds, NothingUnderTheShownAdGetsAPressOrTheWheel) {
    // The presses below land on the ad's picture, and a tap there follows its link, so the opener
    // has to be replaced first.
    RecordLinks();
    PuzzlePlayer player(h);
    auto& game = player.Game();
    const eng::Handle piece = player.PickablePanelPiece();
    ASSERT_TRUE(piece);
    // The piece's position and the menu button's place are taken before the ad goes up, so the
    // input below is aimed at exactly what lies under it.
    const Vec3 piecePosition = piece->Position();
    const Vec2 menuButton = h.ScreenOfUi("MenuButton");
    auto ad = LoadedAd();
    ad->Show();
    h.Step();
    InputProbe& probe = AddInputProbe();

    // Each gesture would do something visible if it got through: open the menu, move a piece,
    // scroll the panel. The pointer is moved over the panel's column before the wheel turns, since
    // elsewhere an unmoved panel would prove little.
    h.Tap(menuButton);
    h.Drag(h.ScreenOf(piecePosition), h.ScreenOf({-3, 0, 0}));
    h.PointerMove(h.ScreenOf({game.PanelColumnX(), 0, 0}));
    h.Wheel(-0.5f);
    h.Step(2);
    EXPECT_FALSE(probe.sawPointer);
    EXPECT_FALSE(probe.sawWheel);
    EXPECT_EQ(h.World().SceneName(), "GameScene");
    // A press on the menu button may only have asked for a scene that is not loaded yet, so the
    // pending request is checked as well as the current name.
    EXPECT_TRUE(h.World().PendingScene().empty());
    EXPECT_TRUE(SamePosition(piece->Position(), piecePosition));
    EXPECT_FLOAT_EQ(game.CurrentScrollPosition(), 0);

    // Once the ad is gone the same wheel reaches the puzzle.
    h.Tap(h.ScreenOfUi(kHouseAdClose));
    h.Step();
    // Asserted, because the wheel check below means something only once the ad is gone. There a
    // turn of -0.5 moves the panel from 0 to 0.5, which also proves that the earlier gesture was
    // able to scroll it.
    ASSERT_EQ(HeardBy(0).closed, 1);
    h.PointerMove(h.ScreenOf({game.PanelColumnX(), 0, 0}));
    h.Wheel(-0.5f);
    h.Step();
    EXPECT_NEAR(game.CurrentScrollPosition(), 0.5f, 1e-5f);
}

// Loading a scene replaces what the old one held, but the overlay must survive that: otherwise the
// ad would vanish without a closed event. It also has to keep taking presses, which the tap at the
// end checks.
TEST_F(HouseAds, TheAdStaysUpWhenTheSceneChangesUnderIt) {
    auto ad = LoadedAd();
    ad->Show();
    h.Step();
    h.World().RequestScene("GameScene");
    h.Step(2);
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(HeardBy(0).closed, 0);
    h.Tap(h.ScreenOfUi(kHouseAdClose));
    h.Step();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(HeardBy(0).closed, 1);
}

TEST_F(HouseAds, ALoadWhileLoadingStartsOverAndOnlyTheLastOneCounts) {
    ServeAd();
    // The last value makes the server hold its answer until released, which keeps the first load
    // waiting for its document while the second one starts.
    server.Set(DocumentTarget(),
               {200, AdDocument(server.Url(kPictureTarget), kLink), "application/json", true});
    auto ad = NewAd();
    ad->Load(service->BuildDefaultRequest());
    ASSERT_TRUE(StepUntil([&] { return server.Held() == 1; }));
    ad->Load(service->BuildDefaultRequest());
    // Waits until the second request has really reached the server, so that the release answers it
    // and not just the first. Both documents could then lead to a picture, yet one picture request
    // and one loaded event are allowed.
    ASSERT_TRUE(StepUntil([&] { return server.Requests(DocumentTarget()) == 2; }));
    server.Release(DocumentTarget());
    ASSERT_TRUE(StepUntil([&] { return HeardBy(0).loaded > 0; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(HeardBy(0).loaded, 1);
    EXPECT_TRUE(HeardBy(0).failures.empty());
    EXPECT_EQ(server.Requests(kPictureTarget), 1) << "the dropped load never got as far as its picture";

    // Loading again drops the picture not shown yet until the new one is in.
    ad->Load(service->BuildDefaultRequest());
    // False at once, before any frame. The third load is answered without another release, so
    // releasing a target also ends the holding of its later requests.
    EXPECT_FALSE(ad->IsLoaded());
    ASSERT_TRUE(StepUntil([&] { return HeardBy(0).loaded == 2; }));
    EXPECT_TRUE(ad->IsLoaded());
}

// How far the ad has got when Destroy is called. The first two stages are frozen by holding back
// the document or the picture; the other two need nothing held.
enum class Stage { FetchingDocument, FetchingPicture, Loaded, Shown };

struct DestroyCase {
    const char* name;
    Stage stage;
};
std::ostream& operator<<(std::ostream& out, const DestroyCase& c) { return out << c.name; }

class HouseAdDestroy : public HouseAds, public ::testing::WithParamInterface<DestroyCase> {};

// Two ads run side by side and only one is destroyed. The survivor's loaded event marks the moment
// when the destroyed one's would have come, so silence from it is evidence and not just a matter
// of not having waited long enough.
TEST_P(HouseAdDestroy, DropsWhateverWasUnderWayWithoutAnEvent) {
    const DestroyCase& c = GetParam();
    ServeAd();
    const std::string held =
        c.stage == Stage::FetchingDocument ? DocumentTarget() : std::string(kPictureTarget);
    if (c.stage == Stage::FetchingDocument)
        server.Set(held, {200, AdDocument(server.Url(kPictureTarget), kLink), "application/json", true});
    if (c.stage == Stage::FetchingPicture)
        server.Set(held,
                   {200, JpegOf(GradientPicture(kPictureWidth, kPictureHeight, 90)), "image/jpeg", true});
    // The other ad loads the same way and is left alone, to show when the result would have come.
    auto ad = NewAd();
    auto other = NewAd();
    ad->Load(service->BuildDefaultRequest());
    other->Load(service->BuildDefaultRequest());
    if (c.stage == Stage::FetchingDocument || c.stage == Stage::FetchingPicture) {
        // Two held requests mean that both ads have reached the stage being tested, and neither
        // has gone past it.
        ASSERT_TRUE(StepUntil([&] { return server.Held() == 2; }));
    } else {
        ASSERT_TRUE(StepUntil([&] { return HeardBy(0).loaded == 1 && HeardBy(1).loaded == 1; }));
    }
    if (c.stage == Stage::Shown) {
        ad->Show();
        h.Step();
        ASSERT_NE(Overlay(), nullptr);
    }
    // 0 while fetching, 1 when loaded, 2 when shown (loaded and opening). Comparing with this
    // value afterwards also shows that destroying a shown ad takes its overlay away without a
    // closed event.
    const int before = HeardBy(0).Total();

    ad->Destroy();
    server.ReleaseAll();
    ASSERT_TRUE(StepUntil([&] { return HeardBy(1).loaded == 1; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(HeardBy(0).Total(), before);
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_EQ(Overlay(), nullptr);

    // A destroyed handle does nothing any more.
    const int requests = server.Requests(DocumentTarget());
    // After Destroy each call must be harmless: Load sends no request, Show puts nothing up, and a
    // second Destroy changes nothing, for this ad or for the other.
    ad->Load(service->BuildDefaultRequest());
    ad->Show();
    ad->Destroy();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Requests(DocumentTarget()), requests);
    EXPECT_EQ(HeardBy(0).Total(), before);
    EXPECT_TRUE(other->IsLoaded());
}

INSTANTIATE_TEST_SUITE_P(Ads, HouseAdDestroy,
                         ::testing::Values(DestroyCase{"WhileFetchingTheDocument", Stage::FetchingDocument},
                                           DestroyCase{"WhileFetchingThePicture", Stage::FetchingPicture},
                                           DestroyCase{"WhenLoaded", Stage::Loaded},
                                           DestroyCase{"WhileShown", Stage::Shown}),
                         [](const ::testing::TestParamInfo<DestroyCase>& test) {
                             return std::string(test.param.name);
                         });

TEST_F(HouseAds, HandlersMayDestroyOrDropTheirOwnAd) {
    ServeAd();
    auto dropped = service->CreateInterstitial(kUnit);
    auto destroyed = service->CreateInterstitial(kUnit);
    int loads = 0, afterDestroy = 0;
    // The count goes up before the reset because the running handler belongs to the ad being
    // released: after the reset its captures may no longer exist. The service, for its part, has
    // to cope with an ad that disappears during its own event.
    dropped->events.onLoaded = [&] {
        ++loads;
        dropped.reset();  // the last reference, from inside its own event
    };
    // Destroy takes effect inside the event, so the Show right after it has nothing to show,
    // although the picture had just been loaded.
    destroyed->events.onLoaded = [&] {
        ++loads;
        destroyed->Destroy();
        destroyed->Show();
    };
    destroyed->events.onOpening = [&] { ++afterDestroy; };
    dropped->Load(service->BuildDefaultRequest());
    destroyed->Load(service->BuildDefaultRequest());
    ASSERT_TRUE(StepUntil([&] { return loads == 2; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(dropped, nullptr);
    EXPECT_EQ(afterDestroy, 0);
    EXPECT_EQ(Overlay(), nullptr);
}

TEST_F(HouseAds, HandlesOutliveTheServiceAndTheNetworkGoingDown) {
    // Made first because LoadedAd scripts an ordinary answer for the document; the held answer set
    // below would be overwritten by it. This ad is HeardBy(0) and the loading one HeardBy(1).
    auto shown = LoadedAd();
    auto loading = NewAd();
    server.Set(DocumentTarget(),
               {200, AdDocument(server.Url(kPictureTarget), kLink), "application/json", true});
    loading->Load(service->BuildDefaultRequest());
    ASSERT_TRUE(StepUntil([&] { return server.Held() == 1; }));
    shown->Show();
    h.Step();
    const int heardBefore = HeardBy(0).Total() + HeardBy(1).Total();
    ASSERT_EQ(HeardBy(0).opening, 1);

    // Both references have to go for the service to be released: the installed one and the
    // fixture's own. The network is shut down before the held answer is let go, so the unfinished
    // load ends with nobody to report to.
    SetService(nullptr);
    service.reset();
    WebClient::Shutdown();
    server.ReleaseAll();
    h.Step(5);
    EXPECT_EQ(HeardBy(0).Total() + HeardBy(1).Total(), heardBefore) << "nobody polls them any more";
    // A default request, as there is no service left to build one. The handle must accept the
    // calls and stay unloaded.
    loading->Load(AdRequest{});
    loading->Show();
    EXPECT_FALSE(loading->IsLoaded());
    // The ad on screen still closes for the player.
    h.Tap(h.ScreenOfUi(kHouseAdClose));
    EXPECT_EQ(Overlay(), nullptr);
    loading.reset();
    // Both handles are let go after the service is gone, one by dropping it and one by Destroy
    // first, and a last frame shows that the engine holds nothing of theirs that it still needs.
    shown->Destroy();
    shown.reset();
    h.Step();
}

TEST_F(HouseAds, BannersAndRewardedAdsNeverFillAndSaySoOnALaterFrame) {
    auto banner = service->CreateBanner("house-banner", BannerSize::SmartBanner, BannerPosition::Bottom);
    auto rewarded = service->CreateRewarded("house-rewarded");
    std::vector<std::string> said;
    banner->events.onFailedToLoad = [&](const std::string& m) { said.push_back("banner: " + m); };
    banner->events.onLoaded = [&] { said.push_back("banner loaded"); };
    rewarded->events.onFailedToLoad = [&](const std::string& m) { said.push_back("rewarded: " + m); };
    rewarded->events.onFailedToShow = [&](const std::string& m) { said.push_back("rewarded show: " + m); };
    rewarded->events.onUserEarnedReward = [&](const Reward&) { said.push_back("reward"); };
    banner->Load(service->BuildDefaultRequest());
    banner->Show();
    banner->Hide();
    rewarded->Load(service->BuildDefaultRequest());
    EXPECT_FALSE(rewarded->IsLoaded());
    rewarded->Show();
    EXPECT_TRUE(said.empty()) << "not from inside the calls";
    h.Step();
    // The order is that of the calls that caused the messages: the banner's load, the rewarded
    // ad's load, then its show. Show and Hide on a banner add nothing.
    EXPECT_EQ(said, (std::vector<std::string>{"banner: no house banners", "rewarded: no house rewarded ads",
                                              "rewarded show: no house rewarded ads"}));
    // The first load has already queued its failure when Destroy is called, and that message must
    // be dropped too, not only the one of the load after it. The count therefore stays at 3.
    banner->Load(service->BuildDefaultRequest());
    banner->Destroy();
    banner->Load(service->BuildDefaultRequest());
    h.Step(2);
    EXPECT_EQ(said.size(), 3u) << "a destroyed banner says nothing";
    EXPECT_EQ(WebClient::Outstanding(), 0u) << "nothing to fetch for them";
}

// ---- the shown ad, drawn ----

// A house ad as the art team would make one: our backdrop, the game's name and a
// call to action beside a framed puzzle picture. Drawn with the game's own renderer.
Image AdCreative(int width, int height) {
    // Positions are fractions of the canvas, with y growing upwards: the title at 0.49 of the
    // height is above the button at 0.17. Later calls paint over earlier ones, so shadows come
    // before what casts them.
    auto canvas = SdlRenderBackend::Offscreen(width, height);
    const auto w = static_cast<float>(width), ht = static_cast<float>(height);
    Geometry g;
    // One geometry is cleared and used again for each shape, and drawn at once, so the order of
    // calls is the order of layers. A null texture gives a flat colour; the default range shows
    // the whole texture.
    auto fill = [&](const Texture* texture, Rect r, float radius, Color color, Vec2 uvMin = {0, 0},
                    Vec2 uvMax = {1, 1}) {
        g.Clear();
        AddRoundedRect(g, r, radius, color, uvMin, uvMax);
        canvas->DrawTriangles(texture, g.vertices, g.indices);
    };
    auto text = [&](const std::string& s, const char* font, float size, Color color, Rect r, HAlign align) {
        TextDraw d;
        d.text = s;
        d.font = font;
        d.pixelSize = size;
        d.color = color;
        d.rect = r;
        d.hAlign = align;
        canvas->DrawText(d);
    };
    canvas->Begin(Color{0, 0, 0, 1});
    const auto backdrop = Resources::LoadTexture("Art/background");
    Vec2 uvMin, uvMax;
    CoverCrop(static_cast<float>(backdrop->Width()) / static_cast<float>(backdrop->Height()), w / ht, uvMin,
              uvMax);
    fill(backdrop.get(), {0, 0, w, ht}, 0, Color{}, uvMin, uvMax);

    const Color amber = Color::FromBytes(0xFF, 0xC4, 0x5C), ink = Color::FromBytes(0x13, 0x25, 0x2C);
    const float left = w * 0.08f;
    text("NEW PUZZLES EVERY WEEK", "Roboto-Bold", ht * 0.035f, amber,
         {left, ht * 0.64f, w * 0.5f, ht * 0.06f}, HAlign::Left);
    text("Jigsaw Trails", "Roboto-Bold", ht * 0.11f, Color{}, {left, ht * 0.49f, w * 0.5f, ht * 0.15f},
         HAlign::Left);
    text("Relax with hundreds of pictures,\nfrom 12 to 108 pieces.", "Roboto-Regular", ht * 0.042f,
         Color{0.85f, 0.92f, 0.93f, 1}, {left, ht * 0.33f, w * 0.5f, ht * 0.14f}, HAlign::Left);
    // On a 1280 x 720 canvas this is 281.6 x 72 at (102.4, 122.4). A corner radius of half the
    // height rounds its ends fully.
    const Rect button{left, ht * 0.17f, w * 0.22f, ht * 0.1f};
    fill(nullptr, {button.x, button.y - 4, button.w, button.h}, button.h / 2, Color{0, 0, 0, 0.3f});
    fill(nullptr, button, button.h / 2, amber);
    text("PLAY FREE", "Roboto-Bold", ht * 0.045f, ink, button, HAlign::Center);

    // A picture in a white frame, cut into pieces.
    const Texture picture(480, 360, GradientPicture(480, 360, 170).rgba);
    // The height is three quarters of the width, the 4:3 of the 480 x 360 picture inside it. At
    // 1280 x 720 it is 422.4 x 316.8.
    const Rect frame{w * 0.6f, ht * 0.2f, w * 0.33f, w * 0.33f * 0.75f};
    fill(nullptr, {frame.x + 6, frame.y - 10, frame.w, frame.h}, 14, Color{0, 0, 0, 0.35f});
    fill(nullptr, frame, 14, Color{});
    const float inset = 12;
    const Rect inner{frame.x + inset, frame.y + inset, frame.w - 2 * inset, frame.h - 2 * inset};
    fill(&picture, inner, 6, Color{});
    // Three upright lines here and two level ones below make 4 x 3 pieces. Each line is 2 thick,
    // and the 1 taken off centres it on the cut.
    for (int i = 1; i < 4; ++i)
        fill(nullptr, {inner.x + inner.w * static_cast<float>(i) / 4 - 1, inner.y, 2, inner.h}, 0,
             Color{1, 1, 1, 0.6f});
    for (int i = 1; i < 3; ++i)
        fill(nullptr, {inner.x, inner.y + inner.h * static_cast<float>(i) / 3 - 1, inner.w, 2}, 0,
             Color{1, 1, 1, 0.6f});
    // One piece lifted out of its place, which shows as a dark gap.
    const Rect slot{inner.x + inner.w * 0.5f, inner.y + inner.h * 2 / 3, inner.w / 4, inner.h / 3};
    fill(nullptr, slot, 0, Color{ink.r, ink.g, ink.b, 0.85f});
    const Rect lifted{slot.x + slot.w * 0.35f, slot.y + slot.h * 0.45f, slot.w, slot.h};
    fill(nullptr, {lifted.x + 8, lifted.y - 12, lifted.w, lifted.h}, 4, Color{0, 0, 0, 0.45f});
    fill(nullptr, {lifted.x - 3, lifted.y - 3, lifted.w + 6, lifted.h + 6}, 6, Color{});
    fill(&picture, lifted, 4, Color{}, {0.5f, 0}, {0.75f, 1.0f / 3});

    Image out{width, height, canvas->ReadPixels()};
    canvas->End();
    return out;
}

struct Pixel {
    int r, g, b;
};

class HouseAdPicture : public HouseAds {
  protected:
    // Screen points count y from the bottom, pixel rows from the top. For (640, 100) in a 1280 x
    // 720 shot the row is 619 and the byte offset (619 * 1280 + 640) * 4 = 3171840. The point must
    // lie inside the picture; nothing is clamped.
    Pixel At(const std::vector<uint8_t>& rgba, int width, int height, Vec2 screen) {
        const int x = static_cast<int>(screen.x), y = height - 1 - static_cast<int>(screen.y);
        const uint8_t* p =
            &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }
};

TEST_F(HouseAdPicture, TheShownAdIsDrawnOverThePuzzleWithItsBadgeAndCloseControl) {
    // Screen-sized, as the content server's house ads are: the software renderer
    // must draw a picture this wide without a seam.
    constexpr int W = 1280, H = 720;
    const Image creative = AdCreative(W, H);
    ServeAd(kLink, creative);
    auto ad = NewAd();
    ad->Load(service->BuildDefaultRequest());
    ASSERT_TRUE(StepUntil([&] { return HeardBy(0).loaded > 0; }));
    ad->Show();
    h.Step();

    auto backend = SdlRenderBackend::Offscreen(1280, 720);
    ASSERT_NE(backend, nullptr);
    // The backend is attached for a single drawn frame and detached again before its owner goes
    // out of scope, because the engine is given only a plain pointer to it.
    h.Engine().SetBackend(backend.get());
    h.Step();
    h.Engine().SetBackend(nullptr);
    const auto shot = backend->ReadPixels();
    if (const char* dir = std::getenv("JIGSAW_SNAPSHOT_DIR"))
        backend->SavePng(std::string(dir) + "/interstitial.png");

    // The picture fills the screen, cropped top and bottom to keep its shape.
    Vec2 uvMin, uvMax;
    CoverCrop(static_cast<float>(W) / H, 1280.0f / 720.0f, uvMin, uvMax);
    const Vec2 onScreen{640, 100};  // plain backdrop below the text, beside the button
    // Follows the screen point back into the creative through the visible part of the texture.
    // With the full range, 0 to 1, as for a 16:9 picture on a 16:9 screen, it comes out at the
    // same (640, 100).
    const Vec2 inPicture{W / 2.0f, H * (1 - uvMax.y + (uvMax.y - uvMin.y) * onScreen.y / 720)};
    const Pixel seen = At(shot, 1280, 720, onScreen);
    const Pixel expected = At(creative.rgba, W, H, inPicture);
    // The creative travelled as a JPEG of quality 90 and was drawn again, so its colours are
    // compared with some slack.
    EXPECT_NEAR(seen.r, expected.r, 12);
    EXPECT_NEAR(seen.g, expected.g, 12);
    EXPECT_NEAR(seen.b, expected.b, 12);
    // The badge is amber; the close disc darkens the picture around its white cross.
    const Pixel badge = At(shot, 1280, 720, h.ScreenOfUi(kHouseAdBadge) + Vec2(-18, 0));
    EXPECT_GT(badge.r, 200);
    EXPECT_LT(badge.b, 140);
    const Vec2 close = h.ScreenOfUi(kHouseAdClose);
    const Pixel cross = At(shot, 1280, 720, close);
    // 15 above the centre misses the cross but is still inside the control, which reaches 24 each
    // way at this size. The limits are on sums of three channels: brighter than 200 on average for
    // the cross, darker than 60 for the disc.
    const Pixel disc = At(shot, 1280, 720, close + Vec2(0, 15));
    EXPECT_GT(cross.r + cross.g + cross.b, 3 * 200);
    EXPECT_LT(disc.r + disc.g + disc.b, 3 * 60);
}

}  // namespace
