// The game's web build placed beside the exported content: files named by their content's
// hash, the page, manifest and service worker filled in with those names; and the exported
// nginx.conf serving them at /play/ as a browser needs (real nginx on loopback, where it is
// installed).
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>

#include "platform/storage/TempFolder.h"
#include "server/StaticExport.h"
#include "server/WebExport.h"
#include "support/LoopbackHttp.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

// Lays out a small web build in a temporary folder, exports it, and checks the result first as
// files on disk and then through a running nginx. The hashed names can't be known beforehand, so
// OnlyMatch finds them by pattern, and the names it finds become the expected entries in the page,
// manifest and worker. The nginx test depends on its order: pick a port, export with that port,
// start the process, wait until it accepts, then send requests. That test is skipped where no
// nginx binary is found. environ is declared for posix_spawn, which hands it to nginx as its
// environment.
extern char** environ;

namespace content {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Both paths step up from the test resources folder, so the tests read the project's own page and
// icons rather than copies that could fall behind.
const fs::path kPageSource = fs::path(JIGSAW_TEST_SOURCE_RESOURCES) / ".." / "web";
const fs::path kIcons = fs::path(JIGSAW_TEST_SOURCE_RESOURCES) / ".." / "packaging" / "icons";

// A web build as scripts/build-web.sh leaves it: our page, its manifest and worker, the
// icons, and stand-ins for emscripten's loader and module (compressible, as the real ones are).
void MakeBuild(const fs::path& build, const std::string& moduleText) {
    // Copied from the sources unchanged, so the export has the real placeholders to fill in.
    for (const char* file : {"index.html", "sw.js", "manifest.webmanifest"})
        WriteTestFile(build / file, ReadTestFile(kPageSource / file));
    for (const char* size : {"256", "512"}) {
        const std::string icon = std::string("com.pebblepine.jigsawtrails-") + size + ".png";
        WriteTestFile(build / "icons" / icon, ReadTestFile(kIcons / icon));
    }
    // The loader does not depend on moduleText, so two builds with different module texts still
    // give it the same content and the same hashed name.
    WriteTestFile(build / "jigsaw.js", "var Module = Module || {}; // loader\n" + std::string(4000, ';'));
    std::string module = "\0asm" + moduleText;
    // For a text such as "first version " (14 characters) this adds 2800 repetitive bytes, which
    // gzip shrinks well. A different moduleText changes the content and with it the hash.
    for (int i = 0; i < 200; ++i) module += moduleText;
    WriteTestFile(build / "jigsaw.wasm", module);
    // A board template the game fetches after its first frame.
    WriteTestFile(build / "deferred" / "Prefabs" / "Puzzle12.bin", "template " + std::string(4000, 't'));
    // The web build's folder is also its build tree.
    WriteTestFile(build / "CMakeCache.txt", "CMAKE_BUILD_TYPE:STRING=Release\n");
    // The export test searches the output for these names, so a new build-tree file added here
    // needs its name in that list too.
    WriteTestFile(build / "libgame.a", "!<arch>\n");
    WriteTestFile(build / "CMakeFiles" / "jigsaw.dir" / "main.cpp.o", "object");
    WriteTestFile(build / "compile_commands.json", "[]");
}

// The one name under `folder` matching `pattern` ("" when none or several).
std::string OnlyMatch(const fs::path& folder, const std::string& pattern) {
    std::string found;
    int count = 0;
    // Folders are visited as well as files. The pattern must cover the whole relative path,
    // written with forward slashes: one ending in \.wasm does not match the .wasm.gz beside it,
    // and a file in a subfolder needs that folder in its pattern.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).generic_string();
        if (std::regex_match(name, std::regex(pattern))) {
            found = name;
            ++count;
        }
    }
    // Two matches fail like none, so a stale file left by an earlier export can't be mistaken for
    // the current one.
    return count == 1 ? found : "";
}

