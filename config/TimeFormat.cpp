#include "config/TimeFormat.h"

#include <cmath>

#include <fmt/format.h>

namespace {

struct MinutesSeconds {
    long long minutes;
    long long seconds;
};

MinutesSeconds Split(float seconds) {
    const long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
    return {(ms / 60000) % 60, (ms / 1000) % 60};
}

}  // namespace

std::string ClockText(float seconds) {
    const auto t = Split(seconds);
    return fmt::format("{:02}:{:02}", t.minutes, t.seconds);
}

std::string DurationText(float seconds) {
    const auto t = Split(seconds);
    return fmt::format("{} minutes and {} seconds.", t.minutes, t.seconds);
}
