#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// Addresses and networks ("127.0.0.0/8", "::1", "10.1.2.3"), IPv4 and IPv6.
class AddressSet {
  public:
    // nullopt, with the entry at fault in `error`, when one is no address or network.
    static std::optional<AddressSet> Parse(const std::vector<std::string>& entries, std::string& error);
    bool Contains(std::string_view address) const;
    bool Empty() const { return networks.empty(); }

  private:
    struct Network {
        std::array<unsigned char, 16> bytes;  // IPv4 as IPv4-mapped IPv6
        int prefix;
    };
    std::vector<Network> networks;
};

// The proxies a server on loopback sits behind by default: the nginx front on the same machine.
std::vector<std::string> LoopbackNetworks();
bool IsLoopback(std::string_view address);

// The client a request is from: the peer itself, unless the peer is a trusted proxy,
// then the last address of X-Forwarded-For (`forwarded_for`, all its values joined
// by commas; null when absent) that is no trusted proxy, walking back from the end
// the way each proxy appended them. A malformed entry stops the walk there.
std::string RealClient(std::string_view peer, const char* forwarded_for, const AddressSet& trusted);

}  // namespace content
