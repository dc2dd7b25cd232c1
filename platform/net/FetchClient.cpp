// WebClient and WebRequest in the browser: emscripten's fetch (an XMLHttpRequest) instead of
// libcurl, with the desktop's limits, completions delivered in Poll as there, and the same
// error texts where the browser lets us tell the cases apart.
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/app/WebLoop.h"
#include "platform/core/Log.h"
#include "platform/net/HttpStatusText.h"
#include "platform/net/WebClient.h"
#include "platform/net/WebRequest.h"

namespace eng {

namespace {

// What the browser's callbacks have seen of one transfer, read by Poll.
struct Transfer {
    WebRequest* request = nullptr;
    double started = 0;  // ms, emscripten_get_now
    bool headers = false;
    bool finished = false;  // the answer is whole (any HTTP status) or the network failed
    bool answered = false;  // finished with an HTTP answer
    std::string failure;    // set when the transfer is stopped early: the network error's text
    uint64_t bytes = 0;
    double windowStart = 0;
    uint64_t windowBytes = 0;
};

struct ClientState {
    std::unordered_map<emscripten_fetch_t*, Transfer> running;
};

ClientState& State() {
    static auto* state = new ClientState;
    return *state;
}

Transfer* Find(emscripten_fetch_t* fetch) {
    auto& running = State().running;
    const auto found = running.find(fetch);
    return found == running.end() ? nullptr : &found->second;
}

// Stops the browser's request now, so nothing more of it is received or buffered; the fetch
// itself is closed later, out of the browser's callback.
EM_JS(void, jigsaw_fetch_abort, (unsigned id), {
    var xhr = Fetch.xhrs[id - 1];
    if (xhr) xhr.abort();
});

void Stop(emscripten_fetch_t* fetch, Transfer& transfer, std::string text) {
    if (transfer.finished) return;
    jigsaw_fetch_abort(fetch->id);
    transfer.finished = true;
    transfer.answered = false;
    transfer.failure = std::move(text);
    WakeWebLoop();
}

// The Content-Length the answer announces, or -1.
long long AnnouncedLength(emscripten_fetch_t* fetch) {
    const size_t size = emscripten_fetch_get_response_headers_length(fetch);
    if (size == 0) return -1;
    std::vector<char> text(size);
    emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
    std::string_view headers(text.data(), strnlen(text.data(), text.size()));
    constexpr std::string_view NAME = "content-length:";
    while (!headers.empty()) {
        const size_t end = headers.find('\n');
        std::string_view line = headers.substr(0, end);
        headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 1);
        if (line.size() < NAME.size()) continue;
        bool match = true;
        for (size_t i = 0; i < NAME.size() && match; ++i)
            match = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))) == NAME[i];
        if (match) return std::atoll(std::string(line.substr(NAME.size())).c_str());
    }
    return -1;
}

void OnReadyState(emscripten_fetch_t* fetch) {
    Transfer* transfer = Find(fetch);
    if (!transfer || transfer->finished || fetch->readyState < 2 || transfer->headers) return;
    transfer->headers = true;
    transfer->windowStart = emscripten_get_now();
    // Refuses an announced body over the cap before any of it arrives.
    const long long announced = AnnouncedLength(fetch);
    if (announced >= 0 && static_cast<unsigned long long>(announced) > WebClient::GetLimits().maxBodyBytes)
        Stop(fetch, *transfer, "Maximum file size exceeded");
}

void OnProgress(emscripten_fetch_t* fetch) {
    Transfer* transfer = Find(fetch);
    if (!transfer || transfer->finished) return;
    transfer->bytes = fetch->dataOffset + fetch->numBytes;
    if (transfer->bytes > WebClient::GetLimits().maxBodyBytes) Stop(fetch, *transfer, "Failure writing output to destination");
}

void OnDone(emscripten_fetch_t* fetch) {
    Transfer* transfer = Find(fetch);
    if (!transfer || transfer->finished) return;
    transfer->finished = true;
    // A status of 0 is no answer at all: refused, unreachable, cut off, or the browser's own refusal.
    transfer->answered = fetch->status != 0 && fetch->status != 0xffff;
    if (!transfer->answered) transfer->failure = "Couldn't connect to server";
    WakeWebLoop();
}

std::string Milliseconds(double ms) { return std::to_string(static_cast<long long>(ms)); }

