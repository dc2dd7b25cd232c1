// How a request ends without an answer, the same over curl and the browser's fetch.
#include <string>
#include <utility>

#include "platform/net/WebRequest.h"

namespace eng {

void WebRequest::Abort() {
    if (!done) FailNetwork("aborted");
}

void WebRequest::FailNetwork(std::string text) {
    ReleaseTransfer();
    done = true;
    networkError = true;
    status = 0;
    error = std::move(text);
    // Half an answer is no answer: nothing partial is left for game code to trust.
    sink.body.clear();
    sink.body.shrink_to_fit();
}

}  // namespace eng
