#pragma once
#include <optional>
#include <string_view>

namespace content {

// A decimal integer of one to nine digits and nothing else ("7", "007"); nullopt
// for anything else: empty, signs, spaces, "1x", or too many digits to be a category.
std::optional<int> ParseDecimal(std::string_view text);
// The `cat` value of a feed query as sent (percent-encoded). nullopt when the
// parameter is missing, repeated, or not a decimal of ParseDecimal's kind;
// whether the number is a known category is left to the caller.
std::optional<int> ParseCategoryQuery(std::string_view raw_query);

}  // namespace content
