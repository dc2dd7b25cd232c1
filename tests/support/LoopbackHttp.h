#pragma once
#include <netinet/in.h>

#include <string>
#include <string_view>

// The socket work of the tests' hand-written HTTP/1.1 servers on 127.0.0.1,
// which send exactly the bytes a test needs.

// 127.0.0.1:<port>; port 0 lets bind pick a free one.
sockaddr_in LoopbackAddress(int port);
// The local port a socket is bound to.
int PortOf(int fd);
// A socket listening on 127.0.0.1 and a free port (see PortOf); -1 when that fails.
int ListenOnLoopback();

// A request's head, up to and with the blank line. Bounded in time and size, so
// a client that never finishes its request cannot hold a server up.
std::string ReadRequestHead(int fd);
// The target (path and query) of the head's request line; "" when there is none.
std::string RequestTargetOf(const std::string& head);
// Sends every byte; false when the client has gone.
bool SendAll(int fd, std::string_view bytes);

// A status line and `headers` (each ending in "\r\n") with "Connection: close", and the blank line.
std::string HttpHead(int status, std::string_view reason, std::string_view headers);
// One chunk of a chunked body.
std::string HttpChunk(std::string_view data);
