// The category feed: its rules as a pure parse, then the menu asking the real
// content server (or a scripted one) for it, caching it, falling back to the
// cache and showing the connection dialog.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "catalogue/FeedDocument.h"
#include "catalogue/MainScene.h"
#include "config/Endpoints.h"
#include "platform/storage/Files.h"
#include "platform/ui/Widgets.h"
#include "support/MenuFixture.h"

namespace {

// ---- ParseFeed ----

struct ParseCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the suite.
    std::string name;
    std::string text;
    std::optional<std::vector<std::string>> urls;  // nullopt: the feed is refused
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class FeedParse : public ::testing::TestWithParam<ParseCase> {};

// Each case goes through the parser alone, with no menu or server. A refusal must come with a
// message, since the menu logs one; an accepted feed must match in order and in duplicates.
TEST_P(FeedParse, FollowsTheFeedRules) {
    const auto& c = GetParam();
    const auto result = ParseFeed(c.text);
    if (!c.urls) {
        ASSERT_TRUE(std::holds_alternative<FeedError>(result)) << c.text;
        EXPECT_FALSE(std::get<FeedError>(result).message.empty());
        // A refused feed has no list to compare, and the assertions below would fail on it.
        return;
    }
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(result))
        << c.text << ": " << std::get<FeedError>(result).message;
    EXPECT_EQ(std::get<std::vector<std::string>>(result), *c.urls);
}

using Urls = std::vector<std::string>;

// The cases draw three lines. An "items" that is missing or no array reads as an empty feed, while
// one element that is no object refuses the whole document. The version is optional, but if
// present it must be a 32-bit integer, as a number or as text with blanks around it and one sign:
// " -7 " passes, "+-5" does not, and 2147483648 is one too many.
INSTANTIATE_TEST_SUITE_P(
    Feed, FeedParse,
    ::testing::Values(
        ParseCase{"InOrder", R"({"version": 1, "items": [{"image": "b"}, {"image": "a"}, {"image": "c"}]})",
                  Urls{"b", "a", "c"}},
        ParseCase{"DuplicatesKept", R"({"items": [{"image": "a"}, {"image": "b"}, {"image": "a"}]})",
                  Urls{"a", "b", "a"}},
        ParseCase{"ItemWithoutImageSkipped", R"({"items": [{"title": "x"}, {"image": "a"}, {}]})", Urls{"a"}},
        ParseCase{"OtherMembersIgnored", R"({"version": 1, "name": "x", "items": [{"image": "a", "w": 3}]})",
                  Urls{"a"}},
        ParseCase{"NoItems", R"({"version": 1})", Urls{}},
        ParseCase{"ItemsAnObject", R"({"items": {"image": "a"}})", Urls{}},
        ParseCase{"ItemsAString", R"({"items": "a"})", Urls{}},
        ParseCase{"ItemsNull", R"({"items": null})", Urls{}},
        ParseCase{"EmptyItems", R"({"items": []})", Urls{}}, ParseCase{"EmptyObject", "{}", Urls{}},
        ParseCase{"ItemANumber", R"({"items": [{"image": "a"}, 5]})", std::nullopt},
        ParseCase{"ItemAString", R"({"items": ["a"]})", std::nullopt},
        ParseCase{"ItemAnArray", R"({"items": [[{"image": "a"}]]})", std::nullopt},
        ParseCase{"ItemNull", R"({"items": [null]})", std::nullopt},
        ParseCase{"TopLevelArray", R"([{"image": "a"}])", std::nullopt},
        ParseCase{"TopLevelString", R"("feed")", std::nullopt},
        ParseCase{"TopLevelNumber", "1", std::nullopt}, ParseCase{"TopLevelNull", "null", std::nullopt},
        ParseCase{"Malformed", R"({"items": [{"image": "a"})", std::nullopt},
        ParseCase{"Empty", "", std::nullopt},
        ParseCase{"VersionString", R"({"version": "42", "items": [{"image": "a"}]})", Urls{"a"}},
        ParseCase{"VersionPaddedSigned", R"({"version": " -7 ", "items": []})", Urls{}},
        ParseCase{"VersionPlusSign", R"({"version": "+7", "items": []})", Urls{}},
        ParseCase{"VersionInt32Max", R"({"version": 2147483647})", Urls{}},
        ParseCase{"VersionInt32Min", R"({"version": -2147483648})", Urls{}},
        ParseCase{"VersionFraction", R"({"version": "2.0", "items": [{"image": "a"}]})", std::nullopt},
        ParseCase{"VersionFractionNumber", R"({"version": 2.5, "items": []})", std::nullopt},
        ParseCase{"VersionTooBig", R"({"version": 3000000000, "items": []})", std::nullopt},
        ParseCase{"VersionTooBigText", R"({"version": "2147483648"})", std::nullopt},
        ParseCase{"VersionTooSmall", R"({"version": -2147483649})", std::nullopt},
        ParseCase{"VersionWord", R"({"version": "one"})", std::nullopt},
        ParseCase{"VersionEmpty", R"({"version": ""})", std::nullopt},
        ParseCase{"VersionBlank", R"({"version": "  "})", std::nullopt},
        ParseCase{"VersionTwoSigns", R"({"version": "+-5"})", std::nullopt},
        ParseCase{"VersionHex", R"({"version": "0x10"})", std::nullopt},
        ParseCase{"VersionTrailingText", R"({"version": "1a"})", std::nullopt},
        ParseCase{"VersionBoolean", R"({"version": true})", std::nullopt},
        ParseCase{"VersionObject", R"({"version": {"major": 1}})", std::nullopt}),
    [](const auto& test) { return test.param.name; });

