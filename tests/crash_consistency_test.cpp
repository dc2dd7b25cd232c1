// The kill test: crash_writer (tests/crash) saves settings and writes the menu's
// feed and picture caches as fast as it can, and is killed with SIGKILL at a
// random point, again and again, on one data folder. After every kill:
//  - the settings store opens without being moved aside and holds the last save
//    the writer reported (or the one after it), every value from that one save;
//  - every feed cache file parses as a feed and every picture cache file decodes:
//    no half-written file is ever under a real name; temp files a kill left do
//    not pile up, and the game's start clears them;
//  - after a random eighth of the kills and after the last, the real menu starts
//    headless on the folder with the feed server refused and shows the cached
//    feed's thumbnails with their cached pictures.
//
// Where a kill lands is random, without sleeping: the test waits for a random
// number of the writer's progress lines, then kills at once, or once the writer
// made a random number of further write calls (its /proc/<pid>/io), or after a
// random amount of busy spinning. So kills strike inside SQLite's commit, between
// a temp file's write, sync and rename, and everywhere in between.
//
// JIGSAW_KILLS sets the number of kills (200 by default), JIGSAW_KILL_SEED the
// seed of the kill plan (given with every failure; where a kill lands exactly
// still depends on the machine's timing).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue/FeedDocument.h"
#include "catalogue/MainScene.h"
#include "catalogue/PicturePipeline.h"
#include "config/Endpoints.h"
#include "config/StoredGames.h"
#include "config/StoredKeys.h"
#include "crash/CrashBatch.h"
#include "platform/core/Jobs.h"
#include "platform/core/Log.h"
#include "platform/image/Image.h"
#include "platform/net/WebClient.h"
#include "platform/render/Texture.h"
#include "platform/storage/Files.h"
#include "platform/storage/SettingsStore.h"
#include "platform/storage/TempFolder.h"
#include "platform/ui/Widgets.h"
#include "support/GameHarness.h"
#include "support/KillCopy.h"
#include "support/RefusedPort.h"
#include "support/TestPictures.h"

extern char** environ;

namespace {

using eng::files::ReadAll;
using eng::files::ReadText;
using Problems = std::vector<std::string>;
namespace fs = std::filesystem;

constexpr int kDefaultKills = 200;
constexpr int kMenuEvery = 8;           // on average, one kill in this many gets the full menu check
constexpr int kMenuFrameBudget = 20000;
constexpr int kQuietGuardMs = 30000;    // a writer silent this long is stuck, not slow
constexpr int kMaxWriteCallPolls = 1000000;
const std::string kSettings = "settings.db";

int EnvInt(const char* name, int def) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : def;
}

uint64_t PlanSeed() {
    if (const char* text = std::getenv("JIGSAW_KILL_SEED"); text && *text) return std::strtoull(text, nullptr, 10);
    return (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
}

std::string Joined(const Problems& problems) {
    std::string text;
    for (const auto& p : problems) text += "\n  " + p;
    return text;
}

std::string Tail(const std::string& file, size_t bytes = 2000) {
    const auto text = ReadText(file);
    if (!text) return "(no log)";
    return text->size() > bytes ? text->substr(text->size() - bytes) : *text;
}

bool IsTempFile(const std::string& name) { return name.find(".tmp-") != std::string::npos; }

size_t TempFiles(const std::string& folder) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (IsTempFile(entry.path().filename())) ++count;
    return count;
}

// ---- The writer process --------------------------------------------------------

// What the writer reported before it died.
struct Progress {
    int saved = 0;  // the last "saved <i>"
    int wrote = 0;  // the last "wrote <i>"
    int lines = 0;
    Problems problems;
};

