#pragma once
#include <functional>
#include <memory>

namespace eng {

// Heavy work (decoding, encoding, writing pictures) on a worker thread, with its
// result handed back to the main thread: `then` runs in a later frame's Poll.
class Jobs {
public:
    template <class T>
    static void Run(std::function<T()> work, std::function<void(T)> then) {
        auto result = std::make_shared<T>();
        Submit([work = std::move(work), result] { *result = work(); },
               [then = std::move(then), result] { then(std::move(*result)); });
    }
    static void Submit(std::function<void()> work, std::function<void()> then);
    // A job in steps: `step` runs again as long as it says another is left, then `then` runs.
    // The desktop's worker runs the steps back to back; the browser lets a frame go by between
    // two steps that do not fit in one frame's slice, so a frame waits for one step at most.
    static void SubmitSteps(std::function<bool()> step, std::function<void()> then);
    // Runs the main-thread halves of finished jobs; the engine calls it every frame.
    static void Poll();
    // Waits for every job and runs their main-thread halves (tests, shutdown).
    static void Drain();
    static size_t Pending();
    // The browser build runs the jobs on the main thread, and a job is never cut short: while
    // the player holds a finger down (a drag, a scroll) none starts, so those frames stay short.
    // The desktop's worker runs on regardless.
    static void HoldWhileTouching(bool touching);
};

}  // namespace eng
