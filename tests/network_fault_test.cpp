// The menu against a server that gets an answer wrong in every way it can,
// through the real libcurl path: for the feed and for a picture, with and
// without a good cached copy. Each row checks what the player sees, what the
// cache holds afterwards, the lines the failing path logs, and that the frame
// loop never waited on the network while the fault played out.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "catalogue/MainScene.h"
#include "config/Endpoints.h"
#include "config/PictureCache.h"
#include "platform/image/Image.h"
#include "platform/net/WebClient.h"
#include "platform/storage/Files.h"
#include "platform/ui/Widgets.h"
#include "support/FaultServer.h"
#include "support/MenuFixture.h"

namespace {

using Names = std::vector<std::string>;

// What the menu makes of an answer.
enum class Outcome {
    Arrives,      // a good answer: shown, and it becomes the cached copy
    Fails,        // no good answer: the cached copy is used, else the dialog (feed) or "Tap to retry" (picture)
    EmptyFeed,    // the cached grid stays; without one the dialog says the server has no pictures
    Malformed,    // the feed's error is logged; the cached grid stays, else the dialog says the server is at fault
    Undecodable,  // the cached picture is shown; without one the thumbnail shows that it failed
};

// Whether anything answered decides what the dialog says: "No connection" only for silence.
enum class Answer { Nothing, Something };

struct FaultCase {
    Fault fault;
    Outcome feed;
    Outcome picture;
    std::string error;  // the pattern of the failure's text in "Connection error: " and "Picture not downloaded"
    Answer answer = Answer::Something;
};

const std::string kTooSlow = R"(Operation too slow\. Less than \d+ bytes/sec transferred the last 1 seconds)";

const FaultCase kFaults[] = {
    {Fault::Refuse, Outcome::Fails, Outcome::Fails,
     R"(Failed to connect to 127\.0\.0\.1 port \d+ after \d+ ms: Couldn't connect to server)", Answer::Nothing},
    // The error answers carry a good body: the status alone has to keep it out.
    {Fault::NotFound, Outcome::Fails, Outcome::Fails, "404 Not Found"},
    {Fault::ServerError, Outcome::Fails, Outcome::Fails, "500 Internal Server Error"},
    // A hang and a stall are cut by the progress check; no fixed cap on the whole transfer.
    {Fault::Stall, Outcome::Fails, Outcome::Fails, kTooSlow, Answer::Nothing},
    {Fault::StopsMidway, Outcome::Fails, Outcome::Fails, kTooSlow},
    {Fault::CutShort, Outcome::Fails, Outcome::Fails, R"(transfer closed with \d+ bytes remaining to read)"},
    {Fault::OverCapAnnounced, Outcome::Fails, Outcome::Fails, "Maximum file size exceeded"},
    {Fault::OverCapStreamed, Outcome::Fails, Outcome::Fails, "Failure writing output to destination"},
    {Fault::Text, Outcome::Malformed, Outcome::Undecodable, ""},
    {Fault::Empty, Outcome::EmptyFeed, Outcome::Fails, "empty answer"},
    {Fault::RedirectToFile, Outcome::Fails, Outcome::Fails, R"(Protocol "file" not supported or disabled in libcurl)"},
    {Fault::RedirectToFtp, Outcome::Fails, Outcome::Fails, R"(Protocol "ftp" not supported or disabled in libcurl)"},
    {Fault::DripWithinLimits, Outcome::Arrives, Outcome::Arrives, ""},
    {Fault::DripBelowLowSpeed, Outcome::Fails, Outcome::Fails, kTooSlow},
    {Fault::SlowButSteady, Outcome::Arrives, Outcome::Arrives, ""},
};

enum class Target { Feed, Picture };

struct Row {
    FaultCase fault;
    Target target;
    bool cached;  // a good copy is in the cache before the menu starts

