// jigsaw-content-server: the jigsaw game's picture feeds and pictures over HTTP, or
// (with --export) the same content as a static folder for a web server or CDN.
#include <fmt/format.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "server/ContentServer.h"
#include "server/Options.h"
#include "server/StaticExport.h"

namespace {

using content::Options;

// Without --content: the content folder of the working directory (the repository's
// root when run from there), never a path of the machine the server was built on.
#ifndef JIGSAW_CONTENT_DIR
#define JIGSAW_CONTENT_DIR "content"
#endif

// Lines from the server's threads, whole, one at a time.
class LineWriter {
  public:
    explicit LineWriter(std::FILE* out) : file(out) {}
    void operator()(std::string_view line) {
        const std::lock_guard lock(mutex);
        fmt::print(file, "{}\n", line);
        std::fflush(file);
    }

  private:
    std::FILE* file;
    std::mutex mutex;
};

// Access lines gathered and written by one thread a few times a second, so a
// request never waits for the disk or for another request's line.
class AccessWriter {
  public:
    explicit AccessWriter(std::FILE* out) : file(out), writer([this] { Write(); }) {}
    ~AccessWriter() {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        writer.join();
    }
    void operator()(std::string_view line) {
        bool full = false;
        {
            const std::lock_guard lock(mutex);
            pending.append(line).push_back('\n');
            full = pending.size() >= kFlushBytes;
        }
        if (full) wake.notify_one();
    }

  private:
    static constexpr size_t kFlushBytes = 256 * 1024;
    void Write() {
        std::string batch;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait_for(lock, std::chrono::milliseconds(200),
                          [this] { return stopping || pending.size() >= kFlushBytes; });
            batch.swap(pending);
            const bool last = stopping;
            lock.unlock();
            if (!batch.empty()) {
                std::fwrite(batch.data(), 1, batch.size(), file);
                std::fflush(file);
                batch.clear();
            }
            if (last) return;
            lock.lock();
        }
    }

    std::FILE* file;
    std::mutex mutex;
    std::condition_variable wake;
    std::string pending;
    bool stopping = false;
    std::thread writer;  // last: it uses the fields above
};

void PrintLine(std::string_view line) {
    static LineWriter out(stdout);
    out(line);
}

void PrintProblem(std::string_view line) {
    static LineWriter err(stderr);
    err(line);
}

// Each connection takes a descriptor or two; the soft limit of 1024 would cap
// the server far below its connection limit.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

content::ContentServer::Settings ServerSettings(const Options& options) {
    content::ContentServer::Settings settings;
    settings.content = options.content;
    settings.host = options.host;
    settings.port = options.port;
    settings.base_url = options.base_url;
    settings.stats_file = options.stats_file;
    settings.threads = options.threads;
    settings.head_timeout = std::chrono::milliseconds(options.head_timeout_ms);
    settings.idle_timeout = std::chrono::seconds(options.idle_timeout_s);
    settings.send_timeout = std::chrono::seconds(options.send_timeout_s);
    settings.per_address_limit = options.per_address_limit;
    settings.connection_limit = options.connection_limit;
    if (!options.trusted_proxies.empty()) settings.trusted_proxies = options.trusted_proxies;
    settings.stats_token = options.stats_token;
    return settings;
}

int Export(const Options& options) {
    content::ExportSettings settings;
    settings.content = options.content;
    settings.out = *options.export_dir;
    settings.base_url =
        options.base_url.empty() ? content::DefaultBaseUrl(options.host, options.port) : options.base_url;
    settings.port = options.front_port;
    settings.upstream = content::HostPort(options.host, options.port);
    settings.tls_certificate = options.tls_certificate;
    settings.tls_key = options.tls_key;
    settings.web_build = options.web_build;
    std::string error;
    const auto summary = content::ExportStatic(settings, error);
    if (!summary) {
        fmt::print(stderr, "jigsaw-content-server: export failed: {}\n", error);
        return 1;
    }
    for (const auto& problem : summary->credit_problems) fmt::print(stderr, "jigsaw-content-server: CREDITS.md: {}\n", problem);
    fmt::print("jigsaw-content-server: exported {} feeds and {} pictures ({} files written, {} stale ones removed) to {}\n",
               summary->feeds, summary->pictures, summary->written, summary->removed, settings.out.string());
    if (!settings.web_build.empty())
        fmt::print("jigsaw-content-server: the game's web build ({} files) is at /play/\n", summary->web_files);
    fmt::print("jigsaw-content-server: picture URLs start with {}; nginx.conf listens on port {}{} and passes "
               "promotions, clicks and house ads to {}\n",
               settings.base_url, settings.port, settings.tls_certificate.empty() ? "" : " (TLS)",
               settings.upstream);
    return 0;
}

// Signals are taken by one thread with sigwait, which may call Stop() safely
// (a signal handler could not).
sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);  // sent by ourselves when serving ends for another reason
    return signals;
}

int Serve(const Options& options) {
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts, so all inherit it
    ::signal(SIGPIPE, SIG_IGN);                     // a client hanging up is no reason to die

    RaiseDescriptorLimit();
    std::unique_ptr<std::FILE, decltype(&std::fclose)> log_file(nullptr, &std::fclose);
    if (!options.access_log.empty()) {
        log_file.reset(std::fopen(options.access_log.c_str(), "ae"));
        if (!log_file) {
            fmt::print(stderr, "jigsaw-content-server: cannot append to {}\n", options.access_log.string());
            return 1;
        }
    }
    auto access_writer = std::make_shared<AccessWriter>(log_file ? log_file.get() : stdout);
    content::ContentServer server(ServerSettings(options), PrintProblem,
                                  [access_writer](std::string_view line) { (*access_writer)(line); });
    if (!server.Bind()) {
        fmt::print(stderr, "jigsaw-content-server: {}\n", server.Error());
        return 1;
    }
    PrintLine(fmt::format("jigsaw-content-server: serving {} on {}:{}; pictures at {}", options.content.string(),
                          options.host, server.Port(), server.BaseUrl()));
    std::thread waiter([&server, signals] {
        int signal = 0;
        sigwait(&signals, &signal);
        if (signal != SIGUSR1) PrintLine(fmt::format("jigsaw-content-server: stopping on signal {}", signal));
        server.Stop();
    });
    const bool served = server.Serve();
    ::kill(::getpid(), SIGUSR1);
    waiter.join();
    if (!served) fmt::print(stderr, "jigsaw-content-server: {}\n", server.Error());
    return served ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const auto parsed = content::ParseOptions(args, JIGSAW_CONTENT_DIR);
    if (const auto* exit = std::get_if<cli::Exit>(&parsed)) return cli::Report(*exit);
    const auto& options = std::get<Options>(parsed);
    return options.export_dir ? Export(options) : Serve(options);
}
