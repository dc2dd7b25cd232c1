#include "platform/core/EngineContext.h"
#include "platform/net/WebClient.h"

namespace eng {
namespace {

// Each game's own; one started inside another (the app's run in `main`) starts with the same.
struct ClientLimits {
    static constexpr bool passedOn = true;
    WebClient::Limits limits;
};

WebClient::Limits& Held() { return EngineContext::Current().Own<ClientLimits>().limits; }

}  // namespace

void WebClient::SetLimits(const Limits& limits) { Held() = limits; }

const WebClient::Limits& WebClient::GetLimits() { return Held(); }

}  // namespace eng
