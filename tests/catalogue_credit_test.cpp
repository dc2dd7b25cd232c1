// A picture's credit on the game's side: read from the feed item's optional
// "credit" without ever failing the feed, stored with the chosen picture, and
// shown under the board of the puzzle, end to end from the real content server.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "catalogue/FeedDocument.h"
#include "config/ChosenCredit.h"
#include "config/StoredKeys.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/TempFolder.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "support/MenuFixture.h"
#include "support/TestFiles.h"

namespace {

using Credits = std::map<std::string, PictureCredit>;

// The credit is spliced in as raw JSON, so a case can give it the wrong type on purpose. An empty
// string leaves the member out: Item("b", "") gives {"image": "b"}. Nothing is escaped, so a url
// must hold no quote or backslash.
std::string Item(const std::string& url, const std::string& credit) {
    return R"({"image": ")" + url + "\"" + (credit.empty() ? "" : ", \"credit\": " + credit) + "}";
}

TEST(FeedCredit, IsReadWhereWellFormedAndNeverFailsTheFeed) {
    // Sized from the constant, so the case stays exactly on the limit if that changes.
    const std::string at120(MAX_CREDIT_CHARS, 'a');
    std::string longUtf8;  // 130 two-byte characters
    for (int i = 0; i < 130; ++i) longUtf8 += "\xc3\xa9";
    // Holds MAX_CREDIT_CHARS whole characters in twice as many bytes, so a limit counted in bytes,
    // or a cut inside a character, would not match it. The case only tests a cut while the
    // constant is below 130.
    std::string cutUtf8;
    for (size_t i = 0; i < MAX_CREDIT_CHARS; ++i) cutUtf8 += "\xc3\xa9";
    // One byte past the field limit: such a field drops the credit altogether, where a merely long
    // one is shortened.
    const std::string huge(MAX_CREDIT_FIELD_BYTES + 1, 'a');
    struct Case {
        std::string name;
        std::string credit;  // the item's "credit" member as JSON text; "" for none
        // nullopt means no entry in the map at all, not an entry with empty fields.
        std::optional<PictureCredit> read;
    };
    // Both members must be strings with something other than blanks in them; a failure in either
    // one drops the whole credit. In the raw literals \n is a JSON escape, so the parser delivers
    // a real line break, which must not survive: the stored form uses one to part author and
    // licence.
    const std::vector<Case> cases = {
        {"none (an old feed)", "", std::nullopt},
        {"well formed", R"({"author": "Ann", "license": "CC-BY-4.0"})", PictureCredit{"Ann", "CC-BY-4.0"}},
        {"other members ignored", R"({"author": "Ann", "license": "MIT", "url": 3})", PictureCredit{"Ann", "MIT"}},
        {"a string", R"("Ann, MIT")", std::nullopt},
        {"an array", R"(["Ann", "MIT"])", std::nullopt},
        {"null", "null", std::nullopt},
        {"author missing", R"({"license": "MIT"})", std::nullopt},
        {"licence missing", R"({"author": "Ann"})", std::nullopt},
        {"author a number", R"({"author": 7, "license": "MIT"})", std::nullopt},
        {"licence an object", R"({"author": "Ann", "license": {}})", std::nullopt},
        {"empty author", R"({"author": "", "license": "MIT"})", std::nullopt},
        {"blank licence", R"({"author": "Ann", "license": "  "})", std::nullopt},
        {"at the limit", R"({"author": ")" + at120 + R"(", "license": "MIT"})", PictureCredit{at120, "MIT"}},
        {"cut at a character", R"({"author": ")" + longUtf8 + R"(", "license": "MIT"})", PictureCredit{cutUtf8, "MIT"}},
        {"far too long", R"({"author": ")" + huge + R"(", "license": "MIT"})", std::nullopt},
        {"line breaks become spaces", R"({"author": "Ann\nBob", "license": "MIT"})", PictureCredit{"Ann Bob", "MIT"}},
    };
    for (const auto& c : cases) {
        // The second item never has a credit, so each case also shows that a bad credit on "a"
        // neither drops "a" nor disturbs its neighbour.
        const std::string text = R"({"version": 1, "items": [)" + Item("a", c.credit) + ", " + Item("b", "") + "]}";
        const auto feed = ReadFeed(text);
        // The streamed message is only evaluated when the assertion fails; otherwise std::get
        // would throw on a feed that was read.
        ASSERT_TRUE(std::holds_alternative<FeedItems>(feed)) << c.name << ": " << std::get<FeedError>(feed).message;
        const auto& items = std::get<FeedItems>(feed);
        EXPECT_EQ(items.urls, (std::vector<std::string>{"a", "b"})) << c.name;
        // The whole map is compared, so a stray entry for "b" fails as surely as a missing one for
        // "a".
        Credits expected;
        if (c.read) expected.emplace("a", *c.read);
        EXPECT_EQ(items.credits, expected) << c.name;
    }
}

