// The cross-promotion card on the headless engine against a scripted server:
// the request it sends, the installation identifier, what each kind of answer
// leads to, the slide in and out on the virtual clock, the back key, the close
// and download controls, and how the card looks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <regex>
#include <set>

#include "config/StoredKeys.h"
#include "platform/app/Screen.h"
#include "platform/core/Guid.h"
#include "platform/image/Image.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"
#include "config/StoreLinks.h"
#include "platform/resources/Resources.h"
#include "support/PromoFixture.h"
#include "support/RefusedPort.h"
#include "support/TestPictures.h"

using namespace eng;

namespace {

// A frame length exact in binary, so the slides' steps fall on exact times.
constexpr float kDt = 1.0f / 32;
// The third group has to start with 4 and the fourth with 8, 9, a or b, which are the fixed digits
// of a random (version 4) identifier. The tests use it with regex_match, which compares the whole
// string, so the pattern needs no anchors and text before or after the identifier fails.
const std::regex kGuidForm("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

// Frames from a slide-out's start to the removal of the card: the panel
// reaches the bottom on the first frame at or past the duration, and the card
// goes on the frame after.
int FramesToRemoval(float duration) { return static_cast<int>(std::ceil(duration / kDt)) + 1; }

// Where the panel stands `frame` frames after the slide's first frame, which is at 0. On a 720
// high screen with 0.3 s each frame moves it 720 * (1/32) / 0.3 = 75 units: frame 5 is at -375 and
// frame 9 at -675. Frame 10 would be at -750, so the min holds it at -720.
float SlideOutY(float screenHeight, int frame, float duration) {
    return -screenHeight * std::min(1.0f, frame * kDt / duration);
}

// An object counts as under itself, because the walk up the parents starts with the object and not
// with its parent. PanelElements relies on this to return the panel's own element too. A null
// object gives false.
bool Under(const SceneObject* object, const SceneObject* ancestor) {
    for (; object; object = object->Parent())
        if (object == ancestor) return true;
    return false;
}

// The middle square of a picture, for an icon made from it.
Image MiddleSquare(const Image& picture) {
    // The square is as wide as the shorter side and centred on the longer one: 640x360 gives side
    // 360, x0 = 140 and y0 = 0. With an odd remainder the division rounds down, so the extra
    // column or row is cut from the far side.
    const int side = std::min(picture.width, picture.height);
    const int x0 = (picture.width - side) / 2, y0 = (picture.height - side) / 2;
    Image square{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4)};
    // Rows are copied one at a time because they lie picture.width * 4 bytes apart in the source
    // and side * 4 bytes apart in the square. One copy of the whole block would shear the picture.
    for (int y = 0; y < side; ++y)
        std::copy_n(&picture.rgba[(static_cast<size_t>(y0 + y) * picture.width + x0) * 4],
                    static_cast<size_t>(side) * 4, &square.rgba[static_cast<size_t>(y) * side * 4]);
    return square;
}

// The panel and everything on it, as drawn this frame.
std::vector<UiElement> PanelElements(World& world, const SceneObject* panel) {
    // The elements are collected afresh on each call, so their rectangles belong to the moment of
    // the call. After a step or a change of screen size, call this again instead of keeping the
    // old result.
    std::vector<UiElement> found;
    for (const UiElement& e : CollectUi(world))
        if (Under(e.object, panel)) found.push_back(e);
    return found;
}

// Adds short ways to bring up a card and read its parts to the fixture, which owns the scripted
// server, the engine harness and the list of opened links. Part-based readers need a live card, so
// tests that wait for its removal ask CardAlive first.
class CrossPromoCard : public PromoFixture {
  protected:
    // The answer and both pictures are scripted before Open, because Open sends the request at
    // once and an unscripted address is answered with 404. The function has to stay void: a
    // failing ASSERT_TRUE returns from it without a value.
    void ShowCard(const Attributes& record) {
        ScriptPromo(PromoXml({record}));
        ScriptPictures();
        Open();
        ASSERT_TRUE(StepUntilShown());
    }
    // The plain record has its three flags on, so this card pulses in two places. A test that
    // needs a still card passes its own record with the animate flags set to "false".
    void ShowCard() { ShowCard(FullRecord()); }
    float Scale(const std::string& part) { return Part(part).LocalScale().x; }
    const std::string& Text(const std::string& part) { return Part(part).Get<TextLabel>()->text; }
    // Returns the texture handle itself, so tests can compare two handles to tell whether a part
    // shows a certain texture. It is null while the part has no picture, hence the checks before
    // the sizes are read.
    std::shared_ptr<Texture> Picture(const std::string& part) { return Part(part).Get<UiImage>()->texture; }
    // Steps frames of kDt until the card is gone; how many it took.
    int FramesUntilGone(int budget = 200) {
        // The budget ends the loop when a card stays up. The result is then 200, far from the
        // counts the tests expect (11 frames at most), so the comparison fails instead of the test
        // hanging.
        int frames = 0;
        while (CardAlive() && frames < budget) {
            h.Step(1, kDt);
            ++frames;
        }
        return frames;
    }
};

// ---- The request --------------------------------------------------------------

TEST_F(CrossPromoCard, AsksWithEveryQueryValueInOrderAtOnceInsideShow) {
    // `packageId` is what the caller hands to Open and `pid` is what must arrive in the request.
    // They differ in the row without a package, where the game's own identifier has to be filled
    // in.
    struct Case {
        const char* name;
        std::optional<std::string> packageId;
        int width, height;
        std::string pid;
    };
    const Case cases[] = {
        {"the scheduler's call", Settings::PACKAGE_ID, 1280, 720, Settings::PACKAGE_ID},
        {"no package: our own", std::nullopt, 1280, 720, Settings::PACKAGE_ID},
        {"another package on another screen", "com.example.other", 1024, 600, "com.example.other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size has to be set before Open, since the request carries it as sw and sh and is put
        // together inside that call.
        h.Engine().SetScreenSize(static_cast<float>(c.width), static_cast<float>(c.height));
        h.Log().Clear();
        const std::string target = "/api/feed.php?pid=" + c.pid + "&ver=1&os=android&uid=" + kUid +
                                   "&lng=German&sw=" + std::to_string(c.width) +
                                   "&sh=" + std::to_string(c.height);
        // The server's counts run on through the loop, and the first two rows lead to the same
        // address. Taking the count before Open and subtracting it below gives the requests of
        // this row alone.
        const int asked = scripted.Requests(target);
        Open(c.packageId);
        // Checked before any frame is stepped, so the line can only come from Open itself. The
        // whole address is compared, so a value that is missing, changed or in another place
        // fails.
        EXPECT_THAT(h.Log().Lines(), ::testing::Contains("PROMO URL: " + scripted.BaseUrl() + target));
        ASSERT_TRUE(StepUntilGone());  // nothing scripted: the server says 404
        EXPECT_EQ(scripted.Requests(target) - asked, 1);
        EXPECT_THAT(PromoLines(),
                    ::testing::ElementsAre("PROMO connection exception: 404 Not Found", "PROMO: error"));
    }
}

// ---- The installation identifier ------------------------------------------------

TEST_F(CrossPromoCard, MakesTheIdentifierOnceAndLeavesSavingItToTheNextSave) {
    // A fresh install: the fixture's identifier was never saved, so reopening drops it.
    h.Store().Close();
    // Closing and opening the store again leaves just what was saved. The identifier the fixture
    // had set is gone after this, so the card below has to make a new one.
    ASSERT_TRUE(h.Store().Open(h.DataFolder() + "/settings.db"));
    ASSERT_FALSE(Prefs::HasKey(keys::UID));

    Open();
    const std::string uid = Prefs::GetString(keys::UID);
    EXPECT_TRUE(std::regex_match(uid, kGuidForm)) << uid;
    const std::string line = "PROMO URL: " + scripted.Url(PromoTarget());
    EXPECT_TRUE(h.Log().Contains(line));
    // The identifier is already in Prefs here, while the saved copy still has none. Both facts
    // matter: the card sets the value but leaves the write to whoever saves next.
    EXPECT_EQ(SavedString(keys::UID), "") << "the card saves nothing itself";
    ASSERT_TRUE(StepUntilGone());

    Open();
    // The log is not cleared between the two cards, so the same full line must be there twice. A
    // second identifier would give a different line and leave the count at 1.
    EXPECT_EQ(h.Log().Count(line), 2u) << "the second card sends the same identifier";
    EXPECT_EQ(Prefs::GetString(keys::UID), uid);
    ASSERT_TRUE(StepUntilGone());
    EXPECT_EQ(SavedString(keys::UID), "");

    // Any other part's save takes it along; a later run sends it again.
    Prefs::SetInt(keys::RUNS, 3);
    // The run counter stands for a value some other part of the game saves. Save writes the
    // waiting identifier along with it, which the next check reads back.
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(SavedString(keys::UID), uid);
    h.Store().Close();
    ASSERT_TRUE(h.Store().Open(h.DataFolder() + "/settings.db"));
    h.Log().Clear();
    Open();
    // The log was cleared after the store was reopened, so this identifier was read from disk.
    // Including "&lng=German" pins the end of the value: an identifier with extra characters after
    // it would not match.
    EXPECT_TRUE(h.Log().ContainsSubstring("&uid=" + uid + "&lng=German"));
    ASSERT_TRUE(StepUntilGone());
}

// Checks form, uniqueness and spread together. For each of the 36 positions it gathers the
// characters seen there, then compares how many different ones there were with how many the form
// allows.
TEST(NewGuid, IsVersionFourLowerCaseAndRandomInEveryFreeDigit) {
    // The count has to be large enough for each of 16 digits to turn up at a position. One given
    // digit is absent after 2000 draws with a chance of (15/16)^2000, about 1e-56. With 50 draws
    // it would be about 4 %, and the test would fail now and then by chance.
    constexpr int kCount = 2000;
    std::set<std::string> seen;
    // 32 hex digits and 4 dashes make 36 positions. The regex assertion in the loop comes before
    // the indexing and guarantees that length, so digits[p] stays inside the array.
    std::array<std::set<char>, 36> digits;
    for (int i = 0; i < kCount; ++i) {
        const std::string guid = NewGuid();
        ASSERT_TRUE(std::regex_match(guid, kGuidForm)) << guid;
        seen.insert(guid);
        for (size_t p = 0; p < guid.size(); ++p) digits[p].insert(guid[p]);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kCount));
    for (size_t p = 0; p < digits.size(); ++p) {
        if (p == 8 || p == 13 || p == 18 || p == 23) continue;   // the dashes
        const size_t expected = p == 14 ? 1 : p == 19 ? 4 : 16;  // version digit, variant digit
        EXPECT_EQ(digits[p].size(), expected) << "position " << p;
    }
}

// ---- What the answer leads to -------------------------------------------------

enum class Reply { Good, Missing, NotAPicture };

// One kind of answer; a row names only what differs from a plain answer that
// shows nothing: no lines, no card, both pictures asked for and good.
struct LoadCase {
    // Each member has a default, so a row can leave out what it does not change. The rows use
    // designated initialisers, which C++ accepts only in declaration order: moving a member here
    // means reordering the rows that name it.
    const char* name = "";
    std::function<std::string(const PromoFixture&)> body = {};
    std::vector<std::string> lines = {};  // the card's lines; one ending in '*' matches as a prefix
    bool shown = false;
    // What the shown card has; not looked at when it is not shown.
    bool imagePulses = false, buttonPulses = false, badge = false;
    // The title and description repeat what FullRecord gives, so rows that show an unchanged
    // record need not name them. If the fixture's texts change, these must change too.
    std::string title = "Letter Lanterns";
    std::string description = "Link glowing letter lanterns into words and light up the night sky.";
    bool picturesAsked = true;
    Reply image = Reply::Good, icon = Reply::Good;
    int status = 200;
};

std::string Promo(const std::vector<PromoFixture::Attributes>& records) {
    return PromoFixture::PromoXml(records);
}

// Rows append the attribute's name in double quotes. A record that lacks an attribute gives one
// such line even when others follow it, because reading stops at the first one missing.
const std::string kMissing = "PROMO xml .Attribute() exception: the record has no attribute ";

std::vector<LoadCase> LoadCases() {
    using F = const PromoFixture&;
    // The rows follow the order in which attributes are read. Without imageURL or clickURL the
    // card goes before any picture is asked for; without description or statsURL the pictures are
    // already asked for, but the card still goes. Without animateImage the card has what it needs
    // and shows, with all three flags left off.
    return {
        {.name = "every attribute, every flag on",
         .body = [](F f) { return Promo({f.FullRecord()}); },
         .shown = true,
         .imagePulses = true,
         .buttonPulses = true,
         .badge = true},
        {.name = "no animateImage: one attribute exception, a plain card",
         .body = [](F f) { return Promo({f.FullRecord({}, {"animateImage"})}); },
         .lines = {kMissing + "\"animateImage\""},
         .shown = true},
        {.name = "flags spelled otherwise than \"true\" are off",
         .body =
             [](F f) {
                 // The comparison is exact, so a capital letter or a leading space turns a flag
                 // off without an error line. Each flag gets a different wrong spelling here.
                 return Promo({f.FullRecord(
                     {{"animateImage", "True"}, {"animateButton", "TRUE"}, {"storeButton", " true"}})});
             },
         .shown = true},
        {.name = "a second record replaces what it gives",
         .body =
             [](F f) {
                 // Records are applied in turn to the same card, so the later one wins. The first
                 // record has the three flags on, and the expected card has no pulse and no badge
                 // because the second turns them off.
                 return Promo({f.FullRecord(), f.FullRecord({{"title", "Tidepool Solitaire"},
                                                             {"description", "Classic Klondike by the sea."},
                                                             {"animateImage", "false"},
                                                             {"animateButton", "false"},
                                                             {"storeButton", "false"}})});
             },
         .shown = true,
         .title = "Tidepool Solitaire",
         .description = "Classic Klondike by the sea."},
        {.name = "after a missing attribute the first record's values stay",
         .body =
             [](F f) {
                 // The second record is applied up to its gap. Its title comes before statsURL and
                 // is taken; its animateImage "false" comes after and is not reached, so the
                 // picture still pulses as the first record said.
                 return Promo({f.FullRecord(),
                               f.FullRecord({{"title", "Tidepool Solitaire"}, {"animateImage", "false"}},
                                            {"statsURL"})});
             },
         .lines = {kMissing + "\"statsURL\""},
         .shown = true,
         .imagePulses = true,
         .buttonPulses = true,
         .badge = true,
         .title = "Tidepool Solitaire"},
        {.name = "an empty title and description are there",
         .body =
             [](F f) {
                 // An empty attribute differs from a missing one: it is taken as the value, logs
                 // nothing and does not stop the reading, so the flags after it still count.
                 return Promo({f.FullRecord({{"title", ""}, {"description", ""}})});
             },
         .shown = true,
         .imagePulses = true,
         .buttonPulses = true,
         .badge = true,
         .title = "",
         .description = ""},
        {.name = "malformed XML",
         .body = [](F) { return std::string("<promo><record clickURL=\"x\""); },
         .lines = {"PROMO xml exception: *", "PROMO: error"},
         .picturesAsked = false},
        {.name = "no XML at all",
         .body = [](F) { return std::string("{\"items\": []}"); },
         .lines = {"PROMO xml exception: *", "PROMO: error"},
         .picturesAsked = false},
        {.name = "another root",
         .body = [](F f) { return "<feed>" + PromoFixture::RecordXml(f.FullRecord()) + "</feed>"; },
         .lines = {"PROMO xml exception: no root element named promo", "PROMO: error"},
         .picturesAsked = false},
        {.name = "nothing to promote",
         .body = [](F) { return std::string("<promo/>"); },
         .lines = {"PROMO: error"},
         .picturesAsked = false},
        {.name = "no picture address",
         .body = [](F f) { return Promo({f.FullRecord({}, {"imageURL"})}); },
         .lines = {kMissing + "\"imageURL\"", "PROMO: error"},
         .picturesAsked = false},
        {.name = "no click link",
         .body = [](F f) { return Promo({f.FullRecord({}, {"clickURL"})}); },
         .lines = {kMissing + "\"clickURL\"", "PROMO: error"},
         .picturesAsked = false},
        {.name = "no description",
         .body = [](F f) { return Promo({f.FullRecord({}, {"description"})}); },
         .lines = {kMissing + "\"description\"", "PROMO: error"}},
        {.name = "no statistics address",
         .body = [](F f) { return Promo({f.FullRecord({}, {"statsURL"})}); },
         .lines = {kMissing + "\"statsURL\"", "PROMO: error"}},
        {.name = "the picture is not there",
         .body = [](F f) { return Promo({f.FullRecord()}); },
         .lines = {"PROMO: error"},
         .image = Reply::Missing},
        {.name = "the icon is no picture",
         .body = [](F f) { return Promo({f.FullRecord()}); },
         .lines = {"PROMO: error"},
         .icon = Reply::NotAPicture},
        {.name = "the server fails",
         .body = [](F f) { return Promo({f.FullRecord()}); },
         .lines = {"PROMO connection exception: 500 Internal Server Error", "PROMO: error"},
         .picturesAsked = false,
         .status = 500},
    };
}

// Compares the logged lines in order. The sizes are asserted first, because the loop indexes
// `actual` by the positions of `expected`. Prefix rows exist for parse errors, where the text
// after the colon is not pinned.
void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (size_t i = 0; i < expected.size(); ++i) {
        if (!expected[i].empty() && expected[i].back() == '*') {
            // The star is cut off and rfind is told to look at position 0 only, so 0 means "starts
            // with". For "PROMO xml exception: *" anything after the colon and space is accepted.
            EXPECT_EQ(actual[i].rfind(expected[i].substr(0, expected[i].size() - 1), 0), 0u) << actual[i];
        } else {
            EXPECT_EQ(actual[i], expected[i]);
        }
    }
}