// ---- The menu and the feed ----

constexpr float SHOWN = 0.5f * 720, HIDDEN = 1.5f * 720;  // the dialogs' places on a 1280x720 screen

class CatalogueFeed : public MenuFixture {
  protected:
    // Must match the address the menu builds letter for letter, as the tests look it up in the
    // log.
    std::string FeedUrl(const std::string& base, int cat) {
        return base + "/feed.php?cat=" + std::to_string(cat);
    }
    // For log lines whose tail varies or does not matter, such as the reason after "Connection
    // error: ". An empty log gives false.
    bool HasLineStartingWith(const std::string& prefix) {
        for (const auto& line : h.Log().Lines())
            if (line.starts_with(prefix)) return true;
        return false;
    }
};

TEST_F(CatalogueFeed, ServedFeedIsShownAndCached) {
    const std::vector<std::string> urls = {AddPicture(1, "a.jpg", 320, 240, 1),
                                           AddPicture(1, "b.jpg", 320, 240, 2)};
    // A picture in another category: if the feed were not limited to category 1, a third thumbnail
    // would show.
    AddPicture(2, "other-category.jpg");
    StartMenu();
    ASSERT_TRUE(Settle());

    EXPECT_TRUE(h.Log().Contains("JSON URL: " + FeedUrl(contentServer->BaseUrl(), 1)));
    EXPECT_EQ(ThumbNames(), (std::vector<std::string>{"Thumb 0", "Thumb 1"}));
    ASSERT_TRUE(eng::files::Exists(FeedCachePath(1)));
    // The test asks the server for the same feed itself, so the cached file can be compared with
    // what was really sent, byte for byte, and not with a rebuilt text.
    httplib::Client client("127.0.0.1", contentServer->Port());
    const auto served = client.Get("/feed.php?cat=1");
    ASSERT_TRUE(served);
    EXPECT_EQ(*eng::files::ReadText(FeedCachePath(1)), served->body);
    const auto cached = ParseFeed(served->body);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(cached));
    EXPECT_EQ(std::get<std::vector<std::string>>(cached), urls);
    EXPECT_TRUE(h.Log().Contains("JSON File saved to storage: " + FeedCachePath(1)));
    // Nothing was cached before, so there was nothing to delete; the next test covers the case
    // where there was.
    EXPECT_FALSE(h.Log().Contains("Delete olf JSON File"));
    EXPECT_FALSE(Menu().ConnectionDialogVisible());
}

