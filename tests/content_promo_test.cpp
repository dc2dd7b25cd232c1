// The content server's promotions of our other apps, their click counts and the
// house ads, run for real on a loopback port over a temporary content folder.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/image/Image.h"
#include "platform/storage/TempFolder.h"
#include "server/ClickStats.h"
#include "server/ContentServer.h"
#include "server/Options.h"
#include "server/StaticExport.h"
#include "support/ContentServerRunner.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

constexpr std::string_view kOwn = "com.pebblepine.jigsawtrails";
constexpr std::string_view kWords = "com.pebblepine.letterlanterns";
constexpr std::string_view kCards = "com.pebblepine.tidepoolsolitaire";
constexpr std::string_view kUid = "3f2a9c1e-7b4d-4e8a-9f01-23c4d5e6f789";
constexpr std::string_view kSecret = "TOP-SECRET-bytes-beside-the-content-77a2e";

std::string JpegBytes(int width, int height, int seed) {
    const auto bytes = eng::EncodeJpeg(GradientPicture(width, height, static_cast<uint8_t>(seed * 50)), 90);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::string PngBytes(int side, int seed) {
    const eng::Image picture = GradientPicture(side, side, static_cast<uint8_t>(seed * 50));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.rgba.data()), side,
                                                              side, 32, side * 4, SDL_PIXELFORMAT_RGBA32);
    EXPECT_NE(surface, nullptr);
    if (!surface) return {};
    std::string buffer(256 * 1024, '\0');
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(IMG_SavePNG_RW(surface, rw, 0), 0) << IMG_GetError();
    buffer.resize(static_cast<size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    return buffer;
}

bool Decodes(std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    return eng::DecodeImage(std::span<const uint8_t>(data, bytes.size())).has_value();
}

std::string RecordJson(std::string_view title, std::string_view package) {
    return nlohmann::json{{"title", title},
                          {"description", std::string(title) + " is a lovely game"},
                          {"clickURL", "market://details?id=" + std::string(package)},
                          {"animateImage", true},
                          {"animateButton", false},
                          {"storeButton", true}}
        .dump();
}

// The promotion answer, parsed: the record's attributes in document order.
struct Promo {
    bool empty = true;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string Get(std::string_view name) const {
        for (const auto& [key, value] : attributes)
            if (key == name) return value;
        return {};
    }
};

Promo ParsePromo(const std::string& body) {
    Promo promo;
    pugi::xml_document document;
    const auto parsed = document.load_string(body.c_str());
    EXPECT_TRUE(parsed) << parsed.description() << ": " << body;
    const pugi::xml_node root = document.document_element();
    EXPECT_STREQ(root.name(), "promo") << body;
    const pugi::xml_node record = root.child("record");
    if (!record) return promo;
    EXPECT_FALSE(record.next_sibling()) << "one record only: " << body;
    promo.empty = false;
    for (const auto& attribute : record.attributes())
        promo.attributes.emplace_back(attribute.name(), attribute.value());
    return promo;
}

// The content folder of these tests: promo/ and ads/ filled per test, a secret beside it.
class ContentPromoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(content);
        WriteTestFile(root / "secret.jpg", kSecret);
    }

    void StartServer() { server.Start(content, stats); }

    void AddPromo(std::string_view package, std::string_view title, int seed) {
        AddPromoFiles(package, RecordJson(title, package), JpegBytes(64, 32, seed), PngBytes(32, seed));
    }
    void AddPromoFiles(std::string_view package, std::string_view json, std::string_view image,
                       std::string_view icon) {
        const fs::path folder = content / "promo" / package;
        fs::create_directories(folder);
        if (!json.empty()) WriteTestFile(folder / "promo.json", json);
        if (!image.empty()) WriteTestFile(folder / "image.jpg", image);
        if (!icon.empty()) WriteTestFile(folder / "icon.png", icon);
    }

    // The game's query, values as it sends them.
    static std::string PromoTarget(std::string_view pid) {
        return "/api/feed.php?pid=" + std::string(pid) + "&ver=1&os=android&uid=" + std::string(kUid) +
               "&lng=English&sw=1920&sh=1080";
    }

    Promo AskPromo(std::string_view pid) {
        const auto res = server.Client().Get(PromoTarget(pid));
        if (!res) {
            ADD_FAILURE() << "no answer for " << pid;
            return {};
        }
        EXPECT_EQ(res->status, 200) << res->body;
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/xml; charset=utf-8");
        return ParsePromo(res->body);
    }

    nlohmann::json Stats() {
        const auto res = server.Client().Get("/api/stats");
        if (!res) return {};
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
        return nlohmann::json::parse(res->body);
    }

    ContentServerRunner server;
    const fs::path root = server.Root();
    const fs::path content = root / "content";
    const fs::path stats = root / "stats" / "clicks.sqlite";
};

// The counts in the stats file as another reader sees them, beside the running server.
nlohmann::json StatsOnDisk(const fs::path& file) {
    ClickStats reader(file);
    std::string error;
    EXPECT_TRUE(reader.Load(error)) << error;
    return nlohmann::json::parse(reader.Json());
}

