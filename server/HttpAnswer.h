#pragma once
#include <cstdint>

#include "server/Reply.h"

struct MHD_Connection;

namespace content {

// What went out for one request, for the access log.
struct Sent {
    int status = 0;
    std::uint64_t bytes = 0;
};

// Queues `reply` on the connection as HTTP: a 304 when the request's
// If-None-Match / If-Modified-Since show the client's copy is current, a 206 or
// 416 for a Range on a file body, files sent from their descriptor (sendfile),
// and "Connection: close" when `close` (a body was announced that nobody reads).
Sent QueueReply(MHD_Connection* connection, Reply reply, Method method, bool close);
// A refusal of the method: 405 with "Allow: GET, HEAD".
Sent QueueMethodNotAllowed(MHD_Connection* connection, bool close);

}  // namespace content
