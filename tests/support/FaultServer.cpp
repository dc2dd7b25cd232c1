/*
 * Plays one chosen fault for each registered target over raw loopback sockets. Serve checks that
 * the body can show the fault under the client's current limits and stores a route; the accept
 * thread hands each connection to a worker, which reads the request, counts it, copies the route
 * and plays it. The mutex guards the routes, counts, open sockets and the stop flag, and is not
 * held while bytes go out. The destructor ends the accept thread before the workers, so no new
 * worker can appear while it joins them.
 */
#include "support/FaultServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "support/LoopbackHttp.h"

using namespace std::chrono_literals;

namespace {

using Micros = std::chrono::microseconds;
constexpr size_t kPiece = 16 * 1024;

std::string Length(size_t bytes) { return "Content-Length: " + std::to_string(bytes) + "\r\n"; }

// Faster than the low-speed limit by far, so a drip of a small body ends well inside the transfer time-out.
Micros WithinGap(const eng::WebClient::Limits& limits) {
    // At a limit of 100 bytes a second the gap is 1,000,000 / 800 = 1250 microseconds, or 800
    // bytes a second, eight times the limit; with no limit set it is one millisecond.
    return limits.lowSpeedBytesPerSec > 0 ? Micros(1'000'000 / (8 * limits.lowSpeedBytesPerSec)) : Micros(1000);
}

// A quarter of the low-speed limit: the client's patience runs out long before the body does.
Micros BelowGap(const eng::WebClient::Limits& limits) { return Micros(4'000'000 / limits.lowSpeedBytesPerSec); }

// Long past whichever limit would end a silent transfer first.
Micros StallLength(const eng::WebClient::Limits& limits) {
    // The 1000 keeps a real wait when both limits are zero; with 3000 ms and 2 seconds the longest
    // is 3000, so the stall is 12 seconds.
    const long longest = std::max({limits.transferTimeoutMs, limits.lowSpeedSeconds * 1000, 1000L});
    return Micros(4 * 1000 * longest);
}

// So long a steady body lasts: several of the low-speed windows, each passed on progress alone.
Micros SteadyLength(const eng::WebClient::Limits& limits) { return Micros(2'500'000 * std::max(1L, limits.lowSpeedSeconds)); }

Micros SteadyGap(const eng::WebClient::Limits& limits, size_t bytes) {
    // Spreads the length over the bytes: with a window of 2 seconds the body takes 5 seconds, so
    // 1000 bytes go out 5000 microseconds apart. An empty body counts as one byte, which avoids a
    // division by zero.
    return SteadyLength(limits) / static_cast<long>(std::max<size_t>(bytes, 1));
}

void CheckPlayable(Fault fault, const std::string& body, const eng::WebClient::Limits& limits) {
    const auto bodyTime = [&](Micros gap) { return gap * static_cast<long>(body.size()); };
    if (fault == Fault::CutShort && body.size() < 2) throw std::invalid_argument("a cut needs two bytes at least");
    // The drip may use at most half of the transfer time-out: 1000 bytes at 1250 microseconds take
    // 1.25 seconds, so a time-out of 2000 ms is refused and 2500 ms is enough.
    if (fault == Fault::DripWithinLimits &&
        (body.empty() || (limits.transferTimeoutMs > 0 && bodyTime(WithinGap(limits)) * 2 >
                                                             std::chrono::milliseconds(limits.transferTimeoutMs))))
        throw std::invalid_argument("the body is too long to drip within the transfer time-out");
    // The zero checks come first because BelowGap divides by the limit. At 100 bytes a second and
    // 2 seconds the gap is 40 ms and the drip must last 4 seconds, so the body needs 100 bytes.
    if (fault == Fault::DripBelowLowSpeed &&
        (limits.lowSpeedBytesPerSec <= 0 || limits.lowSpeedSeconds <= 0 ||
         bodyTime(BelowGap(limits)) < std::chrono::seconds(2 * limits.lowSpeedSeconds)))
        throw std::invalid_argument("the body is too short to drip past the low-speed limit");
    if (fault == Fault::StopsMidway && body.size() < 2) throw std::invalid_argument("a stop midway needs two bytes at least");
    // At twice the limit at least, and past any overall cap: only progress may judge it.
    if (fault == Fault::SlowButSteady &&
        (limits.lowSpeedBytesPerSec <= 0 || body.empty() ||
         SteadyGap(limits, body.size()) > Micros(1'000'000 / (2 * limits.lowSpeedBytesPerSec)) ||
         (limits.transferTimeoutMs > 0 && SteadyLength(limits) < std::chrono::milliseconds(limits.transferTimeoutMs))))
        throw std::invalid_argument("the body cannot arrive slowly and steadily within these limits");
}

}  // namespace

