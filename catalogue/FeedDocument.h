#pragma once
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "config/PictureCredit.h"

// Reads a category feed: a JSON object with an optional "version" whose text is
// a 32-bit signed decimal integer and optional "items", an array of objects
// whose "image" members are the picture URLs, in display order. An item may
// name its picture's "credit": {"author": "...", "license": "..."}; one that is
// missing, not of that form or too long is left out without failing the feed.
struct FeedError {
    std::string message;
};
// A category shows at most this many pictures; the rest of a longer feed is left out (and logged).
inline constexpr size_t MAX_FEED_ITEMS = 120;

struct FeedItems {
    std::vector<std::string> urls;  // the first MAX_FEED_ITEMS
    // By picture URL, for those items (the only ones shown).
    std::map<std::string, PictureCredit> credits;
    size_t count = 0;  // the items with a picture, the ones left out too
    // Items SortOutUnusable took out of `urls`, by why: "not http or https", ...
    std::map<std::string, size_t> unusable;
    size_t Unusable() const;
    // Every picture of it can be asked for: only such a feed replaces a cached one.
    bool WholeValid() const { return unusable.empty(); }
};
using FeedReading = std::variant<FeedItems, FeedError>;
FeedReading ReadFeed(const std::string& text);
// The same, the URLs only.
std::variant<std::vector<std::string>, FeedError> ParseFeed(const std::string& text);
// Says in the log how many of the feed's pictures were left out, if any: one line for
// those past MAX_FEED_ITEMS, one for each kind of unusable address, with its count.
void LogLeftOut(const FeedItems& feed);

// A picture address longer than this is not one of ours.
inline constexpr size_t MAX_PICTURE_URL_LENGTH = 2048;
// Why a picture address cannot be asked for; nullptr when it can.
const char* UnusableAddress(const std::string& url);
// Takes the items whose address cannot be asked for out of `urls` (and their credits),
// counting them by kind in `unusable`.
void SortOutUnusable(FeedItems& feed);

// The text parses as a 32-bit signed decimal integer (optional sign, digits,
// surrounding white space allowed).
bool IsInt32Text(const std::string& text);
