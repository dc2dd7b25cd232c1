#pragma once
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace eng {

class Behaviour;

// What a suspended task waits for.
enum class WaitKind { None, Seconds, EndOfFrame, NextFrame, OtherTask, Condition };

// Shared between a running task and anyone who waits for it.
struct TaskState {
    bool done = false;
};

// The caller's view of a started task: whether it has ended, and something to co_await.
class TaskRef {
public:
    TaskRef() = default;
    explicit TaskRef(std::shared_ptr<TaskState> s) : state(std::move(s)) {}
    bool Done() const { return !state || state->done; }
    const std::shared_ptr<TaskState>& State() const { return state; }

private:
    std::shared_ptr<TaskState> state;
};

struct Wait {
    WaitKind kind = WaitKind::None;
    double until = 0;                  // Seconds: game time at which to resume
    uint64_t frame = 0;                // NextFrame/EndOfFrame: frame index at which it was requested
    std::shared_ptr<TaskState> other;  // OtherTask
    std::function<bool()> condition;   // Condition (e.g. a web request has completed)
};

// A C++20 coroutine owned by a behaviour. Created suspended; StartCoroutine runs
// its first step at once inside the starter.
class Task {
public:
    struct promise_type {
        Wait wait;
        std::shared_ptr<TaskState> state = std::make_shared<TaskState>();

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle(h) {}
    Task(Task&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    Handle Release() { return std::exchange(handle, {}); }

private:
    void Reset() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

// Awaitables. Each records its wait in the promise; the frame loop resumes the task.
struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForTask {
    TaskRef task;
    bool await_ready() const noexcept { return task.Done(); }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitForTask operator co_await(TaskRef ref) { return WaitForTask{std::move(ref)}; }

// Waits until something that reports Done() (a web request) has completed.
// g++ 12 destroys an awaitable twice when it is built by braces inside the co_await
// (`co_await WaitUntil{...}`); one returned by a function, like this, or a named one is safe.
template <class T>
WaitUntil WaitForRequest(std::shared_ptr<T> request) {
    return WaitUntil{[request = std::move(request)] { return request->Done(); }};
}

}  // namespace eng