const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::None: return "None";
        case Fault::Refuse: return "Refuse";
        case Fault::NotFound: return "NotFound";
        case Fault::ServerError: return "ServerError";
        case Fault::Stall: return "Stall";
        case Fault::CutShort: return "CutShort";
        case Fault::OverCapAnnounced: return "OverCapAnnounced";
        case Fault::OverCapStreamed: return "OverCapStreamed";
        case Fault::Text: return "Text";
        case Fault::Empty: return "Empty";
        case Fault::RedirectToFile: return "RedirectToFile";
        case Fault::RedirectToFtp: return "RedirectToFtp";
        case Fault::DripWithinLimits: return "DripWithinLimits";
        case Fault::DripBelowLowSpeed: return "DripBelowLowSpeed";
        case Fault::StopsMidway: return "StopsMidway";
        case Fault::SlowButSteady: return "SlowButSteady";
    }
    return "?";
}

struct FaultServer::Connection {
    int fd = -1;
    std::string target;

    bool Send(std::string_view bytes) const { return SendAll(fd, bytes); }
};

FaultServer::FaultServer() {
    listenFd = ListenOnLoopback();
    if (listenFd < 0) throw std::runtime_error("the fault server cannot listen on loopback");
    // Set before the accept thread starts, so every worker reads a finished port.
    port = PortOf(listenFd);
    acceptor = std::thread([this] { AcceptLoop(); });
}

FaultServer::~FaultServer() {
    {
        std::lock_guard lock(mutex);
        stopped = true;
    }
    stopping.notify_all();
    ::shutdown(listenFd, SHUT_RDWR);  // wakes the acceptor
    // Joined before the workers: after this nothing adds to open or workers, so the loop below can
    // walk workers without the lock, which ending workers need for themselves.
    acceptor.join();
    {
        // Wakes handlers still reading a request or sending into a full socket.
        std::lock_guard lock(mutex);
        for (int fd : open) ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& worker : workers) worker.join();
    ::close(listenFd);
}

std::string FaultServer::Serve(const std::string& target, Fault fault, std::string body, std::string contentType) {
    const eng::WebClient::Limits limits = eng::WebClient::GetLimits();
    // Checked before the route is stored, so a refused body leaves an earlier route for the target
    // as it was.
    CheckPlayable(fault, body, limits);
    std::lock_guard lock(mutex);
    routes[target] = Route{fault, std::move(body), std::move(contentType), limits};
    return BaseUrl(fault) + target;
}

std::string FaultServer::BaseUrl(Fault fault) const {
    return fault == Fault::Refuse ? refused.BaseUrl() : "http://127.0.0.1:" + std::to_string(port);
}

int FaultServer::Requests(const std::string& target) const {
    std::lock_guard lock(mutex);
    const auto found = requests.find(target);
    return found == requests.end() ? 0 : found->second;
}

void FaultServer::AcceptLoop() {
    for (;;) {
        const int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0 && errno == EINTR) continue;
        if (fd < 0) return;  // shut down
        std::lock_guard lock(mutex);
        if (stopped) {
            ::close(fd);
            return;
        }
        // Listed under the same lock that saw stopped unset, so the destructor will find this
        // socket and wake its worker.
        open.push_back(fd);
        workers.emplace_back([this, fd] { Answer(fd); });
    }
}

void FaultServer::Answer(int fd) {
    // One byte sent is one segment on the wire: a drip is not gathered up into a single send.
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    const Connection connection{fd, RequestTargetOf(ReadRequestHead(fd))};
    Route route;
    bool known = false;
    {
        std::lock_guard lock(mutex);
        // Counted before the answer, so a client that has its answer is already in Requests;
        // targets with no route count too.
        ++requests[connection.target];
        if (const auto found = routes.find(connection.target); found != routes.end()) {
            // A copy, so Serve may replace the route meanwhile and the lock is free while playing;
            // Pause takes it again and would deadlock if it were still held.
            route = found->second;
            known = true;
        }
    }
    if (known) {
        Play(connection, route);
    } else {
        connection.Send(HttpHead(404, "Not Found", Length(8)) + "no route");
    }
    // An orderly end: the client reads everything sent before it sees the close.
    ::shutdown(fd, SHUT_WR);
    std::lock_guard lock(mutex);
    // Unlisting and closing share one lock, or the destructor could shut down a number the system
    // had given to another socket.
    open.erase(std::remove(open.begin(), open.end(), fd), open.end());
    ::close(fd);
}

