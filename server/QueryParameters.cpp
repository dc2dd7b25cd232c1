/*
 * Turns a raw query string into a map holding just the parameters its rules name, or into one
 * error message. DecodePairs splits and decodes the text, then CheckQuery applies the rules to the
 * decoded values. The first problem met ends the work, so at most one is reported.
 */
#include "server/QueryParameters.h"

#include <algorithm>

#include "server/UrlEncoding.h"

namespace content {
namespace {

const ParameterRule* RuleFor(std::span<const ParameterRule> rules, std::string_view name) {
    const auto found =
        std::find_if(rules.begin(), rules.end(), [name](const ParameterRule& r) { return r.name == name; });
    // Points into the caller's rules, so it is valid only as long as they are.
    return found == rules.end() ? nullptr : &*found;
}

// Every pair of the query, decoded; a message for a broken escape or a repeat of a ruled name.
std::variant<QueryParameters, std::string> DecodePairs(std::string_view raw_query,
                                                       std::span<const ParameterRule> rules) {
    QueryParameters found;
    size_t start = 0;
    while (start < raw_query.size()) {
        const size_t end = std::min(raw_query.find('&', start), raw_query.size());
        const std::string_view pair = raw_query.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        const size_t equals = pair.find('=');
        // Splitting comes before decoding, so a=b%26c gives a the value b&c. Without an = sign,
        // the whole pair is the name and the value is empty.
        const auto name = PercentDecode(pair.substr(0, equals), true);
        const auto value = PercentDecode(
            equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1), true);
        // Tested before the rule lookup, so a broken escape fails the query even in a parameter no
        // rule names.
        if (!name || !value) return std::string("the query has a broken %-escape");
        if (!RuleFor(rules, *name)) continue;
        if (!found.emplace(*name, *value).second) return *name + " is given more than once";
    }
    return found;
}

}  // namespace

std::variant<QueryParameters, std::string> CheckQuery(std::string_view raw_query,
                                                      std::span<const ParameterRule> rules) {
    auto decoded = DecodePairs(raw_query, rules);
    auto* parameters = std::get_if<QueryParameters>(&decoded);
    if (!parameters) return decoded;
    for (const ParameterRule& rule : rules) {
        const auto value = parameters->find(rule.name);
        if (value == parameters->end()) {
            if (rule.required) return std::string(rule.name) + " is missing";
            continue;
        }
        // Optional parameters are checked too once present, including with an empty value.
        if (!rule.valid(value->second))
            return std::string(rule.name) + " must be " + std::string(rule.expected);
    }
    return decoded;
}

}  // namespace content
