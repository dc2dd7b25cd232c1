#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace content {

// Category numbers have at most this many digits (any int holds them).
inline constexpr std::size_t kMaxCategoryDigits = 9;

// The `cat` value of a feed query as sent (percent-encoded), read by CheckQuery.
// nullopt when the query is broken, the parameter is missing or repeated, or it is
// not a decimal of up to nine digits; whether the number is a known category is
// left to the caller.
std::optional<int> ParseCategoryQuery(std::string_view raw_query);

}  // namespace content
