/*
 * Formats times for the clock, the result text and the badge. All three split the seconds through
 * Split, so they round alike.
 */
#include "config/TimeFormat.h"

#include <cmath>

#include <fmt/format.h>

namespace {

struct HoursMinutesSeconds {
    long long hours;
    long long minutes;
    long long seconds;
};

// Rounds once to whole milliseconds, then truncates: 59.9996 becomes 60000 ms and reads as one
// minute, while 59.9 stays at 59 seconds. Hours are not wrapped, so long times keep growing.
HoursMinutesSeconds Split(float seconds) {
    const long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
    return {ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60};
}

// "1 minute", "2 minutes", "0 seconds": a player reads the singular for one.
std::string Count(long long n, const char* unit) { return fmt::format("{} {}{}", n, unit, n == 1 ? "" : "s"); }

}  // namespace

std::string ClockText(float seconds) {
    const auto t = Split(seconds);
    if (t.hours > 0) return fmt::format("{}:{:02}:{:02}", t.hours, t.minutes, t.seconds);
    return fmt::format("{:02}:{:02}", t.minutes, t.seconds);
}

std::string DurationText(float seconds) {
    const auto t = Split(seconds);
    const std::string hours = t.hours > 0 ? Count(t.hours, "hour") + ", " : "";
    return hours + Count(t.minutes, "minute") + " and " + Count(t.seconds, "second") + ".";
}

std::string BadgeText(float seconds) {
    const auto t = Split(seconds);
    if (t.hours == 0) return ClockText(seconds);
    // Below 100 hours the minutes still fit: "99h59" is five characters.
    if (t.hours < 100) return fmt::format("{}h{:02}", t.hours, t.minutes);
    return fmt::format("{}h", t.hours);
}
