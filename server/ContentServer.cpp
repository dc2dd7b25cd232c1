#include "server/ContentServer.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "server/AccessLog.h"
#include "server/ClickStats.h"
#include "server/ConnectionShares.h"
#include "server/ContentSite.h"
#include "server/HeadDeadlines.h"
#include "server/HttpAnswer.h"
#include "server/ListenSocket.h"
#include "server/PathMapping.h"
#include "server/PictureListing.h"
#include "server/RequestHead.h"

namespace content {
namespace {

// Request heads the game sends are a few hundred bytes; this bounds what one
// connection may hold, head and all.
constexpr size_t kConnectionMemory = 32 * 1024;
constexpr unsigned kMostThreads = 16;

// One request from its request line to the end of its answer.
struct Request {
    AccessRecord record;
    const char* line_target = nullptr;  // where the library keeps the target of the request line
    std::string request_id;             // the front's id of the request, from a trusted proxy only
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool answered = false;
};

std::string ClientAddress(MHD_Connection* connection) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return "-";
    char text[INET6_ADDRSTRLEN] = "-";
    const sockaddr* address = info->client_addr;
    if (address->sa_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

// The library hands the target on as a C string, so a NUL byte sent inside it
// would cut it short unseen ("/a.jpg\0/../../secret" reads as "/a.jpg"). It keeps
// the request line in one buffer, target and version each ended by a NUL where
// the line had its space: the version must start right after the target we saw.
bool TargetHasNul(const Request& request, const char* version) {
    const char* target = request.line_target;
    if (!target || !version || version <= target) return false;
    return static_cast<size_t>(version - target) != request.record.target.size() + 1;
}

const char* Header(MHD_Connection* connection, const char* name) {
    return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
}

// Every X-Forwarded-For line, joined as one list.
std::string ForwardedFor(MHD_Connection* connection, bool& present) {
    struct Joined {
        std::string list;
        bool any = false;
    } joined;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* out, MHD_ValueKind, const char* key, const char* value) {
            auto& all = *static_cast<Joined*>(out);
            if (key && value && ::strcasecmp(key, "X-Forwarded-For") == 0) {
                if (all.any) all.list += ',';
                all.list += value;
                all.any = true;
            }
            return MHD_YES;
        },
        &joined);
    present = joined.any;
    return joined.list;
}

// nginx's $request_id is 32 hex digits; other fronts' ids are alike.
bool IsRequestId(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// Compares all of both, so the time taken tells nothing of where they differ.
bool SameSecret(std::string_view given, std::string_view secret) {
    unsigned char differ = given.size() == secret.size() ? 0 : 1;
    for (size_t i = 0; i < given.size(); ++i)
        differ |= static_cast<unsigned char>(given[i] ^ (secret.empty() ? 0 : secret[i % secret.size()]));
    return differ == 0 && !secret.empty();
}

// A body announced by Content-Length (other than 0) or Transfer-Encoding.
bool AnnouncesBody(MHD_Connection* connection) {
    const char* length = Header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
    return Header(connection, MHD_HTTP_HEADER_TRANSFER_ENCODING) ||
           (length && std::string_view(length) != "0");
}

unsigned ThreadCount(unsigned wanted) {
    if (wanted > 0) return std::min(wanted, kMostThreads);
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

// Keeps the path as sent: the site decodes and checks the raw target itself, once.
size_t KeepEscapes(void*, MHD_Connection*, char* text) { return std::char_traits<char>::length(text); }

}  // namespace

struct ContentServer::Hooks {
    static void* RequestLine(void*, const char* uri, MHD_Connection* connection) {
        auto* request = new Request;
        request->record.when = std::chrono::system_clock::now();
        request->record.target = uri ? uri : "";
        request->line_target = uri;
        request->record.remote = ClientAddress(connection);
        return request;
    }

    // The library calls this once the head is in, then again for each piece of
    // a body and once more at its end. Refusals go out on the first call, which
    // also closes the connection after them (the body is never read); answers go
    // out on the last, so the connection stays open for the next request.
    static MHD_Result Answer(void* self, MHD_Connection* connection, const char*, const char* method,
                             const char* version, const char*, size_t* upload_size, void** context) {
        auto* request = static_cast<Request*>(*context);
        if (!request) return MHD_NO;
        auto& server = *static_cast<ContentServer*>(self);
        if (request->answered) {
            *upload_size = 0;  // a body nobody takes
            return MHD_YES;
        }
        if (request->record.method.empty()) {
            server.deadlines->HeadArrived(connection);
            request->record.method = method;
            bool forwarded = false;
            const std::string forwarded_for = ForwardedFor(connection, forwarded);
            if (server.trusted.Contains(request->record.remote))
                if (const char* id = Header(connection, "X-Request-Id"); id && IsRequestId(id))
                    request->request_id = id;
            request->record.remote =
                RealClient(request->record.remote, forwarded ? forwarded_for.c_str() : nullptr, server.trusted);
            if (const char* agent = Header(connection, MHD_HTTP_HEADER_USER_AGENT)) request->record.agent = agent;
            if (auto refused = Refuse(connection, *request, method, version)) return Finish(*request, *refused);
            if (SplitTarget(request->record.target).path == "/api/stats" && !server.MayReadStats(connection, request->record.remote))
                return Finish(*request, QueueReply(connection, ErrorReply(403, "the click counts are for operators"),
                                                   Method::Get, false));
            return MHD_YES;
        }
        const Method kind = request->record.method == MHD_HTTP_METHOD_HEAD ? Method::Head : Method::Get;
        // While the answer goes out, a reader that takes nothing for this long is cut.
        MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT,
                                  static_cast<unsigned>(server.settings.send_timeout.count()));
        return Finish(*request,
                      QueueReply(connection, server.site->Answer(request->record.target, kind, request->request_id),
                                 kind, false));
    }

    // The refusal of a request no route takes, or nullopt for a GET or HEAD without a body.
    static std::optional<Sent> Refuse(MHD_Connection* connection, const Request& request, const char* line_method,
                                      const char* version) {
        const std::string_view method = request.record.method;
        const bool body = AnnouncesBody(connection);
        if (TargetHasNul(request, version))
            return QueueReply(connection, ErrorReply(400, "bad request line"), Method::Get, true);
        if (const auto problem = HeadProblem(connection, line_method, request.line_target, version))
            return QueueReply(connection, ErrorReply(400, "bad request head: " + *problem), Method::Get, true);
        if (method != MHD_HTTP_METHOD_GET && method != MHD_HTTP_METHOD_HEAD)
            return QueueMethodNotAllowed(connection, body);
        if (body)
            return QueueReply(connection, ErrorReply(413, "this server takes no request bodies"), Method::Get, true);
        return std::nullopt;
    }

    static MHD_Result Finish(Request& request, const Sent& sent) {
        request.answered = true;
        request.record.status = sent.status;
        request.record.bytes = sent.bytes;
        return sent.status == 500 && sent.bytes == 0 ? MHD_NO : MHD_YES;
    }

    static void Completed(void* self, MHD_Connection* connection, void** context,
                          MHD_RequestTerminationCode) {
        auto& server = *static_cast<ContentServer*>(self);
        std::unique_ptr<Request> request(static_cast<Request*>(*context));
        *context = nullptr;
        server.deadlines->Answered(connection);
        MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT,
                                  static_cast<unsigned>(server.settings.idle_timeout.count()));
        if (!request) return;
        if (request->record.status == 0) {  // refused by the library before it reached us
            const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_HTTP_STATUS);
            request->record.status = info ? static_cast<int>(info->http_status) : 0;
        }
        request->record.ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - request->start).count();
        const LogSink& sink = server.access ? server.access : server.log;
        if (sink) sink(AccessLogLine(request->record));
    }

    static void Connection(void* self, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
        auto& server = *static_cast<ContentServer*>(self);
        if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            server.deadlines->Closed(connection);
            server.shares->Closed(connection);
            return;
        }
        if (const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
            server.deadlines->Opened(connection, info->connect_fd);
        if (const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
            server.shares->Opened(connection, info->client_addr);
    }

    static MHD_Result MayAccept(void* self, const sockaddr* address, socklen_t) {
        return static_cast<ContentServer*>(self)->shares->MayOpen(address) ? MHD_YES : MHD_NO;
    }
};