class WriterProcess {
  public:
    WriterProcess(const std::string& folder, unsigned seed, const std::string& base, const std::string& logFile) {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
        out = pipeEnds[0];
        const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        if (log >= 0) posix_spawn_file_actions_adddup2(&actions, log, STDERR_FILENO);
        const std::string seedText = std::to_string(seed);
        std::string program = JIGSAW_CRASH_WRITER;
        std::vector<char*> argv{program.data(), const_cast<char*>(folder.c_str()), const_cast<char*>(seedText.c_str()),
                                const_cast<char*>(base.c_str()), nullptr};
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (log >= 0) ::close(log);
        if (rc != 0) {
            pid = -1;
            throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
        }
    }
    ~WriterProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            Reap();
        }
        ::close(out);
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    // False when the writer ended or went quiet before reporting that many lines.
    bool AwaitLines(int count) {
        while (seen.lines < count)
            if (!ReadSome(kQuietGuardMs)) return false;
        return true;
    }

    // The writer's write calls so far; -1 when the system does not tell.
    long WriteCalls() const {
        std::ifstream io("/proc/" + std::to_string(pid) + "/io");
        std::string field;
        long value = -1;
        while (io >> field >> value)
            if (field == "syscw:") return value;
        return -1;
    }

    void Kill() { ::kill(pid, SIGKILL); }

    // The wait status; everything the writer printed before it died is read by then.
    int Reap() {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        while (ReadSome(kQuietGuardMs)) {
        }
        return status;
    }

    const Progress& Seen() const { return seen; }

  private:
    // False at the end of the output (or when nothing came within the guard).
    bool ReadSome(int guardMs) {
        pollfd ready{out, POLLIN, 0};
        if (::poll(&ready, 1, guardMs) <= 0) return false;
        char buffer[4096];
        const ssize_t got = ::read(out, buffer, sizeof buffer);
        if (got <= 0) return got < 0 && errno == EINTR;
        partial.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = partial.find('\n')) != std::string::npos; partial.erase(0, end + 1))
            Take(partial.substr(0, end));
        return true;
    }

    void Take(const std::string& line) {
        ++seen.lines;
        int i = 0;
        char what[8] = {};
        if (std::sscanf(line.c_str(), "%7s %d", what, &i) != 2) {
            seen.problems.push_back("writer printed '" + line + "'");
        } else if (std::strcmp(what, "saved") == 0) {
            seen.saved = i;
        } else if (std::strcmp(what, "wrote") == 0) {
            seen.wrote = i;
        }
    }

    pid_t pid = -1;
    int out = -1;
    std::string partial;
    Progress seen;
};

// ---- Where the kill lands ------------------------------------------------------

enum class Strike { AtLine, AfterWriteCalls, AfterSpin };

struct KillPlan {
    int lines = 0;  // progress lines to wait for first; 0 kills during the writer's start
    Strike strike = Strike::AtLine;
    long amount = 0;  // write calls or spin rounds after that
    unsigned writerSeed = 0;

    std::string Describe() const {
        static constexpr const char* kNames[] = {"at once", "after write calls:", "after spin rounds:"};
        return "kill after " + std::to_string(lines) + " lines, " + kNames[static_cast<int>(strike)] +
               (strike == Strike::AtLine ? "" : " " + std::to_string(amount));
    }
};

KillPlan RandomPlan(std::mt19937_64& random) {
    KillPlan plan;
    plan.lines = std::uniform_int_distribution<int>(0, 5)(random);
    plan.strike = static_cast<Strike>(std::uniform_int_distribution<int>(0, 2)(random));
    // One iteration makes a dozen or two write calls and takes a few milliseconds.
    if (plan.strike == Strike::AfterWriteCalls) plan.amount = std::uniform_int_distribution<long>(1, 24)(random);
    if (plan.strike == Strike::AfterSpin) plan.amount = std::uniform_int_distribution<long>(0, 3000000)(random);
    plan.writerSeed = static_cast<unsigned>(random());
    return plan;
}

// Each spin round stores here, so no optimiser folds the loop away.
volatile long spinSink = 0;

void Spin(long rounds) {
    for (long n = 0; n < rounds; ++n) spinSink = n;
}

