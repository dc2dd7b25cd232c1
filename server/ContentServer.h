#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace content {

class ContentSite;

// The content server on HTTP: ContentSite's answers through cpp-httplib's
// thread pool, one log line per request.
class ContentServer {
  public:
    // Gets "<method> <target> <status> <bytes>" per request, from the server's threads.
    using LogSink = std::function<void(std::string_view line)>;

    struct Settings {
        std::filesystem::path content;
        std::string host = "127.0.0.1";
        int port = 8642;                        // 0 takes any free port
        std::string base_url;                   // empty: "http://<host>:<port>"
        std::filesystem::path stats_file = {};  // empty: promotion clicks are counted in memory only
    };

    ContentServer(Settings settings, LogSink log);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Opens the content folder, takes up the stats file's click counts and binds
    // the address; false, with Error(), when any fails. Connections queue from here on.
    bool Bind();
    // Answers requests on this thread until Stop(). Bind first.
    bool Serve();
    // Bind, then Serve on a thread of its own; Stop (or the destructor) ends it.
    bool Start();
    // Stops serving; safe from any thread, and more than once.
    void Stop();

    int Port() const { return port; }
    const std::string& BaseUrl() const;
    const std::string& Error() const { return error; }

  private:
    void Route();

    Settings settings;
    LogSink log;
    std::unique_ptr<httplib::Server> http;
    std::unique_ptr<ContentSite> site;
    std::thread thread;
    int port = -1;
    std::string error;
};

// "http://<host>:<port>", with brackets around an IPv6 host.
std::string DefaultBaseUrl(std::string_view host, int port);
// The request target for a log line: bytes outside printable ASCII as \xNN, and
// cut after `limit` bytes, so a hostile request cannot forge or flood log lines.
std::string LoggableTarget(std::string_view target, size_t limit = 600);

}  // namespace content