TEST_F(CrossPromoCard, EachKindOfAnswerShowsTheCardOrRemovesItUnseen) {
    for (const LoadCase& c : LoadCases()) {
        SCOPED_TRACE(c.name);
        ScriptPromo(c.body(*this), c.status);
        ScriptPictures();
        // These replacements have to follow ScriptPictures, which sets good answers for both
        // addresses and would otherwise overwrite them.
        if (c.image == Reply::Missing) scripted.Set(kImageTarget, {404, "gone", "text/plain"});
        if (c.icon == Reply::NotAPicture)
            scripted.Set(kIconTarget, {200, "these are no pixels", "image/jpeg"});
        const int imageAsks = scripted.Requests(kImageTarget), iconAsks = scripted.Requests(kIconTarget);
        h.Log().Clear();

        Open();
        h.Step();  // the first frame drawn with the card; set up before it
        // Starts below any position, so a card that is gone before the first look leaves it there
        // and passes the check for unseen cards. The panel is read only while the card lives.
        float highest = -std::numeric_limits<float>::infinity();
        ASSERT_TRUE(StepUntil([&] {
            if (CardAlive()) highest = std::max(highest, PanelY());
            // Either ending stops the wait, so a card that shows when it should go, or the
            // reverse, is reported by the comparison below and not as a timeout.
            return !CardAlive() || Shown();
        }));
        ExpectLines(PromoLines(), c.lines);
        EXPECT_EQ(CardAlive(), c.shown);
        // Both pictures are counted separately, so a row whose picture fails also proves that the
        // icon was asked for, and the other way round.
        EXPECT_EQ(scripted.Requests(kImageTarget) - imageAsks, c.picturesAsked ? 1 : 0);
        EXPECT_EQ(scripted.Requests(kIconTarget) - iconAsks, c.picturesAsked ? 1 : 0) << "asked in any case";
        if (!c.shown) {
            EXPECT_LE(highest, -Screen::Height()) << "never on screen";
            continue;
        }
        EXPECT_EQ(Text("PromoTitle"), c.title);
        EXPECT_EQ(Text("PromoDescription"), c.description);
        ASSERT_TRUE(Picture("PromoImage"));
        EXPECT_EQ(Picture("PromoImage")->Width(), kImageWidth);
        EXPECT_EQ(Picture("PromoImage")->Height(), kImageHeight);
        ASSERT_TRUE(Picture("PromoIcon"));
        EXPECT_EQ(Picture("PromoIcon")->Width(), kIconSide);
        // A desktop build keeps its own install button where a phone shows the store's badge.
        EXPECT_EQ(Picture("PromoDownload") == Card().androidStoreSprite, c.badge && !DESKTOP_STORE);
        ASSERT_TRUE(Card().androidStoreSprite);
        // Half of the button's 0.6 s rise, so a running pulse is clearly above 1. A wait of 1.2 s
        // would find the button back at its template scale, and a pulse could not be told from
        // none.
        h.StepSeconds(0.3f);
        EXPECT_EQ(Scale("PromoImage") > 1.0f, c.imagePulses) << Scale("PromoImage");
        EXPECT_EQ(Scale("PromoDownload") > 1.0f, c.buttonPulses) << Scale("PromoDownload");
        Card().Close();
        ASSERT_TRUE(StepUntilGone());
    }
}