TEST_F(ContentPromoTest, PromotesTheOtherAppsInTurnNeverTheAsker) {
    AddPromo(kOwn, "Jigsaw Trails", 1);
    AddPromo(kWords, "Letter Lanterns", 2);
    AddPromo(kCards, "Tidepool Solitaire", 3);
    StartServer();
    const std::map<std::string, std::string, std::less<>> titles = {
        {std::string(kOwn), "Jigsaw Trails"},
        {std::string(kWords), "Letter Lanterns"},
        {std::string(kCards), "Tidepool Solitaire"}};
    for (const std::string_view asker : {kOwn, kWords, kCards, "com.example.unknown"sv}) {
        SCOPED_TRACE(std::string(asker));
        std::vector<std::string> promoted;
        for (int i = 0; i < 6; ++i) {
            const Promo promo = AskPromo(asker);
            ASSERT_FALSE(promo.empty);
            const std::string click = promo.Get("clickURL");
            ASSERT_TRUE(click.starts_with("market://details?id=")) << click;
            const std::string package = click.substr(std::string("market://details?id=").size());
            EXPECT_NE(package, asker);
            EXPECT_EQ(promo.Get("title"), titles.at(package));
            promoted.push_back(package);
        }
        // In turn: consecutive answers differ, and every other app comes up.
        const size_t others = asker.starts_with("com.pebblepine.") ? 2 : 3;
        for (size_t i = 0; i + 1 < promoted.size(); ++i) EXPECT_NE(promoted[i], promoted[i + 1]);
        EXPECT_EQ(std::set<std::string>(promoted.begin(), promoted.end()).size(), others);
    }
}

TEST_F(ContentPromoTest, RecordAttributesComeInOrderBuiltFromTheRecordAndEscaped) {
    AddPromoFiles(kWords,
                  nlohmann::json{{"title", "Words & \"Lanterns\" <3"},
                                 {"description", "Link letters; it's <b>calm</b> & bright"},
                                 {"clickURL", "https://play.example.test/store?id=x&ref=promo"},
                                 {"animateImage", false},
                                 {"animateButton", true},
                                 {"storeButton", false}}
                      .dump(),
                  JpegBytes(64, 32, 1), PngBytes(32, 1));
    StartServer();
    const auto res =
        server.Client().Get("/api/feed.php?pid=com.example.asker&uid=a-b&lng=Portuguese+(Brazil)");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache");
    EXPECT_NE(res->body.find("&amp;"), std::string::npos) << res->body;
    EXPECT_NE(res->body.find("&quot;"), std::string::npos) << res->body;
    EXPECT_NE(res->body.find("&lt;"), std::string::npos) << res->body;

    const Promo promo = ParsePromo(res->body);
    std::vector<std::string> names;
    for (const auto& attribute : promo.attributes) names.push_back(attribute.first);
    EXPECT_EQ(names,
              (std::vector<std::string>{"clickURL", "imageURL", "iconURL", "title", "statsURL", "description",
                                        "animateImage", "animateButton", "storeButton"}));
    const std::string base = server.BaseUrl();
    EXPECT_EQ(promo.Get("clickURL"), "https://play.example.test/store?id=x&ref=promo");
    EXPECT_EQ(promo.Get("imageURL"), base + "/promo/com.pebblepine.letterlanterns/image.jpg");
    EXPECT_EQ(promo.Get("iconURL"), base + "/promo/com.pebblepine.letterlanterns/icon.png");
    EXPECT_EQ(promo.Get("title"), "Words & \"Lanterns\" <3");
    EXPECT_EQ(promo.Get("statsURL"),
              base + "/api/click.php?pid=com.example.asker&target=com.pebblepine.letterlanterns&uid=a-b");
    EXPECT_EQ(promo.Get("description"), "Link letters; it's <b>calm</b> & bright");
    EXPECT_EQ(promo.Get("animateImage"), "false");
    EXPECT_EQ(promo.Get("animateButton"), "true");
    EXPECT_EQ(promo.Get("storeButton"), "false");
}

TEST_F(ContentPromoTest, PicturesTheRecordNamesDownloadAndDecode) {
    const std::string image = JpegBytes(96, 48, 4), icon = PngBytes(40, 4);
    AddPromoFiles(kCards, RecordJson("Tidepool Solitaire", kCards), image, icon);
    StartServer();
    const Promo promo = AskPromo(kOwn);
    ASSERT_FALSE(promo.empty);
    struct Case {
        std::string attribute, type, bytes;
    };
    const std::vector<Case> cases = {{"imageURL", "image/jpeg", image}, {"iconURL", "image/png", icon}};
    auto client = server.Client();
    for (const auto& c : cases) {
        const auto res = client.Get(server.PathOf(promo.Get(c.attribute)));
        ASSERT_TRUE(res) << c.attribute;
        EXPECT_EQ(res->status, 200) << c.attribute;
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
        EXPECT_EQ(res->body, c.bytes);
        EXPECT_TRUE(Decodes(res->body)) << c.attribute;
    }
}

