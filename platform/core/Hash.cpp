#include "platform/core/Hash.h"

// libmd, the BSD message digests: a small library that SDL's own dependencies load anyway, so the
// program starts without mapping and relocating all of libcrypto for one hash.
#include <md5.h>

#include <array>
#include <cstdint>

namespace eng {

std::string Md5Hex(std::string_view text) {
    std::array<uint8_t, MD5_DIGEST_LENGTH> digest{};
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    MD5Final(digest.data(), &context);
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(digest.size() * 2);
    for (const uint8_t byte : digest) {
        out.push_back(HEX[byte >> 4]);
        out.push_back(HEX[byte & 0xF]);
    }
    return out;
}

}  // namespace eng