TEST_F(CrossPromoCard, PulsesSwingBetweenTheTemplateScaleAndTheirEndScale) {
    ShowCard();
    // The button: 0.6 s up to 1.02, 0.6 s back, no rest.
    float buttonTop = 1, buttonLow = 2;
    for (int i = 0; i < 96; ++i) {  // 3 s
        h.Step(1, kDt);
        buttonTop = std::max(buttonTop, Scale("PromoDownload"));
        buttonLow = std::min(buttonLow, Scale("PromoDownload"));
        EXPECT_GE(Scale("PromoDownload"), 1.0f);
        EXPECT_LE(Scale("PromoDownload"), 1.02f);
    }
    // The comparison is exact although 0.6 s is 19.2 frames and no frame falls on the turn. The
    // pulse therefore has to write its end scale when the time runs out, without overshooting or
    // stopping just short.
    EXPECT_EQ(buttonTop, 1.02f);
    EXPECT_EQ(buttonLow, 1.0f);
    // The picture: 10 s up to 1.1, 10 s at rest, 10 s back down, 10 s at rest.
    h.StepSeconds(9.0f, kDt);  // 12 s since it started
    // The picture's turns come at 10, 20, 30 and 40 s. The looks at 12, 19, 25 and 33 s keep at
    // least a second away from them, so a frame of delay at the start does not matter.
    EXPECT_EQ(Scale("PromoImage"), 1.1f);
    h.StepSeconds(7.0f, kDt);  // 19 s: still resting
    EXPECT_EQ(Scale("PromoImage"), 1.1f);
    h.StepSeconds(6.0f, kDt);  // 25 s: on the way down
    EXPECT_LT(Scale("PromoImage"), 1.1f);
    EXPECT_GT(Scale("PromoImage"), 1.0f);
    h.StepSeconds(8.0f, kDt);  // 33 s: back at its template scale, resting
    EXPECT_EQ(Scale("PromoImage"), 1.0f);
}

