#pragma once
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/WebClient.h"
#include "support/RefusedPort.h"

// The ways an answer can go wrong, as a loopback server plays them. Each one
// carries a body given by the test (a feed or a picture) where it sends one.
enum class Fault {
    None,               // 200 with the whole body
    Refuse,             // nobody listens: the connection is refused
    NotFound,           // 404 carrying the body
    ServerError,        // 500 carrying the body
    Stall,              // reads the request, then says nothing until well past the transfer time-out
    CutShort,           // announces the whole body, sends half of it, closes
    OverCapAnnounced,   // announces one byte more than the body cap, then streams it
    OverCapStreamed,    // chunked, no length given, one byte more than the body cap
    Text,               // 200 with a line of plain text: neither picture nor feed
    Empty,              // 200 with no body
    RedirectToFile,     // 302 to file:///etc/passwd
    RedirectToFtp,      // 302 to ftp:// on this very server
    DripWithinLimits,   // the whole body, one byte at a time, well above the low-speed limit
    DripBelowLowSpeed,  // one byte at a time below the low-speed limit, until the client gives up
    StopsMidway,        // announces the whole body, sends half of it, then says nothing more
    SlowButSteady,      // the whole body at an even pace, twice the low-speed limit, for several of its windows
};

const char* FaultName(Fault fault);

// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, on raw sockets so
// it can send exactly the bytes a fault needs. One thread accepts; each
// connection gets a thread and one answer, then the connection closes. Stalls
// and drips wait on a condition, so the destructor ends them at once.
//
// Paces and sizes come from the client's limits at the time a target is served
// (WebClient::GetLimits), so set the limits first.
class FaultServer {
  public:
    FaultServer();
    ~FaultServer();  // ends every stall and drip, then joins every thread
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    // From now on `target` (path and query, as sent) answers with `fault` and
    // `body`; returns the address to ask. Throws std::invalid_argument when the
    // body cannot play the fault (a cut of nothing, a drip too long or too short
    // for the limits).
    std::string Serve(const std::string& target, Fault fault, std::string body,
                      std::string contentType = "application/octet-stream");
    // "http://127.0.0.1:<port>" of this server, or of a refusing port for Fault::Refuse.
    std::string BaseUrl(Fault fault = Fault::None) const;
    int Requests(const std::string& target) const;  // how many asked for the target so far

  private:
    struct Route {
        Fault fault = Fault::None;
        std::string body;
        std::string contentType;
        eng::WebClient::Limits limits;  // as they were when the route was set
    };
    struct Connection;

    void AcceptLoop();
    void Answer(int fd);
    void Play(const Connection& connection, const Route& route);
    // Sends `body` one byte per `gap`; false when the client went or the server stops.
    bool Drip(const Connection& connection, std::string_view body, std::chrono::microseconds gap);
    // Waits up to `duration`; false when the server stops meanwhile.
    bool Pause(std::chrono::microseconds duration);

    RefusedPort refused;
    int listenFd = -1;
    int port = 0;
    std::thread acceptor;

    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    std::map<std::string, Route> routes;
    std::map<std::string, int> requests;
    std::vector<int> open;             // accepted sockets still being served
    std::vector<std::thread> workers;  // one per accepted connection
};
