#include "server/ContentServer.h"

#include <fmt/format.h>
#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>

#include "server/ClickStats.h"
#include "server/ContentSite.h"
#include "server/PictureListing.h"

namespace content {
namespace {

// Nothing the game sends has a body; a request that does is answered without reading much of it.
constexpr size_t kMaxRequestBody = 64 * 1024;

void Send(const Reply& reply, httplib::Response& res) {
    res.status = reply.status;
    if (!reply.cache_control.empty()) res.set_header("Cache-Control", reply.cache_control);
    // A 204 has neither body nor type; httplib would send an empty Content-Type.
    if (!reply.body.empty() || !reply.content_type.empty()) res.set_content(reply.body, reply.content_type);
}

void MethodNotAllowed(const httplib::Request&, httplib::Response& res) {
    res.set_header("Allow", "GET, HEAD");
    Send(ErrorReply(405, "only GET and HEAD"), res);
}

std::string_view StatusText(int status) {
    switch (status) {
        case 400:
            return "bad request";
        case 404:
            return "not found";
        case 405:
            return "method not allowed";
        case 413:
            return "request body too large";
        case 414:
            return "request target too long";
        default:
            return status >= 500 ? "server error" : "refused";
    }
}

}  // namespace

std::string DefaultBaseUrl(std::string_view host, int port) {
    const bool ipv6 = host.find(':') != std::string_view::npos;
    return ipv6 ? fmt::format("http://[{}]:{}", host, port) : fmt::format("http://{}:{}", host, port);
}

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

ContentServer::ContentServer(Settings wanted, LogSink sink)
    : settings(std::move(wanted)), log(std::move(sink)), http(std::make_unique<httplib::Server>()) {
    // Headers and body go out in separate writes; without this the body waits for a delayed ACK.
    http->set_tcp_nodelay(true);
}

ContentServer::~ContentServer() { Stop(); }

const std::string& ContentServer::BaseUrl() const {
    static const std::string kNone;
    return site ? site->BaseUrl() : kNone;
}

bool ContentServer::Bind() {
    const auto root = CanonicalContentFolder(settings.content, error);
    if (!root) return false;
    if (settings.port < 0 || settings.port > 65535) {
        error = fmt::format("port {} is out of range", settings.port);
        return false;
    }
    // A broken stats file is refused before the port is taken (the site reads it again below).
    if (ClickStats probe(settings.stats_file); !probe.Load(error)) return false;
    // httplib's default adds SO_REUSEPORT, which would let a second server share
    // the port and take half the requests; a taken port should be an error.
    auto listening = std::make_shared<int>(-1);
    http->set_socket_options([listening](int sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *listening = sock;
    });
    port = settings.port == 0 ? http->bind_to_any_port(settings.host)
                              : (http->bind_to_port(settings.host, settings.port) ? settings.port : -1);
    if (port < 0) {
        error = fmt::format("cannot listen on {} port {} (in use, or no such address)", settings.host,
                            settings.port);
        return false;
    }
    // httplib listens with a backlog of 5; a burst of clients would see dropped
    // connections and one-second retries.
    if (*listening >= 0) ::listen(*listening, SOMAXCONN);
    const std::string base =
        settings.base_url.empty() ? DefaultBaseUrl(settings.host, port) : settings.base_url;
    auto built = std::make_unique<ContentSite>(*root, base, settings.stats_file, log);
    if (!built->LoadStats(error)) return false;
    site = std::move(built);
    Route();
    return true;
}

void ContentServer::Route() {
    http->set_payload_max_length(kMaxRequestBody);
    // The site decodes and checks the raw target itself, once; httplib's decoded
    // path is not used for anything (its router would not even match a path with
    // an encoded line break). Other methods go on to the 405 handlers below.
    http->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (req.method != "GET" && req.method != "HEAD") return httplib::Server::HandlerResponse::Unhandled;
        Send(site->Answer(req.target), res);
        return httplib::Server::HandlerResponse::Handled;
    });
    http->Post(".*", MethodNotAllowed);
    http->Put(".*", MethodNotAllowed);
    http->Patch(".*", MethodNotAllowed);
    http->Delete(".*", MethodNotAllowed);
    http->Options(".*", MethodNotAllowed);
    // httplib's own refusals (a broken request line, say) get a body too.
    http->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) Send(ErrorReply(res.status, StatusText(res.status)), res);
    });
    http->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (log)
            log(fmt::format("{} {} {} {}", LoggableTarget(req.method, 16), LoggableTarget(req.target),
                            res.status, res.body.size()));
    });
}

bool ContentServer::Serve() {
    if (!site) {
        error = "bind before serving";
        return false;
    }
    if (!http->listen_after_bind()) {
        error = "the server stopped on an error";
        return false;
    }
    return true;
}

bool ContentServer::Start() {
    if (!Bind()) return false;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread = std::thread([this, ended] {
        Serve();
        *ended = true;
    });
    // stop() only reaches a loop that is running, so wait for it to be.
    while (!http->is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void ContentServer::Stop() {
    http->stop();
    if (thread.joinable()) thread.join();
}

}  // namespace content
