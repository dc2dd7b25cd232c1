#include "platform/net/WebClient.h"

#include <curl/curl.h>

#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/WebRequest.h"

namespace eng {

namespace {

struct ClientState {
    CURLM* multi = nullptr;
    // Running requests by easy handle: a completion is only delivered to a request
    // still listed here, so one that was destroyed is never touched.
    std::unordered_map<CURL*, WebRequest*> running;
    WebClient::Limits limits;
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
std::vector<Completion> TakeCompletions(CURLM* multi) {
    std::vector<Completion> done;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE) done.push_back({message->easy_handle, message->data.result});
    return done;
}

}  // namespace

void WebClient::Poll() {
    ClientState& state = State();
    if (!state.multi || state.running.empty()) return;
    int stillRunning = 0;
    const CURLMcode code = curl_multi_perform(state.multi, &stillRunning);
    if (code != CURLM_OK) {
        const std::string text = curl_multi_strerror(code);
        LogError("web: " + text);
        FailAll(text);
        return;
    }
    for (const Completion& completion : TakeCompletions(state.multi)) {
        const auto found = state.running.find(completion.easy);
        if (found == state.running.end()) continue;
        WebRequest* request = found->second;
        state.running.erase(found);
        curl_multi_remove_handle(state.multi, completion.easy);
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
    if (state.multi) curl_multi_cleanup(state.multi);
    state.multi = nullptr;
}

void WebClient::SetLimits(const Limits& limits) { State().limits = limits; }

const WebClient::Limits& WebClient::GetLimits() { return State().limits; }

size_t WebClient::Outstanding() { return State().running.size(); }

bool WebClient::Attach(WebRequest& request, std::string& error) {
    ClientState& state = State();
    if (!state.multi) state.multi = curl_multi_init();
    if (!state.multi) {
        error = "curl could not make its multi handle";
        return false;
    }
    const CURLMcode code = curl_multi_add_handle(state.multi, request.easy);
    if (code != CURLM_OK) {
        error = curl_multi_strerror(code);
        return false;
    }
    state.running[request.easy] = &request;
    return true;
}

void WebClient::Detach(WebRequest& request) {
    ClientState& state = State();
    if (state.running.erase(request.easy) == 0) return;
    curl_multi_remove_handle(state.multi, request.easy);
}

}  // namespace eng