bool ContentServer::MayReadStats(MHD_Connection* connection, const std::string& client) const {
    if (IsLoopback(client)) return true;
    const char* authorization = Header(connection, MHD_HTTP_HEADER_AUTHORIZATION);
    constexpr std::string_view kBearer = "Bearer ";
    if (!authorization || !std::string_view(authorization).starts_with(kBearer)) return false;
    return SameSecret(std::string_view(authorization).substr(kBearer.size()), settings.stats_token);
}

std::string HostPort(std::string_view host, int port) {
    const bool ipv6 = host.find(':') != std::string_view::npos;
    return ipv6 ? fmt::format("[{}]:{}", host, port) : fmt::format("{}:{}", host, port);
}

std::string DefaultBaseUrl(std::string_view host, int port) { return "http://" + HostPort(host, port); }

std::string LoggableTarget(std::string_view target, size_t limit) {
    std::string out;
    for (size_t i = 0; i < target.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(target[i]);
        if (c < 0x20 || c >= 0x7F || c == '\\')
            out += fmt::format("\\x{:02x}", c);
        else
            out += static_cast<char>(c);
    }
    if (target.size() > limit) out += fmt::format("...({} bytes)", target.size());
    return out;
}

ContentServer::ContentServer(Settings wanted, LogSink sink, LogSink access_sink)
    : settings(std::move(wanted)), log(std::move(sink)), access(std::move(access_sink)) {}

