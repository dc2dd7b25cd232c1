#include "platform/net/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

namespace eng {

bool EnsureCurlGlobalInit() {
    static std::once_flag once;
    static bool ready = false;
    // Never cleaned up: requests may still be alive while statics are destroyed.
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

}  // namespace eng
