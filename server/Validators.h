#pragma once
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace content {

// Conditional and range requests on the answers the site gives: pure functions
// of the request's header values and the answer's validators.

// A strong entity tag for a body held in memory: its 64-bit FNV-1a hash, quoted.
std::string BodyTag(std::string_view body);
// The entity tag of a file as nginx makes it ("<mtime in hex>-<size in hex>"), so
// the server and the exported copy behind nginx tag the same file alike.
std::string FileTag(std::time_t modified, std::uint64_t size);
std::time_t ToTimeT(std::filesystem::file_time_type stamp);

// "Sun, 06 Nov 1994 08:49:37 GMT".
std::string HttpDate(std::time_t when);
// An IMF-fixdate as above; nullopt for anything else.
std::optional<std::time_t> ParseHttpDate(std::string_view text);

// What If-None-Match / If-Modified-Since (null: header absent) say of an answer
// with these validators: true when the client's copy is current, for a 304.
// If-None-Match wins when both are present; If-Modified-Since alone compares dates.
bool IsNotModified(const char* if_none_match, const char* if_modified_since, std::string_view etag,
                   std::optional<std::time_t> last_modified);

// The answer to a Range header over a body of `size` bytes.
struct RangeAnswer {
    enum Kind {
        Full,           // no range, one the server ignores (badly formed, several), or a stale If-Range
        Partial,        // 206 with bytes first..last (inclusive)
        Unsatisfiable,  // 416 with "Content-Range: bytes */<size>"
    } kind = Full;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};
// `range` and `if_range` null when absent. Several ranges are answered with the
// whole body, as RFC 9110 lets a server do.
RangeAnswer AnswerRange(const char* range, const char* if_range, std::uint64_t size, std::string_view etag,
                        std::optional<std::time_t> last_modified);

}  // namespace content
