/*
 * Holds work back until a frame has been presented, then runs it once in order, with the queue and
 * its two flags kept per EngineContext.
 */
#include "platform/app/FirstFrame.h"

#include <utility>
#include <vector>

#include "platform/core/EngineContext.h"

namespace eng::FirstFrame {
namespace {

struct State {
    bool presented = false;
    bool ran = false;
    std::vector<std::function<void()>> waiting;
};

State& TheState() { return EngineContext::Current().Own<State>(); }

}  // namespace

void After(std::function<void()> work) {
    State& state = TheState();
    // Tests ran, not presented, so work handed over between the two still queues behind earlier
    // work.
    if (state.ran) return work();
    state.waiting.push_back(std::move(work));
}

void Presented() { TheState().presented = true; }

bool WasPresented() { return TheState().presented; }

void RunWaiting() {
    State& state = TheState();
    if (!state.presented || state.ran) return;
    // Set before the steps run, so a nested After call doesn't append to the queue.
    state.ran = true;
    // Work may hand over more, which then runs at once.
    const std::vector<std::function<void()>> work = std::move(state.waiting);
    state.waiting.clear();
    for (const auto& step : work) step();
}

}  // namespace eng::FirstFrame
