/*
 * Formats one answered request as a single line of JSON, with the fields in the order they are
 * listed here.
 */
#include "server/AccessLog.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "server/ContentServer.h"

namespace content {
namespace {

std::string IsoTime(std::chrono::system_clock::time_point when) {
    const auto ms = std::chrono::time_point_cast<std::chrono::milliseconds>(when);
    const auto seconds = std::chrono::system_clock::to_time_t(ms);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // The seconds of a std::tm are whole, so the milliseconds are added separately, padded to
    // three digits: 5 ms gives .005.
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03}Z", utc, ms.time_since_epoch().count() % 1000);
}

}  // namespace

std::string AccessLogLine(const AccessRecord& record) {
    // The duration is rounded to three decimals: 0.41987 becomes 0.42.
    const nlohmann::ordered_json line{
        {"time", IsoTime(record.when)},
        {"remote", record.remote},
        {"method", LoggableTarget(record.method, 16)},
        {"target", LoggableTarget(record.target)},
        {"status", record.status},
        {"bytes", record.bytes},
        {"ms", std::round(record.ms * 1000) / 1000},
        {"agent", LoggableTarget(record.agent, 200)},
    };
    // The replace handler substitutes bytes that are not valid UTF-8, where the default one would
    // throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace content