    Outcome Expected() const { return target == Target::Feed ? fault.feed : fault.picture; }
    std::string Name() const {
        return std::string(FaultName(fault.fault)) + (target == Target::Feed ? "_Feed" : "_Picture") +
               (cached ? "_Cached" : "_NotCached");
    }
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.Name(); }

std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (const FaultCase& fault : kFaults)
        for (Target target : {Target::Feed, Target::Picture})
            for (bool cached : {true, false}) rows.push_back({fault, target, cached});
    return rows;
}

// The game's own rule, a transfer judged by its progress with no overall cap, with the
// progress window short, so a stall or a drip is over in about a second of real time.
eng::WebClient::Limits LimitsFor(Fault fault) {
    eng::WebClient::Limits limits;
    limits.connectTimeoutMs = 1500;
    limits.lowSpeedBytesPerSec = 200;
    limits.lowSpeedSeconds = 1;
    limits.maxBodyBytes = 256 * 1024;
    // The small bodies arrive at twice this, over two and a half windows.
    if (fault == Fault::SlowButSteady) limits.lowSpeedBytesPerSec = 20;
    return limits;
}

// A third of the shortest time-out a row plays: a frame that waited on the
// network would take the whole of it, any other frame takes a tiny part.
constexpr double kLongestFrameSeconds = 0.5;
// Frames, each a millisecond apart at least: far past every limit above.
constexpr int kFrames = 20000;

constexpr float kShown = 0.5f * 720, kHidden = 1.5f * 720;  // the dialog's places on a 1280x720 screen
const std::string kFeedTarget = "/feed.php?cat=1";
const std::string kPictureTarget = "/p/faulty.jpg";