TEST_F(CrossPromoCard, OnADesktopTheStoreButtonKeepsTheCardsOwnInstallButton) {
    ShowCard(FullRecord({{"storeButton", "true"}}));
    const auto shown = h.Object("PromoDownload").Get<UiImage>()->texture;
    ASSERT_TRUE(shown);
    // This compares texture handles, which means something only if loading the same path twice
    // gives the same handle. The equality check that follows shows that it does.
    EXPECT_NE(shown, Resources::LoadTexture("Art/store_android"))
        << "no phone store's badge on a desktop: the button opens the software centre";
    EXPECT_EQ(shown, Resources::LoadTexture("Art/promo_install"));
}

// ---- The slides ----------------------------------------------------------------

TEST_F(CrossPromoCard, SlidesInFromOneScreenBelowRisesFourTooHighAndSettles) {
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1024, 600}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        h.Engine().SetScreenSize(static_cast<float>(width), static_cast<float>(height));
        const float H = static_cast<float>(height);
        ScriptPromo(PromoXml({FullRecord()}));
        ScriptPictures();
        Open();
        h.Step();
        EXPECT_EQ(PanelY(), -H) << "set up one screen below";
        // The frame that filled in the texts started the slide; its end put the panel at -H.
        ASSERT_TRUE(StepUntil([&] { return !Text("PromoTitle").empty(); }));
        std::vector<float> ys = {PanelY()};
        // 20 frames cover the rise (12), the settling (3) and a few at rest, which show that
        // nothing moves the panel afterwards.
        for (int i = 0; i < 20; ++i) {
            h.Step(1, kDt);
            ys.push_back(PanelY());
        }
        // 0.35 s is 11.2 frames, so the time is up on frame 12. Before that the panel follows a
        // straight line from -H to 4: at 720 high, frame 6 is at -720 + 724 * 0.1875 / 0.35, about
        // -332.
        const int rise = static_cast<int>(std::ceil(0.35f / kDt));  // 12 frames
        for (int k = 0; k < rise; ++k)
            EXPECT_NEAR(ys[k], -H + (H + 4) * (k * kDt / 0.35f), 1e-3f) << "frame " << k;
        EXPECT_EQ(ys[0], -H);
        EXPECT_EQ(ys[rise], 4.0f) << "4 above its resting place when the time is up";
        EXPECT_EQ(ys[rise + 1], 4.0f) << "the settling starts from there";
        // One frame into the 0.05 s settling, 1 - 0.03125 / 0.05 = 0.375 of the 4 units is left,
        // so the panel is at 1.5. The second frame passes 0.05 s and puts it at 0.
        EXPECT_NEAR(ys[rise + 2], 4.0f * (1 - kDt / 0.05f), 1e-4f);
        EXPECT_EQ(ys[rise + 3], 0.0f);
        for (size_t k = rise + 3; k < ys.size(); ++k) EXPECT_EQ(ys[k], 0.0f) << "frame " << k;
        EXPECT_EQ(Card().RunningTaskCount(), 2u) << "only the two pulses are left";
        Card().Close();
        ASSERT_TRUE(StepUntilGone());
    }
}

