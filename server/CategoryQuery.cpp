/*
 * Finds the single `cat` parameter in a raw query and turns it into a number. The query is split
 * at & and = before decoding, so an encoded separator stays inside its key or value.
 */
#include "server/CategoryQuery.h"

#include <algorithm>
#include <string>

#include "server/UrlEncoding.h"

namespace content {
namespace {

constexpr size_t kMaxDigits = 9;  // fits an int whatever the digits

struct Parameter {
    std::string_view key;
    std::string_view value;
};

Parameter SplitParameter(std::string_view pair) {
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return {pair, {}};
    return {pair.substr(0, equals), pair.substr(equals + 1)};
}

}  // namespace

std::optional<int> ParseDecimal(std::string_view text) {
    if (text.empty() || text.size() > kMaxDigits) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<int> ParseCategoryQuery(std::string_view raw_query) {
    std::optional<std::string> found;
    size_t start = 0;
    while (start <= raw_query.size()) {
        // After the last & the search gives npos, which min turns into the size; `start` then
        // passes the size and ends the loop. "a=1&cat=4" is cut into 0 to 3 and 4 to 9.
        const size_t end = std::min(raw_query.find('&', start), raw_query.size());
        const Parameter parameter = SplitParameter(raw_query.substr(start, end - start));
        start = end + 1;
        // Keys are compared decoded, so c%61t counts as cat too.
        if (PercentDecode(parameter.key, true) != "cat") continue;
        if (found) return std::nullopt;  // two answers to one question
        found = PercentDecode(parameter.value, true);
        if (!found) return std::nullopt;
    }
    if (!found) return std::nullopt;
    return ParseDecimal(*found);
}

}  // namespace content