TEST(FeedCredit, IsKeptForTheShownItemsOnly) {
    std::string text = R"({"items": [)";
    // Five items more than the feed may show, each credited, so urls and credits would both
    // overrun if only one of them were capped.
    for (size_t i = 0; i < MAX_FEED_ITEMS + 5; ++i)
        text += (i ? ", " : "") + Item("u" + std::to_string(i), R"({"author": "A", "license": "L"})");
    text += "]}";
    const auto items = std::get<FeedItems>(ReadFeed(text));
    EXPECT_EQ(items.urls.size(), MAX_FEED_ITEMS);  // the rest only counted, and said in the log
    EXPECT_EQ(items.count, MAX_FEED_ITEMS + 5);
    EXPECT_EQ(items.credits.size(), MAX_FEED_ITEMS);
    // Numbering starts at u0, so the item named after the limit is the first one left out.
    EXPECT_FALSE(items.credits.contains("u" + std::to_string(MAX_FEED_ITEMS)));
    // An element that is no object still rejects the whole document, credits or not.
    EXPECT_TRUE(std::holds_alternative<FeedError>(ReadFeed(R"({"items": [{"image": "a", "credit": {}}, 3]})")));
}

TEST(FeedCredit, ReadsAsALineWithTheLicenceAsItsDeedSpellsIt) {
    struct Case {
        PictureCredit credit;
        std::string line;
    };
    // The hyphens after "CC" and before the version become spaces, while those inside "BY-SA"
    // stay. Without a version, or outside the CC family, the licence is kept as it is: "CC-BY" and
    // "GPL-2+" are unchanged. The ellipsis counts towards the author's limit, hence one letter
    // fewer before it; the 70 letters must exceed that limit.
    const std::vector<Case> cases = {
        {{"Peter Nerlich, 2018", "CC-BY-SA-4.0"}, "Picture: Peter Nerlich, 2018 \u00b7 CC BY-SA 4.0"},
        {{"Ann", "CC-BY-4.0"}, "Picture: Ann \u00b7 CC BY 4.0"},
        {{"Ann", "CC0-1.0"}, "Picture: Ann \u00b7 CC0 1.0"},
        {{"Ann", "GPL-2+"}, "Picture: Ann \u00b7 GPL-2+"},
        {{"Ann", "CC-BY"}, "Picture: Ann \u00b7 CC-BY"},
        {{"Ann", "CC-"}, "Picture: Ann \u00b7 CC-"},
        {{std::string(70, 'a'), "MIT"}, "Picture: " + std::string(MAX_SHOWN_AUTHOR_CHARS - 1, 'a') + "\u2026 \u00b7 MIT"},
    };
    for (const auto& c : cases) EXPECT_EQ(CreditLine(c.credit), c.line) << c.credit.license;
}

// ---- The chosen picture's credit, from the content server to the puzzle ----

class CreditOnTheBoard : public MenuFixture {
  protected:
    // The tests rely on the credited picture being thumb 0 and the plain one thumb 1. Both are in
    // place before the menu starts and asks for its feed.
    void SetUp() override {
        credited = AddPicture(1, "a-credited.jpg", 320, 240, 1);
        plain = AddPicture(1, "b-plain.jpg", 320, 240, 2);
        // The record names a picture by its folder and file name. Only the first picture has a
        // row, so the second reaches the game without a credit.
        WriteTestFile(std::filesystem::path(contentFolder.Path()) / "CREDITS.md",
                      "| File | Source package | Original | Author | Licence |\n| --- | --- | --- | --- | --- |\n"
                      "| 1-other/a-credited.jpg | pkg | /orig.jpg | Ann Example, 2020 | CC-BY-SA-4.0 |\n");
    }

    // The picture chosen in the menu (by its thumbnail), then 12 pieces: the puzzle starts.
    void Play(int thumb) {
        // The thumbnails must be there before one can be tapped, so the menu settles first. A
        // failed ASSERT here leaves only this helper; the calling test runs on.
        StartMenu();
        ASSERT_TRUE(Settle());
        Tap("Thumb " + std::to_string(thumb));
        PlayAt("Size 12");
    }

