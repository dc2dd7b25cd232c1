// The deployed front, for real: nginx on loopback with the configuration the
// static export writes, terminating TLS with a certificate made here by a test
// authority, serving the feeds and pictures itself and passing promotions,
// clicks and house ads to the content server behind it. The game's own web
// client plays the game's requests through it with verification on. Runs only
// where nginx and the openssl program are installed (scripts/install-deps.sh
// installs both).
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <string>
#include <thread>
#include <vector>

#include "config/Endpoints.h"
#include "platform/image/Image.h"
#include "platform/net/WebClient.h"
#include "platform/net/WebRequest.h"
#include "platform/storage/TempFolder.h"
#include "server/StaticExport.h"
#include "support/ContentServerRunner.h"
#include "support/LoopbackHttp.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

// Builds a whole site in one temporary folder, puts nginx with TLS in front of a content server
// and fetches from it with the game's web client. The set-up runs in a fixed order: the front's
// port is chosen first because the content server writes that address into its answers, and the
// export comes after the server's start because it needs the server's port. Tests compare fetched
// bytes with the source files, and read the content server's log to tell which of the two servers
// answered. The environment declared here is handed to the programs the tests spawn.
extern char** environ;

namespace content {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// kOwn goes out as the asking game's pid; kOther names the promotion's folder and is the key its
// click is counted under.
constexpr std::string_view kOwn = "com.pebblepine.jigsawtrails";
constexpr std::string_view kOther = "com.pebblepine.letterlanterns";

std::string FindProgram(const std::string& name) {
    // Fixed folders rather than PATH, which often lacks the sbin folders for an ordinary user. The
    // first executable match wins, and an empty result makes SetUp skip the test.
    for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin", "/usr/local/bin"})
        if (::access((fs::path(folder) / name).c_str(), X_OK) == 0) return (fs::path(folder) / name).string();
    return {};
}

// Runs `argv` to its end with its output in `log`, with `extraEnvironment`
// ("NAME=value") added to this program's; true when it exited with 0.
bool RunProgram(const std::vector<std::string>& argv, const fs::path& log,
                const std::vector<std::string>& extraEnvironment = {}) {
    std::vector<std::string> environment(extraEnvironment);
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, args[0], &files, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    return spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A free loopback port for nginx (bound, read, released).
int FreePort() {
    const int fd = ListenOnLoopback();
    const int port = PortOf(fd);
    ::close(fd);
    return port;
}

// Only the TCP connection is tried, with no TLS handshake, so this tells that nginx is listening
// and not that its certificate works. Each try takes a new socket.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = LoopbackAddress(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

std::string Jpeg(int seed) {
    // The cast wraps at 256: seeds 0, 1 and 2 give 0, 60 and 120, while 5 gives 300 - 256 = 44 and
    // 7 gives 420 - 256 = 164. The seeds used here thus all give different values.
    const auto bytes = eng::EncodeJpeg(GradientPicture(96, 64, static_cast<uint8_t>(seed * 60)), 90);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// One GET through the game's web client, driven the way the frame loop drives it.
std::shared_ptr<eng::WebRequest> Fetch(const std::string& url) {
    auto request = eng::WebRequest::Get(url);
    // With a sleep of at least 1 ms a round, the wait lasts 20 seconds or more before it gives up.
    for (int poll = 0; poll < 20000 && !request->Done(); ++poll) {
        eng::WebClient::Poll();
        std::this_thread::sleep_for(1ms);
    }
    // Not fatal, so the caller gets the request back even when it never finished; callers check
    // Failed() or the status themselves.
    EXPECT_TRUE(request->Done()) << url;
    return request;
}

class NginxFront : public ::testing::Test {
  protected:
    void SetUp() override {
        nginx = FindProgram("nginx");
        openssl = FindProgram("openssl");
        if (nginx.empty() || openssl.empty()) GTEST_SKIP() << "needs nginx and openssl (scripts/install-deps.sh)";
        // nginx's workers drop to an unprivileged user when started as root: they must read this folder.
        ::chmod(prefix.c_str(), 0755);
        MakeCertificates();
        FillContent();
        // A port found free may be taken by another test before nginx binds it: then all again on another.
        for (int attempt = 0; attempt < 3 && !Started(); ++attempt) {
            if (nginxPid > 0) {
                ::kill(nginxPid, SIGTERM);
                ::waitpid(nginxPid, nullptr, 0);
                nginxPid = -1;
            }
            StartBehindFront();
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(Started()) << ReadTestFile(prefix / "error.log");
        auto trusting = eng::WebClient::GetLimits();
        trusting.caFile = (prefix / "tls" / "ca.pem").string();
        eng::WebClient::SetLimits(trusting);
        SetFeedBaseUrl(front);
    }

    void TearDown() override {
        eng::WebClient::Shutdown();
        if (nginxPid > 0) {
            ::kill(nginxPid, SIGTERM);
            ::waitpid(nginxPid, nullptr, 0);
        }
    }

    // Three steps, each using the files of the one before: a self-signed authority, a key and
    // signing request for the server, then the server's certificate signed by that authority.
    void MakeCertificates() {
        const fs::path tls = prefix / "tls";
        fs::create_directories(tls);
        const fs::path log = prefix / "openssl.log";
        WriteTestFile(tls / "san.cnf", "subjectAltName = IP:127.0.0.1, DNS:localhost\n");
        const std::string curve = "ec_paramgen_curve:prime256v1";
        ASSERT_TRUE(RunProgram({openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-days", "2",
                         "-subj", "/CN=Jigsaw test authority", "-keyout", (tls / "ca.key").string(), "-out",
                         (tls / "ca.pem").string()},
                        log))
            << ReadTestFile(log);
        // The key is left without a passphrase (-nodes), so nginx can read it with nobody there to
        // type one.
        ASSERT_TRUE(RunProgram({openssl, "req", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-subj", "/CN=127.0.0.1",
                         "-keyout", (tls / "server.key").string(), "-out", (tls / "server.csr").string()},
                        log))
            << ReadTestFile(log);
        // The alternative names are given at signing, since openssl does not copy extensions from
        // a request unless told to. The serial file does not exist yet, hence -CAcreateserial.
        ASSERT_TRUE(RunProgram({openssl, "x509", "-req", "-in", (tls / "server.csr").string(), "-CA",
                         (tls / "ca.pem").string(), "-CAkey", (tls / "ca.key").string(), "-CAcreateserial",
                         "-days", "2", "-extfile", (tls / "san.cnf").string(), "-out", (tls / "server.pem").string()},
                        log))
            << ReadTestFile(log);
    }

    void FillContent() {
        // The folder's leading 1 is the number the tests ask for as cat=1, and its three files are
        // the three items they expect.
        for (int i = 0; i < 3; ++i) WriteTestFile(content / "1-other" / ("p" + std::to_string(i) + ".jpg"), Jpeg(i));
        const fs::path promo = content / "promo" / kOther;
        WriteTestFile(promo / "promo.json", nlohmann::json{{"title", "Letter Lanterns"},
                                                           {"description", "Words in lanterns"},
                                                           {"clickURL", "market://details?id=" + std::string(kOther)},
                                                           {"animateImage", true},
                                                           {"animateButton", false},
                                                           {"storeButton", true}}
                                                  .dump());
        WriteTestFile(promo / "image.jpg", Jpeg(5));
        // Only the PNG signature is real; the tests never fetch or decode the icon.
        WriteTestFile(promo / "icon.png", "\x89PNG\r\n\x1A\n an icon");
        WriteTestFile(content / "ads" / "house-1.jpg", Jpeg(7));
        WriteTestFile(content / "ads" / "ads.json",
                      R"([{"image": "house-1.jpg", "clickURL": "https://play.example.test/one"}])");
    }

    bool Started() const { return nginxPid > 0 && Accepts(frontPort); }

    void StartBehindFront() {
        frontPort = FreePort();
        front = "https://127.0.0.1:" + std::to_string(frontPort);
        ContentServer::Settings tuning;
        tuning.base_url = front;  // the addresses it writes point at the front
        server.Start(content, prefix / "clicks.sqlite", tuning);
        ASSERT_TRUE(server.Running());
        exported = ExportSettings{content, prefix / "site", front, frontPort,
                                  "127.0.0.1:" + std::to_string(server.Port()), prefix / "tls" / "server.pem",
                                  prefix / "tls" / "server.key"};
        exported.trusted_proxies = {"127.0.0.1"};  // the tests stand in for the CDN in front
        std::string error;
        ASSERT_TRUE(ExportStatic(exported, error)) << error;
        StartNginx();
    }

    void StartNginx() {
        const std::string p = prefix.string();
        // Everything nginx writes stays under the prefix: no root, no system paths.
        WriteTestFile(prefix / "nginx.conf", "worker_processes 1;\npid " + p + "/nginx.pid;\nerror_log " + p +
                                                 "/error.log;\nevents { worker_connections 128; }\nhttp {\n"
                                                 "    access_log " + p + "/access.log;\n"
                                                 "    client_body_temp_path " + p + "/body;\n"
                                                 "    proxy_temp_path " + p + "/proxy;\n"
                                                 "    fastcgi_temp_path " + p + "/fastcgi;\n"
                                                 "    uwsgi_temp_path " + p + "/uwsgi;\n"
                                                 "    scgi_temp_path " + p + "/scgi;\n"
                                                 "    include " + p + "/site/nginx.conf;\n}\n");
        const std::vector<std::string> argv = {nginx, "-p", p, "-e", p + "/error.log", "-c", p + "/nginx.conf",
                                               "-g", "daemon off;"};
        ASSERT_TRUE(RunProgram({nginx, "-t", "-q", "-p", p, "-e", p + "/error.log", "-c", p + "/nginx.conf"},
                        prefix / "nginx-check.log"))
            << ReadTestFile(prefix / "nginx-check.log");
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&nginxPid, args[0], nullptr, nullptr, args.data(), environ), 0);
        for (int attempt = 0; attempt < 500 && !Accepts(frontPort); ++attempt) {
            int status = 0;
            if (::waitpid(nginxPid, &status, WNOHANG) == nginxPid) {  // it gave up: the port was taken
                nginxPid = -1;
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
    }

    eng::TempFolder temp;
    const fs::path prefix{temp.Path()};
    const fs::path content = prefix / "content";
    std::string nginx, openssl, front;
    int frontPort = 0;
    pid_t nginxPid = -1;
    ExportSettings exported;
    ContentServerRunner server;
};

TEST_F(NginxFront, TheGamesRequestsGoThroughTheTlsFront) {
    // The feed and its pictures come from nginx's static copy.
    const auto feed = Fetch(FeedBaseUrl() + "feed.php?cat=1");
    ASSERT_FALSE(feed->Failed()) << feed->Error();
    const auto items = nlohmann::json::parse(feed->Text()).at("items");
    ASSERT_EQ(items.size(), 3u);
    for (size_t i = 0; i < items.size(); ++i) {
        // The prefix check proves the address leads back through the front, so the fetch below
        // tests nginx and not a direct path to the content server.
        const std::string url = items[i].at("image");
        ASSERT_TRUE(url.starts_with(front + "/pictures/1-other/")) << url;
        const auto picture = Fetch(url);
        ASSERT_FALSE(picture->Failed()) << url << ": " << picture->Error();
        // Equal bytes show that nginx sends the picture unchanged, and the shared index that the
        // feed lists the files in name order.
        EXPECT_EQ(picture->Text(), ReadTestFile(content / "1-other" / ("p" + std::to_string(i) + ".jpg")));
    }
    // ... from nginx's copy alone: the content server never saw them.
    EXPECT_EQ(server.LogLinesWith(R"("target":"/feed.php)"), 0);
    // The pattern leaves the target's closing quote off, so it matches any picture path, such as
    // /pictures/1-other/p0.jpg.
    EXPECT_EQ(server.LogLinesWith(R"("target":"/pictures/)"), 0);

    // The promotion, its picture and its click come from the content server behind it.
    const auto promo = Fetch(PromoServerUrl() + "?pid=" + std::string(kOwn) +
                             "&ver=1&os=android&uid=0f8fad5b-d9cb-469f-a165-70867728950e&lng=English&sw=1920&sh=1080");
    ASSERT_FALSE(promo->Failed()) << promo->Error();
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(promo->Text().c_str()));
    const pugi::xml_node record = xml.child("promo").child("record");
    ASSERT_TRUE(record) << promo->Text();
    // A missing attribute reads as an empty string in pugixml, so it fails the prefix checks below
    // rather than crashing.
    const std::string image = record.attribute("imageURL").value();
    const std::string stats = record.attribute("statsURL").value();
    ASSERT_TRUE(image.starts_with(front + "/promo/")) << image;
    ASSERT_TRUE(stats.starts_with(front + "/api/click.php")) << stats;
    EXPECT_EQ(Fetch(image)->Text(), ReadTestFile(content / "promo" / kOther / "image.jpg"));
    // Fetching the statistics address is the click itself, and it changes the counts read next.
    const auto click = Fetch(stats);
    ASSERT_FALSE(click->Failed()) << click->Error();
    EXPECT_EQ(click->Text(), "OK");
    const auto counted = Fetch(front + "/api/stats");
    // Exactly 1 is expected because each test starts its content server on a new database in its
    // own folder.
    EXPECT_EQ(nlohmann::json::parse(counted->Text()).at("clicks").at(std::string(kOther)), 1);
    // One log line as well as one count: the click passed through nginx once, neither answered
    // there nor sent twice.
    EXPECT_EQ(server.LogLinesWith(R"("target":"/api/click.php)"), 1);

    // The desktop build's house ad, the same way.
    const auto ad = Fetch(FeedBaseUrl() + "ads/interstitial.json?unit=ca-app-pub-1%2F2");
    ASSERT_FALSE(ad->Failed()) << ad->Error();
    const std::string ad_image = nlohmann::json::parse(ad->Text()).at("image");
    ASSERT_TRUE(ad_image.starts_with(front + "/ads/")) << ad_image;
    EXPECT_EQ(Fetch(ad_image)->Text(), ReadTestFile(content / "ads" / "house-1.jpg"));
}

TEST_F(NginxFront, WithoutTheTestAuthorityTheGameTrustsNothing) {
    // A copy of the limits SetUp installed, so the authority file is the only difference from the
    // test above.
    auto untrusting = eng::WebClient::GetLimits();
    untrusting.caFile.clear();  // the system's authorities know nothing of ours
    eng::WebClient::SetLimits(untrusting);
    const auto feed = Fetch(FeedBaseUrl() + "feed.php?cat=1");
    // The handshake fails before any HTTP answer, so this is a network error and not a status. The
    // word sought below rules out other causes, such as a port nobody listens on.
    EXPECT_TRUE(feed->NetworkError());
    EXPECT_NE(feed->Error().find("certificate"), std::string::npos) << feed->Error();
}

TEST_F(NginxFront, NginxKeepsItsOwnLimitsInFront) {
    // Plain HTTP on the TLS port, a body, a method the game never uses: none reach the content server.
    const auto before = server.LogLines().size();
    // nginx itself answers plain HTTP on a TLS port with 400, so the client gets a status here and
    // not a failed connection.
    const auto plain = Fetch("http://127.0.0.1:" + std::to_string(frontPort) + "/feed.php?cat=1");
    EXPECT_EQ(plain->Status(), 400);
    // A feed number nginx refuses by itself.
    EXPECT_EQ(Fetch(FeedBaseUrl() + "feed.php?cat=../x")->Status(), 400);
    // Compared with the count taken after SetUp, so lines logged during the start do not matter.
    EXPECT_EQ(server.LogLines().size(), before);
    const std::string site = ReadTestFile(prefix / "site" / "nginx.conf");
    EXPECT_EQ(site.find("listen " + std::to_string(server.Port())), std::string::npos);
    // The request limit is looked for in the exported text; no test here sends enough requests to
    // reach it.
    EXPECT_NE(site.find("limit_req zone=jigsaw_dynamic"), std::string::npos);
}

// The same bytes get the same tag from nginx's copy and from the content server,
// plain and gzipped, and a copy cached before a re-export still revalidates after it.
TEST_F(NginxFront, TagsMatchTheServersAndSurviveAReExport) {
    httplib::SSLClient viaFront("127.0.0.1", frontPort);
    viaFront.set_ca_cert_path((prefix / "tls" / "ca.pem").c_str());
    viaFront.enable_server_certificate_verification(true);
    viaFront.set_decompress(false);
    httplib::Client direct("127.0.0.1", server.Port());
    direct.set_decompress(false);
    struct Case {
        std::string target;
        std::string encoding;
    };
    const std::vector<Case> cases = {
        {"/pictures/1-other/p0.jpg", "identity"}, {"/feed.php?cat=1", "identity"}, {"/feed.php?cat=1", "gzip"}};
    std::vector<std::string> tags;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target + " " + c.encoding);
        const httplib::Headers ask = {{"Accept-Encoding", c.encoding}};
        const auto fromFront = viaFront.Get(c.target, ask);
        const auto fromServer = direct.Get(c.target, ask);
        ASSERT_TRUE(fromFront && fromServer);
        ASSERT_EQ(fromFront->status, 200);
        ASSERT_EQ(fromServer->status, 200);
        EXPECT_EQ(fromFront->body, fromServer->body);
        EXPECT_FALSE(fromFront->get_header_value("ETag").empty());
        EXPECT_EQ(fromFront->get_header_value("ETag"), fromServer->get_header_value("ETag"));
        EXPECT_EQ(fromFront->get_header_value("Last-Modified"), fromServer->get_header_value("Last-Modified"));
        const bool gzipped = c.encoding == "gzip";
        EXPECT_EQ(fromFront->get_header_value("Content-Encoding"), gzipped ? "gzip" : "");
        EXPECT_EQ(fromServer->get_header_value("Content-Encoding"), gzipped ? "gzip" : "");
        if (c.target.starts_with("/feed.php")) {
            EXPECT_EQ(fromFront->get_header_value("Vary"), "Accept-Encoding");
            EXPECT_EQ(fromServer->get_header_value("Vary"), "Accept-Encoding");
        }
        tags.push_back(fromFront->get_header_value("ETag"));
    }

    std::string error;
    const auto again = ExportStatic(exported, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->written, 0);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].target + " " + cases[i].encoding);
        const httplib::Headers ask = {{"Accept-Encoding", cases[i].encoding}, {"If-None-Match", tags[i]}};
        const auto revalidated = viaFront.Get(cases[i].target, ask);
        ASSERT_TRUE(revalidated);
        EXPECT_EQ(revalidated->status, 304);
        const auto fromServer = direct.Get(cases[i].target, ask);
        ASSERT_TRUE(fromServer);
        EXPECT_EQ(fromServer->status, 304);
    }
}

// Behind a CDN every request comes from a few addresses: nginx takes the player's
// from the CDN's X-Forwarded-For, so one player's burst is cut and a crowd is not,
// both logs name the player, and the click counts stay the operator's.
TEST_F(NginxFront, BehindACdnLimitsAndLogsAreForEachPlayer) {
    httplib::SSLClient viaCdn("127.0.0.1", frontPort);
    viaCdn.set_ca_cert_path((prefix / "tls" / "ca.pem").c_str());
    viaCdn.set_keep_alive(true);
    const std::string promo = "/api/feed.php?pid=" + std::string(kOwn);
    constexpr int kRequests = 60;  // past the burst of 40 that one player may send at once
    int crowdServed = 0, playerServed = 0, playerRefused = 0;
    for (int i = 0; i < kRequests; ++i) {
        const auto res = viaCdn.Get(promo, {{"X-Forwarded-For", "198.51.100." + std::to_string(i + 1)}});
        if (res && res->status == 200) ++crowdServed;
    }
    for (int i = 0; i < kRequests; ++i) {
        const auto res = viaCdn.Get(promo, {{"X-Forwarded-For", "203.0.113.50"}});
        if (res && res->status == 200) ++playerServed;
        if (res && res->status == 503) ++playerRefused;
    }
    EXPECT_EQ(crowdServed, kRequests);
    EXPECT_GE(playerServed, 41);
    EXPECT_GT(playerRefused, 0);
    EXPECT_EQ(playerServed + playerRefused, kRequests);

    const auto stats = viaCdn.Get("/api/stats", {{"X-Forwarded-For", "203.0.113.60"}});
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->status, 403);
    // The access line follows the answer from the server's thread.
    for (int wait = 0; wait < 500 && server.LogLinesWith(R"("remote":"203.0.113.60")") == 0; ++wait)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(server.LogLinesWith(R"("remote":"203.0.113.60")"), 1);
    EXPECT_EQ(server.LogLinesWith(R"("remote":"198.51.100.7")"), 1);
    const auto operatorStats = viaCdn.Get("/api/stats");  // from the machine itself
    ASSERT_TRUE(operatorStats);
    EXPECT_EQ(operatorStats->status, 200);
    ::kill(nginxPid, SIGTERM);  // its access log is whole once it has gone
    ::waitpid(nginxPid, nullptr, 0);
    nginxPid = -1;
    const std::string access = ReadTestFile(prefix / "access.log");
    EXPECT_NE(access.find("203.0.113.60 "), std::string::npos);
    EXPECT_NE(access.find("198.51.100.7 "), std::string::npos);
}

// The game itself, started as a player starts it, trusting the test authority
// by its option or its environment variable, or not at all.
struct TrustCase {
    const char* name;
    bool option;       // --ca-file
    bool environment;  // JIGSAW_CA_FILE
    bool fetched;
};

class GameTrust : public NginxFront, public ::testing::WithParamInterface<TrustCase> {};

TEST_P(GameTrust, TheGameFetchesItsFeedOverTlsOnlyFromAnAuthorityItWasGiven) {
    const TrustCase& c = GetParam();
    const std::string ca = (prefix / "tls" / "ca.pem").string();
    std::vector<std::string> argv = {JIGSAW_TEST_GAME_BINARY, "--frames", "8000", "--data",
                                     (prefix / "game").string(), "--server", front};
    if (c.option) argv.insert(argv.end(), {"--ca-file", ca});
    std::vector<std::string> environment;
    if (c.environment) environment.push_back(std::string("JIGSAW_CA_FILE=") + ca);
    const fs::path log = prefix / "game.log";
    ASSERT_TRUE(RunProgram(argv, log, environment)) << ReadTestFile(log);
    const std::string output = ReadTestFile(log);
    EXPECT_NE(output.find("JSON URL: " + front + "/feed.php?cat=1"), std::string::npos) << output;
    // The feed cache holds the front's feed, or still the starter set's.
    const std::string cached = ReadTestFile(prefix / "game" / "feed1.json");
    EXPECT_EQ(cached.find(front + "/pictures/1-other/p0.jpg") != std::string::npos, c.fetched) << cached;
    if (!c.fetched) {
        EXPECT_NE(output.find("Connection error: "), std::string::npos) << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Authorities, GameTrust,
                         ::testing::Values(TrustCase{"CaFileOption", true, false, true},
                                           TrustCase{"CaFileEnvironment", false, true, true},
                                           TrustCase{"SystemAuthoritiesOnly", false, false, false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace content