TEST_F(ContentPromoTest, StatsUrlCountsClicksThatOutliveTheServer) {
    AddPromo(kWords, "Letter Lanterns", 2);
    StartServer();
    EXPECT_EQ(Stats(), nlohmann::json::parse(R"({"clicks": {}})"));
    const std::string click_path = server.PathOf(AskPromo(kOwn).Get("statsURL"));
    for (int expected = 1; expected <= 2; ++expected) {
        const auto res = server.Client().Get(click_path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body, "OK");
        EXPECT_EQ(Stats().at("clicks").at(std::string(kWords)), expected);
    }
    EXPECT_EQ(StatsOnDisk(stats), Stats());

    // A new server on the same file goes on counting from there.
    StartServer();
    EXPECT_EQ(Stats().at("clicks").at(std::string(kWords)), 2);
    ASSERT_EQ(server.Client().Get(click_path)->status, 200);
    EXPECT_EQ(StatsOnDisk(stats).at("clicks").at(std::string(kWords)), 3);
}

// A click the store cannot take is refused with a 503 the game may retry, never
// answered "OK": the count seen, the count stored and the count after a restart agree.
TEST_F(ContentPromoTest, AClickIsAcknowledgedOnlyOnceItIsStored) {
    AddPromo(kWords, "Letter Lanterns", 2);
    ContentServer::Settings tuning;
    tuning.stats_wait = std::chrono::milliseconds(50);
    server.Start(content, stats, tuning);
    const std::string click_path = server.PathOf(AskPromo(kOwn).Get("statsURL"));
    ASSERT_EQ(server.Client().Get(click_path)->status, 200);

    // Another process holds the database locked.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(stats.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int i = 0; i < 3; ++i) {
        const auto refused = server.Client().Get(click_path);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 503) << refused->body;
        EXPECT_EQ(refused->get_header_value("Retry-After"), "2");
        EXPECT_NE(refused->body, "OK");
    }
    EXPECT_EQ(Stats().at("clicks").at(std::string(kWords)), 1);
    EXPECT_EQ(server.LogLinesWith("click not stored, answered 503: database is locked"), 3);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Once the lock is gone the retry counts, and a restart finds exactly what was acknowledged.
    ASSERT_EQ(server.Client().Get(click_path)->status, 200);
    EXPECT_EQ(Stats().at("clicks").at(std::string(kWords)), 2);
    server.Start(content, stats, tuning);
    EXPECT_EQ(Stats().at("clicks").at(std::string(kWords)), 2);
    EXPECT_EQ(StatsOnDisk(stats).at("clicks").at(std::string(kWords)), 2);
}

// The server in a child process that may not write the stats file (as root the
// child drops to "nobody", for whom the file's mode holds); the click answers it
// gave, then the counts it showed.
struct ReadOnlyRun {
    std::vector<int> statuses;
    std::string stats;
};

