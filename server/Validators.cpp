/*
 * Makes the tags and dates that let a client reuse or resume what it has, and judges the
 * conditional and range headers it sends back. IsNotModified decides whether a 304 will do;
 * AnswerRange decides which bytes to send, after If-Range has confirmed that the client's part
 * belongs to this representation. Header values that cannot be read count as absent or not
 * matching, rather than as errors.
 */
#include "server/Validators.h"

#include <fmt/format.h>

#include <chrono>
#include <cstring>
#include <limits>

#include "server/Decimal.h"

#include "common/Fnv1a.h"

namespace content {
namespace {

constexpr std::string_view kWhitespace = " \t";

std::string_view Trim(std::string_view text) {
    const size_t start = text.find_first_not_of(kWhitespace);
    if (start == std::string_view::npos) return {};
    const size_t end = text.find_last_not_of(kWhitespace);
    return text.substr(start, end - start + 1);
}

// A tag without its weak prefix, for the weak comparison If-None-Match uses.
std::string_view Opaque(std::string_view tag) { return tag.starts_with("W/") ? tag.substr(2) : tag; }

bool TagListMatches(std::string_view list, std::string_view etag) {
    // An answer without a tag matches nothing, not even "*".
    if (etag.empty()) return false;
    if (Trim(list) == "*") return true;
    size_t start = 0;
    // Ends because `start` goes one past the end after the last item. For the list "a", W/"b" and
    // the tag "b", the second item matches once its weak prefix is off.
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        if (Opaque(Trim(list.substr(start, comma - start))) == Opaque(etag)) return true;
        start = comma + 1;
    }
    return false;
}


// If-Range holds when it names this very representation: the same strong tag, or
// exactly the modification date.
bool IfRangeHolds(std::string_view if_range, std::string_view etag, std::optional<std::time_t> modified) {
    if_range = Trim(if_range);
    // A weak tag begins with W, not a quote, so it falls through to the date, fails to parse and
    // does not hold.
    if (if_range.starts_with('"')) return !etag.empty() && if_range == etag;
    const auto date = ParseHttpDate(if_range);
    return date && modified && *date == *modified;
}

}  // namespace

std::string BodyTag(std::string_view body) {
    return fmt::format("\"{:016x}\"", common::fnv1a::Hash(body));
}

std::string FileTag(std::time_t modified, std::uint64_t size) {
    // For example, time 16 and size 255 give "10-ff", quotes included.
    return fmt::format("\"{:x}-{:x}\"", static_cast<std::uint64_t>(modified), size);
}

std::time_t ToTimeT(std::filesystem::file_time_type stamp) {
    // Drops fractions of a second, as ServedFile's time does, so both lead to the same tag.
    const auto system = std::chrono::file_clock::to_sys(stamp);
    return std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(system));
}

std::string HttpDate(std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return std::string(text, length);
}

std::optional<std::time_t> ParseHttpDate(std::string_view text) {
    text = Trim(text);
    // strptime is lenient about spaces and digits, so the length is fixed first. The copy below
    // gives it the ending NUL a string_view may lack.
    if (text.size() != 29) return std::nullopt;  // "Sun, 06 Nov 1994 08:49:37 GMT"
    const std::string copy(text);
    std::tm utc{};
    const char* end = strptime(copy.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
    if (end == nullptr || *end != '\0') return std::nullopt;
    return timegm(&utc);
}

bool IsNotModified(const char* if_none_match, const char* if_modified_since, std::string_view etag,
                   std::optional<std::time_t> last_modified) {
    // If-None-Match, when sent, decides alone, even if the date would have matched.
    if (if_none_match) return TagListMatches(if_none_match, etag);
    if (!if_modified_since || !last_modified) return false;
    const auto since = ParseHttpDate(if_modified_since);
    return since && *last_modified <= *since;
}

RangeAnswer AnswerRange(const char* range, const char* if_range, std::uint64_t size, std::string_view etag,
                        std::optional<std::time_t> last_modified) {
    if (!range) return {};
    if (if_range && !IfRangeHolds(if_range, etag, last_modified)) return {};
    std::string_view ranges = Trim(range);
    if (!ranges.starts_with("bytes=")) return {};
    ranges = Trim(ranges.substr(6));
    // Several ranges in one request are not split up; the answer stays at its default.
    if (ranges.find(',') != std::string_view::npos) return {};
    const size_t dash = ranges.find('-');
    if (dash == std::string_view::npos) return {};
    const std::string_view from = Trim(ranges.substr(0, dash)), to = Trim(ranges.substr(dash + 1));
    if (from.empty()) {  // "-N": the last N bytes
        const auto suffix = ParseDecimal(to);
        if (!suffix) return {};
        // An empty body is caught here, before `size - 1` could wrap around.
        if (*suffix == 0 || size == 0) return {RangeAnswer::Unsatisfiable};
        // With size 1000, "-200" gives bytes 800 to 999, and "-5000" is cut to 0 to 999.
        return {RangeAnswer::Partial, size - std::min(*suffix, size), size - 1};
    }
    const auto first = ParseDecimal(from);
    // An open end becomes the largest number and is cut to the body below: with size 1000, both
    // "900-" and "900-5000" give 900 to 999.
    const auto last = to.empty() ? std::optional<std::uint64_t>(std::numeric_limits<std::uint64_t>::max())
                                 : ParseDecimal(to);
    if (!first || !last || *last < *first) return {};
    // Also takes every request on an empty body, so the `size - 1` below cannot wrap.
    if (*first >= size) return {RangeAnswer::Unsatisfiable};
    return {RangeAnswer::Partial, *first, std::min(*last, size - 1)};
}

}  // namespace content
