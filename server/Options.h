#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/Parse.h"

namespace content {

// jigsaw-content-server's options, from the command line and the configuration file
// it names with --config (the same names as keys: "port = 8642").
struct Options {
    std::filesystem::path content;
    std::string host = "127.0.0.1";
    int port = 8642;
    std::optional<std::filesystem::path> export_dir;
    int front_port = 8080;                   // where the export's nginx.conf listens
    std::filesystem::path tls_certificate;  // with tls_key: the export's nginx.conf speaks TLS
    std::filesystem::path tls_key;
    std::filesystem::path web_build;        // with export_dir: the game's web build, placed under play/
    std::string base_url;              // empty: "http://<host>:<port>"
    std::filesystem::path stats_file;  // empty: in memory only; a postgresql:// address: shared there
    std::filesystem::path access_log;  // empty: standard output
    unsigned threads = 0;              // 0: one per core
    unsigned head_timeout_ms = 5000;
    unsigned idle_timeout_s = 15;
    unsigned send_timeout_s = 10;
    unsigned per_address_limit = 64;
    unsigned connection_limit = 4096;
    std::vector<std::string> trusted_proxies;        // empty: loopback (the front on this machine)
    std::string stats_token;                         // empty: /api/stats from loopback only
    std::vector<std::string> front_trusted_proxies;  // the CDN or proxies in front of nginx
    std::vector<std::string> front_upstreams;        // more instances behind the front
};

std::string Usage();
// The options after the program name ("--name value" or "--name=value", and
// --config FILE); `default_content` stands until --content says otherwise.
// An Exit for --help and --version, and for a mistake: an option unknown,
// without its value or with a bad one, or a configuration file that cannot be read.
std::variant<Options, cli::Exit> ParseOptions(std::span<const std::string_view> args,
                                              const std::filesystem::path& default_content);

}  // namespace content
