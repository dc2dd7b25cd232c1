#pragma once
#include <string>
#include <string_view>

// The content server's JSON access log line as "METHOD TARGET STATUS BYTES",
// the short form the tests look for; any other line as it is.
std::string RequestSummary(std::string_view line);
