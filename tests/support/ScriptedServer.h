#pragma once
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// A loopback HTTP server whose answers the test writes: a fixed reply per
// request target (path and query, as sent), any of them held back until the
// test releases it. Unknown targets get 404. Used for the answers a real
// content server never gives: errors, empty or broken bodies, slow pictures.
class ScriptedServer {
  public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        bool held = false;  // waits for Release before answering
    };

    ScriptedServer();   // listening on 127.0.0.1, any free port
    ~ScriptedServer();  // lets every held request go, then stops
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    void Set(const std::string& target, Reply reply);
    // Lets the held requests for the target answer, now and from then on.
    void Release(const std::string& target);
    void ReleaseAll();

    std::string BaseUrl() const;                       // "http://127.0.0.1:<port>"
    std::string Url(const std::string& target) const;  // the base address plus the target
    int Held() const;                                  // requests waiting right now
    int MostHeld() const;                              // the most that ever waited at once
    int Requests(const std::string& target) const;     // how many asked for the target
    std::vector<std::string> Arrivals() const;         // targets in the order they came in

  private:
    void Answer(const std::string& target, int& status, std::string& body, std::string& contentType);

    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    std::atomic<bool> listenEnded{false};
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable released;
    std::map<std::string, Reply> replies;
    std::set<std::string> releasedTargets;
    bool releaseAll = false;
    std::vector<std::string> arrivals;
    int held = 0;
    int mostHeld = 0;
};
