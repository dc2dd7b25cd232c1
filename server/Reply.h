#pragma once
#include <string>
#include <string_view>

#include "server/PathMapping.h"

namespace content {

// One HTTP answer, before it goes on the wire.
struct Reply {
    int status = 200;
    std::string content_type;
    std::string body;
    std::string cache_control;  // empty: no Cache-Control header
};

// A 4xx answer with a one-line JSON body: {"error": "<message>"}.
Reply ErrorReply(int status, std::string_view message);
// Why a path names no file, as its answer: 400, 414 or 404.
Reply RefusalReply(Refusal refusal);

}  // namespace content