void StrikeAsPlanned(WriterProcess& writer, const KillPlan& plan) {
    if (writer.AwaitLines(plan.lines)) {
        if (plan.strike == Strike::AfterWriteCalls) {
            const long start = writer.WriteCalls();
            for (int poll = 0; start >= 0 && poll < kMaxWriteCallPolls; ++poll) {
                const long now = writer.WriteCalls();
                if (now < 0 || now >= start + plan.amount) break;
            }
        } else if (plan.strike == Strike::AfterSpin) {
            Spin(plan.amount);
        }
    }
    writer.Kill();
}

// ---- What a kill may leave -----------------------------------------------------

struct StoreFindings {
    int stored = 0;  // the iteration the store holds
    int lostValues = 0;
    Problems problems;
};

// Keys of iteration i that do not hold i's value.
Problems WrongValues(const eng::SettingsStore& store, const std::string& base, int i) {
    Problems wrong;
    const auto checkInt = [&](const std::string& key, int value) {
        if (!store.HasKey(key) || store.GetInt(key, value + 1) != value)
            wrong.push_back(key + " is " + std::to_string(store.GetInt(key, -1)) + ", not " + std::to_string(value));
    };
    const auto checkFloat = [&](const std::string& key, float value) {
        if (!store.HasKey(key) || store.GetFloat(key, value + 1) != value)
            wrong.push_back(key + " is " + std::to_string(store.GetFloat(key, -1)) + ", not " + std::to_string(value));
    };
    const auto checkString = [&](const std::string& key, const std::string& value) {
        if (!store.HasKey(key) || store.GetString(key, value + "?") != value)
            wrong.push_back(key + " is '" + store.GetString(key) + "', not '" + value + "'");
    };
    for (int n = 0; n < crash::kCounters; ++n) checkInt(crash::CounterKey(n), i);
    for (int n = 0; n < crash::kFloats; ++n) checkFloat(crash::FloatKey(n), crash::FloatValue(i, n));
    for (int n = 0; n < crash::kStrings; ++n) checkString(crash::StringKey(n), crash::StringValue(i, n));
    checkString(keys::IMAGE, crash::ImageKey(base, i));
    checkInt(keys::SIZE, crash::Pieces(i));
    checkInt(keys::LAST_CAT, crash::Category(i));
    checkFloat(crash::BestTimeKey(base, i), crash::BestTime(i));
    checkString(crash::ProgressKey(base, i), ProgressToJson(crash::ProgressOf(base, i)));
    // The stored game is the newest in the list of stored games, and the list stays within its cap.
    const auto games = nlohmann::json::parse(store.GetString(keys::STORED_GAMES), nullptr, false);
    if (!games.is_array() || games.empty() || games.size() > stored_games::MAX_STORED_GAMES ||
        games.back() != crash::ProgressKey(base, i))
        wrong.push_back("the list of stored games is '" + store.GetString(keys::STORED_GAMES) + "'");
    return wrong;
}

constexpr int kValuesPerSave = crash::kCounters + crash::kFloats + crash::kStrings + 6;

// The store must hold a save in [atLeast, atMost], whole. It is looked at in a copy:
// closing it would fold the write-ahead log into the database, and the next writer
// is to find the log just as the kill left it.
StoreFindings CheckStore(const std::string& folder, const std::string& base, int atLeast, int atMost) {
    StoreFindings found;
    eng::TempFolder copy;
    // A kill while the store is first made (before it switches to its write-ahead log)
    // leaves SQLite's rollback journal: the copy takes it as well, with every other file.
    CopyAsAKillLeavesIt(folder, copy.Path());
    eng::LogCapture log;
    eng::SettingsStore store;
    if (!store.Open(copy.File(kSettings))) found.problems.push_back("the settings store does not open");
    if (log.ContainsSubstring(".corrupt")) found.problems.push_back("the settings store was moved aside as corrupt");
    found.stored = store.GetInt(crash::CounterKey(0), 0);
    if (found.stored < atLeast) {
        found.lostValues = kValuesPerSave;
        found.problems.push_back("save " + std::to_string(atLeast) + " was reported, the store holds " +
                                 std::to_string(found.stored));
    } else if (found.stored > atMost) {
        found.problems.push_back("the store holds save " + std::to_string(found.stored) + ", beyond " +
                                 std::to_string(atMost));
    }
    if (found.stored > 0) {
        const Problems wrong = WrongValues(store, base, found.stored);
        found.lostValues += static_cast<int>(wrong.size());
        for (const auto& w : wrong) found.problems.push_back("save " + std::to_string(found.stored) + ": " + w);
    }
    return found;
}