// Off screen below while loading and at rest covering the screen, with the card
// inside it, at the landscape sizes phones, tablets and desktops have (480 pixels
// tall and more: the card is laid out for a 480-unit canvas).
TEST_F(CrossPromoCard, OneScreenHeightTakesThePanelFullyOffScreenOnPhonesTabletsAndDesktops) {
    const std::pair<int, int> sizes[] = {{1280, 720},  {800, 480},   {1024, 600}, {1024, 768},
                                         {1920, 1080}, {2560, 1080}, {2400, 1080}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        h.Engine().SetScreenSize(static_cast<float>(width), static_cast<float>(height));
        const float W = static_cast<float>(width), H = static_cast<float>(height);
        // The held answer keeps the card loading, so nothing but the back press below can move the
        // panel.
        ScriptPromo("", 200, /*held=*/true);
        Open();
        h.Step();
        // Screen y grows upwards from the bottom edge, so y + h is an element's top. At or below 0
        // it is out of sight; half a pixel is allowed for rounding.
        for (const UiElement& e : PanelElements(h.World(), Card().content))
            EXPECT_LE(e.screenRect.y + e.screenRect.h, 0.5f) << e.object->Name() << " peeks out";

        // A back press while loading brings the panel to its resting place first.
        h.Back();
        h.Step();
        ASSERT_EQ(PanelY(), 0.0f);
        for (const UiElement& e : PanelElements(h.World(), Card().content)) {
            const Rect& r = e.screenRect;
            // The panel's own element is the backdrop and has to reach past or up to all four
            // edges. The parts on it have the opposite duty and must lie wholly inside.
            if (e.object == Card().content) {
                EXPECT_TRUE(r.x <= 0 && r.y <= 0 && r.x + r.w >= W && r.y + r.h >= H)
                    << "the backdrop covers the screen";
            } else {
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= W && r.y + r.h <= H)
                    << e.object->Name() << " is cut off";
            }
        }
        ASSERT_TRUE(StepUntilGone());
        // Released before the next size is set, because the address contains the screen size and
        // PromoTarget would then name another request.
        scripted.Release(PromoTarget());
    }
}