    // The object is there whether or not a credit is shown, so the tests ask if it is active, not
    // if it exists.
    eng::SceneObject& CreditLineObject() { return h.Object("Picture Credit"); }

    std::string credited;
    std::string plain;
};

TEST_F(CreditOnTheBoard, ThePuzzleShowsTheChosenPicturesCredit) {
    Play(0);
    // Ties the line to the right picture: the stored choice is the MD5 of the address AddPicture
    // returned.
    EXPECT_EQ(eng::Prefs::GetString(keys::IMAGE), MainScene::MD5(credited));
    ASSERT_TRUE(CreditLineObject().ActiveInHierarchy());
    EXPECT_EQ(CreditLineObject().Get<eng::TextLabel>()->text, "Picture: Ann Example, 2020 \u00b7 CC BY-SA 4.0");
}

TEST_F(CreditOnTheBoard, TheCreditStepsAsideForAPieceLyingOverItAndComesBackWhenItGoes) {
    Play(0);
    ASSERT_TRUE(CreditLineObject().ActiveInHierarchy());
    auto& game = h.Logic<GameScene>();
    eng::Handle piece;
    // A piece to the right of the panel's edge lies in the tray. The last match is taken; with no
    // match the handle stays empty and the assertion below stops the test.
    for (const eng::Handle& p : game.Pieces())
        if (p->Position().x > game.PanelLeftEdge()) piece = p;
    ASSERT_TRUE(piece);
    // The place is read while the line is still shown, and the piece is then dropped right on it.
    const eng::Vec2 credit = h.ScreenOfUi("Picture Credit");
    h.Drag(h.ScreenOf(piece->Position()), credit, 10);
    h.StepSeconds(0.3f);
    EXPECT_FALSE(CreditLineObject().ActiveInHierarchy()) << "a loose piece over the line: the line gives way";
    // Gathering sends the loose piece back, which uncovers the line without the test having to
    // drag it away.
    h.Tap(h.ScreenOfUi("GatherButton"));
    h.StepSeconds(0.6f);
    EXPECT_TRUE(CreditLineObject().ActiveInHierarchy()) << "the piece is back in the tray";
}

TEST_F(CreditOnTheBoard, APictureWithoutARecordShowsNone) {
    Play(1);
    // Shows that the plain picture really is in play, so a hidden line means no credit and not a
    // failed choice.
    EXPECT_EQ(eng::Prefs::GetString(keys::IMAGE), MainScene::MD5(plain));
    EXPECT_FALSE(CreditLineObject().ActiveInHierarchy());
}

TEST_F(CreditOnTheBoard, AnOwnPictureShowsNoneAfterACreditedOne) {
    StartMenu();
    ASSERT_TRUE(Settle());
    // A credit must be stored first, or its absence after the drop would prove nothing.
    ASSERT_EQ(ChosenCredit(), (PictureCredit{"Ann Example, 2020", "CC-BY-SA-4.0"}));  // the first, chosen by itself
    eng::TempFolder desktop;
    const std::string photo = desktop.Path() + "/photo.jpg";
    eng::files::WriteAllAtomic(photo, PictureBytes(320, 240, 5));
    h.DropFile(photo);
    // The log line tells that the dropped file was taken in; the menu then settles before the
    // stored credit is read.
    ASSERT_TRUE(StepUntil([this] { return h.Log().ContainsSubstring("to my pictures"); }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ChosenCredit(), std::nullopt);
    PlayAt("Size 12");
    EXPECT_FALSE(CreditLineObject().ActiveInHierarchy());
}

TEST_F(CreditOnTheBoard, AStoredCreditThatIsNoneIsNotShown) {
    // In turn: empty, no separator, no author, no licence, and an author of 2000 letters. Whatever
    // the setting holds, a text that is no proper credit reads as none.
    for (const std::string& stored : std::vector<std::string>{"", "no line break", "\nMIT", "Ann\n", std::string(2000, 'a') + "\nMIT"}) {
        eng::Prefs::SetString(keys::IMAGE_CREDIT, stored);
        EXPECT_EQ(ChosenCredit(), std::nullopt) << stored;
    }
    StoreChosenCredit(PictureCredit{"Ann", "MIT"});
    EXPECT_EQ(ChosenCredit(), (PictureCredit{"Ann", "MIT"}));
    // Storing nothing must also wipe the earlier credit, or the next picture would inherit it.
    StoreChosenCredit(std::nullopt);
    EXPECT_EQ(ChosenCredit(), std::nullopt);
}

}  // namespace