struct CacheFindings {
    int feeds = 0, pictures = 0, temps = 0;
    int halfWritten = 0;  // files under a real cache name that the game could not use
    Problems problems;
};

void CheckFeed(const std::string& path, int category, const std::string& base, int stored, CacheFindings& found) {
    ++found.feeds;
    const std::string text = ReadText(path).value_or("");
    const auto feed = ParseFeed(text);
    if (const auto* error = std::get_if<FeedError>(&feed)) {
        ++found.halfWritten;
        found.problems.push_back(path + " does not parse as a feed (" + error->message + "): '" + text + "'");
        return;
    }
    const auto document = nlohmann::json::parse(text, nullptr, false);
    const int version = document.value("version", 0);
    if (crash::Category(version) != category || version > stored ||
        std::get<std::vector<std::string>>(feed) != crash::FeedUrls(base, version))
        found.problems.push_back(path + " is not the feed of save " + std::to_string(version) + " (the store holds " +
                                 std::to_string(stored) + "): '" + text + "'");
}

void CheckPicture(const std::string& path, const std::string& key, const std::string& base, CacheFindings& found) {
    ++found.pictures;
    bool ours = false;
    for (int n = 0; n < crash::kPictures; ++n) ours = ours || key == eng::Md5Hex(crash::PictureUrl(base, n));
    if (!ours) found.problems.push_back(path + " is no picture the writer caches");
    const auto bytes = ReadAll(path);
    const auto picture = bytes ? eng::DecodeImage(*bytes) : std::nullopt;
    if (!picture) {
        ++found.halfWritten;
        found.problems.push_back(path + " does not decode (" + std::to_string(bytes ? bytes->size() : 0) + " bytes)");
        return;
    }
    if (picture->width < crash::kMinWidth || picture->width >= crash::kMinWidth + crash::kWidthSteps ||
        picture->height < crash::kMinHeight || picture->height >= crash::kMinHeight + crash::kHeightSteps)
        found.problems.push_back(path + " has an odd size");
}

// Every file in the data folder is the settings store, a whole cache file or a temp file.
CacheFindings CheckCaches(const std::string& folder, const std::string& base, int stored) {
    static const std::regex kFeedName(R"(feed([1-5])\.json)");
    static const std::regex kPictureName(R"(([0-9A-F]{32})\.jpg)");
    CacheFindings found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        std::smatch match;
        if (name == kSettings || name == kSettings + "-wal" || name == kSettings + "-shm" ||
            name == kSettings + "-journal")
            continue;
        if (IsTempFile(name)) {
            ++found.temps;
        } else if (std::regex_match(name, match, kFeedName)) {
            CheckFeed(entry.path(), std::stoi(match[1]), base, stored, found);
        } else if (std::regex_match(name, match, kPictureName)) {
            CheckPicture(entry.path(), match[1], base, found);
        } else {
            found.problems.push_back("unexpected file " + name);
        }
    }
    // Each start clears them and a kill leaves at most the one being written.
    if (found.temps > 1) found.problems.push_back(std::to_string(found.temps) + " temp files pile up");
    return found;
}

// ---- The game on what was left ---------------------------------------------------

struct ExpectedThumb {
    std::string name;
    int width = 0, height = 0;  // the cached picture's display copy
};

// A thumbnail's cell in the harness's 1280x720 window.
constexpr DisplayBox kCell{212, 159};

std::vector<ExpectedThumb> ThumbsFromCache(const std::string& folder, const std::vector<std::string>& urls) {
    std::vector<ExpectedThumb> thumbs;
    // A picture without a usable copy keeps its thumbnail, with no picture on it.
    for (size_t i = 0; i < urls.size(); ++i) {
        const auto copy = LoadCachedDisplay(folder + "/" + MainScene::MD5(urls[i]) + ".jpg", kCell);
        thumbs.push_back({"Thumb " + std::to_string(i), copy ? copy->width : 0, copy ? copy->height : 0});
    }
    return thumbs;
}