// Exports twice into the same folder with only the module's text changed between, which shows both
// the naming of a first export and the clean-up done by a later one.
TEST(WebExport, NamesEachFileByItsContentAndFillsThoseNamesIn) {
    eng::TempFolder temp;
    const fs::path build = fs::path(temp.Path()) / "build";
    const fs::path out = fs::path(temp.Path()) / "site" / "play";
    MakeBuild(build, "first version ");
    std::string error;
    const auto summary = ExportWebBuild(build, out, error);
    ASSERT_TRUE(summary) << error;

    const std::string wasm = OnlyMatch(out, R"(jigsaw\.[0-9a-f]{16}\.wasm)");
    const std::string js = OnlyMatch(out, R"(jigsaw\.[0-9a-f]{16}\.js)");
    const std::string icon = OnlyMatch(out, R"(icons/com\.pebblepine\.jigsawtrails-512\.[0-9a-f]{16}\.png)");
    // Stops here because the names are used as paths below; an empty name joined to the folder
    // would stand for the folder itself.
    ASSERT_FALSE(wasm.empty() || js.empty() || icon.empty());
    EXPECT_EQ(ReadTestFile(out / wasm), ReadTestFile(build / "jigsaw.wasm"));
    EXPECT_TRUE(fs::exists(out / (wasm + ".gz"))) << "the module compresses";
    EXPECT_FALSE(fs::exists(out / (icon + ".gz"))) << "a PNG does not";
    EXPECT_FALSE(fs::exists(out / "jigsaw.wasm")) << "only the hashed name is served";
    // Searches the full output path for a part of the name, so a hashed or compressed copy of a
    // build file would be caught as well as a plain one.
    for (const char* left : {"CMakeCache", "libgame", "CMakeFiles", "compile_commands"})
        for (const auto& entry : fs::recursive_directory_iterator(out))
            EXPECT_EQ(entry.path().string().find(left), std::string::npos) << "the build tree stays out";

    const std::string page = ReadTestFile(out / "index.html");
    // The key is the name the loader asks for, the value the hashed name it must fetch instead.
    EXPECT_NE(page.find("\"jigsaw.wasm\":\"" + wasm + "\""), std::string::npos) << "the loader's look-up table";
    EXPECT_NE(page.find("\"jigsaw.js\":\"" + js + "\""), std::string::npos);
    EXPECT_NE(page.find("href=\"" + OnlyMatch(out, R"(icons/com\.pebblepine\.jigsawtrails-256\.[0-9a-f]{16}\.png)") + "\""),
              std::string::npos);
    EXPECT_EQ(page.find("/*HASHED_NAMES*/"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "index.html.gz"));

    const auto manifest = nlohmann::json::parse(ReadTestFile(out / "manifest.webmanifest"));
    // Index 1 must be the 512 icon, so reordering the icons in the manifest breaks this check. A
    // missing key makes at() throw, which also fails the test.
    EXPECT_EQ(manifest.at("icons").at(1).at("src"), icon);
    EXPECT_EQ(manifest.at("orientation"), "landscape");
    EXPECT_EQ(manifest.at("display"), "fullscreen");

    const std::string worker = ReadTestFile(out / "sw.js");
    std::smatch version;
    // Group 1 keeps the first export's version for the comparison at the end of the test.
    ASSERT_TRUE(std::regex_search(worker, version, std::regex("const VERSION = '([0-9a-f]{16})';")));
    std::smatch files;
    // The pattern takes everything up to the first closing bracket. The list is then parsed as
    // JSON, so the worker has to write it with double quotes and no trailing comma.
    ASSERT_TRUE(std::regex_search(worker, files, std::regex(R"(const FILES = (\[[^\]]*\]);)")));
    const auto kept = nlohmann::json::parse(files[1].str());
    for (const std::string& name : {wasm, js, icon, std::string("manifest.webmanifest")})
        EXPECT_NE(std::find(kept.begin(), kept.end(), name), kept.end()) << name << " is kept for playing offline";

    // What the game fetches later is hashed and in the page's table too, but the game keeps it
    // in its own storage: the worker's install must not fetch it before the menu shows.
    const std::string board = OnlyMatch(out, R"(deferred/Prefabs/Puzzle12\.[0-9a-f]{16}\.bin)");
    // Without this, an empty name would let the last check on the worker's list pass for nothing,
    // since "" is not expected there either.
    ASSERT_FALSE(board.empty());
    EXPECT_EQ(ReadTestFile(out / board), ReadTestFile(build / "deferred" / "Prefabs" / "Puzzle12.bin"));
    EXPECT_TRUE(fs::exists(out / (board + ".gz")));
    EXPECT_NE(page.find("\"deferred/Prefabs/Puzzle12.bin\":\"" + board + "\""), std::string::npos);
    EXPECT_EQ(std::find(kept.begin(), kept.end(), board), kept.end()) << "not the worker's to keep";

    // A new version: a new name for what changed, the old one gone, the same name for the rest.
    MakeBuild(build, "second version ");
    const auto again = ExportWebBuild(build, out, error);
    ASSERT_TRUE(again) << error;
    const std::string wasm2 = OnlyMatch(out, R"(jigsaw\.[0-9a-f]{16}\.wasm)");
    EXPECT_NE(wasm2, wasm);
    // Needed beside the check above: had the old module stayed, OnlyMatch would see two and return
    // "", which also differs from the first name.
    EXPECT_FALSE(wasm2.empty());
    EXPECT_EQ(OnlyMatch(out, R"(jigsaw\.[0-9a-f]{16}\.js)"), js);
    EXPECT_EQ(again->removed, 2) << "the old module and its .gz";
    // The second build copied the same sw.js source, so the new version has to come from the
    // changed export and not from an edit to the worker.
    EXPECT_EQ(ReadTestFile(out / "sw.js").find(version[1].str()), std::string::npos) << "a new worker version";
}