void FaultServer::Play(const Connection& c, const Route& route) {
    const std::string& body = route.body;
    const std::string type = "Content-Type: " + route.contentType + "\r\n";
    // One byte past the cap: a cap of 40000 makes 40001, sent as pieces of 16384, 16384 and 7233.
    const size_t overCap = route.limits.maxBodyBytes + 1;
    switch (route.fault) {
        case Fault::None:
        // A Refuse route lands here only when asked on this server's own port, as Serve hands out
        // the refusing address.
        case Fault::Refuse: c.Send(HttpHead(200, "OK", type + Length(body.size())) + body); return;
        case Fault::NotFound: c.Send(HttpHead(404, "Not Found", type + Length(body.size())) + body); return;
        case Fault::ServerError:
            c.Send(HttpHead(500, "Internal Server Error", type + Length(body.size())) + body);
            return;
        case Fault::Stall: Pause(StallLength(route.limits)); return;
        case Fault::CutShort:
            c.Send(HttpHead(200, "OK", type + Length(body.size())) + body.substr(0, body.size() / 2));
            return;
        case Fault::OverCapAnnounced:
            if (!c.Send(HttpHead(200, "OK", type + Length(overCap)))) return;
            for (size_t sent = 0; sent < overCap; sent += kPiece)
                if (!c.Send(std::string(std::min(kPiece, overCap - sent), 'x'))) return;
            return;
        case Fault::OverCapStreamed:
            if (!c.Send(HttpHead(200, "OK", type + "Transfer-Encoding: chunked\r\n"))) return;
            for (size_t sent = 0; sent < overCap; sent += kPiece)
                if (!c.Send(HttpChunk(std::string(std::min(kPiece, overCap - sent), 'x')))) return;
            c.Send("0\r\n\r\n");
            return;
        case Fault::Text: {
            const std::string text = "this is neither a picture nor a feed\n";
            c.Send(HttpHead(200, "OK", "Content-Type: text/plain\r\n" + Length(text.size())) + text);
            return;
        }
        case Fault::Empty: c.Send(HttpHead(200, "OK", type + Length(0))); return;
        case Fault::RedirectToFile:
            c.Send(HttpHead(302, "Found", "Location: file:///etc/passwd\r\n" + Length(0)));
            return;
        case Fault::RedirectToFtp:
            // Back to this server, so a followed redirect would show as a request.
            c.Send(HttpHead(302, "Found", "Location: ftp://127.0.0.1:" + std::to_string(port) + "/x\r\n" + Length(0)));
            return;
        case Fault::DripWithinLimits:
            if (c.Send(HttpHead(200, "OK", type + Length(body.size())))) Drip(c, body, WithinGap(route.limits));
            return;
        case Fault::DripBelowLowSpeed:
            if (c.Send(HttpHead(200, "OK", type + Length(body.size())))) Drip(c, body, BelowGap(route.limits));
            return;
        case Fault::StopsMidway:
            if (c.Send(HttpHead(200, "OK", type + Length(body.size())) + body.substr(0, body.size() / 2)))
                Pause(StallLength(route.limits));
            return;
        case Fault::SlowButSteady:
            if (c.Send(HttpHead(200, "OK", type + Length(body.size()))))
                Drip(c, body, SteadyGap(route.limits, body.size()));
            return;
    }
}

bool FaultServer::Drip(const Connection& c, std::string_view body, Micros gap) {
    for (size_t at = 0; at < body.size(); ++at) {
        if (!c.Send(body.substr(at, 1))) return false;
        // No wait follows the last byte, so n bytes have n - 1 gaps.
        if (at + 1 < body.size() && !Pause(gap)) return false;
    }
    return true;
}

bool FaultServer::Pause(Micros duration) {
    std::unique_lock lock(mutex);
    // The wait lets go of the mutex, so other connections carry on. wait_for returns the value of
    // stopped, so running out the time gives true and a stop gives false, at once if it came
    // earlier.
    return !stopping.wait_for(lock, duration, [this] { return stopped; });
}