std::string ShownThumbs(GameHarness& h) {
    std::string text;
    for (const auto& child : h.Object("Content").Children()) {
        if (child->PendingDestroy()) continue;
        const auto texture = child->Get<eng::UiImage>()->texture;
        text += " [" + child->Name() +
                (texture ? " " + std::to_string(texture->Width()) + "x" + std::to_string(texture->Height()) : "") + "]";
    }
    return text;
}

std::string WantedThumbs(const std::vector<ExpectedThumb>& thumbs) {
    std::string text;
    for (const auto& t : thumbs)
        text += " [" + t.name + (t.width > 0 ? " " + std::to_string(t.width) + "x" + std::to_string(t.height) : "") + "]";
    return text;
}

// `thumbs` counts the thumbnails the menu showed from the caches.
Problems CheckMenu(const std::string& folder, const std::string& base, int stored, int& thumbs) {
    Problems problems;
    const int category = stored > 0 ? crash::Category(stored) : 1;
    const auto feedText = ReadText(folder + "/feed" + std::to_string(category) + ".json");
    const auto feed = ParseFeed(feedText.value_or(""));
    const auto* urls = std::get_if<std::vector<std::string>>(&feed);
    const auto expected = ThumbsFromCache(folder, urls ? *urls : std::vector<std::string>{});
    const int cachedPictures =
        static_cast<int>(std::count_if(expected.begin(), expected.end(), [](const auto& t) { return t.width > 0; }));
    {
        GameHarness h(folder);
        SetFeedBaseUrl(base);
        if (h.Log().ContainsSubstring(".corrupt")) problems.push_back("the game moved the settings store aside");
        if (TempFiles(folder) != 0) problems.push_back("temp files are still there after the game started");
        h.Load("MainScene");
        h.Step();
        if (h.Object("MainTitle").Get<eng::TextLabel>()->text != MainScene::TitleFor(category))
            problems.push_back("the title is '" + h.Object("MainTitle").Get<eng::TextLabel>()->text + "', not " +
                               MainScene::TitleFor(category));
        const std::string wanted = WantedThumbs(expected);
        int frames = 0;
        const auto done = [&] {
            return eng::WebClient::Outstanding() == 0 && eng::Jobs::Pending() == 0 && ShownThumbs(h) == wanted;
        };
        for (; frames < kMenuFrameBudget && !done(); ++frames) h.Step();
        if (done())
            thumbs += cachedPictures;
        if (!done())
            problems.push_back("the menu shows" + ShownThumbs(h) + " instead of" + wanted + " after " +
                               std::to_string(frames) + " frames");
        // With the server gone, the menu says it cannot connect when it has nothing to show: no
        // cached feed, or a cached feed none of whose pictures is cached (every thumbnail fails).
        const bool nothingToShow = !feedText || (!expected.empty() && cachedPictures == 0);
        if (h.Logic<MainScene>().ConnectionDialogVisible() != nothingToShow)
            problems.push_back(std::string("the connection dialog is ") +
                               (nothingToShow ? "not shown with nothing to show"
                                              : "shown with a cached feed and cached pictures"));
        eng::Jobs::Drain();
        eng::WebClient::Shutdown();
    }
    return problems;
}

// ---- The tally -----------------------------------------------------------------

struct Tally {
    int kills = 0;
    int lastSaved = 0;  // the highest save reported
    int lostValues = 0;
    int halfWrittenFiles = 0;
    int tempFilesLeft = 0;
    int unreportedSaves = 0;  // kills between a commit and its "saved" line
    int menusChecked = 0, thumbsShown = 0;
    int feedsChecked = 0, picturesChecked = 0;