TEST_F(CatalogueFeed, NewFeedReplacesTheCachedOne) {
    // The old feed differs from the one the server will give, so the file's content afterwards
    // tells which of them was kept.
    CacheFeed(1, FeedText({"http://127.0.0.1:1/old.jpg"}));
    const std::string url = AddPicture(1, "new.jpg");
    StartMenu();
    ASSERT_TRUE(Settle());

    const auto lines = h.Log().Lines();
    // The iterators point into this local copy of the log, so their order is the order in which
    // the lines were written.
    const auto deleted = std::find(lines.begin(), lines.end(), "Delete olf JSON File");
    const auto saved =
        std::find(lines.begin(), lines.end(), "JSON File saved to storage: " + FeedCachePath(1));
    ASSERT_NE(deleted, lines.end());
    ASSERT_NE(saved, lines.end());
    // The old file must go before the new one is reported as saved; the other way round the delete
    // would take the new feed with it.
    EXPECT_LT(deleted, saved);
    EXPECT_EQ(std::get<std::vector<std::string>>(ParseFeed(*eng::files::ReadText(FeedCachePath(1)))),
              std::vector<std::string>{url});
    EXPECT_EQ(ThumbNames(), std::vector<std::string>{"Thumb 0"});
}

// A feed that does not come: the cached one is used, and the run goes on with it.
struct FailureCase {
    std::string name;
    // One number picks both the server and its answer: any status but 0 is scripted, 0 sends the
    // menu to the refusing port.
    int status;         // the scripted server's answer; 0: the port refuses
    std::string error;  // what the log says after "Connection error: "; "" for curl's own text
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// MenuFixture is already the test base, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test.
class CatalogueFeedFailure : public MenuFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CatalogueFeedFailure, UsesTheCachedFeed) {
    // The pictures stay on the content server and only the feed is asked for elsewhere, so the
    // thumbnails can still load while the feed fails.
    const std::vector<std::string> urls = {AddPicture(1, "a.jpg"), AddPicture(1, "b.jpg"),
                                           AddPicture(1, "c.jpg")};
    CacheFeed(1, FeedText(urls));
    // Taken before the menu runs, to show at the end that a failed request did not touch the
    // cache.
    const auto cachedBytes = FileBytes(FeedCachePath(1));
    const auto& c = GetParam();
    if (c.status) scripted.Set("/feed.php?cat=1", {c.status, R"({"error": "no"})"});
    SetFeedBaseUrl(c.status ? scripted.BaseUrl() : refused.BaseUrl());
    StartMenu();
    ASSERT_TRUE(Settle());

    std::string error;
    // "Connection error: " is 18 characters long, so what remains is the reason alone, for example
    // "404 Not Found". With several such lines the last one counts.
    for (const auto& line : h.Log().Lines())
        if (line.starts_with("Connection error: ")) error = line.substr(18);
    // The text for a refused port comes from curl and may differ between its versions, so it only
    // has to be there.
    if (c.error.empty()) {
        EXPECT_FALSE(error.empty());
    } else {
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(ThumbNames(), (std::vector<std::string>{"Thumb 0", "Thumb 1", "Thumb 2"}));
    // Names alone would not prove much: each thumbnail must also have received its picture, from
    // addresses found in the cached feed.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(PictureOf(i)) << i;
    EXPECT_EQ(FileBytes(FeedCachePath(1)), cachedBytes);
    EXPECT_FALSE(Menu().ConnectionDialogVisible());
    EXPECT_EQ(Y("ConnectionDialog"), HIDDEN);
}

// Client error, server errors and no connection at all must end alike; only the logged reason
// differs.
INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueFeedFailure,
                         ::testing::Values(FailureCase{"NotFound", 404, "404 Not Found"},
                                           FailureCase{"ServerError", 500, "500 Internal Server Error"},
                                           FailureCase{"Unavailable", 503, "503 Service Unavailable"},
                                           FailureCase{"Refused", 0, ""}),
                         [](const auto& test) { return test.param.name; });

