#pragma once
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace content {

// A query's parameters, decoded: name to value.
using QueryParameters = std::map<std::string, std::string, std::less<>>;

// What one parameter of a query must look like.
struct ParameterRule {
    std::string_view name;
    bool required;
    bool (*valid)(std::string_view value);  // on the decoded value
    std::string_view expected;              // for the error: "<name> must be <expected>"
};

// The query as sent (percent-encoded, '+' for space) checked against `rules`:
// the decoded values of the parameters the rules name, or a message for the user
// when one is missing, repeated, badly escaped or fails its rule. Parameters no
// rule names are ignored.
std::variant<QueryParameters, std::string> CheckQuery(std::string_view raw_query,
                                                      std::span<const ParameterRule> rules);

}  // namespace content