    std::string Text(uint64_t seed) const {
        std::ostringstream text;
        text << "[kill test] seed " << seed << ": " << kills << " kills, " << lastSaved << " saves, lost saved values "
             << lostValues << ", truncated cache files used " << halfWrittenFiles << " (" << feedsChecked << " feed and "
             << picturesChecked << " picture files checked), temp files left by kills " << tempFilesLeft
             << " (cleared at start), kills between a commit and its report " << unreportedSaves << ", menus checked "
             << menusChecked << " (" << thumbsShown << " cached thumbnails shown)\n";
        return text.str();
    }
};

TEST(CrashConsistency, KillsNeverLoseASaveNorLeaveAHalfWrittenCacheFile) {
    const int kills = EnvInt("JIGSAW_KILLS", kDefaultKills);
    const uint64_t seed = PlanSeed();
    SCOPED_TRACE("kill plan seed " + std::to_string(seed) + " (JIGSAW_KILL_SEED repeats it)");
    std::mt19937_64 random(seed);
    eng::TempFolder data, logs;
    const std::string writerLog = logs.File("writer.log");
    RefusedPort refused;
    const std::string base = refused.BaseUrl();
    Tally tally;
    // The counts also when a check fails half-way.
    struct PrintAtEnd {
        const Tally& tally;
        uint64_t seed;
        ~PrintAtEnd() {
            std::printf("%s", tally.Text(seed).c_str());
            std::fflush(stdout);
        }
    } printAtEnd{tally, seed};
    int floor = 0;  // the highest save the store was seen to hold: it never goes below

    for (int kill = 0; kill < kills; ++kill) {
        const KillPlan plan = RandomPlan(random);
        SCOPED_TRACE("kill " + std::to_string(kill + 1) + ": " + plan.Describe());
        Progress seen;
        int status = 0;
        {
            WriterProcess writer(data.Path(), plan.writerSeed, base, writerLog);
            StrikeAsPlanned(writer, plan);
            status = writer.Reap();
            seen = writer.Seen();
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself (status " << status << "):\n" << Tail(writerLog);
        ASSERT_TRUE(seen.problems.empty()) << Joined(seen.problems);
        ++tally.kills;
        tally.lastSaved = std::max(tally.lastSaved, seen.saved);

        const int atLeast = std::max(floor, seen.saved);
        const StoreFindings store = CheckStore(data.Path(), base, atLeast, atLeast + 1);
        tally.lostValues += store.lostValues;
        ASSERT_TRUE(store.problems.empty()) << Joined(store.problems);
        if (store.stored > atLeast) ++tally.unreportedSaves;
        floor = store.stored;

        const CacheFindings caches = CheckCaches(data.Path(), base, store.stored);
        tally.halfWrittenFiles += caches.halfWritten;
        tally.tempFilesLeft += caches.temps;
        tally.feedsChecked += caches.feeds;
        tally.picturesChecked += caches.pictures;
        ASSERT_TRUE(caches.problems.empty()) << Joined(caches.problems);

        if (kill == kills - 1 || random() % kMenuEvery == 0) {
            ++tally.menusChecked;
            const Problems menu = CheckMenu(data.Path(), base, store.stored, tally.thumbsShown);
            ASSERT_TRUE(menu.empty()) << Joined(menu);
        }
    }
    EXPECT_GT(tally.lastSaved, 0) << "the writer never got a save through";
}

// ---- The checks themselves -------------------------------------------------------

// A kill test that cannot see a half-written file proves nothing: each of these
// damaged folders must be flagged.
struct DamageCase {
    const char* name;
    const char* file;  // "feed", "picture" or another file name
    size_t keep;       // bytes of the whole file left in place; 0 keeps it all
    int version;       // the feed's save
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class CacheCheck : public ::testing::TestWithParam<DamageCase> {};

TEST_P(CacheCheck, FlagsWhatTheGameMustNeverFindUnderARealName) {
    const DamageCase& c = GetParam();
    eng::TempFolder folder;
    const std::string base = "http://127.0.0.1:9";
    const int stored = 12;
    const auto cut = [&](std::vector<uint8_t> bytes) {
        if (c.keep > 0) bytes.resize(std::min(bytes.size(), c.keep));
        return bytes;
    };
    std::vector<uint8_t> bytes;
    std::string path = folder.File(c.file);
    if (std::string(c.file) == "feed") {
        const std::string text = crash::FeedText(base, c.version);
        bytes = cut({text.begin(), text.end()});
        path = folder.File(crash::FeedName(c.version) + ".json");
    } else if (std::string(c.file) == "picture") {
        bytes = cut(*eng::EncodeJpeg(GradientPicture(60, 40, 9), 75));
        path = folder.File(crash::ImageKey(base, 3) + ".jpg");
    }
    ASSERT_TRUE(eng::files::WriteAllAtomic(path, bytes));
    const CacheFindings found = CheckCaches(folder.Path(), base, stored);
    EXPECT_FALSE(found.problems.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Crash, CacheCheck,
    ::testing::Values(DamageCase{"TruncatedFeed", "feed", 40, 12}, DamageCase{"EmptyFeed", "feed", 1, 12},
                      DamageCase{"FeedOfAnUnsavedIteration", "feed", 0, 13},
                      DamageCase{"TruncatedPicture", "picture", 300, 0}, DamageCase{"HeaderOnlyPicture", "picture", 2, 0},
                      DamageCase{"StrayFile", "settings.db.corrupt", 0, 0}),
    [](const auto& test) { return test.param.name; });

TEST(CacheCheck, WholeFilesAndOneTempFilePass) {
    eng::TempFolder folder;
    const std::string base = "http://127.0.0.1:9";
    ASSERT_TRUE(eng::files::WriteAllAtomic(folder.File(crash::FeedName(7) + ".json"), crash::FeedText(base, 7)));
    ASSERT_TRUE(eng::files::WriteAllAtomic(folder.File(crash::ImageKey(base, 7) + ".jpg"),
                                           *eng::EncodeJpeg(GradientPicture(60, 40, 9), 75)));
    ASSERT_TRUE(eng::files::WriteAllAtomic(folder.File("feed3.json.tmp-0123456789ab"), std::string_view("{\"ver")));
    const CacheFindings found = CheckCaches(folder.Path(), base, 7);
    EXPECT_TRUE(found.problems.empty()) << Joined(found.problems);
    EXPECT_EQ(found.feeds, 1);
    EXPECT_EQ(found.pictures, 1);
    EXPECT_EQ(found.temps, 1);
}

// ---- Clearing what kills leave ---------------------------------------------------

struct LeftoverCase {
    const char* file;
    bool removed;
};

TEST(StaleTemps, TheGamesStartClearsOnlyTheTempFilesOfCutShortWrites) {
    const LeftoverCase cases[] = {
        {"feed1.json.tmp-0123456789ab", true},
        {"0123456789ABCDEF0123456789ABCDEF.jpg.tmp-fedcba987654", true},
        {"feed1.json", false},
        {"0123456789ABCDEF0123456789ABCDEF.jpg", false},
        {"settings.db", false},
        {"settings.db-wal", false},
        {"feed1.json.tmp-0123", false},          // not a name WriteAllAtomic makes
        {"feed1.json.tmp-0123456789AB", false},  // nor this
        {".tmp-0123456789ab", false},
        {"feed1.json.tmp-0123456789ab.jpg", false},
    };
    eng::TempFolder folder;
    for (const auto& c : cases) ASSERT_TRUE(eng::files::WriteAllAtomic(folder.File(c.file), std::string_view("x")));
    fs::create_directories(folder.File("sub"));
    ASSERT_TRUE(eng::files::WriteAllAtomic(folder.File("sub/feed1.json.tmp-0123456789ab"), std::string_view("x")));

    eng::DataFolder::SetPath(folder.Path());

    for (const auto& c : cases) EXPECT_EQ(fs::exists(folder.File(c.file)), !c.removed) << c.file;
    EXPECT_TRUE(fs::exists(folder.File("sub/feed1.json.tmp-0123456789ab"))) << "only the folder itself is cleared";
}

}  // namespace
