#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/ResponseSink.h"

namespace eng {

class WebClient;

// One HTTP GET on the shared multi handle, driven by WebClient::Poll on the main
// thread. Game code holds the shared_ptr while it waits, e.g.
//   const WaitUntil done{[req] { return req->Done(); }};
//   co_await done;
// (a named awaitable: GCC 12 destroys a temporary one holding a shared_ptr twice).
// Dropping the last reference stops the transfer at once.
class WebRequest {
    struct Key {};

public:
    // Starts an HTTP GET at once (added to the shared multi handle); never blocks.
    static std::shared_ptr<WebRequest> Get(const std::string& url);

    WebRequest(Key, std::string url);
    ~WebRequest();  // aborts if still running; safe at any time
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    bool Done() const { return done; }                  // success, HTTP error status or network error
    bool NetworkError() const { return networkError; }  // no (whole) answer; then Status() is 0 and Body() empty
    bool Failed() const { return networkError || status >= 400; }
    // The server sent a status line, whatever became of the rest: an error status, or an
    // answer cut off, too slow, too large or redirected where we do not follow. False when
    // nothing answered at all (refused, unreachable, silent).
    bool Answered() const { return answered; }
    long Status() const { return status; }  // HTTP status, 0 when none
    // "" on success; "404 Not Found" (the reason as the server sent it) for a
    // status >= 400; curl's description for a network error; "aborted".
    const std::string& Error() const { return error; }
    const std::vector<uint8_t>& Body() const { return sink.body; }
    std::string Text() const { return {sink.body.begin(), sink.body.end()}; }
    // The body handed over, the request left holding none: a picture is not kept twice.
    std::vector<uint8_t> TakeBody() { return std::exchange(sink.body, {}); }
    const std::string& Url() const { return url; }
    // Stops a running transfer: Done() with NetworkError() and Error() "aborted".
    // Does nothing once the request has completed.
    void Abort();

private:
    friend class WebClient;

    void Start();
    void Finish(int curlCode);  // called by WebClient::Poll once the transfer has ended
    void FailNetwork(std::string text);
    void ReleaseTransfer();  // off the multi handle and freed
    std::string CurlErrorText(int curlCode) const;

    std::string url;
    void* easy = nullptr;  // the CURL easy handle while it is alive
    ResponseSink sink;
    std::array<char, 256> errorBuffer{};  // CURLOPT_ERRORBUFFER; CURL_ERROR_SIZE bytes
    bool done = false;
    bool networkError = false;
    bool answered = false;
    long status = 0;
    std::string error;
};

}  // namespace eng
