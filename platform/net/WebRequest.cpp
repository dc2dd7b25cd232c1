/*
 * Carries one GET from creation to its end on a curl easy handle. Get builds the request and Start
 * configures the handle and attaches it to WebClient, whose Poll later calls Finish with curl's
 * result. A handle that was made is given back through ReleaseTransfer, which leaves easy null, so
 * a second release does nothing.
 */
#include "platform/net/WebRequest.h"

#include <string_view>
#include <utility>

#include "platform/net/CurlGetOptions.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/HttpStatusText.h"
#include "platform/net/WebClient.h"

namespace eng {

static_assert(CURL_ERROR_SIZE <= 256, "WebRequest::errorBuffer is smaller than curl's error texts");

namespace {

std::string TrimmedLine(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
    auto request = std::make_shared<WebRequest>(Key{}, url);
    request->Start();
    return request;
}

WebRequest::WebRequest(Key, std::string requestUrl) : url(std::move(requestUrl)) {}

WebRequest::~WebRequest() { ReleaseTransfer(); }

void WebRequest::Start() {
    const CurlApi* curl = Curl();
    if (!curl) return FailNetwork("offline: the network library did not load");
    easy = curl->easyInit();
    if (!easy) return FailNetwork("curl could not make a transfer");
    const int code = ConfigureCurlGet(*curl, easy, url, WebClient::GetLimits(), &sink, errorBuffer.data());
    if (code != CURLE_OK) return FailNetwork(CurlErrorText(code));
    std::string attachError;
    if (!WebClient::Attach(*curl, *this, attachError)) FailNetwork(std::move(attachError));
}

void WebRequest::Finish(int curlCode) {
    long code = 0;
    // Read before either branch below, as both free the handle. It stays 0 when no status line
    // came.
    Curl()->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    if (curlCode != CURLE_OK) {
        FailNetwork(CurlErrorText(curlCode));
        // Kept apart from status, which FailNetwork zeroes: a 200 cut off midway ends with
        // answered true and Status() 0.
        answered = code != 0;
        return;
    }
    ReleaseTransfer();
    answered = code != 0;
    if (code == 0) return FailNetwork("no HTTP status in the answer");
    done = true;
    status = code;
    if (status >= 400) error = StatusErrorText(status, sink.reason);
}

void WebRequest::ReleaseTransfer() {
    if (!easy) return;
    // Detach finds the request by its easy handle, so it must run before the handle is freed and
    // nulled.
    WebClient::Detach(*this);
    Curl()->easyCleanup(easy);
    easy = nullptr;
}

std::string WebRequest::CurlErrorText(int curlCode) const {
    // The buffer starts zeroed, so an empty first byte means curl wrote no detail and its general
    // text for the code serves instead.
    if (errorBuffer[0] != '\0') return TrimmedLine(std::string_view(errorBuffer.data()));
    return Curl()->easyStrerror(static_cast<CURLcode>(curlCode));
}

}  // namespace eng