TEST_F(CatalogueFeed, NoFeedAndNoCacheSlidesTheConnectionDialogInOnceWhileShown) {
    // Nothing is cached in this test, so there is no grid to fall back on and the dialog has to
    // come.
    SetFeedBaseUrl(refused.BaseUrl());
    StartMenu();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Menu().ConnectionDialogVisible());
    EXPECT_EQ(Y("ConnectionDialog"), SHOWN);
    EXPECT_EQ(h.Object("Connection Title").Get<eng::TextLabel>()->text, "No connection");
    EXPECT_TRUE(ThumbNames().empty());

    // A second failure while it is shown leaves it where it is.
    Menu().CategoryChange(2);
    ASSERT_TRUE(Settle());
    // Proves that the category change really sent a second request; otherwise a dialog that stayed
    // put would say nothing about a second failure.
    EXPECT_EQ(h.Log().Count("JSON URL: " + FeedUrl(refused.BaseUrl(), 2)), 1u);
    EXPECT_TRUE(Menu().ConnectionDialogVisible());
    EXPECT_EQ(Y("ConnectionDialog"), SHOWN);

    // Dismissed, the next failure brings it back.
    Tap("Connection OK");
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(Menu().ConnectionDialogVisible());
    EXPECT_EQ(Y("ConnectionDialog"), HIDDEN);
    // A fresh failure after the dismissal: a dialog that remembered having been shown once would
    // stay away here.
    Menu().CategoryChange(3);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Menu().ConnectionDialogVisible());
    EXPECT_EQ(Y("ConnectionDialog"), SHOWN);
}

TEST_F(CatalogueFeed, CategoryChangeDuringTheSlideLeavesNoConnectionDialogHalfway) {
    SetFeedBaseUrl(refused.BaseUrl());
    StartMenu();
    // Stops as soon as the dialog counts as visible, which is before its slide has ended.
    ASSERT_TRUE(StepUntil([this] { return Menu().ConnectionDialogVisible(); }));
    h.Step(3);  // the slide is under way
    // Strictly between 360 and 1080, so the category change below is sure to fall within the slide
    // and not before or after it.
    ASSERT_LT(Y("ConnectionDialog"), HIDDEN);
    ASSERT_GT(Y("ConnectionDialog"), SHOWN);

    Menu().CategoryChange(2);  // fails again
    ASSERT_TRUE(Settle());
    // Time for a slide still under way to reach its end before the place is read.
    h.StepSeconds(0.5f);
    // Either end is accepted, as long as the place agrees with the visible flag; a dialog left
    // between the two is the failure.
    if (Menu().ConnectionDialogVisible()) {
        EXPECT_EQ(Y("ConnectionDialog"), SHOWN) << "the connection dialog stopped halfway";
    } else {
        EXPECT_EQ(Y("ConnectionDialog"), HIDDEN);
    }
}

// A working server that answers with nothing: what is cached stays shown; with nothing
// cached the dialog says that the server has no pictures, not that the network is down.
TEST_F(CatalogueFeed, EmptyAnswerKeepsTheCachedGridAndTheCache) {
    CacheFeed(1, FeedText({AddPicture(1, "a.jpg")}));
    const auto cachedBytes = FileBytes(FeedCachePath(1));
    // Status 200 with no body is a success for the connection, so it must not be logged as an
    // error, yet it holds no feed to parse or save.
    scripted.Set("/feed.php?cat=1", {200, ""});
    SetFeedBaseUrl(scripted.BaseUrl());
    StartMenu();
    ASSERT_TRUE(Settle());

    // Exactly one request: an empty answer is not asked for again.
    EXPECT_EQ(scripted.Requests("/feed.php?cat=1"), 1);
    EXPECT_FALSE(HasLineStartingWith("Connection error: "));
    EXPECT_FALSE(Menu().ConnectionDialogVisible());
    EXPECT_EQ(FileBytes(FeedCachePath(1)), cachedBytes);
    // The same bytes could also come from a rewrite, so the log has to confirm that nothing was
    // saved.
    EXPECT_FALSE(HasLineStartingWith("JSON File saved to storage: "));
    EXPECT_EQ(ThumbNames(), std::vector<std::string>{"Thumb 0"});
}

TEST_F(CatalogueFeed, EmptyAnswerWithNothingCachedSaysTheServerHasNoPictures) {
    // The same answer as in the previous test, but with no cached grid behind it, so the dialog is
    // now the only thing to show.
    scripted.Set("/feed.php?cat=1", {200, ""});
    SetFeedBaseUrl(scripted.BaseUrl());
    StartMenu();
    ASSERT_TRUE(Settle());

    EXPECT_TRUE(Menu().ConnectionDialogVisible());
    EXPECT_EQ(Y("ConnectionDialog"), SHOWN);
    EXPECT_EQ(h.Object("Connection Title").Get<eng::TextLabel>()->text, "No pictures here");
    // The server did answer, so the text must not send the player looking for a network fault.
    EXPECT_EQ(h.Object("Connection Text").Get<eng::TextLabel>()->text.find("network"), std::string::npos);
    EXPECT_TRUE(ThumbNames().empty());
}

