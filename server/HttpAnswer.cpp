/*
 * Turns a finished Reply into a libmicrohttpd response and queues it, returning the status and
 * body size for the log. QueueReply first settles which representation goes out, gzip or plain,
 * then tests the request's validators against it, and only then picks the body's source: file,
 * shared text or the reply's own string. The three From helpers differ in who owns the bytes until
 * they are sent. Their responses pass through Queue, which gives up the local reference; a
 * response that could not be made or queued counts as status 500 with 0 bytes.
 */
#include "server/HttpAnswer.h"

#include <fmt/format.h>
#include <microhttpd.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "server/Compression.h"
#include "server/Validators.h"

namespace content {
namespace {

const char* RequestHeader(MHD_Connection* connection, const char* name) {
    return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
}

// The copy is needed because the body belongs to a temporary or a local Reply, which may be gone
// before the library has sent it.
MHD_Response* FromBuffer(const std::string& body) {
    return MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                           MHD_RESPMEM_MUST_COPY);
}

void ReleaseShared(void* holder) { delete static_cast<std::shared_ptr<const std::string>*>(holder); }

// A cached body goes out as it lies in the cache; the library holds a reference until it is sent.
MHD_Response* FromShared(const std::shared_ptr<const std::string>& body) {
    // The holder on the heap adds one reference to the text, so the cache may drop its own while a
    // slow client is still reading. ReleaseShared deletes the holder when the library is done with
    // the response.
    auto* holder = new std::shared_ptr<const std::string>(body);
    MHD_Response* response =
        MHD_create_response_from_buffer_with_free_callback_cls(body->size(), const_cast<char*>(body->data()),
                                                               &ReleaseShared, holder);
    // No response means no later call of ReleaseShared, so the holder is freed here.
    if (!response) delete holder;
    return response;
}

MHD_Response* FromFile(ServedFile& file, std::uint64_t first, std::uint64_t length) {
    if (length == 0) return FromBuffer({});
    // From here the descriptor no longer belongs to the ServedFile. A created response closes it
    // when destroyed; if creation fails, it is closed by hand below.
    const int fd = file.Release();
    MHD_Response* response = MHD_create_response_from_fd_at_offset64(length, fd, first);
    if (!response) ::close(fd);
    return response;
}

void AddValidators(MHD_Response* response, const Reply& reply) {
    if (!reply.cache_control.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, reply.cache_control.c_str());
    if (!reply.etag.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_ETAG, reply.etag.c_str());
    if (reply.last_modified)
        MHD_add_response_header(response, MHD_HTTP_HEADER_LAST_MODIFIED, HttpDate(*reply.last_modified).c_str());
    for (const auto& [name, value] : reply.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    if (reply.vary) MHD_add_response_header(response, MHD_HTTP_HEADER_VARY, MHD_HTTP_HEADER_ACCEPT_ENCODING);
}

Sent Queue(MHD_Connection* connection, MHD_Response* response, int status, std::uint64_t bytes,
           Method method, bool close) {
    if (!response) return {500, 0};
    if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const bool queued = MHD_queue_response(connection, static_cast<unsigned>(status), response) == MHD_YES;
    // Drops only this function's reference. The library keeps its own for a queued response until
    // it is sent; if queueing failed, this frees the response with its body or descriptor.
    MHD_destroy_response(response);
    if (!queued) return {500, 0};
    return {status, method == Method::Head ? 0 : bytes};
}

Sent QueueNotModified(MHD_Connection* connection, const Reply& reply, bool close) {
    MHD_Response* response = FromBuffer({});
    if (response) AddValidators(response, reply);
    return Queue(connection, response, MHD_HTTP_NOT_MODIFIED, 0, Method::Head, close);
}

Sent QueueFile(MHD_Connection* connection, Reply& reply, Method method, bool close) {
    const std::uint64_t size = reply.file.Size();
    const RangeAnswer range = AnswerRange(RequestHeader(connection, MHD_HTTP_HEADER_RANGE),
                                          RequestHeader(connection, MHD_HTTP_HEADER_IF_RANGE), size,
                                          reply.etag, reply.last_modified);
    if (range.kind == RangeAnswer::Unsatisfiable) {
        Reply refusal = ErrorReply(416, "range not satisfiable");
        MHD_Response* response = FromBuffer(refusal.body);
        if (response) {
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, refusal.content_type.c_str());
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_RANGE, fmt::format("bytes */{}", size).c_str());
        }
        return Queue(connection, response, 416, refusal.body.size(), method, close);
    }
    const bool partial = range.kind == RangeAnswer::Partial;
    const std::uint64_t first = partial ? range.first : 0;
    // Both ends of a range are inclusive, hence the + 1: first 200 and last 499 of a 1000-byte
    // file give length 300 and "bytes 200-499/1000".
    const std::uint64_t length = partial ? range.last - range.first + 1 : size;
    MHD_Response* response = FromFile(reply.file, first, length);
    if (!response) return {500, 0};
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.content_type.c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
    if (partial)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_RANGE,
                                fmt::format("bytes {}-{}/{}", range.first, range.last, size).c_str());
    AddValidators(response, reply);
    return Queue(connection, response, partial ? 206 : 200, length, method, close);
}

}  // namespace

Sent QueueReply(MHD_Connection* connection, Reply reply, Method method, bool close) {
    const bool gzipped = reply.gzip && AcceptsGzip(RequestHeader(connection, MHD_HTTP_HEADER_ACCEPT_ENCODING));
    // This swap must precede the validator test, since the compressed copy has its own ETag.
    // Emptying the file also keeps the reply out of QueueFile, so a Range header has no effect on
    // a gzip answer.
    if (gzipped) {
        reply.etag = reply.gzip_etag;
        reply.shared_body = reply.gzip;
        reply.file = {};  // the compressed copy stands in for the file
    }
    // Only a 200 can become a 304; an error reply goes out in full whatever validators the request
    // carries.
    const bool validated = reply.status == 200 && (!reply.etag.empty() || reply.last_modified);
    if (validated && IsNotModified(RequestHeader(connection, MHD_HTTP_HEADER_IF_NONE_MATCH),
                                   RequestHeader(connection, MHD_HTTP_HEADER_IF_MODIFIED_SINCE), reply.etag,
                                   reply.last_modified))
        return QueueNotModified(connection, reply, close);
    if (reply.file.IsOpen()) return QueueFile(connection, reply, method, close);
    MHD_Response* response = reply.shared_body ? FromShared(reply.shared_body) : FromBuffer(reply.body);
    if (!response) return {500, 0};
    const std::uint64_t size = reply.shared_body ? reply.shared_body->size() : reply.body.size();
    // A 204 has neither body nor type.
    if (!reply.content_type.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.content_type.c_str());
    AddValidators(response, reply);
    if (gzipped) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_ENCODING, "gzip");
    return Queue(connection, response, reply.status, size, method, close);
}

Sent QueueMethodNotAllowed(MHD_Connection* connection, bool close) {
    const Reply reply = ErrorReply(405, "only GET and HEAD");
    MHD_Response* response = FromBuffer(reply.body);
    if (response) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.content_type.c_str());
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    }
    return Queue(connection, response, 405, reply.body.size(), Method::Get, close);
}

}  // namespace content