ContentServer::~ContentServer() {
    Stop();
    if (listener >= 0) ::close(listener);
}

const std::string& ContentServer::BaseUrl() const {
    static const std::string kNone;
    return site ? site->BaseUrl() : kNone;
}

bool ContentServer::Bind() {
    if (site) return true;
    const auto root = CanonicalContentFolder(settings.content, error);
    if (!root) return false;
    auto proxies = AddressSet::Parse(settings.trusted_proxies, error);
    if (!proxies) return false;
    trusted = std::move(*proxies);
    if (settings.port < 0 || settings.port > 65535) {
        error = fmt::format("port {} is out of range", settings.port);
        return false;
    }
    // A broken stats file is refused before the port is taken (the site reads it again below).
    if (ClickStats probe(settings.stats_file); !probe.Load(error)) return false;
    int bound = -1;
    const int fd = ListenOn(settings.host, settings.port, bound, error);
    if (fd < 0) return false;
    const std::string base =
        settings.base_url.empty() ? DefaultBaseUrl(settings.host, bound) : settings.base_url;
    auto built = std::make_unique<ContentSite>(*root, base, settings.stats_file, log, settings.stats_wait);
    if (!built->LoadStats(error)) {
        ::close(fd);
        return false;
    }
    listener = fd;
    port = bound;
    site = std::move(built);
    return true;
}

bool ContentServer::Launch() {
    const std::lock_guard lock(stateMutex);
    if (daemon) return true;
    if (stopping) {
        error = "the server was stopped";
        return false;
    }
    deadlines = std::make_unique<HeadDeadlines>(settings.head_timeout, settings.idle_timeout);
    shares = std::make_unique<ConnectionShares>(settings.per_address_limit, settings.connection_limit);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_TURBO;
    if (address.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
    daemon = MHD_start_daemon(
        flags, 0, &Hooks::MayAccept, this, &Hooks::Answer, this,                              //
        MHD_OPTION_LISTEN_SOCKET, listener,                                                  //
        MHD_OPTION_THREAD_POOL_SIZE, ThreadCount(settings.threads),                          //
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(settings.idle_timeout.count()),  //
        MHD_OPTION_CONNECTION_LIMIT, settings.connection_limit,                              //
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,                               //
        MHD_OPTION_URI_LOG_CALLBACK, &Hooks::RequestLine, this,                              //
        MHD_OPTION_UNESCAPE_CALLBACK, &KeepEscapes, nullptr,                                 //
        MHD_OPTION_NOTIFY_COMPLETED, &Hooks::Completed, this,                                //
        MHD_OPTION_NOTIFY_CONNECTION, &Hooks::Connection, this,                              //
        MHD_OPTION_END);
    if (!daemon) {
        error = "the HTTP library would not start on the bound socket";
        return false;
    }
    listener = -1;  // the daemon's now; it closes it
    return true;
}

bool ContentServer::Start() { return Bind() && Launch(); }

bool ContentServer::Serve() {
    if (!site) {
        error = "bind before serving";
        return false;
    }
    if (!Launch()) return false;
    std::unique_lock lock(stateMutex);
    stopped.wait(lock, [this] { return stopping; });
    return true;
}

void ContentServer::Stop() {
    MHD_Daemon* running = nullptr;
    {
        const std::lock_guard lock(stateMutex);
        stopping = true;
        running = std::exchange(daemon, nullptr);
    }
    stopped.notify_all();
    if (running) MHD_stop_daemon(running);
    deadlines.reset();
    shares.reset();
}

}  // namespace content
