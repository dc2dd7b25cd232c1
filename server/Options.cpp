/*
 * Builds the server's command line with CLI11 and fills an Options from it. Describe binds each
 * option to a field of an Options object, which the parser writes during cli::Parse, so that
 * object must outlive the parse and hold its defaults before Describe runs. ParseOptions and Usage
 * share that table, so the help text and the accepted options stay in step. The checks in the
 * table look at one value at a time.
 */
#include "server/Options.h"

#include <CLI/CLI.hpp>
#include <vector>

#include "cli/Validators.h"

#ifndef JIGSAW_VERSION
// Used when the build does not define the version. It must be a string literal, since Describe
// joins it to the program name at compile time.
#define JIGSAW_VERSION "unknown"
#endif

namespace content {
namespace {

constexpr const char* kAbout =
    "Serves the jigsaw game's picture feeds and pictures from the content folder:\n"
    "GET /feed.php?cat=N and GET /pictures/<folder>/<file>; promotes our other apps\n"
    "from <content>/promo (GET /api/feed.php?pid=P..., clicks counted by GET\n"
    "/api/click.php, read at GET /api/stats) and serves house ads from <content>/ads\n"
    "(GET /ads/interstitial.json?unit=U). One JSON line per request goes to the access\n"
    "log. Options may also come from a file (--config): one \"name = value\" per line,\n"
    "the names of the long options below; the command line wins.";

// Paths and names: not empty, and not past what any file system takes.
CLI::Validator Text() {
    // In CLI11 an empty result means the value passed, and any other text is the error message.
    // The & asks for both checks to pass.
    return CLI::Validator([](const std::string& value) { return value.empty() ? "needs a value" : std::string(); },
                          "") &
           cli::MaxLength(cli::kMaxPathLength);
}

// Every option, bound to `options`; one table for the parser and the help text.
void Describe(CLI::App& app, Options& options) {
    cli::Prepare(app, "jigsaw-content-server " JIGSAW_VERSION);
    // The empty default name means that no configuration file is read unless --config names one.
    app.set_config("--config", "", "read options from FILE (name = value lines)")->type_name("FILE");
    app.allow_config_extras(false);  // a misspelt key is an error, not a silent default
    app.add_option("--content", options.content, "the content folder")->check(Text())->type_name("DIR");
    // capture_default_str copies the field's present value into the help text, so the default
    // shown is the one in the Options initializer, here 127.0.0.1.
    app.add_option("--host", options.host, "the address to listen on")
        ->check(Text())
        ->type_name("ADDRESS")
        ->capture_default_str();
    app.add_option("--port", options.port, "the port to listen on; 0 takes any free one")
        ->check(cli::Between(0, 65535))
        ->capture_default_str();
    app.add_option("--base-url", options.base_url,
                   "where clients reach this server (default http://<host>:<port>); picture, "
                   "promotion and ad addresses start with it")
        ->check(cli::HttpAddress())
        ->type_name("URL");
    app.add_option("--stats", options.stats_file,
                   "keep the promotions' click counts in this SQLite database (made when "
                   "missing), or in PostgreSQL at a postgresql://user@host:port/database address, "
                   "shared by every instance that names it; without it they live in memory only")
        ->check(Text())
        ->type_name("FILE");
    app.add_option("--access-log", options.access_log, "append the access log to this file, not standard output")
        ->check(Text())
        ->type_name("FILE");
    app.add_option("--threads", options.threads, "event loops (0: one per core, at most 16)")->capture_default_str();
    // The upper bound is ten minutes in milliseconds. Zero is refused, so it cannot be used to
    // switch the timeout off.
    app.add_option("--head-timeout-ms", options.head_timeout_ms,
                   "a request head must be in this soon after the connection opened")
        ->check(cli::Between<std::uint32_t>(1, 600000))
        ->capture_default_str();
    app.add_option("--idle-timeout", options.idle_timeout_s,
                   "seconds a kept-alive connection may wait for its next request")
        ->check(cli::Between<std::uint32_t>(1, 3600))
        ->capture_default_str();
    app.add_option("--send-timeout", options.send_timeout_s,
                   "seconds an answer may go without the client taking any of it before the connection is cut")
        ->check(cli::Between<std::uint32_t>(1, 3600))
        ->capture_default_str();
    // Zero is a real setting here and means no cap, so unlike the total below this option has no
    // lower bound of 1.
    app.add_option("--per-address-limit", options.per_address_limit,
                   "open connections one client address may always hold; more only while the server is "
                   "less than half full (0: no cap)")
        ->capture_default_str();
    app.add_option("--connection-limit", options.connection_limit, "open connections in all")
        ->check(cli::Between<std::uint32_t>(1, 1000000))
        ->capture_default_str();
    // Repeated options add to the vector, and the check runs on each value. Whether the text is a
    // valid address or network is not examined here.
    app.add_option("--trusted-proxy", options.trusted_proxies,
                   "an address or network (CIDR) whose X-Forwarded-For names the real client; may repeat "
                   "(default: loopback, where the nginx front runs)")
        ->check(Text())
        ->type_name("NETWORK");
    app.add_option("--stats-token", options.stats_token,
                   "besides loopback clients, /api/stats answers requests carrying "
                   "\"Authorization: Bearer TOKEN\"; keep it out of shell history, in the --config file")
        ->check(Text())
        ->type_name("TOKEN");
    app.add_option("--front-trusted-proxy", options.front_trusted_proxies,
                   "with --export: an address or network of the CDN or proxies in front of nginx, whose "
                   "X-Forwarded-For nginx takes as the player's address for its limits and log; may repeat")
        ->check(Text())
        ->type_name("NETWORK");
    app.add_option("--front-upstream", options.front_upstreams,
                   "with --export: one more instance of this server (HOST:PORT, sharing one PostgreSQL "
                   "stats store) for nginx to spread the dynamic routes over; may repeat")
        ->check(Text())
        ->type_name("HOST:PORT");
    // The field is an optional without a default, so its being set is what tells that an export
    // was asked for.
    app.add_option("--export", options.export_dir,
                   "write the feeds and pictures as a static folder with an nginx.conf to DIR and "
                   "exit; picture URLs in it start with --base-url; promotions and house ads stay "
                   "with the server")
        ->check(Text())
        ->type_name("DIR");
    // Port 0 is refused, unlike for --port: the written nginx.conf needs a definite number.
    app.add_option("--front-port", options.front_port,
                   "the port the exported nginx.conf listens on (never the server's own --port)")
        ->check(cli::Between(1, 65535))
        ->capture_default_str();
    app.add_option("--tls-certificate", options.tls_certificate,
                   "with --tls-key: the exported nginx.conf speaks TLS with this certificate chain (PEM)")
        ->check(Text())
        ->type_name("FILE");
    app.add_option("--tls-key", options.tls_key, "the private key of --tls-certificate (PEM)")
        ->check(Text())
        ->type_name("FILE");
    app.add_option("--web", options.web_build,
                   "with --export: the game's web build (the folder scripts/build-web.sh writes), "
                   "served at /play/ beside the content")
        ->check(Text())
        ->type_name("DIR");
}

}  // namespace

// A throwaway Options supplies the defaults that the help text shows.
std::string Usage() {
    Options options;
    CLI::App app(kAbout, "jigsaw-content-server");
    Describe(app, options);
    return app.help();
}

std::variant<Options, cli::Exit> ParseOptions(std::span<const std::string_view> args,
                                              const std::filesystem::path& default_content) {
    Options options;
    // Set before parsing, so that --content or the configuration file can overwrite it.
    options.content = default_content;
    CLI::App app(kAbout, "jigsaw-content-server");
    Describe(app, options);
    // The views are copied into strings the parser can own. A filled result means --help,
    // --version or a mistake, and the options parsed so far are dropped.
    if (auto exit = cli::Parse(app, std::vector<std::string>(args.begin(), args.end()))) return std::move(*exit);
    return options;
}

}  // namespace content