ReadOnlyRun ClickWithoutWriteAccess(const fs::path& content, const fs::path& stats, int clicks) {
    int ports[2];
    int done[2];
    if (::pipe(ports) != 0 || ::pipe(done) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ports[0]);
        ::close(done[1]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
        ContentServer::Settings settings;
        settings.content = content;
        settings.port = 0;
        settings.stats_file = stats;
        settings.stats_wait = std::chrono::milliseconds(50);
        ContentServer served(settings, [](std::string_view) {});
        const int port = served.Start() ? served.Port() : -1;
        if (::write(ports[1], &port, sizeof port) != sizeof port) _exit(3);
        char byte;
        while (::read(done[0], &byte, 1) > 0) {
        }
        served.Stop();
        _exit(0);
    }
    ::close(ports[1]);
    ::close(done[0]);
    int port = -1;
    ReadOnlyRun run;
    if (::read(ports[0], &port, sizeof port) == sizeof port && port > 0) {
        httplib::Client client("127.0.0.1", port);
        client.set_url_encode(false);
        const std::string click = "/api/click.php?pid=" + std::string(kOwn) + "&target=" + std::string(kWords);
        for (int i = 0; i < clicks; ++i) {
            const auto res = client.Get(click);
            run.statuses.push_back(res ? res->status : 0);
        }
        if (const auto res = client.Get("/api/stats")) run.stats = res->body;
    }
    ::close(ports[0]);
    ::close(done[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return run;
}

TEST_F(ContentPromoTest, AReadOnlyStatsDatabaseRefusesClicksAndKeepsItsCount) {
    AddPromo(kWords, "Letter Lanterns", 2);
    StartServer();
    const std::string click_path = server.PathOf(AskPromo(kOwn).Get("statsURL"));
    ASSERT_EQ(server.Client().Get(click_path)->status, 200);
    server.Stop();
    // Readable by all, writable by nobody; its folder open to the child for the lock files.
    ::chmod(root.c_str(), 0755);
    ::chmod(content.parent_path().c_str(), 0755);
    fs::permissions(content, fs::perms::all, fs::perm_options::add);
    ::chmod(stats.parent_path().c_str(), 01777);
    ::chmod(stats.c_str(), 0444);
    const ReadOnlyRun run = ClickWithoutWriteAccess(content, stats, 3);
    ASSERT_EQ(run.statuses.size(), 3u) << "the server in the child did not start";
    for (const int status : run.statuses) EXPECT_EQ(status, 503);
    ASSERT_FALSE(run.stats.empty());
    EXPECT_EQ(nlohmann::json::parse(run.stats).at("clicks").at(std::string(kWords)), 1);
    ::chmod(stats.c_str(), 0644);
    EXPECT_EQ(StatsOnDisk(stats).at("clicks").at(std::string(kWords)), 1);
}

// The click counts go to the operator: a loopback client, or one holding the token.
// Behind the front the client is the address the trusted proxy names.
TEST_F(ContentPromoTest, TheStatsAnswerOnlyLoopbackOrTheTokenAndLogTheRealClient) {
    constexpr std::string_view kToken = "s3cret-token-for-the-operator";
    ContentServer::Settings tuning;
    tuning.stats_token = std::string(kToken);
    server.Start(content, stats, tuning);
    struct Case {
        std::string name;
        httplib::Headers headers;
        int status;
        std::string remote;
    };
    const std::string bearer = "Bearer " + std::string(kToken);
    const std::vector<Case> cases = {
        {"loopback", {}, 200, "127.0.0.1"},
        {"a player behind the front", {{"X-Forwarded-For", "203.0.113.9"}}, 403, "203.0.113.9"},
        {"the last untrusted hop", {{"X-Forwarded-For", "198.51.100.1, 203.0.113.9"}}, 403, "203.0.113.9"},
        {"loopback behind the front", {{"X-Forwarded-For", "127.0.0.1"}}, 200, "127.0.0.1"},
        {"with the token", {{"X-Forwarded-For", "203.0.113.9"}, {"Authorization", bearer}}, 200, "203.0.113.9"},
        {"a wrong token", {{"X-Forwarded-For", "203.0.113.9"}, {"Authorization", bearer + "x"}}, 403, "203.0.113.9"},
        {"a token's prefix", {{"X-Forwarded-For", "203.0.113.9"}, {"Authorization", bearer.substr(0, 10)}}, 403,
         "203.0.113.9"},
        {"no token but a scheme", {{"X-Forwarded-For", "203.0.113.9"}, {"Authorization", "Bearer "}}, 403,
         "203.0.113.9"},
        {"a garbled hop", {{"X-Forwarded-For", "not-an-address"}}, 200, "127.0.0.1"},
    };
    auto client = server.Client();
    for (const auto& c : cases) {
        const auto before = server.LogLines().size();
        const auto res = client.Get("/api/stats", c.headers);
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name;
        if (c.status == 403) {
            EXPECT_EQ(res->body.find("clicks"), std::string::npos) << c.name;
        }
        // The access line follows the answer from the server's thread.
        for (int wait = 0; wait < 500 && server.LogLines().size() <= before; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto lines = server.LogLines();
        ASSERT_GT(lines.size(), before) << c.name;
        EXPECT_NE(lines.back().find("\"remote\":\"" + c.remote + "\""), std::string::npos) << c.name << lines.back();
    }
    for (const auto& line : server.LogLines()) EXPECT_EQ(line.find(kToken), std::string::npos) << line;

    // A peer that is no trusted proxy names nobody but itself.
    tuning.trusted_proxies = {"127.0.0.2"};
    server.Start(content, stats, tuning);
    const auto spoofed = server.Client().Get("/api/stats", {{"X-Forwarded-For", "203.0.113.9"}});
    ASSERT_TRUE(spoofed);
    EXPECT_EQ(spoofed->status, 200);
}

TEST_F(ContentPromoTest, AHeadOfTheClickAddressCountsNothingAndTurnsNothing) {
    AddPromo(kWords, "Letter Lanterns", 2);
    AddPromo(kCards, "Tidepool Solitaire", 3);
    StartServer();
    const std::string click_path = server.PathOf(AskPromo(kOwn).Get("statsURL"));
    auto client = server.Client();
    for (int i = 0; i < 3; ++i) {
        const auto head = client.Head(click_path);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->status, 200);
        ASSERT_TRUE(client.Head("/api/feed.php?pid=" + std::string(kOwn)));
    }
    EXPECT_EQ(Stats(), nlohmann::json::parse(R"({"clicks": {}})"));
    // The next GET promotes the app after the one the first asker saw: HEADs took no turn.
    EXPECT_NE(AskPromo(kOwn).Get("statsURL"), click_path);
    ASSERT_EQ(client.Get(click_path)->status, 200);
    EXPECT_EQ(Stats().at("clicks").at(std::string(kWords)), 1);
}

TEST_F(ContentPromoTest, ClicksAreCheckedBeforeTheyCount) {
    AddPromo(kWords, "Letter Lanterns", 2);
    AddPromoFiles(kCards, RecordJson("Tidepool Solitaire", kCards), JpegBytes(64, 32, 3), {});  // no icon
    StartServer();
    struct Case {
        std::string query;
        int status;
    };
    const std::vector<Case> cases = {
        {"pid=com.pebblepine.jigsawtrails&target=com.pebblepine.letterlanterns&uid=" + std::string(kUid),
         200},
        {"pid=com.pebblepine.jigsawtrails&target=com.pebblepine.letterlanterns", 200},
        {"pid=com.pebblepine.jigsawtrails&target=com.pebblepine.unknown&uid=u", 404},
        {"pid=com.pebblepine.jigsawtrails&target=com.pebblepine.tidepoolsolitaire",
         404},  // incomplete record
        {"target=com.pebblepine.letterlanterns", 400},
        {"pid=com.pebblepine.jigsawtrails", 400},
        {"pid=com.pebblepine.jigsawtrails&target=", 400},
        {"pid=com.pebblepine.jigsawtrails&target=..", 400},
        {"pid=com.pebblepine.jigsawtrails&target=..%2Fsecret", 400},
        {"pid=com.pebblepine.jigsawtrails&target=com.pebblepine.letterlanterns%00", 400},
        {"pid=com.pebblepine.jigsawtrails&target=com.pebblepine.letterlanterns&uid=%3Cscript%3E", 400},
        {"pid=com.pebblepine.jigsawtrails&target=com.pebblepine.letterlanterns&uid=" + std::string(65, 'a'),
         400},
        {"pid=a&pid=b&target=com.pebblepine.letterlanterns", 400},
        {"pid=" + std::string(129, 'a') + "&target=com.pebblepine.letterlanterns", 400},
    };
    auto client = server.Client();
    for (const auto& c : cases) {
        const auto res = client.Get("/api/click.php?" + c.query);
        ASSERT_TRUE(res) << c.query;
        EXPECT_EQ(res->status, c.status) << c.query << ": " << res->body;
    }
    EXPECT_EQ(Stats(), nlohmann::json::parse(R"({"clicks": {"com.pebblepine.letterlanterns": 2}})"));
}

TEST_F(ContentPromoTest, BadPromotionQueriesAre400) {
    AddPromo(kWords, "Letter Lanterns", 2);
    StartServer();
    const std::string game = "&ver=1&os=android&uid=" + std::string(kUid) + "&lng=English&sw=1280&sh=720";
    struct Case {
        std::string query;
        int status;
    };
    const std::vector<Case> cases = {
        {"pid=com.pebblepine.jigsawtrails" + game, 200},
        {"pid=com.pebblepine.jigsawtrails", 200},  // only pid is needed
        {"pid=" + std::string(128, 'a'), 200},
        {"pid=com.pebblepine.jigsawtrails&lng=Chinese+(Simplified)", 200},
        {"pid=com.pebblepine.jigsawtrails&uid=", 200},
        {"pid=com.pebblepine.jigsawtrails&extra=whatever", 200},
        {"", 400},
        {"ver=1&os=android", 400},
        {"pid=", 400},
        {"pid", 400},
        {"pid=" + std::string(129, 'a'), 400},
        {"pid=com pebblepine", 400},
        {"pid=com.pebblepine/jigsaw", 400},
        {"pid=com.pebblepine%2Fjigsaw", 400},
        {"pid=..", 400},
        {"pid=.hidden", 400},
        {"pid=com.pebble%zzpine", 400},
        {"pid=com.pebblepine.jigsawtrails&pid=com.pebblepine.letterlanterns", 400},
        {"pid=com.pebblepine.jigsawtrails&uid=" + std::string(65, 'f'), 400},
        {"pid=com.pebblepine.jigsawtrails&uid={guid}", 400},
        {"pid=com.pebblepine.jigsawtrails&sw=wide", 400},
        {"pid=com.pebblepine.jigsawtrails&sh=-720", 400},
        {"pid=com.pebblepine.jigsawtrails&sw=1e3", 400},
        {"pid=com.pebblepine.jigsawtrails&ver=1.0", 400},
        {"pid=com.pebblepine.jigsawtrails&os=" + std::string(33, 'x'), 400},
        {"pid=com.pebblepine.jigsawtrails&lng=" + std::string(65, 'E'), 400},
        {"pid=com.pebblepine.jigsawtrails&lng=Eng%0Alish", 400},
        {"pid=com.pebblepine.jigsawtrails&lng=" + std::string(1100, 'E'),
         414},  // the whole query is too long
    };
    auto client = server.Client();
    for (const auto& c : cases) {
        const auto res = client.Get("/api/feed.php?" + c.query);
        ASSERT_TRUE(res) << c.query;
        EXPECT_EQ(res->status, c.status) << c.query << ": " << res->body;
        if (c.status == 400) {
            EXPECT_TRUE(nlohmann::json::parse(res->body).contains("error")) << c.query;
        }
    }
}

TEST_F(ContentPromoTest, NoOtherAppToPromoteGivesAnEmptyPromo) {
    StartServer();
    auto client = server.Client();
    const auto none = client.Get(PromoTarget(kOwn));  // no promo folder at all
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 200);
    EXPECT_EQ(none->body, "<promo/>");

    AddPromo(kOwn, "Jigsaw Trails", 1);
    const auto own_only = client.Get(PromoTarget(kOwn));
    ASSERT_TRUE(own_only);
    EXPECT_EQ(own_only->status, 200);
    EXPECT_EQ(own_only->body, "<promo/>");
    EXPECT_TRUE(ParsePromo(own_only->body).empty);
    EXPECT_FALSE(AskPromo(kWords).empty);  // anyone else sees it
}

TEST_F(ContentPromoTest, IncompleteRecordsAreSkippedWithOneLogLineEach) {
    const std::string image = JpegBytes(64, 32, 1), icon = PngBytes(32, 1);
    AddPromo(kWords, "Letter Lanterns", 2);
    struct Broken {
        std::string package, json, image, icon;
    };
    const std::vector<Broken> broken = {
        {"com.broken.json", "{\"title\": \"Half", image, icon},
        {"com.broken.array", "[1, 2]", image, icon},
        {"com.broken.missingtitle", R"j({"description": "d", "clickURL": "market://details?id=x",
            "animateImage": true, "animateButton": true, "storeButton": true})j",
         image, icon},
        {"com.broken.flagtype", R"j({"title": "t", "description": "d", "clickURL": "market://details?id=x",
            "animateImage": "yes", "animateButton": true, "storeButton": true})j",
         image, icon},
        {"com.broken.link", R"j({"title": "t", "description": "d", "clickURL": "javascript:alert(1)",
            "animateImage": true, "animateButton": true, "storeButton": true})j",
         image, icon},
        {"com.broken.newline",
         R"j({"title": "two\nlines", "description": "d", "clickURL": "market://details?id=x",
            "animateImage": true, "animateButton": true, "storeButton": true})j",
         image, icon},
        {"com.broken.noicon", RecordJson("No Icon", "com.broken.noicon"), image, {}},
        {"com.broken.noimage", RecordJson("No Image", "com.broken.noimage"), {}, icon},
        {"com.broken.fakeicon", RecordJson("Fake Icon", "com.broken.fakeicon"), image, "not a png at all"},
        {"com.broken.swapped", RecordJson("Swapped", "com.broken.swapped"), icon, image},
        {"com.broken.norecord", {}, image, icon},
        {"Not A Package", RecordJson("Spaces", "x"), image, icon},
    };
    for (const auto& b : broken) AddPromoFiles(b.package, b.json, b.image, b.icon);
    // A record that leads out of the content folder is no record.
    fs::create_directories(content / "promo" / "com.broken.escape");
    WriteTestFile(root / "outside.json", RecordJson("Escape", "com.broken.escape"));
    fs::create_symlink(root / "outside.json", content / "promo" / "com.broken.escape" / "promo.json");
    WriteTestFile(content / "promo" / "com.broken.escape" / "image.jpg", image);
    WriteTestFile(content / "promo" / "com.broken.escape" / "icon.png", icon);
    WriteTestFile(content / "promo" / "README.md", "notes, not a record");
    StartServer();

    for (int i = 0; i < 4; ++i) EXPECT_EQ(AskPromo(kOwn).Get("title"), "Letter Lanterns");
    server.Stop();  // log lines are written from the server's threads; this waits for them
    for (const auto& b : broken)
        EXPECT_EQ(server.LogLinesWith("promotion left out: " + b.package + ": "), 1) << b.package;
    EXPECT_EQ(server.LogLinesWith("promotion left out: com.broken.escape: "), 1);
    EXPECT_EQ(server.LogLinesWith("README"), 0);
    EXPECT_EQ(server.LogLinesWith("promotion left out: " + std::string(kWords)), 0);
}

