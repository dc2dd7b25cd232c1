/*
 * Builds complete answers as values; nothing here writes to a connection. The refusals and the 503
 * all go through ErrorReply, so they share one JSON shape. A file's answer takes its tag and date
 * from the ServedFile, and AddGzip picks the gzipped tag from the validators already in the reply,
 * so it must run after they are set.
 */
#include "server/Reply.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "server/Validators.h"

namespace content {

Reply ErrorReply(int status, std::string_view message) {
    // The replace handler swaps invalid UTF-8 in the message for U+FFFD, where dump's default
    // would throw.
    return {
        status,
        "application/json",
        nlohmann::json{{"error", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
            "\n",
        {}};
}

Reply UnavailableReply(std::string_view message, int retry_after_s) {
    Reply reply = ErrorReply(503, message);
    reply.cache_control = "no-store";
    reply.headers.emplace_back("Retry-After", std::to_string(retry_after_s));
    return reply;
}

Reply RefusalReply(Refusal refusal) {
    switch (refusal) {
        case Refusal::Malformed:
            return ErrorReply(400, "bad request path");
        case Refusal::TooLong:
            return ErrorReply(414, "request path or query too long");
        case Refusal::NotFound:
            break;
    }
    return ErrorReply(404, "not found");
}

void AddGzip(Reply& reply, std::shared_ptr<const std::string> gzipped) {
    // Set before the early return, so caches key the plain answer by Accept-Encoding too.
    reply.vary = true;
    if (!gzipped || gzipped->empty()) return;
    // Tagged as nginx tags the export's .gz beside the file: the same time, its own size.
    if (reply.last_modified) reply.gzip_etag = FileTag(*reply.last_modified, gzipped->size());
    else if (!reply.etag.empty()) reply.gzip_etag = BodyTag(*gzipped);
    reply.gzip = std::move(gzipped);
}

Reply FileReply(ServedFile file, std::string_view content_type, std::string_view cache_control) {
    Reply reply{200, std::string(content_type), {}, std::string(cache_control)};
    reply.etag = FileTag(file.Modified(), file.Size());
    reply.last_modified = file.Modified();
    reply.file = std::move(file);
    return reply;
}

}  // namespace content