struct MalformedCase {
    std::string name;
    std::string body;
    // A complete line, since it names the value at fault where there is one, such as the 2.0 of a
    // bad version.
    std::string error;  // the line the menu logs
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class CatalogueFeedMalformed : public MenuFixture, public ::testing::WithParamInterface<MalformedCase> {};

// The cached grid shows while the request runs; an answer that is no feed leaves it there.
TEST_P(CatalogueFeedMalformed, KeepsTheCacheAndTheCachedGrid) {
    // Two cached pictures, so a grid emptied or rebuilt from the bad answer would show in the
    // thumbnail count.
    CacheFeed(1, FeedText({AddPicture(1, "a.jpg"), AddPicture(1, "b.jpg")}));
    const auto cachedBytes = FileBytes(FeedCachePath(1));
    scripted.Set("/feed.php?cat=1", {200, GetParam().body});
    SetFeedBaseUrl(scripted.BaseUrl());
    StartMenu();
    ASSERT_TRUE(Settle());

    EXPECT_EQ(FileBytes(FeedCachePath(1)), cachedBytes);
    // The answer has to be parsed before the old file is deleted; in the reverse order a broken
    // feed would cost the player the good copy.
    EXPECT_FALSE(h.Log().Contains("Delete olf JSON File"));
    EXPECT_TRUE(h.Log().Contains(GetParam().error));
    EXPECT_EQ(ThumbNames(), (std::vector<std::string>{"Thumb 0", "Thumb 1"}));
    EXPECT_FALSE(Menu().ConnectionDialogVisible());
    EXPECT_EQ(Y("ConnectionDialog"), HIDDEN);
}

// Each body arrives with status 200, so only parsing can reject it. They fail at successive
// stages: no JSON at all, JSON cut off midway, a top level that is no object, a bad version, and
// one bad item after a good one.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, CatalogueFeedMalformed,
    ::testing::Values(
        MalformedCase{"NotJson", "<html>busy</html>", "Feed is not valid JSON"},
        MalformedCase{"CutShort", R"({"version": 1, "items": [{"image": )", "Feed is not valid JSON"},
        MalformedCase{"Array", R"([{"image": "a"}])", "Feed is not a JSON object"},
        MalformedCase{"BadVersion", R"({"version": "2.0", "items": [{"image": "a"}]})",
                      "Feed version is not an integer: 2.0"},
        MalformedCase{"BadItem", R"({"items": [{"image": "a"}, 7]})", "Feed item is not a JSON object: 7"}),
    [](const auto& test) { return test.param.name; });

}  // namespace

// ---- A feed with addresses that cannot be fetched ----

// Five kinds of address no picture comes from, and how each is named in the log.
const std::vector<std::pair<std::string, std::string>> kUnusable = {
    {"file:///etc/passwd", "not http or https"},
    {"ftp://127.0.0.1/p.jpg", "not http or https"},
    {"javascript:alert(1)", "not http or https"},
    {"http://127.0.0.1/" + std::string(MAX_PICTURE_URL_LENGTH, 'x') + ".jpg", "over 2048 characters"},
    {"http://127.0.0.1/a picture.jpg", "spaces or control characters"},
};

// The first two flags set the scene and the last two members hold the outcome, so the table covers
// all four combinations of cached and served.
struct MixedCase {
    std::string name;
    bool cached;      // a good feed of two pictures is cached
    bool goodServed;  // the served feed has one good picture besides the five unusable ones
    Urls thumbs;      // what the grid ends with
    bool told;        // the dialog says the server is at fault
};

void PrintTo(const MixedCase& c, std::ostream* os) { *os << c.name; }

class CatalogueFeedMixed : public MenuFixture, public ::testing::WithParamInterface<MixedCase> {};