TEST_F(ContentPromoTest, AFixedRecordComesBackAndABrokenOneIsLoggedAgain) {
    AddPromo(kWords, "Letter Lanterns", 2);
    StartServer();
    EXPECT_FALSE(AskPromo(kOwn).empty);
    WriteTestFile(content / "promo" / kWords / "promo.json", "{");
    EXPECT_TRUE(AskPromo(kOwn).empty);
    EXPECT_TRUE(AskPromo(kOwn).empty);
    WriteTestFile(content / "promo" / kWords / "promo.json", RecordJson("Letter Lanterns", kWords));
    EXPECT_FALSE(AskPromo(kOwn).empty);
    WriteTestFile(content / "promo" / kWords / "promo.json", "{");
    EXPECT_TRUE(AskPromo(kOwn).empty);
    server.Stop();
    EXPECT_EQ(server.LogLinesWith("promotion left out: " + std::string(kWords)), 2);
}

TEST_F(ContentPromoTest, HouseAdsRotateAndTheirPicturesDownload) {
    const std::vector<std::string> pictures = {JpegBytes(128, 72, 1), PngBytes(64, 2), JpegBytes(128, 72, 3)};
    WriteTestFile(content / "ads" / "house-1.jpg", pictures[0]);
    WriteTestFile(content / "ads" / "house-2.png", pictures[1]);
    WriteTestFile(content / "ads" / "house_3.jpg", pictures[2]);
    WriteTestFile(content / "ads" / "ads.json", R"([
        {"image": "house-1.jpg", "clickURL": "https://play.example.test/one"},
        {"image": "missing.jpg", "clickURL": "https://play.example.test/missing"},
        {"image": "house-2.png", "clickURL": "market://details?id=com.pebblepine.tidepoolsolitaire"},
        {"image": "../secret.jpg", "clickURL": "https://play.example.test/escape"},
        {"image": "house-1.jpg", "clickURL": "file:///etc/passwd"},
        {"image": "house_3.jpg", "clickURL": "https://play.example.test/three"},
        {"clickURL": "https://play.example.test/no-image"}
    ])");
    StartServer();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"house-1.jpg", "https://play.example.test/one"},
        {"house-2.png", "market://details?id=com.pebblepine.tidepoolsolitaire"},
        {"house_3.jpg", "https://play.example.test/three"},
    };
    auto client = server.Client();
    for (int i = 0; i < 6; ++i) {
        const auto res = client.Get("/ads/interstitial.json?unit=ca-app-pub-3940256099942544/1033173712");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
        const auto ad = nlohmann::ordered_json::parse(res->body);
        ASSERT_EQ(ad.size(), 2u);
        EXPECT_EQ(ad.begin().key(), "image");
        const auto& [file, link] = expected[static_cast<size_t>(i) % expected.size()];
        EXPECT_EQ(ad.at("image"), server.BaseUrl() + "/ads/" + file);
        EXPECT_EQ(ad.at("clickURL"), link);
        const auto picture = client.Get(server.PathOf(ad.at("image").get<std::string>()));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->status, 200);
        EXPECT_EQ(picture->body, pictures[static_cast<size_t>(i) % pictures.size()]);
        EXPECT_TRUE(Decodes(picture->body));
    }
    server.Stop();
    EXPECT_EQ(server.LogLinesWith("house ad left out: "), 4);
}

