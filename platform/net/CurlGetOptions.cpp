/*
 * Turns the request rules and the caller's limits into setopt calls on one easy handle.
 * ConfigureCurlGet runs the output, safety and limit groups and then the request's own options,
 * and reports the first code that failed. Once the transfer runs, curl calls OnBody and OnHeader,
 * which pass the bytes on to the ResponseSink given as user data.
 */
#include "platform/net/CurlGetOptions.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "platform/net/CurlLibrary.h"
#include "platform/net/ResponseSink.h"

namespace eng {

namespace {

constexpr long MAX_REDIRECTS = 5;
constexpr const char* ALLOWED_PROTOCOLS = "http,https";
constexpr const char* USER_AGENT = "jigsaw";

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    const size_t bytes = size * count;
    // Anything but `bytes` makes curl stop with a write error.
    return static_cast<ResponseSink*>(user)->OnBodyBytes(data, bytes) ? bytes : 0;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    const size_t bytes = size * count;
    static_cast<ResponseSink*>(user)->OnHeaderLine(std::string_view(data, bytes));
    return bytes;
}

// curl_off_t is signed, so a huge size_t cap is clamped to its maximum; a plain cast could turn it
// negative.
curl_off_t AsFileSize(size_t bytes) {
    constexpr auto most = static_cast<size_t>(std::numeric_limits<curl_off_t>::max());
    return static_cast<curl_off_t>(std::min(bytes, most));
}

// The first failing code of a run of setopt calls, or CURLE_OK.
CURLcode FirstFailure(std::initializer_list<CURLcode> codes) {
    // The list's calls have all run, left to right, before this loop starts: a failure does not
    // skip the later options, it only decides which code is returned.
    for (CURLcode code : codes)
        if (code != CURLE_OK) return code;
    return CURLE_OK;
}

// NOSIGNAL keeps curl's time-outs from using signals, which are unsafe with several threads.
// VERIFYHOST 2 demands that the certificate matches the host name. The numbers carry an L because
// setopt is variadic and reads a long.
CURLcode SetSafety(const CurlApi& curl, CURL* easy) {
    return FirstFailure({
        curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L),
        curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, ALLOWED_PROTOCOLS),
        curl.easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, ALLOWED_PROTOCOLS),
        curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L),
        curl.easySetopt(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS),
        curl.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L),
        curl.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L),
    });
}

CURLcode SetLimits(const CurlApi& curl, CURL* easy, const WebClient::Limits& limits) {
    return FirstFailure({
        curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs),
        curl.easySetopt(easy, CURLOPT_TIMEOUT_MS, limits.transferTimeoutMs),
        curl.easySetopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSec),
        curl.easySetopt(easy, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds),
        // Refuses an announced Content-Length over the cap before any body arrives.
        curl.easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, AsFileSize(limits.maxBodyBytes)),
        limits.caFile.empty() ? CURLE_OK : curl.easySetopt(easy, CURLOPT_CAINFO, limits.caFile.c_str()),
    });
}

// curl stores these pointers and copies nothing behind them, so the sink and the error buffer must
// stay in place until the handle is cleaned up. String options such as the URL are copied.
CURLcode SetOutput(const CurlApi& curl, CURL* easy, ResponseSink* sink, char* errorBuffer) {
    return FirstFailure({
        curl.easySetopt(easy, CURLOPT_ERRORBUFFER, errorBuffer),
        curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, &OnBody),
        curl.easySetopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(sink)),
        curl.easySetopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader),
        curl.easySetopt(easy, CURLOPT_HEADERDATA, static_cast<void*>(sink)),
    });
}

}  // namespace

int ConfigureCurlGet(const CurlApi& curl, void* easy, const std::string& url, const WebClient::Limits& limits, ResponseSink* sink,
                     char* errorBuffer) {
    // The sink gets the same cap because an answer may announce no length; it counts the bytes
    // that really arrive. With a cap of 0 curl's own check is off, but the sink still refuses a
    // non-empty body.
    sink->maxBodyBytes = limits.maxBodyBytes;
    return FirstFailure({
        SetOutput(curl, easy, sink, errorBuffer),
        SetSafety(curl, easy),
        SetLimits(curl, easy, limits),
        curl.easySetopt(easy, CURLOPT_HTTPGET, 1L),
        curl.easySetopt(easy, CURLOPT_USERAGENT, USER_AGENT),
        curl.easySetopt(easy, CURLOPT_URL, url.c_str()),
    });
}

}  // namespace eng
