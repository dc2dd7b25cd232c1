/*
 * Answers loopback requests from a table of replies keyed by the exact request target. The
 * constructor binds a port and starts the accepting thread; httplib's worker threads then run
 * Answer, which records the arrival and may sleep until Release or ReleaseAll wakes it. The reply
 * table, the arrival list, the release marks and the held counters are shared between those
 * workers and the test, all under one mutex.
 */
#include "support/ScriptedServer.h"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Enough threads that every download the menu may start can be held at once, and more.
constexpr size_t kThreads = 24;

}  // namespace

ScriptedServer::ScriptedServer() : http(std::make_unique<httplib::Server>()) {
    // Each held request occupies one worker until it is released. httplib takes ownership of the
    // pool.
    http->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    http->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        int status = 404;
        std::string body, contentType;
        Answer(req.target, status, body, contentType);
        res.status = status;
        res.set_content(body, contentType);
    });
    port = http->bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("the scripted server cannot bind");
    // Bound means listening: connections queue until the thread accepts them.
    thread = std::thread([this] {
        http->listen_after_bind();
        listenEnded = true;
    });
}

ScriptedServer::~ScriptedServer() {
    // Must come before the stop: workers asleep in Answer would otherwise keep the join waiting
    // forever.
    ReleaseAll();
    // The server's stop does nothing until its loop has begun: a test that ends at once would
    // otherwise leave the loop running and wait for it forever.
    while (!http->is_running() && !listenEnded) std::this_thread::yield();
    http->stop();
    if (thread.joinable()) thread.join();
}

void ScriptedServer::Answer(const std::string& target, int& status, std::string& body,
                            std::string& contentType) {
    std::unique_lock lock(mutex);
    arrivals.push_back(target);
    const auto found = replies.find(target);
    if (found == replies.end()) {
        status = 404;
        body = "{\"error\": \"not found\"}";
        contentType = "application/json";
        return;
    }
    // A copy, because the wait below lets go of the mutex and Set may replace the entry meanwhile.
    const Reply reply = found->second;
    if (reply.held) {
        ++held;
        mostHeld = std::max(mostHeld, held);
        // Release marks are never cleared, so a request arriving after its release passes straight
        // through.
        released.wait(lock, [&] { return releaseAll || releasedTargets.contains(target); });
        --held;
    }
    status = reply.status;
    body = reply.body;
    contentType = reply.contentType;
}

void ScriptedServer::Set(const std::string& target, Reply reply) {
    std::lock_guard lock(mutex);
    replies[target] = std::move(reply);
}

void ScriptedServer::Release(const std::string& target) {
    {
        std::lock_guard lock(mutex);
        releasedTargets.insert(target);
    }
    // Waiters for different targets share one condition variable, so all are woken and each checks
    // its own.
    released.notify_all();
}

void ScriptedServer::ReleaseAll() {
    {
        std::lock_guard lock(mutex);
        releaseAll = true;
    }
    released.notify_all();
}

std::string ScriptedServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }

std::string ScriptedServer::Url(const std::string& target) const { return BaseUrl() + target; }

int ScriptedServer::Held() const {
    std::lock_guard lock(mutex);
    return held;
}

int ScriptedServer::MostHeld() const {
    std::lock_guard lock(mutex);
    return mostHeld;
}

int ScriptedServer::Requests(const std::string& target) const {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(arrivals.begin(), arrivals.end(), target));
}

std::vector<std::string> ScriptedServer::Arrivals() const {
    std::lock_guard lock(mutex);
    return arrivals;
}