std::string RegexEscape(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// The lines the menu writes about feeds and pictures, in the order written.
bool IsMenuLine(const std::string& line) {
    for (const char* prefix : {"Connection error: ", "JSON response not cached: ", "Feed ", "Delete olf JSON File",
                               "JSON File saved to storage: ", "Cannot write ", "Downloaded picture ",
                               "Picture not downloaded ", "Cached picture "})
        if (line.starts_with(prefix)) return true;
    return false;
}

class NetworkFault : public MenuFixture, public ::testing::WithParamInterface<Row> {
  protected:
    void SetUp() override {
        eng::WebClient::SetLimits(LimitsFor(GetParam().fault.fault));
    }

    // The cached feed names two pictures, the served one three others: the grid tells which was used.
    void ArrangeFeed(const Row& row) {
        cachedUrls = {AddPicture(1, "a.jpg", 320, 240, 1), AddPicture(1, "b.jpg", 320, 240, 2)};
        servedUrls = {AddPicture(1, "c.jpg", 320, 240, 3), AddPicture(1, "d.jpg", 320, 240, 4),
                      AddPicture(1, "e.jpg", 320, 240, 5)};
        if (row.cached) CacheFeed(1, FeedText(cachedUrls));
        servedBody = FeedText(servedUrls);
        server.Serve(kFeedTarget, row.fault.fault, servedBody, "application/json");
        SetFeedBaseUrl(server.BaseUrl(row.fault.fault));
        cachePath = FeedCachePath(1);
        cachedBytes = FileBytes(cachePath);
    }

    // A good picture first, the faulty one second; the cached copy and the served picture differ in
    // size, all smaller than the cell, so their display copies keep their sizes.
    void ArrangePicture(const Row& row) {
        goodUrl = AddPicture(1, "good.jpg", 160, 120, 1);
        const auto bytes = PictureBytes(16, 12, 7);
        servedBody.assign(bytes.begin(), bytes.end());
        faultyUrl = server.Serve(kPictureTarget, row.fault.fault, servedBody, "image/jpeg");
        ScriptFeed(1, {goodUrl, faultyUrl});
        SetFeedBaseUrl(scripted.BaseUrl());
        cachePath = PictureCachePath(faultyUrl);
        if (row.cached) CachePicture(faultyUrl, 200, 150, 5);
        cachedBytes = FileBytes(cachePath);
    }

    // The cached grid shows while the request runs, and stays unless a good answer replaces it.
    static bool KeepsCachedGrid(Outcome outcome, bool cached) { return cached && outcome != Outcome::Arrives; }

    void ExpectFeedSeen(const Row& row) {
        const Outcome outcome = row.Expected();
        const bool cached = row.cached;
        const bool fallsBack = KeepsCachedGrid(outcome, cached);
        const bool dialog = !cached && outcome != Outcome::Arrives;
        const size_t thumbs = outcome == Outcome::Arrives ? servedUrls.size() : fallsBack ? cachedUrls.size() : 0;
        EXPECT_EQ(ThumbNames().size(), thumbs);
        for (int i = 0; i < static_cast<int>(thumbs); ++i) EXPECT_TRUE(PictureOf(i)) << "thumbnail " << i;
        EXPECT_EQ(Menu().ConnectionDialogVisible(), dialog);
        EXPECT_EQ(Y("ConnectionDialog"), dialog ? kShown : kHidden);
        if (dialog && outcome != Outcome::EmptyFeed) {
            const bool silent = outcome == Outcome::Fails && row.fault.answer == Answer::Nothing;
            EXPECT_EQ(Label("Connection Title"), silent ? "No connection" : "Server trouble");
            if (!silent) {
                EXPECT_EQ(Label("Connection Text"), "The picture server is not answering properly. Try again later.");
            }
        }
    }

    std::string Label(const std::string& name) { return h.Object(name).Get<eng::TextLabel>()->text; }

    void ExpectPictureSeen(Outcome outcome, bool cached) {
        ASSERT_TRUE(PictureOf(0)) << "the good picture";
        EXPECT_EQ(PictureOf(0)->Width(), 160);
        EXPECT_FALSE(Menu().ConnectionDialogVisible());
        // Every tile stays: a failed one with its cached copy, or saying that a press retries it.
        ASSERT_EQ(ThumbNames(), (Names{"Thumb 0", "Thumb 1"}));
        const bool failed = (outcome == Outcome::Undecodable || outcome == Outcome::Fails) && !cached;
        EXPECT_FALSE(Thumb(1)->FindDescendant("Placeholder")->ActiveSelf());
        EXPECT_EQ(Thumb(1)->FindDescendant("Failed")->ActiveSelf(), failed);
        if (failed) {
            EXPECT_FALSE(PictureOf(1));
            return;
        }
        ASSERT_TRUE(PictureOf(1));
        const bool served = outcome == Outcome::Arrives;
        EXPECT_EQ(PictureOf(1)->Width(), served ? 16 : 200) << (served ? "the served picture" : "the cached copy");
        EXPECT_EQ(PictureOf(1)->Height(), served ? 12 : 150);
    }

    // A good answer becomes the copy; otherwise the good copy stays byte for byte, and none appears.
    void ExpectCache(const Row& row) {
        if (row.Expected() != Outcome::Arrives) {
            EXPECT_EQ(FileBytes(cachePath), cachedBytes);
            EXPECT_EQ(eng::files::Exists(cachePath), row.cached);
        } else if (row.target == Target::Feed) {
            EXPECT_EQ(FileBytes(cachePath), std::vector<uint8_t>(servedBody.begin(), servedBody.end()));
        } else {
            const auto served = eng::ReencodeAsJpeg(std::vector<uint8_t>(servedBody.begin(), servedBody.end()), PICTURE_CACHE_QUALITY);
            ASSERT_TRUE(served);
            EXPECT_EQ(FileBytes(cachePath), *served);
        }
    }

    // Nothing else in the data folder: no copy of a bad answer under another name, no temp file left.
    void ExpectOnlyCacheFiles(const Row& row) {
        std::set<std::string> expected;
        std::vector<std::string> downloaded;
        std::set<std::string> maybe;  // pictures of a cached grid replaced while they downloaded
        if (row.target == Target::Feed) {
            if (row.Expected() == Outcome::Arrives) downloaded = servedUrls;
            if (KeepsCachedGrid(row.Expected(), row.cached)) downloaded = cachedUrls;
            if (row.Expected() == Outcome::Arrives && row.cached)
                for (const auto& url : cachedUrls) maybe.insert(MainScene::MD5(url) + ".jpg");
        } else {
            downloaded = {goodUrl};
            expected.insert("feed1.json");
        }
        for (const auto& url : downloaded) expected.insert(MainScene::MD5(url) + ".jpg");
        if (row.cached || row.Expected() == Outcome::Arrives)
            expected.insert(std::filesystem::path(cachePath).filename().string());
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(h.DataFolder())) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with("settings.db") && !maybe.contains(name)) found.insert(name);
        }
        EXPECT_EQ(found, expected);
    }

    // The exact lines of the path the answer took, as patterns, in order.
    std::vector<std::string> ExpectedLines(const Row& row) {
        const std::string path = RegexEscape(cachePath);
        if (row.target == Target::Picture) {
            std::vector<std::string> lines = {"JSON File saved to storage: " + RegexEscape(FeedCachePath(1))};
            if (row.Expected() == Outcome::Undecodable)
                lines.push_back(row.cached ? "Downloaded picture does not decode; keeping " + path
                                           : "Downloaded picture does not decode; no cached copy at " + path);
            // One line for the picture, with the cause, whether or not a cached copy stands in.
            if (row.Expected() == Outcome::Fails)
                lines.push_back("Picture not downloaded \\(" + row.fault.error + "\\): " + RegexEscape(faultyUrl));
            return lines;
        }
        switch (row.Expected()) {
            case Outcome::Arrives:
                if (row.cached) return {"Delete olf JSON File", "JSON File saved to storage: " + path};
                return {"JSON File saved to storage: " + path};
            case Outcome::Fails: return {"Connection error: " + row.fault.error};
            case Outcome::EmptyFeed: return {"JSON response not cached: empty body"};
            case Outcome::Malformed:
                return {"JSON response not cached: Feed is not valid JSON", "Feed is not valid JSON"};
            case Outcome::Undecodable: break;
        }
        return {"(a feed never ends as an undecodable picture)"};
    }

    void ExpectLines(const Row& row) {
        std::vector<std::string> lines;
        for (const auto& line : h.Log().Lines())
            if (IsMenuLine(line)) lines.push_back(line);
        const auto patterns = ExpectedLines(row);
        ASSERT_EQ(lines.size(), patterns.size()) << ::testing::PrintToString(lines);
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << lines[i] << "\n  vs " << patterns[i];
    }

    FaultServer server;
    std::vector<std::string> cachedUrls, servedUrls;
    std::string goodUrl, faultyUrl, servedBody, cachePath;
    std::vector<uint8_t> cachedBytes;
};

TEST_P(NetworkFault, ThePlayerSeesTheRuleAndTheCacheKeepsItsGoodCopy) {
    const Row& row = GetParam();
    if (row.target == Target::Feed)
        ArrangeFeed(row);
    else
        ArrangePicture(row);

    h.ResetLongestFrame();
    StartMenu();
    ASSERT_TRUE(Settle(kFrames));
    EXPECT_LT(h.LongestFrameSeconds(), kLongestFrameSeconds) << "a frame waited on the network";
    if (row.fault.fault != Fault::Refuse) {
        EXPECT_EQ(server.Requests(row.target == Target::Feed ? kFeedTarget : kPictureTarget), 1);
    }

    if (row.target == Target::Feed)
        ExpectFeedSeen(row);
    else
        ExpectPictureSeen(row.Expected(), row.cached);
    ExpectCache(row);
    ExpectOnlyCacheFiles(row);
    ExpectLines(row);
    EXPECT_EQ(Menu().CoroutinesCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Network, NetworkFault, ::testing::ValuesIn(Rows()),
                         [](const auto& test) { return test.param.Name(); });

}  // namespace