TEST_F(ContentPromoTest, NoUsableHouseAdIs204) {
    StartServer();
    auto client = server.Client();
    const std::vector<std::string> lists = {
        "",  // no ads.json at all
        "{\"image\": \"house-1.jpg\"}",
        "[{\"image\": \"missing.jpg\", \"clickURL\": \"https://play.example.test/\"}]",
        "not json",
        "[]",
    };
    for (const auto& list : lists) {
        if (!list.empty()) WriteTestFile(content / "ads" / "ads.json", list);
        const auto res = client.Get("/ads/interstitial.json?unit=house");
        ASSERT_TRUE(res) << list;
        EXPECT_EQ(res->status, 204) << list;
        EXPECT_EQ(res->body, "") << list;
    }
}

TEST_F(ContentPromoTest, AdUnitIdsAreChecked) {
    WriteTestFile(content / "ads" / "house-1.jpg", JpegBytes(128, 72, 1));
    WriteTestFile(content / "ads" / "ads.json",
                  R"([{"image": "house-1.jpg", "clickURL": "https://x.test/"}])");
    StartServer();
    struct Case {
        std::string query;
        int status;
    };
    const std::vector<Case> cases = {
        {"unit=ca-app-pub-3940256099942544/1033173712", 200},
        {"unit=ca-app-pub-3940256099942544~3347511713", 200},
        {"unit=JIGSAWW-7731920", 200},
        {"unit=ca-app-pub-1%2F2", 200},  // an escaped slash is still a slash
        {"unit=" + std::string(128, 'u'), 200},
        {"", 400},
        {"unit=", 400},
        {"unit=" + std::string(129, 'u'), 400},
        {"unit=two+words", 400},
        {"unit=%22quoted%22", 400},
        {"unit=a%00b", 400},
        {"unit=a&unit=b", 400},
        {"unit=%zz", 400},
    };
    auto client = server.Client();
    for (const auto& c : cases) {
        const auto res = client.Get("/ads/interstitial.json?" + c.query);
        ASSERT_TRUE(res) << c.query;
        EXPECT_EQ(res->status, c.status) << c.query << ": " << res->body;
    }
}

TEST_F(ContentPromoTest, PromotionAndAdPicturesStayInsideTheirFolders) {
    AddPromo(kWords, "Letter Lanterns", 2);
    WriteTestFile(content / "ads" / "house-1.jpg", JpegBytes(128, 72, 1));
    fs::create_symlink(root / "secret.jpg", content / "ads" / "escape.jpg");
    fs::create_symlink(root / "secret.jpg", content / "promo" / kWords / "escape.jpg");
    WriteTestFile(content / "1-other" / "a.jpg", JpegBytes(32, 32, 5));
    StartServer();
    struct Case {
        std::string target;
        int status;
    };
    const std::vector<Case> cases = {
        {"/ads/house-1.jpg", 200},
        {"/promo/com.pebblepine.letterlanterns/image.jpg", 200},
        {"/promo/com.pebblepine.letterlanterns/icon.png", 200},
        {"/ads/escape.jpg", 404},
        {"/promo/com.pebblepine.letterlanterns/escape.jpg", 404},
        {"/ads/missing.jpg", 404},
        {"/ads/ads.json", 404},
        {"/promo/com.pebblepine.letterlanterns/promo.json", 404},
        {"/promo/com.pebblepine.letterlanterns", 404},
        {"/promo/com.pebblepine.letterlanterns/sub/image.jpg", 404},
        {"/ads/1-other/a.jpg", 404},
        {"/ads/", 400},
        {"/ads/../secret.jpg", 400},
        {"/ads/..%2fsecret.jpg", 400},
        {"/ads/%2e%2e/secret.jpg", 400},
        {"/ads/house%2D1.jpg", 400},  // no escapes in these names at all
        {"/ads/.hidden.jpg", 400},
        {"/ads//secret.jpg", 400},
        {"/ads/..\\secret.jpg", 400},
        {"/promo/../secret.jpg", 400},
        {"/promo/com.pebblepine.letterlanterns/../../../secret.jpg", 400},
        {"/promo/..%2F..%2Fsecret.jpg", 400},
        {"/promo/%2e%2e/%2e%2e/secret.jpg", 400},
        {"/promo/../1-other/a.jpg", 400},
    };
    auto client = server.Client();
    for (const auto& c : cases) {
        const auto res = client.Get(c.target);
        ASSERT_TRUE(res) << c.target;
        EXPECT_EQ(res->status, c.status) << c.target;
        EXPECT_EQ(res->body.find(kSecret), std::string::npos) << c.target;
    }
}

TEST_F(ContentPromoTest, ConcurrentClicksAllCount) {
    AddPromo(kWords, "Letter Lanterns", 2);
    AddPromo(kCards, "Tidepool Solitaire", 3);
    StartServer();
    constexpr int kThreads = 8, kClicksEach = 20;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto client = server.Client();
            const std::string target(t % 2 ? kWords : kCards);
            for (int i = 0; i < kClicksEach; ++i) {
                const auto res =
                    client.Get("/api/click.php?pid=com.pebblepine.jigsawtrails&target=" + target);
                if (!res || res->status != 200) ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    const auto expected = nlohmann::json{{"clicks",
                                          {{std::string(kWords), kThreads / 2 * kClicksEach},
                                           {std::string(kCards), kThreads / 2 * kClicksEach}}}};
    EXPECT_EQ(Stats(), expected);
    EXPECT_EQ(StatsOnDisk(stats), expected);  // every click is on disk
}

TEST_F(ContentPromoTest, BrokenStatsFileStopsTheStart) {
    const std::vector<std::string> files = {"not json",
                                            "[]",
                                            R"({"clicks": []})",
                                            R"({"clicks": {"com.x": -1}})",
                                            R"({"clicks": {"../x": 1}})",
                                            R"({"clicks": {"com.x": "1"}})"};
    for (const auto& text : files) {
        WriteTestFile(stats, text);
        ContentServer broken({content, "127.0.0.1", 0, "", stats}, nullptr);
        EXPECT_FALSE(broken.Start()) << text;
        EXPECT_NE(broken.Error().find("stats"), std::string::npos) << broken.Error();
    }
    WriteTestFile(stats, R"({"clicks": {"com.pebblepine.letterlanterns": 7}})");
    StartServer();
    EXPECT_EQ(Stats().at("clicks").at(std::string(kWords)), 7);
}

TEST(ContentPromoOptions, StatsFileComesFromTheCommandLine) {
    struct Case {
        std::vector<std::string_view> args;
        bool ok;
        fs::path stats;
    };
    const std::vector<Case> cases = {
        {{}, true, {}},
        {{"--stats", "clicks.json"}, true, "clicks.json"},
        {{"--stats=data/clicks.json", "--port", "0"}, true, "data/clicks.json"},
        {{"--stats"}, false, {}},
        {{"--stats="}, false, {}},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseOptions(c.args, "content");
        ASSERT_EQ(std::holds_alternative<Options>(parsed), c.ok) << (c.args.empty() ? "" : c.args[0]);
        if (c.ok) {
            EXPECT_EQ(std::get<Options>(parsed).stats_file, c.stats);
        }
    }
    EXPECT_NE(Usage().find("--stats FILE"), std::string::npos);
}

TEST(ContentPromoExport, StaticCopyLeavesPromotionsToTheServer) {
    eng::TempFolder temp;
    const fs::path content = fs::path(temp.Path()) / "content";
    WriteTestFile(content / "1-other" / "a.jpg", JpegBytes(32, 32, 1));
    WriteTestFile(content / "promo" / kWords / "promo.json", RecordJson("Letter Lanterns", kWords));
    WriteTestFile(content / "ads" / "ads.json", "[]");
    std::string error;
    const fs::path out = fs::path(temp.Path()) / "site";
    const auto summary = ExportStatic({content, out, "https://cdn.example.test", 8080}, error);
    ASSERT_TRUE(summary) << error;
    EXPECT_EQ(summary->pictures, 1);
    EXPECT_FALSE(fs::exists(out / "promo"));
    EXPECT_FALSE(fs::exists(out / "ads"));
    const std::string nginx = ReadTestFile(out / "nginx.conf");
    EXPECT_NE(nginx.find("proxy_pass"), std::string::npos);
    EXPECT_NE(nginx.find("/api/"), std::string::npos);
}

}  // namespace
}  // namespace content
