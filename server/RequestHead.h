#pragma once
#include <optional>
#include <string>

struct MHD_Connection;

namespace content {

// What RFC 9112 refuses with a 400 that the HTTP library lets through, looked up
// once the head is in: an HTTP/1.1 request without Host, more than one Host,
// Content-Length values that differ, a folded (obs-fold) header line, a NUL byte
// anywhere in the head. `method`, `target` and `version` as the library hands
// them over (pointers into the head it read). The problem, or nullopt.
std::optional<std::string> HeadProblem(MHD_Connection* connection, const char* method, const char* target,
                                       const char* version);

}  // namespace content
