#include "platform/net/UrlEscape.h"

#include <curl/curl.h>

#include <algorithm>
#include <new>

#include "platform/net/CurlGlobal.h"

namespace eng {

namespace {

// curl takes an int length; each byte escapes on its own, so pieces join exactly.
constexpr size_t PIECE_BYTES = 1 << 20;

void AppendEscaped(std::string& out, std::string_view piece) {
    char* escaped = curl_easy_escape(nullptr, piece.data(), static_cast<int>(piece.size()));
    if (!escaped) throw std::bad_alloc();
    out += escaped;
    curl_free(escaped);
}

}  // namespace

std::string UrlEscape(std::string_view text) {
    EnsureCurlGlobalInit();
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); at += PIECE_BYTES)
        AppendEscaped(out, text.substr(at, std::min(PIECE_BYTES, text.size() - at)));
    return out;
}

}  // namespace eng
