// More than one machine: three content servers behind the exported nginx front,
// sharing their click counts through a real PostgreSQL started here in a scratch
// folder on a free loopback port. Under a bounded load of clicks one instance is
// killed and started again; every click that was answered "OK" is counted once,
// and the front keeps answering. Runs where PostgreSQL's initdb and pg_ctl and
// nginx are installed (scripts/install-deps.sh installs them); as root the
// database runs as "nobody", since PostgreSQL refuses to run as root.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/storage/TempFolder.h"
#include "server/ClickStats.h"
#include "server/StaticExport.h"
#include "support/LoopbackHttp.h"
#include "support/TestFiles.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kOwn = "com.pebblepine.jigsawtrails";
constexpr std::string_view kOther = "com.pebblepine.letterlanterns";
constexpr uid_t kNobody = 65534;

// PostgreSQL's programs live in a folder per major version.
std::string PostgresProgram(const std::string& name) {
    std::error_code error;
    for (const auto& version : fs::directory_iterator("/usr/lib/postgresql", error)) {
        const fs::path program = version.path() / "bin" / name;
        if (::access(program.c_str(), X_OK) == 0) return program.string();
    }
    return {};
}

std::string Nginx() {
    for (const char* path : {"/usr/sbin/nginx", "/usr/bin/nginx"})
        if (::access(path, X_OK) == 0) return path;
    return {};
}

// Starts `argv` with its output appended to `log`; as root, as "nobody" when `unprivileged`.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& log, bool unprivileged) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
    }
    if (unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        _exit(126);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::setenv("LC_ALL", "C", 1);
    ::execv(args[0], args.data());
    _exit(127);
}

