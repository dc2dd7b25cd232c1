#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace common {

// Every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) as %XX, so any file
// name fits in one URL path segment.
std::string PercentEncode(std::string_view text);
// The value of one %XX escape at the start of `text` ("%2e" gives '.'); nullopt
// when `text` does not start with a complete escape.
std::optional<unsigned char> EscapeAt(std::string_view text);
// Decodes the %XX escapes once (so "%252e" gives "%2e"). In a query string
// `plus_is_space` turns '+' into ' '. nullopt for a broken escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plus_is_space);

}  // namespace common
