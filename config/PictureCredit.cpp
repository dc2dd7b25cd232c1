/*
 * Cleans single credit fields and composes the line shown for a picture, shortening the author and
 * respelling the licence.
 */
#include "config/PictureCredit.h"

#include <algorithm>
#include <string_view>

#include "platform/core/Utf8.h"

std::optional<std::string> CreditField(const std::string& text) {
    if (text.empty() || text.size() > MAX_CREDIT_FIELD_BYTES) return std::nullopt;
    std::string field = text.substr(0, eng::Utf8Prefix(text, MAX_CREDIT_CHARS));
    // Each control byte is replaced one for one, so the length stays; the bytes of multi-byte
    // UTF-8 characters are 0x80 or above and are left alone.
    std::replace_if(field.begin(), field.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F;
    }, ' ');
    // A field of nothing but spaces, including control characters just turned into spaces, counts
    // as none.
    if (field.find_first_not_of(' ') == std::string::npos) return std::nullopt;
    return field;
}

namespace {

// "CC-BY-SA-4.0" -> "CC BY-SA 4.0", "CC0-1.0" -> "CC0 1.0"; other licences as they are.
std::string LicenseText(const std::string& license) {
    const auto isVersion = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos;
    };
    std::string_view rest = license;
    if (rest.starts_with("CC0-") && isVersion(rest.substr(4))) return "CC0 " + std::string(rest.substr(4));
    if (!rest.starts_with("CC-")) return license;
    rest.remove_prefix(3);
    // The last dash splits off the version: "BY-SA-4.0" gives "BY-SA" and "4.0", while "BY-SA"
    // fails the version test on "SA" and the licence is returned unchanged.
    const size_t dash = rest.find_last_of('-');
    if (dash == std::string_view::npos || dash == 0 || !isVersion(rest.substr(dash + 1))) return license;
    return "CC " + std::string(rest.substr(0, dash)) + " " + std::string(rest.substr(dash + 1));
}

}  // namespace

std::string CreditLine(const PictureCredit& credit) {
    // A long list of authors gives way, so the licence still shows on the label's two lines.
    return "Picture: " + eng::ShortenAtWord(credit.author, MAX_SHOWN_AUTHOR_CHARS) + " \u00b7 " +
           LicenseText(credit.license);
}
