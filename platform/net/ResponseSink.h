#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// What a transfer has received so far: the body of the latest response and the
// reason phrase from its status line.
struct ResponseSink {
    std::vector<uint8_t> body;
    std::string reason;
    size_t maxBodyBytes = 0;

    // One header line as curl hands it over (with its CRLF). A status line starts a
    // new response (after a redirect or an interim 1xx), so the body starts over.
    void OnHeaderLine(std::string_view line);
    // False when the body would pass maxBodyBytes; nothing is kept then.
    bool OnBodyBytes(const char* data, size_t size);
};

}  // namespace eng
