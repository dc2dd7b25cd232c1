/*
 * Turns a time in seconds into display text; both formats take their numbers from Split, so they
 * agree.
 */
#include "config/TimeFormat.h"

#include <cmath>

#include <fmt/format.h>

namespace {

struct MinutesSeconds {
    long long minutes;
    long long seconds;
};

MinutesSeconds Split(float seconds) {
    // Rounding comes before the divisions: 59.9996 becomes 60000 ms and reads 01:00, while 59.9
    // still reads 00:59.
    const long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
    return {(ms / 60000) % 60, (ms / 1000) % 60};
}

// "1 minute", "2 minutes", "0 seconds": a player reads the singular for one.
std::string Count(long long n, const char* unit) { return fmt::format("{} {}{}", n, unit, n == 1 ? "" : "s"); }

}  // namespace

std::string ClockText(float seconds) {
    const auto t = Split(seconds);
    return fmt::format("{:02}:{:02}", t.minutes, t.seconds);
}

std::string DurationText(float seconds) {
    const auto t = Split(seconds);
    return Count(t.minutes, "minute") + " and " + Count(t.seconds, "second") + ".";
}
