/*
 * Checks a raw feed query against a single rule, then turns the one accepted value into an int.
 */
#include "server/CategoryQuery.h"

#include <array>

#include "common/wire/Feed.h"
#include "server/Decimal.h"
#include "server/QueryParameters.h"

namespace content {
namespace {

bool IsCategoryNumber(std::string_view text) { return ParseDecimal(text, kMaxCategoryDigits).has_value(); }

}  // namespace

std::optional<int> ParseCategoryQuery(std::string_view raw_query) {
    static constexpr std::array<ParameterRule, 1> kRules{{
        {wire::feed::kCategoryParameter, true, IsCategoryNumber, "one decimal category number"},
    }};
    const auto checked = CheckQuery(raw_query, kRules);
    const auto* parameters = std::get_if<QueryParameters>(&checked);
    if (!parameters) return std::nullopt;
    // The rule has already run this same ParseDecimal with the same limit, so a value is there to
    // dereference.
    return static_cast<int>(*ParseDecimal(parameters->at(wire::feed::kCategoryParameter), kMaxCategoryDigits));
}

}  // namespace content