// ---- The back key and the close control ---------------------------------------

TEST_F(CrossPromoCard, BackKeyWhileLoadingSlidesTheRestingPanelDownAndTheAnswerIsNeverUsed) {
    ScriptPromo(PromoXml({FullRecord()}), 200, /*held=*/true);
    ScriptPictures();
    Open();
    // Waits until the request has reached the server, so the back press really comes between
    // question and answer.
    ASSERT_TRUE(StepUntil([&] { return scripted.Held() == 1; }));
    EXPECT_EQ(PanelY(), -720.0f);

    h.Back();
    h.Step(1, kDt);
    EXPECT_TRUE(ProbeSawBack()) << "the press is left to the scene as well";
    EXPECT_EQ(PanelY(), 0.0f) << "it jumps to its resting place";
    std::vector<float> ys;
    // Frames 1 to 10: the panel sinks 75 units a frame and reaches -720 on the tenth, with the
    // card still alive. The frame after the loop is the eleventh, on which the card goes.
    for (int k = 1; k <= FramesToRemoval(0.3f) - 1; ++k) {
        h.Step(1, kDt);
        ASSERT_TRUE(CardAlive()) << "frame " << k;
        EXPECT_NEAR(PanelY(), SlideOutY(720, k, 0.3f), 1e-3f) << "frame " << k;
    }
    EXPECT_EQ(PanelY(), -720.0f);
    h.Step(1, kDt);
    EXPECT_FALSE(CardAlive());

    scripted.Release(PromoTarget());
    // The condition is never true, so this steps its 60 frames and gives the late answer time to
    // arrive. The checks below then show that it logged nothing and led to no picture request.
    StepUntil([] { return false; }, 60);
    EXPECT_THAT(PromoLines(), ::testing::IsEmpty());
    EXPECT_EQ(scripted.Requests(kImageTarget), 0);
}

TEST_F(CrossPromoCard, ASecondBackPressDuringTheSlideOutIsIgnored) {
    ShowCard();
    h.Back();
    h.Step(1, kDt);
    EXPECT_EQ(PanelY(), 0.0f);
    h.Step(4, kDt);
    h.Back();
    h.Step(1, kDt);
    // The slide had taken 4 frames before the second press, so this is its fifth, at -375. A
    // restarted slide would be at 0.
    EXPECT_NEAR(PanelY(), SlideOutY(720, 5, 0.3f), 1e-3f) << "no new slide from the top";
    EXPECT_EQ(FramesUntilGone(), FramesToRemoval(0.3f) - 5);
}

