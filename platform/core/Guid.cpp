#include "platform/core/Guid.h"

#ifdef __EMSCRIPTEN__
#include <unistd.h>
#else
#include <sys/random.h>
#endif

#include <array>
#include <cstdint>
#include <random>

#include "platform/core/Log.h"

namespace eng {
namespace {

using GuidBytes = std::array<uint8_t, 16>;

GuidBytes RandomBytes() {
    GuidBytes bytes{};
#ifdef __EMSCRIPTEN__
    // The browser's generator (crypto.getRandomValues).
    if (getentropy(bytes.data(), bytes.size()) == 0) return bytes;
#else
    // The kernel's generator; 16 bytes come whole once it is seeded, which it is after boot.
    if (getrandom(bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size())) return bytes;
#endif
    // Without it the identifier still has to differ between installs.
    LogError("Guid: the kernel gave no random bytes; using the system's random device");
    std::random_device device;
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(device());
    return bytes;
}

}  // namespace

std::string NewGuid() {
    GuidBytes bytes = RandomBytes();
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0f];
    }
    return text;
}

}  // namespace eng
