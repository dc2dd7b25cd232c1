#include "server/Options.h"

#include "server/CategoryQuery.h"

namespace content {
namespace {

struct Argument {
    std::string_view name;
    std::optional<std::string_view> inline_value;  // from "--name=value"
};

bool IsOption(std::string_view name) {
    return name == "--content" || name == "--host" || name == "--port" || name == "--export" ||
           name == "--base-url" || name == "--stats";
}

Argument SplitArgument(std::string_view arg) {
    const size_t equals = arg.find('=');
    if (!arg.starts_with("--") || equals == std::string_view::npos) return {arg, std::nullopt};
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

std::optional<std::string> SetOption(Options& options, std::string_view name, std::string_view value) {
    if (name == "--content") {
        if (value.empty()) return "--content needs a folder";
        options.content = value;
    } else if (name == "--host") {
        if (value.empty()) return "--host needs an address";
        options.host = value;
    } else if (name == "--port") {
        const auto port = ParseDecimal(value);
        if (!port || *port > 65535) return "--port needs a number from 0 to 65535";
        options.port = *port;
    } else if (name == "--export") {
        if (value.empty()) return "--export needs a folder";
        options.export_dir = value;
    } else if (name == "--stats") {
        if (value.empty()) return "--stats needs a file";
        options.stats_file = value;
    } else {  // --base-url
        if (!value.starts_with("http://") && !value.starts_with("https://"))
            return "--base-url needs an http:// or https:// address";
        options.base_url = value;
    }
    return std::nullopt;
}

}  // namespace

std::string Usage() {
    return "usage: content_server [--content DIR] [--host 127.0.0.1] [--port 8642]\n"
           "                      [--export DIR] [--base-url URL] [--stats FILE]\n"
           "Serves the jigsaw game's picture feeds and pictures from DIR: GET /feed.php?cat=N\n"
           "and GET /pictures/<folder>/<file>. Port 0 takes any free port.\n"
           "Also promotes our other apps from DIR/promo (GET /api/feed.php?pid=P&uid=U...,\n"
           "clicks counted by GET /api/click.php, read at GET /api/stats) and serves house\n"
           "ads from DIR/ads (GET /ads/interstitial.json?unit=U).\n"
           "--stats FILE keeps the click counts in FILE (JSON, rewritten after each click,\n"
           "read at start); without it they live in memory only.\n"
           "--export DIR writes the feeds and pictures as a static folder with an nginx.conf\n"
           "and exits; picture URLs in it start with --base-url. Promotions and house ads\n"
           "are not part of it: they rotate and count, so they need the server.\n";
}

std::variant<Options, std::string> ParseOptions(std::span<const std::string_view> args,
                                                const std::filesystem::path& default_content) {
    Options options;
    options.content = default_content;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            options.help = true;
            continue;
        }
        const Argument argument = SplitArgument(args[i]);
        if (!IsOption(argument.name)) return "unknown option " + std::string(argument.name);
        std::string_view value;
        if (argument.inline_value) {
            value = *argument.inline_value;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return std::string(argument.name) + " needs a value";
        }
        if (auto problem = SetOption(options, argument.name, value)) return *problem;
    }
    return options;
}

}  // namespace content
