#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace content {

inline constexpr size_t kMaxPackageIdBytes = 128;
inline constexpr size_t kMaxUserIdBytes = 64;
inline constexpr size_t kMaxAdUnitBytes = 128;
inline constexpr size_t kMaxClickUrlBytes = 512;

// A reverse-domain package id as the stores use them ("com.pebblepine.jigsawtrails"):
// 1 to 128 of A-Z a-z 0-9 . _ -, starting with a letter or digit (so never "." or "..").
bool IsPackageId(std::string_view text);
// The game's install id, a GUID: up to 64 of A-Z a-z 0-9 -; may be empty.
bool IsUserId(std::string_view text);
// An ad unit id ("ca-app-pub-123/456"): 1 to 128 of A-Z a-z 0-9 . _ ~ : / -.
bool IsAdUnitId(std::string_view text);

// Where a promotion or house ad leads: a market://, https:// or http:// link of at
// most 512 bytes, without spaces or control characters.
bool IsClickUrl(std::string_view url);

// GET /api/feed.php?pid=P&ver=1&os=android&uid=U&lng=L&sw=W&sh=H, as the game sends it.
// Only pid is required; ver, sw and sh must be decimals, os up to 32 of the package
// id's characters, lng up to 64 printable bytes.
struct PromoQuery {
    std::string pid;
    std::string uid;
};
// GET /api/click.php?pid=P&target=T&uid=U: pid and target required.
struct ClickQuery {
    std::string pid;
    std::string target;
    std::string uid;
};
// GET /ads/interstitial.json?unit=U: unit required.
struct AdQuery {
    std::string unit;
};

// The query as sent, or a message for the user (the answer is then a 400).
std::variant<PromoQuery, std::string> ParsePromoQuery(std::string_view raw_query);
std::variant<ClickQuery, std::string> ParseClickQuery(std::string_view raw_query);
std::variant<AdQuery, std::string> ParseAdQuery(std::string_view raw_query);

}  // namespace content
