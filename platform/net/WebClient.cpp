#include "platform/net/WebClient.h"

#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/WebRequest.h"

namespace eng {

namespace {

struct ClientState {
    CURLM* multi = nullptr;
    // Running requests by easy handle: a completion is only delivered to a request
    // still listed here, so one that was destroyed is never touched.
    std::unordered_map<CURL*, WebRequest*> running;
};

// Left alive at exit on purpose: requests held by other statics may outlive it.
ClientState& State() {
    static auto* state = new ClientState;
    return *state;
}

struct Completion {
    CURL* easy;
    CURLcode result;
};

// Collects the finished transfers. The messages die with remove_handle, so they
// are copied out before any request is completed.
std::vector<Completion> TakeCompletions(const CurlApi& curl, CURLM* multi) {
    std::vector<Completion> done;
    int queued = 0;
    while (CURLMsg* message = curl.multiInfoRead(multi, &queued))
        if (message->msg == CURLMSG_DONE) done.push_back({message->easy_handle, message->data.result});
    return done;
}

}  // namespace

void WebClient::Poll() {
    ClientState& state = State();
    if (!state.multi || state.running.empty()) return;
    const CurlApi& curl = *Curl();  // loaded: the multi handle came from it
    int stillRunning = 0;
    const CURLMcode code = curl.multiPerform(state.multi, &stillRunning);
    if (code != CURLM_OK) {
        const std::string text = curl.multiStrerror(code);
        LogError("web: " + text);
        FailAll(text);
        return;
    }
    for (const Completion& completion : TakeCompletions(curl, state.multi)) {
        const auto found = state.running.find(completion.easy);
        if (found == state.running.end()) continue;
        WebRequest* request = found->second;
        state.running.erase(found);
        curl.multiRemoveHandle(state.multi, completion.easy);
        request->Finish(completion.result);
    }
}

void WebClient::FailAll(const std::string& error) {
    std::vector<WebRequest*> requests;
    for (const auto& entry : State().running) requests.push_back(entry.second);
    for (WebRequest* request : requests) request->FailNetwork(error);
}

void WebClient::Shutdown() {
    ClientState& state = State();
    std::vector<WebRequest*> requests;
    for (const auto& entry : state.running) requests.push_back(entry.second);
    for (WebRequest* request : requests) request->Abort();
    if (state.multi) Curl()->multiCleanup(state.multi);
    state.multi = nullptr;
}

void WebClient::Prepare() { Curl(); }

size_t WebClient::Outstanding() { return State().running.size(); }

bool WebClient::Attach(const CurlApi& curl, WebRequest& request, std::string& error) {
    ClientState& state = State();
    if (!state.multi) state.multi = curl.multiInit();
    if (!state.multi) {
        error = "curl could not make its multi handle";
        return false;
    }
    const CURLMcode code = curl.multiAddHandle(state.multi, request.easy);
    if (code != CURLM_OK) {
        error = curl.multiStrerror(code);
        return false;
    }
    state.running[request.easy] = &request;
    return true;
}

void WebClient::Detach(WebRequest& request) {
    ClientState& state = State();
    if (state.running.erase(request.easy) == 0) return;
    Curl()->multiRemoveHandle(state.multi, request.easy);
}

}  // namespace eng
