#pragma once
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/TempFolder.h"
#include "server/ContentServer.h"

namespace content {

// The real content server on a free loopback port over a fresh temporary folder
// that the test fills, keeping every log line it writes. Going away, it stops
// the server before the folder goes.
class ContentServerRunner {
  public:
    // The temporary folder, as the system named it.
    const std::filesystem::path& Root() const { return root; }

    // Starts a server over `content` on 127.0.0.1 and a free port, counting
    // promotion clicks in `stats_file` (empty: in memory), with the time-outs and
    // caps of `tuning`; a server started before is stopped and gone first. Fails
    // the test when the new one does not start.
    void Start(const std::filesystem::path& content, const std::filesystem::path& stats_file = {},
               ContentServer::Settings tuning = {});
    // Stops serving; the log lines still being written from the server's threads are in after it.
    void Stop();

    bool Running() const { return server && server->Port() > 0; }
    int Port() const { return server ? server->Port() : -1; }
    const std::string& BaseUrl() const;

    // A client of the server that sends targets exactly as written, unescaped.
    httplib::Client Client() const;
    // The path part of a URL under the server's base address; fails the test for any other URL.
    std::string PathOf(const std::string& url) const;

    std::vector<std::string> LogLines() const;
    int LogLinesWith(std::string_view text) const;

  private:
    eng::TempFolder temp;
    const std::filesystem::path root{temp.Path()};
    mutable std::mutex logMutex;
    std::vector<std::string> log;
    std::unique_ptr<ContentServer> server;  // last: it stops before the log it writes to goes
};

}  // namespace content