// Unusable items are named in the log by kind with their count; the feed replaces no good
// copy, and one with nothing usable is refused as a broken one.
TEST_P(CatalogueFeedMixed, LogsTheUnusableItemsAndKeepsTheBetterCopy) {
    const MixedCase& c = GetParam();
    if (c.cached) CacheFeed(1, FeedText({AddPicture(1, "a.jpg", 320, 240, 1), AddPicture(1, "b.jpg", 320, 240, 2)}));
    // Taken in the uncached cases too, where the comparison at the end shows that the served feed
    // left no file behind.
    const auto cachedBytes = FileBytes(FeedCachePath(1));
    Urls served;
    // The unusable addresses come first and the good one last, so a reader that gave up at the
    // first bad address would miss it.
    for (const auto& [url, kind] : kUnusable) served.push_back(url);
    if (c.goodServed) served.push_back(AddPicture(1, "c.jpg", 320, 240, 3));
    scripted.Set("/feed.php?cat=1", {200, FeedText(served)});
    SetFeedBaseUrl(scripted.BaseUrl());
    StartMenu();
    ASSERT_TRUE(Settle());

    // With a cached copy the grid keeps its two pictures even when the served feed has a good one:
    // one usable picture out of six does not replace a complete feed.
    EXPECT_EQ(ThumbNames(), c.thumbs);
    for (size_t i = 0; i < c.thumbs.size(); ++i) EXPECT_TRUE(PictureOf(static_cast<int>(i))) << i;
    EXPECT_EQ(FileBytes(FeedCachePath(1)), cachedBytes) << "the served feed never becomes the copy";
    // The unusable count is 5 in every case; the total is 6 with the good picture and 5 without
    // it.
    EXPECT_TRUE(h.Log().Contains("JSON response not cached: 5 of its " + std::to_string(served.size()) +
                                 " pictures cannot be fetched"));
    // One line per kind, with its count, each once.
    EXPECT_EQ(h.Log().Count("Feed items left out, not http or https: 3"), 1u);
    EXPECT_EQ(h.Log().Count("Feed items left out, over 2048 characters: 1"), 1u);
    EXPECT_EQ(h.Log().Count("Feed items left out, spaces or control characters: 1"), 1u);
    // Logged only if nothing usable is left; a single good picture is enough to keep the feed from
    // being refused.
    EXPECT_EQ(h.Log().Contains("Feed has no picture that can be fetched"), !c.goodServed);
    EXPECT_EQ(Menu().ConnectionDialogVisible(), c.told);
    if (c.told) {
        EXPECT_EQ(h.Object("Connection Title").Get<eng::TextLabel>()->text, "Server trouble");
    }
    // No load may still be waiting, for instance on an address that was left out.
    EXPECT_EQ(Menu().CoroutinesCount(), 0);
}

// The dialog appears in just one of the four: no cached copy and no usable picture. With either of
// them there is something to show, and the log alone tells of the trouble.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, CatalogueFeedMixed,
    ::testing::Values(MixedCase{"OneGoodOverACachedCopy", true, true, {"Thumb 0", "Thumb 1"}, false},
                      MixedCase{"OneGoodWithNothingCached", false, true, {"Thumb 0"}, false},
                      MixedCase{"NoneGoodOverACachedCopy", true, false, {"Thumb 0", "Thumb 1"}, false},
                      MixedCase{"NoneGoodWithNothingCached", false, false, {}, true}),
    [](const auto& test) { return test.param.name; });

TEST(FeedAddresses, OnlyWebAddressesWithAHostCanBeFetched) {
    // A null result means the address can be used; any other is the reason, in the words the log
    // prints.
    EXPECT_EQ(UnusableAddress("http://example.org/p.jpg"), nullptr);
    // The scheme is matched without regard to case, and a query after the path does no harm.
    EXPECT_EQ(UnusableAddress("HTTPS://example.org/p.jpg?x=1"), nullptr);
    // The near misses matter most: one slash too few, no host between the slashes, a bare scheme,
    // and "httpx", which a test for the prefix "http" alone would let through.
    for (const char* url : {"", "p.jpg", "/p.jpg", "http:/p.jpg", "http:///p.jpg", "https://", "data:image/png;base64,AA",
                            "JavaScript:alert(1)", "file://host/p.jpg", "httpx://example.org/"})
        EXPECT_NE(UnusableAddress(url), nullptr) << url;
    // The C++ escape puts a real tab into the address. The text is compared, not the pointer, so
    // the reason need not be the same literal.
    EXPECT_STREQ(UnusableAddress("http://example.org/\tp.jpg"), "spaces or control characters");
}
