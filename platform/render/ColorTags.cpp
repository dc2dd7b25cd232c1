/*
 * Turns label text with colour tags into coloured runs in three passes: the text is cut into
 * tokens, closing tags are paired with opening ones, and a stack of colours is then walked to give
 * each piece its colour. Pairing has to come before colouring, because an opening tag only counts
 * once its closing tag has been found further on. Tokens are views into the caller's text, which
 * must outlive them; the resulting runs own their strings.
 */
#include "platform/render/ColorTags.h"

#include <cstdint>
#include <optional>

namespace eng {
namespace {

constexpr std::string_view kOpenPrefix = "<color=#";
constexpr std::string_view kCloseTag = "</color>";

enum class TokenKind { Text, Open, Close };

struct Token {
    TokenKind kind = TokenKind::Text;
    // The exact source characters, tags included, so that an unmatched tag can be printed as it
    // was written.
    std::string_view raw;
    Color color;
    bool matched = false;
};

Token TextToken(std::string_view raw) { return Token{TokenKind::Text, raw, Color{}, false}; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = LowerAscii(c);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// Needs at least two characters, which ParseHexColor ensures by its length check. "80" gives 8 *
// 16 + 0 = 128.
std::optional<uint8_t> HexByte(std::string_view two) {
    const int hi = HexValue(two[0]);
    const int lo = HexValue(two[1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    return static_cast<uint8_t>(hi * 16 + lo);
}

// "RRGGBB" or "RRGGBBAA".
std::optional<Color> ParseHexColor(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Six digits fill only the first three bytes, so alpha stays at 255, fully opaque.
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 < hex.size(); ++i) {
        const auto byte = HexByte(hex.substr(i * 2, 2));
        if (!byte) return std::nullopt;
        bytes[i] = *byte;
    }
    return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// An opening tag at the start of `text`: the tag token, or nothing if malformed.
std::optional<Token> ReadOpenTag(std::string_view text) {
    if (!StartsWithNoCase(text, kOpenPrefix)) return std::nullopt;
    // The first '>' ends the tag; whatever lies between must be exactly 6 or 8 hex digits, so a
    // space or a stray character makes the tag malformed.
    const size_t close = text.find('>', kOpenPrefix.size());
    if (close == std::string_view::npos) return std::nullopt;
    const auto color = ParseHexColor(text.substr(kOpenPrefix.size(), close - kOpenPrefix.size()));
    if (!color) return std::nullopt;
    return Token{TokenKind::Open, text.substr(0, close + 1), *color, false};
}

std::optional<Token> ReadTag(std::string_view text) {
    if (StartsWithNoCase(text, kCloseTag)) {
        return Token{TokenKind::Close, text.substr(0, kCloseTag.size()), Color{}, false};
    }
    return ReadOpenTag(text);
}

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    size_t textStart = 0;
    size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
        const auto tag = ReadTag(text.substr(pos));
        // Not a tag: step over this '<' but leave textStart alone, so the character becomes part
        // of the surrounding text token.
        if (!tag) {
            ++pos;
            continue;
        }
        if (pos > textStart) tokens.push_back(TextToken(text.substr(textStart, pos - textStart)));
        tokens.push_back(*tag);
        pos += tag->raw.size();
        textStart = pos;
    }
    if (textStart < text.size()) tokens.push_back(TextToken(text.substr(textStart)));
    return tokens;
}

// Pairs each closing tag with the nearest open one; the rest stay unmatched.
void MatchTags(std::vector<Token>& tokens) {
    // Indices of opening tags still waiting for a partner, innermost last. In
    // "<color=#FF0000>a<color=#00FF00>b</color>" the closing tag takes the green one, and the red
    // tag stays unmatched and is shown as text.
    std::vector<size_t> open;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == TokenKind::Open) {
            open.push_back(i);
        } else if (tokens[i].kind == TokenKind::Close && !open.empty()) {
            tokens[open.back()].matched = true;
            tokens[i].matched = true;
            open.pop_back();
        }
    }
}

void Append(std::vector<ColorRun>& runs, std::string_view text, Color color) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().color == color) {
        runs.back().text.append(text);
    } else {
        runs.push_back({std::string(text), color});
    }
}

}  // namespace

std::vector<ColorRun> ParseColorTags(std::string_view text, Color base) {
    auto tokens = Tokenize(text);
    MatchTags(tokens);
    std::vector<ColorRun> runs;
    // The base colour lies at the bottom and is never popped: a matched closing tag comes after
    // its own opening tag, so each pop has had its push.
    std::vector<Color> colors{base};
    for (const auto& token : tokens) {
        // An unmatched tag takes the colour of the span around it, and Append merges it with
        // neighbouring text of that colour.
        if (token.kind == TokenKind::Text || !token.matched) {
            Append(runs, token.raw, colors.back());
        } else if (token.kind == TokenKind::Open) {
            colors.push_back(token.color);
        } else {
            colors.pop_back();
        }
    }
    return runs;
}

std::string StripColorTags(std::string_view text) {
    std::string plain;
    // Only the text of the runs is used, so the base colour passed here has no effect on the
    // result.
    for (const auto& run : ParseColorTags(text, Color{})) plain += run.text;
    return plain;
}

}  // namespace eng
