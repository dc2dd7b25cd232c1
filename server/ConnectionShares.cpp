/*
 * Keeps two maps under one mutex: the address each open connection came from, and how many
 * connections each address holds. MayOpen only reads them; Opened and Closed change both together,
 * so each count matches the connections filed under that address.
 */
#include "server/ConnectionShares.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace content {
namespace {

// The address without its port, as a map key.
std::string Key(const sockaddr* address) {
    if (!address) return {};
    if (address->sa_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
        return std::string(reinterpret_cast<const char*>(&v4), sizeof v4);
    }
    if (address->sa_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        return std::string(reinterpret_cast<const char*>(&v6), sizeof v6);
    }
    return {};
}

}  // namespace

bool ConnectionShares::MayOpen(const sockaddr* address) const {
    if (floor == 0) return true;
    const std::lock_guard lock(mutex);
    const auto found = perAddress.find(Key(address));
    const unsigned held = found == perAddress.end() ? 0 : found->second;
    // With floor 4 and limit 100, an address holding 4 gets a fifth only while at most 49
    // connections are open in all.
    return held < floor || addressOf.size() < limit / 2;
}

void ConnectionShares::Opened(const void* connection, const sockaddr* address) {
    const std::lock_guard lock(mutex);
    auto [entry, fresh] = addressOf.try_emplace(connection, Key(address));
    if (fresh) ++perAddress[entry->second];
}

void ConnectionShares::Closed(const void* connection) {
    const std::lock_guard lock(mutex);
    const auto found = addressOf.find(connection);
    if (found == addressOf.end()) return;
    // An address is dropped at zero, so the map does not grow with past clients.
    if (auto count = perAddress.find(found->second); count != perAddress.end() && --count->second == 0)
        perAddress.erase(count);
    addressOf.erase(found);
}

}  // namespace content
