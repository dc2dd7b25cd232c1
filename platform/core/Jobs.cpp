#include "platform/core/Jobs.h"

#include "platform/core/EngineContext.h"

#include <deque>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace eng {
namespace {

#ifdef __EMSCRIPTEN__
// The browser build has no threads: the jobs run on the main thread, a few per frame, each
// finishing in a later frame as on a worker. A job (or a stepped job's step) is never cut
// short, so a frame waits for at most one of them beyond the budget.
constexpr double SLICE_MS = 8.0;

class Worker {
public:
    void Submit(std::function<void()> work, std::function<void()> then) {
        queue.push_back({std::move(work), nullptr, std::move(then)});
        ++pending;
    }
    void SubmitSteps(std::function<bool()> step, std::function<void()> then) {
        queue.push_back({nullptr, std::move(step), std::move(then)});
        ++pending;
    }
    // The halves finished in an earlier call, then as many queued jobs as fit in a slice.
    std::vector<std::function<void()>> TakeFinished() {
        std::vector<std::function<void()>> out;
        out.swap(finished);
        pending -= out.size();
        const double start = emscripten_get_now();
        while (!held && !queue.empty() && emscripten_get_now() - start < SLICE_MS) RunOne();
        return out;
    }
    void Hold(bool value) { held = value; }
    void WaitIdle() {
        while (!queue.empty()) RunOne();
    }
    size_t Pending() const { return pending; }

private:
    struct Job {
        std::function<void()> work;
        std::function<bool()> step;
        std::function<void()> then;
    };
    void RunOne() {
        if (queue.front().step) {
            // Another step left: the job stays first, for the rest of this slice or the next.
            if (queue.front().step()) return;
            finished.push_back(std::move(queue.front().then));
            queue.pop_front();
            return;
        }
        Job job = std::move(queue.front());
        queue.pop_front();
        job.work();
        finished.push_back(std::move(job.then));
    }
    std::deque<Job> queue;
    std::vector<std::function<void()>> finished;
    size_t pending = 0;
    bool held = false;
};
#else

// One worker is enough: it keeps the pictures in order and never competes with the frame for more than one core.
class Worker {
public:
    Worker() : thread([this] { Loop(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }
    void Submit(std::function<void()> work, std::function<void()> then) {
        {
            std::lock_guard lock(mutex);
            queue.push_back({std::move(work), std::move(then)});
            ++pending;
        }
        wake.notify_one();
    }
    std::vector<std::function<void()>> TakeFinished() {
        std::lock_guard lock(mutex);
        std::vector<std::function<void()>> out;
        out.swap(finished);
        // Pending covers jobs queued, running or awaiting Poll, and drops before their callbacks
        // run.
        pending -= out.size();
        return out;
    }
    void WaitIdle() {
        std::unique_lock lock(mutex);
        // An empty queue is not enough: the job last taken from it may still be running.
        idle.wait(lock, [this] { return queue.empty() && !busy; });
    }
    size_t Pending() {
        std::lock_guard lock(mutex);
        return pending;
    }

private:
    struct Job {
        std::function<void()> work, then;
    };
    void Loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            // Stopping alone does not end the loop: jobs already queued are still worked through,
            // though their callbacks wait for a Poll.
            if (queue.empty()) return;
            Job job = std::move(queue.front());
            queue.pop_front();
            busy = true;
            lock.unlock();
            job.work();
            lock.lock();
            busy = false;
            finished.push_back(std::move(job.then));
            idle.notify_all();
        }
    }
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> queue;
    std::vector<std::function<void()>> finished;
    size_t pending = 0;
    bool busy = false;
    bool stopping = false;
    // Declared last, so the mutex, queue and flags exist before Loop starts using them.
    std::thread thread;
};
#endif

// Each game has its own, ended (after its last job) with the game.
Worker& TheWorker() { return EngineContext::Current().Own<Worker>(); }

}  // namespace

void Jobs::Submit(std::function<void()> work, std::function<void()> then) { TheWorker().Submit(std::move(work), std::move(then)); }

#ifdef __EMSCRIPTEN__
void Jobs::SubmitSteps(std::function<bool()> step, std::function<void()> then) {
    TheWorker().SubmitSteps(std::move(step), std::move(then));
}
#else
void Jobs::SubmitSteps(std::function<bool()> step, std::function<void()> then) {
    TheWorker().Submit([step = std::move(step)] { while (step()) {} }, std::move(then));
}
#endif

void Jobs::Poll() {
    // The list was taken under the lock but runs outside it, so a callback may submit another job.
    for (auto& then : TheWorker().TakeFinished()) then();
}

void Jobs::Drain() {
    TheWorker().WaitIdle();
    Poll();
}

size_t Jobs::Pending() { return TheWorker().Pending(); }

#ifdef __EMSCRIPTEN__
void Jobs::HoldWhileTouching(bool touching) { TheWorker().Hold(touching); }
#else
void Jobs::HoldWhileTouching(bool) {}
#endif

}  // namespace eng
