#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace content {

// One answered request, as the access log keeps it.
struct AccessRecord {
    std::chrono::system_clock::time_point when;  // when the request line came in
    std::string remote;                          // the client's address
    std::string method;
    std::string target;  // as sent
    std::string agent;   // User-Agent, when sent
    int status = 0;
    std::uint64_t bytes = 0;  // body bytes of the answer
    double ms = 0;            // from the request line to the end of the answer
};

// One JSON line: {"time": "2026-12-24T09:30:00.123Z", "remote": "127.0.0.1", "method": "GET",
// "target": "/feed.php?cat=1", "status": 200, "bytes": 1234, "ms": 0.42, "agent": "..."}.
// Method, target and agent pass through LoggableTarget first, so no request can
// flood the log or break a line.
std::string AccessLogLine(const AccessRecord& record);

}  // namespace content
