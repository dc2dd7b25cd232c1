#pragma once
#include <string>
#include <variant>
#include <vector>

// Reads a category feed: a JSON object with an optional "version" whose text is
// a 32-bit signed decimal integer and optional "items", an array of objects
// whose "image" members are the picture URLs, in display order.
struct FeedError {
    std::string message;
};
std::variant<std::vector<std::string>, FeedError> ParseFeed(const std::string& text);

// The text parses as a 32-bit signed decimal integer (optional sign, digits,
// surrounding white space allowed).
bool IsInt32Text(const std::string& text);

// A category shows at most this many pictures; the rest of a longer feed is left out (and logged).
inline constexpr size_t MAX_FEED_ITEMS = 120;
// The first MAX_FEED_ITEMS addresses; says in the log how many were left out.
std::vector<std::string> CapFeed(std::vector<std::string> urls);
