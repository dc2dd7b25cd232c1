/*
 * Opens the server's listening TCP socket. ListenOn resolves the host to a list of addresses and
 * tries each with ListenOnAddress until one can be bound; PortOf then reads back the port in use.
 */
#include "server/ListenSocket.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace content {
namespace {

// Asks the kernel, since with port 0 only it knows the number it chose. The port is stored in
// network byte order, hence ntohs; -1 means the query failed.
int PortOf(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

int ListenOnAddress(const addrinfo& address) {
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            address.ai_protocol);
    if (fd < 0) return -1;
    // SO_REUSEADDR lets a restarted server bind while old connections linger in TIME_WAIT.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Without this, a socket on the IPv6 wildcard address could claim the port for IPv4 as well.
    if (address.ai_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
    if (::bind(fd, address.ai_addr, address.ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int ListenOn(const std::string& host, int port, int& bound_port, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The service is always digits, so AI_NUMERICSERV spares a lookup of service names.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        error = fmt::format("cannot listen on {} port {} (no such address)", host, port);
        return -1;
    }
    // Frees the list on both ways out of the loop.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
    // The first address that works wins, so a host with several addresses is served on one only.
    for (const addrinfo* address = found; address; address = address->ai_next) {
        const int fd = ListenOnAddress(*address);
        if (fd < 0) continue;
        bound_port = PortOf(fd);
        return fd;
    }
    error = fmt::format("cannot listen on {} port {} (in use, or no such address)", host, port);
    return -1;
}

}  // namespace content
