/*
 * Binds to port 0 so that the system picks a free loopback port, reads the number back for
 * BaseUrl, and holds the socket open until destruction.
 */
#include "support/RefusedPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "support/LoopbackHttp.h"

RefusedPort::RefusedPort() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("no socket for a refused port");
    const sockaddr_in address = LoopbackAddress(0);
    // No destructor runs when a constructor throws, so this branch closes the socket itself.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        (port = PortOf(fd)) <= 0) {
        ::close(fd);
        throw std::runtime_error("cannot bind a refused port");
    }
}

RefusedPort::~RefusedPort() { ::close(fd); }

std::string RefusedPort::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }
