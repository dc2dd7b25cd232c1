#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace eng::ads {

// Events waiting for the next Poll: an ad never calls the game back from inside
// the call that caused the event.
class HouseEventQueue {
  public:
    void Post(std::function<void()> event) { waiting.push_back(std::move(event)); }
    void Clear() { waiting.clear(); }
    bool Empty() const { return waiting.empty(); }

    // Raises the events posted before this call; those posted by a handler wait
    // for the next flush. Stops as soon as `goOn` says so (the handle was destroyed).
    template <class GoOn>
    void Flush(GoOn goOn) {
        std::vector<std::function<void()>> due;
        due.swap(waiting);
        for (auto& event : due) {
            if (!goOn()) return;
            event();
        }
    }

  private:
    std::vector<std::function<void()>> waiting;
};

// Calls a copy of the handler, so a handler may replace or clear itself.
template <class Handler, class... Args>
void Raise(const Handler& handler, Args&&... args) {
    const Handler copy = handler;
    if (copy) copy(std::forward<Args>(args)...);
}

}  // namespace eng::ads
