// content_server: the jigsaw game's picture feeds and pictures over HTTP, or
// (with --export) the same content as a static folder for a web server or CDN.
#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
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

void PrintLine(std::string_view line) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    fmt::print("{}\n", line);
    std::fflush(stdout);
}

int Export(const Options& options) {
    content::ExportSettings settings;
    settings.content = options.content;
    settings.out = *options.export_dir;
    settings.base_url =
        options.base_url.empty() ? content::DefaultBaseUrl(options.host, options.port) : options.base_url;
    settings.port = options.port;
    std::string error;
    const auto summary = content::ExportStatic(settings, error);
    if (!summary) {
        fmt::print(stderr, "content_server: export failed: {}\n", error);
        return 1;
    }
    fmt::print("content_server: exported {} feeds and {} pictures ({} stale ones removed) to {}\n",
               summary->feeds, summary->pictures, summary->removed, settings.out.string());
    fmt::print("content_server: picture URLs start with {}; nginx.conf listens on port {}\n",
               settings.base_url, settings.port);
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

    content::ContentServer server(
        {options.content, options.host, options.port, options.base_url, options.stats_file}, PrintLine);
    if (!server.Bind()) {
        fmt::print(stderr, "content_server: {}\n", server.Error());
        return 1;
    }
    PrintLine(fmt::format("content_server: serving {} on {}:{}; pictures at {}", options.content.string(),
                          options.host, server.Port(), server.BaseUrl()));
    std::thread waiter([&server, signals] {
        int signal = 0;
        sigwait(&signals, &signal);
        if (signal != SIGUSR1) PrintLine(fmt::format("content_server: stopping on signal {}", signal));
        server.Stop();
    });
    const bool served = server.Serve();
    ::kill(::getpid(), SIGUSR1);
    waiter.join();
    if (!served) fmt::print(stderr, "content_server: {}\n", server.Error());
    return served ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const auto parsed = content::ParseOptions(args, JIGSAW_CONTENT_DIR);
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        fmt::print(stderr, "content_server: {}\n{}", *problem, content::Usage());
        return 2;
    }
    const auto& options = std::get<Options>(parsed);
    if (options.help) {
        fmt::print("{}", content::Usage());
        return 0;
    }
    return options.export_dir ? Export(options) : Serve(options);
}
