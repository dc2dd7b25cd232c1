#pragma once
#include <string>

#include "platform/net/WebClient.h"

namespace eng {

struct CurlApi;
struct ResponseSink;

// Sets up a fresh curl easy handle (made through `curl`) for a GET of `url` under the game's rules:
// http/https only (also on redirects, at most 5), TLS verified, time-outs, a
// low-speed limit and a body cap from `limits`, no signals. The body and header
// lines go to `sink`; curl writes failure texts into `errorBuffer`
// (CURL_ERROR_SIZE bytes). Returns curl's code: 0 when every option took.
int ConfigureCurlGet(const CurlApi& curl, void* easy, const std::string& url, const WebClient::Limits& limits, ResponseSink* sink,
                     char* errorBuffer);

}  // namespace eng
