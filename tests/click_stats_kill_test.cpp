// Click counts against a kill at any moment: a child process counts clicks into
// the stats database as fast as it can and reports each one once Count returned;
// it is killed with SIGKILL after a random number of reports, again and again on
// the same file. After every kill the file opens and holds every reported click
// (and at most the one that was under way).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "platform/storage/TempFolder.h"
#include "server/ClickStats.h"

namespace content {
namespace {

constexpr std::string_view kTarget = "com.pebblepine.letterlanterns";

// In the child: counts until killed, writing the running total after each click.
[[noreturn]] void CountForever(const std::filesystem::path& file, int report) {
    ClickStats stats(file);
    std::string error;
    if (!stats.Load(error)) _exit(2);
    for (;;) {
        if (!stats.Count(kTarget, error)) _exit(3);
        const std::int64_t total = stats.Counts().at(std::string(kTarget));
        if (::write(report, &total, sizeof total) != sizeof total) _exit(4);
    }
}

// Starts a counter, waits for `reports` of its totals and kills it; the last
// total it reported before it died (what the pipe still held included).
std::int64_t CountAndKill(const std::filesystem::path& file, int reports) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        CountForever(file, pipe_ends[1]);
    }
    ::close(pipe_ends[1]);
    std::int64_t last = -1;
    for (int i = 0; i < reports; ++i) {
        std::int64_t total = 0;
        if (::read(pipe_ends[0], &total, sizeof total) != sizeof total) break;
        last = total;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (std::int64_t total = 0; ::read(pipe_ends[0], &total, sizeof total) == sizeof total;) last = total;
    ::close(pipe_ends[0]);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the counter ended by itself: " << status;
    return last;
}

TEST(ClickStatsKill, EveryAnsweredClickOutlivesAKillAtAnyMoment) {
    eng::TempFolder temp;
    const auto file = std::filesystem::path(temp.Path()) / "clicks.sqlite";
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> reports(1, 300);
    std::int64_t before = 0;
    for (int kill = 0; kill < 25; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
        const std::int64_t reported = CountAndKill(file, reports(random));
        ASSERT_GT(reported, before);
        ClickStats after(file);
        std::string error;
        ASSERT_TRUE(after.Load(error)) << error;
        const std::int64_t kept = after.Counts().at(std::string(kTarget));
        EXPECT_GE(kept, reported);
        EXPECT_LE(kept, reported + 1);
        before = kept;
    }
}

}  // namespace
}  // namespace content
