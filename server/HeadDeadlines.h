#pragma once
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace content {

// Cuts connections whose request head does not arrive in time: the first head
// within `head` of the accept, each later one on a kept-alive connection within
// `idle` of the answer before. A client dripping a header line every few seconds
// would otherwise keep its connection for as long as it likes, since every byte
// resets the HTTP library's inactivity clock. Late first heads get a 408.
class HeadDeadlines {
  public:
    using Clock = std::chrono::steady_clock;

    HeadDeadlines(std::chrono::milliseconds head, std::chrono::milliseconds idle);
    ~HeadDeadlines();
    HeadDeadlines(const HeadDeadlines&) = delete;
    HeadDeadlines& operator=(const HeadDeadlines&) = delete;

    // Each connection, by any key unique while it is open, and its socket
    // (duplicated here, so a number reused after the library closed it is never cut).
    void Opened(const void* connection, int fd);
    void HeadArrived(const void* connection);
    void Answered(const void* connection);
    void Closed(const void* connection);

  private:
    struct Waiting {
        int fd;
        Clock::time_point due;  // max(): the head is in, no deadline while the answer goes out
        bool first;
    };
    void Watch();
    void CutOverdue();

    const std::chrono::milliseconds head;
    const std::chrono::milliseconds idle;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::map<const void*, Waiting> connections;
    std::thread watcher;  // last: it reads the fields above
};

}  // namespace content