TEST_F(CrossPromoCard, CloseDuringTheSlideOutStartsAnotherAndTheFirstToEndRemovesTheCard) {
    ShowCard();
    h.Back();
    h.Step(1, kDt);
    h.Step(5, kDt);
    Card().Close();
    // Close puts the panel back at once, without a frame in between, although the first slide had
    // brought it to -375.
    EXPECT_EQ(PanelY(), 0.0f) << "the new slide starts from the resting place";
    h.Step(1, kDt);
    // In this frame the back key's slide is at its sixth step, -450, and the new one at its first,
    // -90. Reading -90 shows which of the two writes last.
    EXPECT_NEAR(PanelY(), SlideOutY(720, 1, 0.25f), 1e-3f) << "the later slide writes last";
    // The back key's slide has 11 - 6 = 5 frames to go; the new one alone would need 9 - 1 = 8.
    // The first to end takes the card with it.
    EXPECT_EQ(FramesUntilGone(), FramesToRemoval(0.3f) - 6) << "the back key's slide ends first";
}

TEST_F(CrossPromoCard, TheCloseControlSlidesTheCardAwayWithoutOpeningAnything) {
    ShowCard();
    // Taken just before the tap, so the comparison at the end shows that neither the press nor the
    // slide let anything through to what lies under the card.
    const int picksBefore = UnderCardPicks();
    h.Tap(h.ScreenOfUi("PromoClose"));
    ASSERT_TRUE(StepUntilGone());
    EXPECT_THAT(opened, ::testing::IsEmpty());
    EXPECT_EQ(scripted.Requests(kStatsTarget), 0);
    EXPECT_EQ(UnderCardPicks(), picksBefore);
    EXPECT_THAT(PromoLines(), ::testing::IsEmpty());
}

TEST_F(CrossPromoCard, TheBackdropTakesThePressesOnlyWhileTheCardIsUp) {
    ScriptPromo(PromoXml({FullRecord()}), 200, /*held=*/true);
    ScriptPictures();
    Open();
    h.Step();
    h.Tap({60, 60});
    EXPECT_EQ(UnderCardPicks(), 1) << "the loading card is off screen and takes nothing";
    scripted.Release(PromoTarget());
    ASSERT_TRUE(StepUntilShown());
    // The same point that reached the scene before now hits the backdrop, and the title is tried
    // as well. The count stays at 1 from the first tap.
    h.Tap({60, 60});
    h.Tap(h.ScreenOfUi("PromoTitle"));
    EXPECT_EQ(UnderCardPicks(), 1);
}

// ---- The download control -----------------------------------------------------

// The card's phone-store link, as a desktop build opens it: the same app's page in the software centre.
const std::string kOpenedUrl = "appstream:com.pebblepine.letterlanterns";

TEST_F(CrossPromoCard, DownloadCountsTheClickOpensTheLinkAndLeavesWhateverTheCounterSays) {
    RefusedPort refused;
    struct Case {
        const char* name;
        std::string statsUrl;
        int status;
        bool error;
    };
    // A status of 0 marks the row whose counter address is on the refused port. Nothing is
    // scripted for it, and the scripted server must see no request.
    const Case cases[] = {
        {"counted", scripted.Url(kStatsTarget), 200, false},
        {"the counter answers 404", scripted.Url(kStatsTarget), 404, true},
        {"the counter is unreachable", refused.BaseUrl() + kStatsTarget, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.status) scripted.Set(kStatsTarget, {c.status, "", "text/plain"});
        opened.clear();
        ShowCard(FullRecord({{"statsURL", c.statsUrl}}));
        h.Log().Clear();
        const int counted = scripted.Requests(kStatsTarget);
        h.Tap(h.ScreenOfUi("PromoDownload"));
        // The last argument is a frame length of 0, so the virtual clock stands still while the
        // counter's answer is on its way. The frame count below then starts when the link opens,
        // however long the network took.
        ASSERT_TRUE(StepUntil([&] { return !opened.empty(); }, kFrameBudget, 0));
        EXPECT_THAT(opened, ::testing::ElementsAre(kOpenedUrl));
        EXPECT_EQ(scripted.Requests(kStatsTarget) - counted, c.status ? 1 : 0);
        if (c.error) {
            EXPECT_THAT(PromoLines(), ::testing::ElementsAre("PROMO: click stats error"));
        } else {
            EXPECT_THAT(PromoLines(), ::testing::IsEmpty());
        }
        EXPECT_EQ(FramesUntilGone(), FramesToRemoval(0.3f)) << "gone 0.3 s after the link opened";
    }
}

TEST_F(CrossPromoCard, TwoClicksBeforeTheCounterAnswersCountTwiceAndOpenTwice) {
    scripted.Set(kStatsTarget, {200, "", "text/plain", /*held=*/true});
    ShowCard();
    h.Tap(h.ScreenOfUi("PromoDownload"));
    h.Tap(h.ScreenOfUi("PromoDownload"));
    // Both requests must be waiting before the release, which then answers them together. This
    // shows that the second tap is not swallowed while the first is under way.
    ASSERT_TRUE(StepUntil([&] { return scripted.Held() == 2; }, kFrameBudget, 0));
    scripted.Release(kStatsTarget);
    ASSERT_TRUE(StepUntil([&] { return opened.size() == 2; }, kFrameBudget, 0));
    EXPECT_THAT(opened, ::testing::ElementsAre(kOpenedUrl, kOpenedUrl));
    EXPECT_EQ(scripted.Requests(kStatsTarget), 2);
    ASSERT_TRUE(StepUntilGone());
}

// ---- How it looks ----------------------------------------------------------------

