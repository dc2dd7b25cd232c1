#pragma once
#include <string>

namespace content {

// A non-blocking TCP socket listening on host:port (port 0: any free one), with
// a full backlog and without SO_REUSEPORT, so a second server on a taken port
// fails instead of sharing it. The descriptor, or -1 with the reason in `error`;
// `bound_port` gets the port it listens on.
int ListenOn(const std::string& host, int port, int& bound_port, std::string& error);

}  // namespace content
