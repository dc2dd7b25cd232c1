#pragma once
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/PathMapping.h"
#include "server/ServedFile.h"

namespace content {

// The methods the site answers; the server refuses every other one.
enum class Method { Get, Head };

// One HTTP answer, before it goes on the wire.
struct Reply {
    int status = 200;
    std::string content_type;
    std::string body;
    std::string cache_control;  // empty: no Cache-Control header
    ServedFile file = {};       // when open, the body is this file instead of `body`
    std::string etag = {};      // quoted, as it goes in the header; empty: none
    std::optional<std::time_t> last_modified = {};
    std::vector<std::pair<std::string, std::string>> headers = {};  // any others, as they go out
    // A body kept in a cache, sent without a copy; when set it stands for `body`.
    std::shared_ptr<const std::string> shared_body = {};
    // The same representation gzipped, for clients that take gzip, with its own tag.
    std::shared_ptr<const std::string> gzip = {};
    std::string gzip_etag = {};
    bool vary = false;  // "Vary: Accept-Encoding": a cache must key it by that header
};

// A 4xx answer with a one-line JSON body: {"error": "<message>"}.
Reply ErrorReply(int status, std::string_view message);
// A 503 that asks the client to try again after `retry_after_s` seconds.
Reply UnavailableReply(std::string_view message, int retry_after_s);
// Why a path names no file, as its answer: 400, 414 or 404.
Reply RefusalReply(Refusal refusal);
// `body` with its gzipped variant, the answer varying by Accept-Encoding.
void AddGzip(Reply& reply, std::shared_ptr<const std::string> gzipped);
// A 200 whose body is `file`, with its validators.
Reply FileReply(ServedFile file, std::string_view content_type, std::string_view cache_control);

}  // namespace content
