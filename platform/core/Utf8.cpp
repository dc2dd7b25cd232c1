/*
 * Counts and cuts UTF-8 text by character, telling continuation bytes from the rest without
 * validating the input.
 */
#include "platform/core/Utf8.h"

#include <algorithm>

namespace eng {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026, one character

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool IsBreak(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// Steps over one byte and then its continuation bytes, so the cut never splits a character; a text
// with fewer characters gives its full size.
size_t Utf8Prefix(std::string_view text, size_t codepoints) {
    size_t i = 0;
    for (size_t n = 0; n < codepoints && i < text.size(); ++n) {
        ++i;
        while (i < text.size() && IsContinuation(text[i])) ++i;
    }
    return i;
}

size_t Utf8Length(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

std::string ShortenAtWord(std::string_view text, size_t maxChars) {
    if (Utf8Length(text) <= maxChars) return std::string(text);
    if (maxChars == 0) return {};
    // One character is kept back for the ellipsis. "hello big world" with 10 keeps "hello big", a
    // space follows, and the result is "hello big…"; with 9 it keeps "hello bi" and falls back to
    // "hello…".
    std::string_view kept = text.substr(0, Utf8Prefix(text, maxChars - 1));
    // A break right after the cut means the last word is whole.
    const bool wordEnds = kept.size() < text.size() && IsBreak(text[kept.size()]);
    if (!wordEnds) {
        const size_t lastBreak = kept.find_last_of(" \t\n\r");
        if (lastBreak != std::string_view::npos) kept = kept.substr(0, lastBreak);
    }
    while (!kept.empty() && IsBreak(kept.back())) kept.remove_suffix(1);
    return std::string(kept) + std::string(kEllipsis);
}

}  // namespace eng