// The desktop's time-outs and low-speed check, which the browser's request does not have.
void CheckLimits(emscripten_fetch_t* fetch, Transfer& transfer, double now) {
    const WebClient::Limits& limits = WebClient::GetLimits();
    const double elapsed = now - transfer.started;
    if (!transfer.headers && limits.connectTimeoutMs > 0 && elapsed > static_cast<double>(limits.connectTimeoutMs))
        return Stop(fetch, transfer, "Connection timed out after " + Milliseconds(elapsed) + " milliseconds");
    if (limits.transferTimeoutMs > 0 && elapsed > static_cast<double>(limits.transferTimeoutMs))
        return Stop(fetch, transfer,
                    "Operation timed out after " + Milliseconds(elapsed) + " milliseconds with " +
                        std::to_string(transfer.bytes) + " bytes received");
    if (!transfer.headers || limits.lowSpeedBytesPerSec <= 0 || limits.lowSpeedSeconds <= 0) return;
    const double window = (now - transfer.windowStart) / 1000.0;
    if (window < static_cast<double>(limits.lowSpeedSeconds)) return;
    if (static_cast<double>(transfer.bytes - transfer.windowBytes) / window < static_cast<double>(limits.lowSpeedBytesPerSec))
        return Stop(fetch, transfer,
                    "Operation too slow. Less than " + std::to_string(limits.lowSpeedBytesPerSec) +
                        " bytes/sec transferred the last " + std::to_string(limits.lowSpeedSeconds) + " seconds");
    transfer.windowStart = now;
    transfer.windowBytes = transfer.bytes;
}

bool IsWebUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

void WebClient::Poll() {
    ClientState& state = State();
    if (state.running.empty()) return;
    const double now = emscripten_get_now();
    std::vector<emscripten_fetch_t*> finished;
    for (auto& [fetch, transfer] : state.running) {
        if (!transfer.finished) CheckLimits(fetch, transfer, now);
        if (transfer.finished) finished.push_back(fetch);
    }
    for (emscripten_fetch_t* fetch : finished) {
        Transfer* transfer = Find(fetch);
        if (!transfer) continue;  // gone with a request an earlier completion destroyed
        WebRequest* request = transfer->request;
        request->Finish(transfer->answered ? 0 : 1);
    }
}

void WebClient::FailAll(const std::string& error) {
    std::vector<WebRequest*> requests;
    for (const auto& entry : State().running) requests.push_back(entry.second.request);
    for (WebRequest* request : requests) request->FailNetwork(error);
}

void WebClient::Shutdown() {
    std::vector<WebRequest*> requests;
    for (const auto& entry : State().running) requests.push_back(entry.second.request);
    for (WebRequest* request : requests) request->Abort();
}

void WebClient::Prepare() {}

size_t WebClient::Outstanding() { return State().running.size(); }

void WebClient::Detach(WebRequest& request) {
    auto* fetch = static_cast<emscripten_fetch_t*>(request.easy);
    auto& running = State().running;
    const auto found = running.find(fetch);
    if (found == running.end()) return;
    if (!found->second.finished) jigsaw_fetch_abort(fetch->id);
    running.erase(found);
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
    auto request = std::make_shared<WebRequest>(Key{}, url);
    request->Start();
    return request;
}

WebRequest::WebRequest(Key, std::string requestUrl) : url(std::move(requestUrl)) {}

WebRequest::~WebRequest() { ReleaseTransfer(); }

void WebRequest::Start() {
    if (!IsWebUrl(url)) {
        const std::string scheme = url.substr(0, url.find(':'));
        return FailNetwork("Protocol \"" + scheme + "\" not supported");
    }
    sink.maxBodyBytes = WebClient::GetLimits().maxBodyBytes;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = OnDone;
    attr.onerror = OnDone;
    attr.onprogress = OnProgress;
    attr.onreadystatechange = OnReadyState;
    // Registered before the browser can call back (it never does so synchronously, but a
    // refused start reports through onerror).
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!fetch) return FailNetwork("the browser could not start the request");
    easy = fetch;
    Transfer& transfer = State().running[fetch];
    transfer.request = this;
    transfer.started = emscripten_get_now();
}

void WebRequest::Finish(int code) {
    auto* fetch = static_cast<emscripten_fetch_t*>(easy);
    const Transfer* transfer = Find(fetch);
    if (code != 0 || !transfer) return FailNetwork(transfer ? transfer->failure : "aborted");
    const long answer = fetch->status;
    sink.reason = std::string(fetch->statusText, strnlen(fetch->statusText, sizeof fetch->statusText));
    sink.body.clear();
    const bool kept = !fetch->data || sink.OnBodyBytes(fetch->data, static_cast<size_t>(fetch->numBytes));
    ReleaseTransfer();
    if (!kept) return FailNetwork("Failure writing output to destination");
    done = true;
    status = answer;
    if (status >= 400) error = StatusErrorText(status, sink.reason);
}

void WebRequest::ReleaseTransfer() {
    if (!easy) return;
    WebClient::Detach(*this);
    emscripten_fetch_close(static_cast<emscripten_fetch_t*>(easy));
    easy = nullptr;
}

}  // namespace eng
