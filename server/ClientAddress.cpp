/*
 * Decides which client a request comes from when proxies stand in front of the server. Every
 * address is first brought into one 16-byte form, so IPv4 and IPv6 share a single prefix
 * comparison. AddressSet::Parse builds the list of networks, Contains tests against it, and
 * RealClient uses it to walk the forwarded list.
 */
#include "server/ClientAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "server/Decimal.h"

namespace content {
namespace {

// IPv4 is written as ten zero bytes, two 0xFF bytes and then its four own bytes. The copy supplies
// the ending NUL that inet_pton needs.
std::optional<std::array<unsigned char, 16>> ParseAddress(std::string_view text) {
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
    const std::string copy(text);
    std::array<unsigned char, 16> bytes{};
    in_addr v4{};
    if (::inet_pton(AF_INET, copy.c_str(), &v4) == 1) {
        bytes[10] = bytes[11] = 0xFF;
        std::memcpy(bytes.data() + 12, &v4, 4);
        return bytes;
    }
    if (::inet_pton(AF_INET6, copy.c_str(), bytes.data()) == 1) return bytes;
    return std::nullopt;
}

bool IsMappedV4(const std::array<unsigned char, 16>& bytes) {
    return std::all_of(bytes.begin(), bytes.begin() + 10, [](unsigned char b) { return b == 0; }) &&
           bytes[10] == 0xFF && bytes[11] == 0xFF;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<AddressSet> AddressSet::Parse(const std::vector<std::string>& entries, std::string& error) {
    AddressSet set;
    for (const std::string& entry : entries) {
        const size_t slash = entry.find('/');
        const auto bytes = ParseAddress(std::string_view(entry).substr(0, slash));
        // Without a slash the prefix covers the full address, 32 bits for IPv4 and 128 for IPv6.
        int prefix = bytes && IsMappedV4(*bytes) ? 32 : 128;
        const int most = prefix;
        bool ok = bytes.has_value();
        if (ok && slash != std::string::npos) {
            const auto digits = ParseDecimal(std::string_view(entry).substr(slash + 1), 3);
            ok = digits && *digits <= static_cast<std::uint64_t>(most);
            if (ok) prefix = static_cast<int>(*digits);
        }
        if (!ok) {
            error = "not an address or network: " + entry;
            return std::nullopt;
        }
        set.networks.push_back({*bytes, prefix + (most == 32 ? 96 : 0)});
    }
    return set;
}

bool AddressSet::Contains(std::string_view address) const {
    const auto bytes = ParseAddress(address);
    if (!bytes) return false;
    return std::any_of(networks.begin(), networks.end(), [&bytes](const Network& network) {
        // A prefix of 108 compares 13 whole bytes, then the top 4 bits of the next with mask 0xF0.
        // At 128 there is no next byte, so the return for zero bits has to come before the
        // indexing.
        const int whole = network.prefix / 8, bits = network.prefix % 8;
        if (!std::equal(network.bytes.begin(), network.bytes.begin() + whole, bytes->begin())) return false;
        if (bits == 0) return true;
        const auto mask = static_cast<unsigned char>(0xFF << (8 - bits));
        return (network.bytes[static_cast<size_t>(whole)] & mask) == ((*bytes)[static_cast<size_t>(whole)] & mask);
    });
}

std::vector<std::string> LoopbackNetworks() { return {"127.0.0.0/8", "::1"}; }

bool IsLoopback(std::string_view address) {
    static const AddressSet loopback = [] {
        std::string unused;
        return *AddressSet::Parse(LoopbackNetworks(), unused);
    }();
    return loopback.Contains(address);
}

std::string RealClient(std::string_view peer, const char* forwarded_for, const AddressSet& trusted) {
    if (!forwarded_for || !trusted.Contains(peer)) return std::string(peer);
    std::string_view list = forwarded_for;
    std::string client(peer);
    // With a trusted peer and the list "A, B, Q", Q trusted and B not, the walk passes Q and stops
    // at B; A is only what B reported. If every entry is trusted, the leftmost one is returned.
    while (!list.empty()) {
        const size_t comma = list.rfind(',');
        const std::string_view entry = Trim(comma == std::string_view::npos ? list : list.substr(comma + 1));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(0, comma);
        if (!ParseAddress(entry)) break;
        client = std::string(entry);
        if (!trusted.Contains(entry)) break;
    }
    return client;
}

}  // namespace content
