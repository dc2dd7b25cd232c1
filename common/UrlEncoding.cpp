/*
 * Percent-encodes text byte by byte and decodes it again; multi-byte characters simply become
 * several escapes. PercentDecode leaves the reading of each escape to EscapeAt, so both accept the
 * same forms, with hex digits in either case.
 */
#include "common/UrlEncoding.h"

namespace common {
namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned, because a negative char would give a negative index into kHex. The byte 0xE9
        // becomes "%E9": 14 from the high half, 9 from the low.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::optional<unsigned char> EscapeAt(std::string_view text) {
    if (text.size() < 3 || text[0] != '%') return std::nullopt;
    const int high = HexValue(text[1]);
    const int low = HexValue(text[2]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<unsigned char>(high * 16 + low);
}

std::optional<std::string> PercentDecode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            const auto byte = EscapeAt(text.substr(i));
            // One broken escape, such as "%4" at the end or "%zz", fails the whole text; nothing
            // partly decoded is returned.
            if (!byte) return std::nullopt;
            out += static_cast<char>(*byte);
            // Skips the two digits; the loop's own step passes the '%'. Decoded bytes are not
            // looked at again.
            i += 2;
        } else if (plus_is_space && text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace common
