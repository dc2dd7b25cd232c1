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
