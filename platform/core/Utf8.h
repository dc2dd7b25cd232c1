#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// Byte length of the first `codepoints` UTF-8 characters of `text`.
size_t Utf8Prefix(std::string_view text, size_t codepoints);
// How many UTF-8 characters `text` holds (continuation bytes are not counted).
size_t Utf8Length(std::string_view text);
// `text` if it has at most `maxChars` characters; otherwise cut at the last word boundary
// that leaves room for an ellipsis (between characters when one word fills it all),
// trailing spaces dropped, "…" appended. The result never exceeds `maxChars` characters.
std::string ShortenAtWord(std::string_view text, size_t maxChars);

}  // namespace eng
