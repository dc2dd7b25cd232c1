#include "server/Reply.h"

#include <nlohmann/json.hpp>

namespace content {

Reply ErrorReply(int status, std::string_view message) {
    return {
        status,
        "application/json",
        nlohmann::json{{"error", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
            "\n",
        {}};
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

}  // namespace content