// Over the puzzle, on two landscape screens; with JIGSAW_SNAPSHOT_DIR set the
// frames are saved to look at (JIGSAW_SNAPSHOT_PICTURE: a picture file to promote).
// The close cross sits on the card's corner, clear of the banner picture it would hide.
TEST_F(CrossPromoCard, TheCloseCrossSitsClearOfTheBanner) {
    ScriptPictures();
    ScriptPromo(PromoXml({FullRecord()}));
    Open();
    ASSERT_TRUE(StepUntilShown());
    // Empty until found, so a part that is missing from the drawn elements fails the assertion
    // instead of passing as a rectangle at 0.
    std::optional<Rect> cross, banner;
    for (const UiElement& e : CollectUi(h.World())) {
        if (e.object->Name() == "PromoClose") cross = e.screenRect;
        if (e.object->Name() == "PromoImage") banner = e.screenRect;
    }
    ASSERT_TRUE(cross && banner);
    // Two rectangles overlap only when they do so on both axes. The comparisons are strict, so
    // edges that just touch are allowed.
    const bool overlap = cross->x < banner->x + banner->w && banner->x < cross->x + cross->w &&
                         cross->y < banner->y + banner->h && banner->y < cross->y + cross->h;
    EXPECT_FALSE(overlap);
    EXPECT_GE(cross->x, 0);
    EXPECT_LE(cross->y + cross->h, Screen::Height());
}

TEST_F(CrossPromoCard, LooksLikeAFinishedCardOverThePuzzle) {
    struct Case {
        int width, height;
        bool badge;
        const char* file;
    };
    const Case cases[] = {{1280, 720, false, "promo-1280x720"}, {1024, 600, true, "promo-1024x600"}};
    const char* pictureFile = std::getenv("JIGSAW_SNAPSHOT_PICTURE");
    // Stays empty when the variable is unset or the file cannot be read or decoded; the generated
    // gradients are used then.
    std::optional<Image> own;
    if (pictureFile)
        if (auto bytes = files::ReadAll(pictureFile)) own = DecodeImage(*bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // As large as the screen set below, so a point on the screen is one pixel of the picture.
        auto backend = SdlRenderBackend::Offscreen(c.width, c.height);
        ASSERT_NE(backend, nullptr);
        h.Engine().SetScreenSize(static_cast<float>(c.width), static_cast<float>(c.height));
        h.CachePicture(48);
        h.Load("GameScene");
        h.Step();
        const auto pixel = [&](Vec2 at) {
            const auto px = backend->ReadPixels();
            // Screen points count from the bottom and pixel rows from the top, so y is turned
            // over: on a 720 high screen the point (12, 12) is in row 707.
            const size_t x = static_cast<size_t>(at.x),
                         y = static_cast<size_t>(c.height - 1 - static_cast<int>(at.y));
            const uint8_t* p = &px[(y * static_cast<size_t>(c.width) + x) * 4];
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        // The backend is attached for a single frame and taken off again, so the many frames spent
        // waiting draw nothing. It also belongs to this round of the loop, and the engine must not
        // hold it after that.
        const auto draw = [&] {
            h.Engine().SetBackend(backend.get());
            h.Step();
            h.Engine().SetBackend(nullptr);
        };
        draw();
        // Near the bottom left corner, where the backdrop covers the puzzle but the card does not.
        // It is read before and after to measure the dimming alone.
        const Vec2 corner{12, 12};
        const auto before = pixel(corner);

        const Image picture = own ? *own : GradientPicture(640, 360, 40);
        // The icon is cut square before it is resized, so a wide picture is not squeezed to fit
        // 160x160.
        const Image icon = own ? ResizeImage(MiddleSquare(*own), 160, 160) : GradientPicture(160, 160, 220);
        const auto imageBytes = *EncodeJpeg(picture, 90), iconBytes = *EncodeJpeg(icon, 90);
        scripted.Set(kImageTarget, {200, std::string(imageBytes.begin(), imageBytes.end()), "image/jpeg"});
        scripted.Set(kIconTarget, {200, std::string(iconBytes.begin(), iconBytes.end()), "image/jpeg"});
        ScriptPromo(PromoXml({FullRecord({{"description",
                                           "Link glowing letter lanterns into words and light up "
                                           "the night sky. 500 relaxing levels!"},
                                          {"animateImage", "false"},
                                          {"animateButton", "false"},
                                          {"storeButton", c.badge ? "true" : "false"}})}));
        Open();
        ASSERT_TRUE(StepUntilShown());
        draw();
        if (const char* dir = std::getenv("JIGSAW_SNAPSHOT_DIR"))
            backend->SavePng(std::string(dir) + "/" + c.file + ".png");

        const auto after = pixel(corner);
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(after[i], before[i] * 0.5 + 4) << "the backdrop dims the puzzle";
        // A picture of the user's own has unknown colours, so the check is made with the gradient
        // alone. Its blue is 40 throughout and its red and green are about 128 in the middle; the
        // margin of 30 leaves room for JPEG and scaling.
        if (!own) {
            // The middle of the promoted picture: the gradient's middle colour.
            const auto middle = pixel(h.ScreenOfUi("PromoImage"));
            EXPECT_NEAR(middle[0], 128, 30);
            EXPECT_NEAR(middle[1], 128, 30);
            EXPECT_NEAR(middle[2], 40, 30);
        }
        Card().Close();
        ASSERT_TRUE(StepUntilGone());
    }
}

}  // namespace
