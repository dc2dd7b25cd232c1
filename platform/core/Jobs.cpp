/*
 * Runs jobs one at a time, in the order submitted, on a single background thread. Loop takes a
 * job, runs its work without the lock and moves its second half to a finished list; Poll empties
 * that list and runs the callbacks on the calling thread. One mutex guards the queue, the list and
 * the counters.
 */
#include "platform/core/Jobs.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {
namespace {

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

Worker& TheWorker() {
    static Worker worker;
    return worker;
}

}  // namespace

void Jobs::Submit(std::function<void()> work, std::function<void()> then) { TheWorker().Submit(std::move(work), std::move(then)); }

void Jobs::Poll() {
    // The list was taken under the lock but runs outside it, so a callback may submit another job.
    for (auto& then : TheWorker().TakeFinished()) then();
}

void Jobs::Drain() {
    TheWorker().WaitIdle();
    Poll();
}

size_t Jobs::Pending() { return TheWorker().Pending(); }

}  // namespace eng
