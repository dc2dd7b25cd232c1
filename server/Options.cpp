#include "server/Options.h"

#include <CLI/CLI.hpp>
#include <vector>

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

const CLI::Validator kNotEmpty(
    [](const std::string& value) { return value.empty() ? std::string("needs a value") : std::string(); }, "");

const CLI::Validator kWebAddress(
    [](const std::string& value) {
        return value.starts_with("http://") || value.starts_with("https://")
                   ? std::string()
                   : std::string("needs an http:// or https:// address");
    },
    "");

// Every option, bound to `options`; one table for the parser and the help text.
void Describe(CLI::App& app, Options& options) {
    app.set_help_flag("-h,--help", "print this help and exit");
    app.add_flag("--version", options.version, "print the version and exit");
    app.set_config("--config", "", "read options from FILE (name = value lines)")->type_name("FILE");
    app.allow_config_extras(false);  // a misspelt key is an error, not a silent default
    app.add_option("--content", options.content, "the content folder")->check(kNotEmpty)->type_name("DIR");
    app.add_option("--host", options.host, "the address to listen on")
        ->check(kNotEmpty)
        ->type_name("ADDRESS")
        ->capture_default_str();
    app.add_option("--port", options.port, "the port to listen on; 0 takes any free one")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--base-url", options.base_url,
                   "where clients reach this server (default http://<host>:<port>); picture, "
                   "promotion and ad addresses start with it")
        ->check(kWebAddress)
        ->type_name("URL");
    app.add_option("--stats", options.stats_file,
                   "keep the promotions' click counts in this SQLite database (made when "
                   "missing); without it they live in memory only")
        ->check(kNotEmpty)
        ->type_name("FILE");
    app.add_option("--access-log", options.access_log, "append the access log to this file, not standard output")
        ->check(kNotEmpty)
        ->type_name("FILE");
    app.add_option("--threads", options.threads, "event loops (0: one per core, at most 16)")->capture_default_str();
    app.add_option("--head-timeout-ms", options.head_timeout_ms,
                   "a request head must be in this soon after the connection opened")
        ->check(CLI::Range(1u, 600000u))
        ->capture_default_str();
    app.add_option("--idle-timeout", options.idle_timeout_s,
                   "seconds a kept-alive connection may wait for its next request")
        ->check(CLI::Range(1u, 3600u))
        ->capture_default_str();
    app.add_option("--per-address-limit", options.per_address_limit,
                   "open connections one client address may hold (0: no cap)")
        ->capture_default_str();
    app.add_option("--connection-limit", options.connection_limit, "open connections in all")
        ->check(CLI::Range(1u, 1000000u))
        ->capture_default_str();
    app.add_option("--export", options.export_dir,
                   "write the feeds and pictures as a static folder with an nginx.conf to DIR and "
                   "exit; picture URLs in it start with --base-url; promotions and house ads stay "
                   "with the server")
        ->check(kNotEmpty)
        ->type_name("DIR");
}

}  // namespace

std::string Usage() {
    Options options;
    CLI::App app(kAbout, "content_server");
    Describe(app, options);
    return app.help();
}

std::variant<Options, std::string> ParseOptions(std::span<const std::string_view> args,
                                                const std::filesystem::path& default_content) {
    Options options;
    options.content = default_content;
    CLI::App app(kAbout, "content_server");
    Describe(app, options);
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        options.help = true;
    } catch (const CLI::ParseError& problem) {
        return std::string(problem.what());
    }
    return options;
}

}  // namespace content
