#pragma once
#include <map>
#include <mutex>
#include <string>

struct sockaddr;

namespace content {

// Who may open one more connection. Every address may hold `floor` connections
// at any time; beyond that only while fewer than half of `limit` are open in all.
// So a NAT or proxy with a thousand players behind one address is served while the
// server has room, and one address can never take the half kept for the others.
class ConnectionShares {
  public:
    ConnectionShares(unsigned floor, unsigned limit) : floor(floor), limit(limit) {}

    bool MayOpen(const sockaddr* address) const;
    void Opened(const void* connection, const sockaddr* address);
    void Closed(const void* connection);

  private:
    const unsigned floor;  // 0: no cap per address at all
    const unsigned limit;
    mutable std::mutex mutex;
    std::map<std::string, unsigned> perAddress;
    std::map<const void*, std::string> addressOf;
};

}  // namespace content