bool RunToEnd(const std::vector<std::string>& argv, const fs::path& log, bool unprivileged) {
    const pid_t child = Spawn(argv, log, unprivileged);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int FreePort() {
    const int fd = ListenOnLoopback();
    const int port = PortOf(fd);
    ::close(fd);
    return port;
}

bool Answers(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(0, 200000);
    const auto res = client.Get("/");
    return res && res->status == 200;
}

bool WaitUntilAnswering(int port) {
    for (int attempt = 0; attempt < 300; ++attempt) {  // at most about 6 s
        if (Answers(port)) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

class SharedClicks : public ::testing::Test {
  protected:
    void SetUp() override {
        initdb = PostgresProgram("initdb");
        pgctl = PostgresProgram("pg_ctl");
        nginx = Nginx();
        if (initdb.empty() || pgctl.empty() || nginx.empty())
            GTEST_SKIP() << "needs PostgreSQL and nginx (scripts/install-deps.sh)";
        // "nobody" (the database, nginx's workers) must reach into the scratch folder.
        ::chmod(prefix.c_str(), 0755);
        StartPostgres();
        FillContent();
    }

    void TearDown() override {
        for (auto& instance : instances) Kill(instance.pid);
        Kill(nginxPid);
        if (postgresStarted) RunToEnd({pgctl, "-D", (prefix / "pg").string(), "-m", "immediate", "stop"}, prefix / "pg.log", true);
    }

    static void Kill(pid_t& pid) {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }

    void StartPostgres() {
        const fs::path data = prefix / "pg";
        const fs::path sockets = prefix / "pg-sockets";
        fs::create_directories(data);
        fs::create_directories(sockets);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(data.c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(::chown(sockets.c_str(), kNobody, kNobody), 0);
        }
        ::chmod(data.c_str(), 0700);
        const fs::path log = prefix / "pg.log";
        ::close(::open(log.c_str(), O_WRONLY | O_CREAT, 0666));
        ::chmod(log.c_str(), 0666);
        ASSERT_TRUE(RunToEnd({initdb, "-D", data.string(), "-U", "jigsaw", "-A", "trust", "-E", "UTF8", "--no-sync"}, log,
                        true))
            << ReadTestFile(log);
        pgPort = FreePort();
        // Durability is not what this test is about: the database itself is never killed.
        const std::string options = "-p " + std::to_string(pgPort) + " -k " + sockets.string() +
                                    " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off"
                                    " -c full_page_writes=off";
        ASSERT_TRUE(RunToEnd({pgctl, "-D", data.string(), "-l", log.string(), "-o", options, "-w", "-t", "20", "start"},
                        prefix / "pg-ctl.log", true))
            << ReadTestFile(log) << ReadTestFile(prefix / "pg-ctl.log");
        postgresStarted = true;
        url = "postgresql://jigsaw@127.0.0.1:" + std::to_string(pgPort) + "/postgres";
    }

    void FillContent() {
        const fs::path promo = content / "promo" / kOther;
        WriteTestFile(promo / "promo.json", nlohmann::json{{"title", "Letter Lanterns"},
                                                           {"description", "Words in lanterns"},
                                                           {"clickURL", "market://details?id=" + std::string(kOther)},
                                                           {"animateImage", true},
                                                           {"animateButton", false},
                                                           {"storeButton", true}}
                                                  .dump());
        WriteTestFile(promo / "image.jpg", "\xFF\xD8\xFF an image");
        WriteTestFile(promo / "icon.png", "\x89PNG\r\n\x1A\n an icon");
        fs::permissions(prefix, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    }

    struct Instance {
        int port = 0;
        pid_t pid = -1;
    };

    void StartInstance(Instance& instance) {
        const std::vector<std::string> argv = {JIGSAW_TEST_SERVER_BINARY, "--content", content.string(),
                                               "--host", "127.0.0.1", "--port", std::to_string(instance.port),
                                               "--stats", url, "--access-log",
                                               (prefix / ("access-" + std::to_string(instance.port) + ".log")).string()};
        instance.pid = Spawn(argv, prefix / ("server-" + std::to_string(instance.port) + ".log"), false);
        ASSERT_TRUE(WaitUntilAnswering(instance.port))
            << ReadTestFile(prefix / ("server-" + std::to_string(instance.port) + ".log"));
    }

    // A port found free may be taken again before nginx binds it: then another.
    void StartFront() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (TryFront()) return;
            Kill(nginxPid);
        }
        FAIL() << "nginx would not start: " << ReadTestFile(prefix / "error.log") << ReadTestFile(prefix / "nginx.log");
    }

    bool TryFront() {
        frontPort = FreePort();
        ExportSettings exported{content, prefix / "site", "http://127.0.0.1:" + std::to_string(frontPort), frontPort,
                                "127.0.0.1:" + std::to_string(instances[0].port)};
        for (size_t i = 1; i < instances.size(); ++i)
            exported.more_upstreams.push_back("127.0.0.1:" + std::to_string(instances[i].port));
        exported.trusted_proxies = {"127.0.0.1"};  // the test's clients stand in for a CDN's
        std::string error;
        EXPECT_TRUE(ExportStatic(exported, error)) << error;
        const std::string p = prefix.string();
        WriteTestFile(prefix / "nginx.conf", "worker_processes 1;\npid " + p + "/nginx.pid;\nerror_log " + p +
                                                 "/error.log;\nevents { worker_connections 256; }\nhttp {\n"
                                                 "    access_log off;\n"
                                                 "    client_body_temp_path " + p + "/body;\n"
                                                 "    proxy_temp_path " + p + "/proxy;\n"
                                                 "    fastcgi_temp_path " + p + "/fastcgi;\n"
                                                 "    uwsgi_temp_path " + p + "/uwsgi;\n"
                                                 "    scgi_temp_path " + p + "/scgi;\n"
                                                 "    include " + p + "/site/nginx.conf;\n}\n");
        nginxPid = Spawn({nginx, "-p", p, "-e", p + "/error.log", "-c", p + "/nginx.conf", "-g", "daemon off;"},
                         prefix / "nginx.log", false);
        return WaitUntilAnswering(frontPort);
    }

    std::int64_t StoredClicks() {
        ClickStats reader(url);
        std::string error;
        EXPECT_TRUE(reader.Load(error)) << error;
        const auto counts = reader.Counts();
        const auto found = counts.find(kOther);
        return found == counts.end() ? 0 : found->second;
    }

    eng::TempFolder temp;
    const fs::path prefix{temp.Path()};
    const fs::path content = prefix / "content";
    std::string initdb, pgctl, nginx, url;
    int pgPort = 0, frontPort = 0;
    bool postgresStarted = false;
    pid_t nginxPid = -1;
    std::vector<Instance> instances = std::vector<Instance>(3);
};

const std::string kClick = "/api/click.php?pid=" + std::string(kOwn) + "&target=" + std::string(kOther);

TEST_F(SharedClicks, ARequestRetriedOnAnotherInstanceCountsOnce) {
    for (auto& instance : instances) {
        instance.port = FreePort();
        StartInstance(instance);
    }
    // The front gives each request an id and keeps it on a retry; two instances see the same id.
    for (const auto& instance : {instances[0], instances[1], instances[0]}) {
        httplib::Client direct("127.0.0.1", instance.port);
        const auto res = direct.Get(kClick, {{"X-Request-Id", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    EXPECT_EQ(StoredClicks(), 1);
    // Without an id, every request is a click; every instance shows the shared sum.
    httplib::Client direct("127.0.0.1", instances[2].port);
    ASSERT_EQ(direct.Get(kClick)->status, 200);
    EXPECT_EQ(StoredClicks(), 2);
    for (const auto& instance : instances) {
        httplib::Client client("127.0.0.1", instance.port);
        const auto stats = client.Get("/api/stats");
        ASSERT_TRUE(stats);
        EXPECT_EQ(nlohmann::json::parse(stats->body).at("clicks").at(std::string(kOther)), 2);
    }
}

TEST_F(SharedClicks, EveryAnsweredClickCountsOnceThroughAKillAndARestart) {
    for (auto& instance : instances) {
        instance.port = FreePort();
        ASSERT_NO_FATAL_FAILURE(StartInstance(instance));
    }
    ASSERT_NO_FATAL_FAILURE(StartFront());
    constexpr int kThreads = 4, kClicksEach = 250;
    std::atomic<int> answered{0}, refused{0};
    std::vector<std::thread> players;
    for (int t = 0; t < kThreads; ++t)
        players.emplace_back([&, t] {
            httplib::Client front("127.0.0.1", frontPort);
            front.set_keep_alive(true);
            front.set_read_timeout(5, 0);
            for (int i = 0; i < kClicksEach; ++i) {
                // Each click from a player of its own, as the CDN in front names them.
                const std::string player = "10.0." + std::to_string(t) + "." + std::to_string(i % 250);
                const auto res = front.Get(kClick, {{"X-Forwarded-For", player}});
                if (res && res->status == 200 && res->body == "OK") ++answered;
                else ++refused;
            }
        });
    // Bounded waits: the clicks go on meanwhile.
    const auto reach = [&answered](int count) {
        for (int step = 0; step < 1000 && answered < count; ++step) std::this_thread::sleep_for(5ms);
    };
    reach(250);
    Kill(instances[1].pid);
    const int beforeRestart = answered;
    reach(beforeRestart + 250);
    StartInstance(instances[1]);
    const int afterRestart = answered;
    for (auto& player : players) player.join();

    const std::int64_t stored = StoredClicks();
    SCOPED_TRACE("answered " + std::to_string(answered) + ", refused " + std::to_string(refused));
    EXPECT_GE(stored, answered.load());                  // not one answered click lost
    EXPECT_LE(stored, answered.load() + refused.load()); // and none counted twice
    EXPECT_GT(afterRestart, beforeRestart);              // the front kept answering with one instance down
    EXPECT_GT(answered.load(), afterRestart);            // ... and after it came back
    EXPECT_LE(refused.load(), kThreads * kClicksEach / 20);
    // The instance that came back serves clicks again.
    httplib::Client restarted("127.0.0.1", instances[1].port);
    ASSERT_EQ(restarted.Get(kClick)->status, 200);
    EXPECT_EQ(StoredClicks(), stored + 1);
}

}  // namespace
}  // namespace content
