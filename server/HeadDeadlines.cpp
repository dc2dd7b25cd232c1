/*
 * Enforces deadlines on request heads with one watcher thread beside the threads that report
 * connection events. Opened enters a connection with its first deadline, HeadArrived suspends it,
 * Answered starts the idle one and Closed drops the entry. The watcher wakes at every tick and
 * shuts down whatever is overdue. All of them share the `connections` map, which is touched only
 * under `mutex` while the watcher runs.
 */
#include "server/HeadDeadlines.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace content {
namespace {

constexpr std::string_view kTimeout =
    "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Type: application/json\r\n"
    "Content-Length: 39\r\n\r\n{\"error\": \"request head took too long\"}";

}  // namespace

HeadDeadlines::HeadDeadlines(std::chrono::milliseconds head_limit, std::chrono::milliseconds idle_limit)
    : head(head_limit), idle(idle_limit), watcher([this] { Watch(); }) {}

HeadDeadlines::~HeadDeadlines() {
    {
        // Set under the mutex, so the watcher cannot miss the wake-up between testing `stopping`
        // and going to sleep. The lock must be gone before the join, since the watcher needs it to
        // leave its wait.
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    watcher.join();
    for (const auto& [key, waiting] : connections) ::close(waiting.fd);
}

void HeadDeadlines::Opened(const void* connection, int fd) {
    // The duplicate refers to the same socket, so a shutdown through it ends the library's
    // connection too.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return;  // out of descriptors: the library's own time-out still applies
    const std::lock_guard lock(mutex);
    auto [entry, fresh] = connections.try_emplace(connection, Waiting{own, Clock::now() + head, true});
    // A key already present keeps its old entry, so the new duplicate would leak if it were not
    // closed here.
    if (!fresh) ::close(own);
}

void HeadDeadlines::HeadArrived(const void* connection) {
    const std::lock_guard lock(mutex);
    if (auto found = connections.find(connection); found != connections.end())
        found->second.due = Clock::time_point::max();
}

void HeadDeadlines::Answered(const void* connection) {
    const std::lock_guard lock(mutex);
    if (auto found = connections.find(connection); found != connections.end()) {
        found->second.due = Clock::now() + idle;
        found->second.first = false;
    }
}

void HeadDeadlines::Closed(const void* connection) {
    const std::lock_guard lock(mutex);
    if (auto found = connections.find(connection); found != connections.end()) {
        ::close(found->second.fd);
        connections.erase(found);
    }
}

// The clamp bounds the tick: a head limit of 5000 ms gives 500, cut to 250 ms; one of 20 ms gives
// 2, raised to 5 ms.
void HeadDeadlines::Watch() {
    // A tenth of the head time-out: a late head is cut at most that much late.
    const auto tick = std::clamp<std::chrono::milliseconds>(head / 10, std::chrono::milliseconds(5),
                                                            std::chrono::milliseconds(250));
    std::unique_lock lock(mutex);
    while (!stopping) {
        // The wait releases the mutex, which lets the event methods in between ticks; CutOverdue
        // then runs with it held again.
        wake.wait_for(lock, tick);
        CutOverdue();
    }
}

void HeadDeadlines::CutOverdue() {
    const auto now = Clock::now();
    for (auto& [key, waiting] : connections) {
        if (waiting.due > now) continue;
        // MSG_DONTWAIT keeps a full send buffer from stalling the watcher while it holds the
        // mutex, and MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE. An idle kept-alive
        // connection is cut without a 408.
        if (waiting.first) ::send(waiting.fd, kTimeout.data(), kTimeout.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        // The library sees the end of the stream, closes its side and reports the close.
        ::shutdown(waiting.fd, SHUT_RDWR);
        // Keeps the next tick from cutting it again; the entry and its descriptor stay until
        // Closed or the destructor.
        waiting.due = Clock::time_point::max();
    }
}

}  // namespace content
