/*
 * Keeps the latest response's reason and its body within the cap.
 */
#include "platform/net/ResponseSink.h"

#include "platform/net/HttpStatusText.h"

namespace eng {

void ResponseSink::OnHeaderLine(std::string_view line) {
    std::string sentReason;
    if (!ParseStatusLineReason(line, sentReason)) return;
    reason = std::move(sentReason);
    body.clear();
}

bool ResponseSink::OnBodyBytes(const char* data, size_t size) {
    // The body never outgrows the cap, so subtracting cannot wrap, whereas adding the sizes could.
    if (size > maxBodyBytes - body.size()) return false;
    body.insert(body.end(), reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + size);
    return true;
}

}  // namespace eng
