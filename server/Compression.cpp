/*
 * Compresses a body to gzip in one call and reads an Accept-Encoding header to tell whether the
 * client takes that form. The two functions share no state. AcceptsGzip splits the header at
 * commas and keeps separate verdicts for gzip by name and for the wildcard.
 */
#include "server/Compression.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace content {
namespace {

constexpr int kGzipWindow = 15 + 16;  // zlib's way of asking for a gzip wrapper

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A q-value of "0", "0.", "0.0" ... "0.000" refuses the coding; anything else takes it.
bool IsZeroWeight(std::string_view q) {
    if (q.empty() || q.front() != '0') return false;
    q.remove_prefix(1);
    if (q.empty()) return true;
    if (q.front() != '.') return false;
    q.remove_prefix(1);
    return q.size() <= 3 && std::all_of(q.begin(), q.end(), [](char c) { return c == '0'; });
}

}  // namespace

// An empty result means failure, since even empty input gives a stream with a header and trailer.
std::string Gzip(std::string_view bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound gives the largest possible output size, so a single deflate with Z_FINISH can
    // complete the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

bool AcceptsGzip(const char* accept_encoding) {
    if (!accept_encoding) return false;
    const std::string_view list = accept_encoding;
    std::optional<bool> named, star;
    size_t start = 0;
    // `start` ends at size + 1 after the last item, so an empty header is still read as one empty
    // item, which matches nothing.
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view item = list.substr(start, comma - start);
        start = comma + 1;
        const size_t semicolon = item.find(';');
        const std::string_view coding = Trim(item.substr(0, semicolon));
        bool taken = true;
        if (semicolon != std::string_view::npos) {
            const std::string_view parameter = Trim(item.substr(semicolon + 1));
            if (parameter.size() >= 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=')
                taken = !IsZeroWeight(Trim(parameter.substr(2)));
        }
        // A refusal sticks whatever the order: "gzip;q=0, x-gzip" leaves `named` false.
        if (SameWord(coding, "gzip") || SameWord(coding, "x-gzip")) named = taken && named.value_or(true);
        else if (coding == "*") star = taken;
    }
    // The name outranks the wildcard, so "gzip;q=0, *" is refused; with neither present the answer
    // is no.
    return named ? *named : star.value_or(false);
}

}  // namespace content