TEST(WebExport, AFolderThatIsNoWebBuildIsRefusedByName) {
    eng::TempFolder temp;
    const fs::path build = fs::path(temp.Path()) / "build";
    MakeBuild(build, "x");
    // Everything else in the build stays in place, so the missing worker is the one reason left to
    // refuse it.
    fs::remove(build / "sw.js");
    std::string error;
    EXPECT_FALSE(ExportWebBuild(build, fs::path(temp.Path()) / "play", error));
    EXPECT_NE(error.find("sw.js: missing"), std::string::npos) << error;
}

// Tries three fixed places in order and does not search PATH. An empty result makes the caller
// skip.
std::string FindNginx() {
    for (const char* path : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"})
        if (::access(path, X_OK) == 0) return path;
    return {};
}

// A readiness probe: connect succeeds once something listens on the port, and the connection is
// closed again without sending a request.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = LoopbackAddress(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

TEST(WebFront, NginxServesThePlayPageAsABrowserNeedsIt) {
    const std::string nginx = FindNginx();
    if (nginx.empty()) GTEST_SKIP() << "needs nginx (scripts/install-deps.sh)";
    eng::TempFolder temp;
    const fs::path prefix = temp.Path();
    ::chmod(prefix.c_str(), 0755);  // nginx's workers run unprivileged when started as root
    WriteTestFile(prefix / "content" / "1-other" / "p0.jpg", "not looked at");
    MakeBuild(prefix / "build", "module ");
    // Listening on loopback and closing again yields a port number that was just free. The port
    // must be read while the socket is open, and the socket closed before nginx binds the same
    // port.
    const int listening = ListenOnLoopback();
    const int port = PortOf(listening);
    ::close(listening);
    // The port appears in the site's base address and as the last field, and both must agree with
    // the one the requests below use.
    ExportSettings settings{prefix / "content", prefix / "site", "http://127.0.0.1:" + std::to_string(port), port};
    settings.web_build = prefix / "build";
    std::string error;
    const auto summary = ExportStatic(settings, error);
    ASSERT_TRUE(summary) << error;
    EXPECT_GT(summary->web_files, 5);

    const std::string p = prefix.string();
    // The exported nginx.conf is included inside an http block, so this wrapper supplies what
    // surrounds it. The pid file, logs and temporary folders all point into the test's folder, so
    // nginx needs no rights outside it.
    WriteTestFile(prefix / "nginx.conf", "worker_processes 1;\npid " + p + "/nginx.pid;\nerror_log " + p +
                                             "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
                                             "    access_log off;\n    client_body_temp_path " + p + "/body;\n"
                                             "    proxy_temp_path " + p + "/proxy;\n    fastcgi_temp_path " + p +
                                             "/fastcgi;\n    uwsgi_temp_path " + p + "/uwsgi;\n    scgi_temp_path " +
                                             p + "/scgi;\n    include " + p + "/site/nginx.conf;\n}\n");
    // "daemon off;" keeps nginx in the foreground, so the spawned pid is the master process that
    // Stop signals and waits for. The -e option sends errors that come before the configuration is
    // read to the same log.
    const std::vector<std::string> argv = {nginx, "-p", p, "-e", p + "/error.log", "-c", p + "/nginx.conf", "-g",
                                           "daemon off;"};
    std::vector<char*> args;
    // The pointers borrow from argv, which must stay alive and unchanged until the spawn; the
    // closing null ends the list.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // Leaves the test before Stop exists, so a failed spawn never leads to a kill with pid -1,
    // which would signal every process it may reach.
    ASSERT_EQ(posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ), 0);
    // Also runs when an ASSERT leaves the test early. It is declared after the temporary folder
    // and so is destroyed first: nginx has ended before its files are removed.
    struct Stop {
        pid_t pid;
        ~Stop() {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    } stop{pid};
    // Ends as soon as nginx accepts; the 500 tries of 10 ms allow about five seconds.
    for (int attempt = 0; attempt < 500 && !Accepts(port); ++attempt) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(Accepts(port)) << ReadTestFile(prefix / "error.log");

    httplib::Client client("127.0.0.1", port);
    // Bodies stay as they arrive, so the client does not unpack what the checks on
    // Content-Encoding are about.
    client.set_decompress(false);
    const httplib::Headers gzip = {{"Accept-Encoding", "gzip"}};
    const fs::path play = prefix / "site" / "play";
    const std::string wasm = OnlyMatch(play, R"(jigsaw\.[0-9a-f]{16}\.wasm)");
    const std::string icon = OnlyMatch(play, R"(icons/com\.pebblepine\.jigsawtrails-512\.[0-9a-f]{16}\.png)");

    struct Case {
        std::string target, type, cache;
        bool compressed;
    };
    // Fixed names can change content under the same address, so the browser must ask again each
    // time. A hashed name always stands for the same bytes and may be kept for a year: 365 days of
    // 86400 seconds are 31536000.
    const std::vector<Case> cases = {
        {"/play/", "text/html", "no-cache", true},
        {"/play/index.html", "text/html", "no-cache", true},
        {"/play/sw.js", "application/javascript", "no-cache", true},
        {"/play/manifest.webmanifest", "application/manifest+json", "no-cache", true},
        {"/play/" + wasm, "application/wasm", "public, max-age=31536000, immutable", true},
        {"/play/" + icon, "image/png", "public, max-age=31536000, immutable", false},
    };
    for (const Case& c : cases) {
        const auto res = client.Get(c.target, gzip);
        ASSERT_TRUE(res) << c.target;
        EXPECT_EQ(res->status, 200) << c.target;
        // Compared whole, so an added "; charset=utf-8" would fail here.
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.target;
        EXPECT_EQ(res->get_header_value("Cache-Control"), c.cache) << c.target;
        // An absent header reads as "", which is what the uncompressed icon must show.
        EXPECT_EQ(res->get_header_value("Content-Encoding"), c.compressed ? "gzip" : "") << c.target;
        EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin")) << "one origin: " << c.target;
        EXPECT_TRUE(res->has_header("ETag")) << "revalidated cheaply: " << c.target;
    }
    // A client that takes no gzip gets the file as it is.
    const auto plain = client.Get("/play/" + wasm);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->body, ReadTestFile(play / wasm));
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    // The page asked again with its ETag: 304, nothing sent.
    const auto first = client.Get("/play/");
    ASSERT_TRUE(first);
    const auto again = client.Get("/play/", {{"If-None-Match", first->get_header_value("ETag")}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    // The unhashed name must give a plain 404; a fallback to the page would answer 200 with HTML
    // where the loader expects a module.
    const auto missing = client.Get("/play/jigsaw.wasm");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

}  // namespace
}  // namespace content
