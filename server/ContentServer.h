#pragma once
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/ClientAddress.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace content {

class ContentSite;
class ConnectionShares;
class HeadDeadlines;

// The content server on HTTP: ContentSite's answers through libmicrohttpd's
// event loop (epoll, one loop per thread of a small pool), so a connection that
// waits costs a few kilobytes and no thread.
class ContentServer {
  public:
    // Gets a line from the server's threads: problems with the content, and
    // (without an access sink of its own) each request's access log line.
    using LogSink = std::function<void(std::string_view line)>;

    struct Settings {
        std::filesystem::path content;
        std::string host = "127.0.0.1";
        int port = 8642;                        // 0 takes any free port
        std::string base_url;                   // empty: "http://<host>:<port>"
        std::filesystem::path stats_file = {};  // empty: promotion clicks are counted in memory only
        // A click waits this long for a lock on the stats file, then gets a 503.
        std::chrono::milliseconds stats_wait = std::chrono::milliseconds(1000);
        unsigned threads = 0;                   // event loops; 0: one per core, at most 16
        // The whole request head must be in this soon after the accept.
        std::chrono::milliseconds head_timeout = std::chrono::seconds(5);
        // A kept-alive connection with no next request is closed after this.
        std::chrono::seconds idle_timeout = std::chrono::seconds(15);
        // A stalled reader is cut when an answer makes no progress for this long.
        std::chrono::seconds send_timeout = std::chrono::seconds(10);
        // Connections one address may always hold; more only while the server is less
        // than half full (ConnectionShares). 0: no cap.
        unsigned per_address_limit = 64;
        unsigned connection_limit = 4096;
        // Peers whose X-Forwarded-For names the client (the nginx front on this machine).
        std::vector<std::string> trusted_proxies = LoopbackNetworks();
        // Beside loopback clients, /api/stats answers requests with "Authorization: Bearer <token>";
        // empty: loopback only. Never logged.
        std::string stats_token = {};
    };

    // `access` gets one JSON line per answered request (AccessLogLine); when it
    // is empty those lines go to `log` too.
    ContentServer(Settings settings, LogSink log, LogSink access = {});
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Opens the content folder, takes up the click counts and binds the address;
    // false, with Error(), when any fails. Connections queue from here on.
    bool Bind();
    // Serves on the library's threads until Stop(); binds first when Bind was not called.
    bool Start();
    // Start, then waits until Stop().
    bool Serve();
    // Stops serving and waits for the answers under way; safe from any thread, and more than once.
    void Stop();

    int Port() const { return port; }
    const std::string& BaseUrl() const;
    const std::string& Error() const { return error; }

    // Called by the library's threads (public only for its C callbacks).
    struct Hooks;

  private:
    bool Launch();
    // The click counts go to loopback clients and to holders of the stats token.
    bool MayReadStats(MHD_Connection* connection, const std::string& client) const;

    Settings settings;
    LogSink log;
    LogSink access;
    std::unique_ptr<ContentSite> site;
    std::unique_ptr<HeadDeadlines> deadlines;
    std::unique_ptr<ConnectionShares> shares;
    AddressSet trusted;
    int listener = -1;
    int port = -1;
    std::string error;
    std::mutex stateMutex;
    std::condition_variable stopped;
    bool stopping = false;
    MHD_Daemon* daemon = nullptr;
};

// "<host>:<port>", with brackets around an IPv6 host.
std::string HostPort(std::string_view host, int port);
// "http://<host>:<port>", with brackets around an IPv6 host.
std::string DefaultBaseUrl(std::string_view host, int port);
// The request target for a log line: bytes outside printable ASCII as \xNN, and
// cut after `limit` bytes, so a hostile request cannot forge or flood log lines.
std::string LoggableTarget(std::string_view target, size_t limit = 600);

}  // namespace content
