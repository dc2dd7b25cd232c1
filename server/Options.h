#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace content {

// content_server's command line.
struct Options {
    std::filesystem::path content;
    std::string host = "127.0.0.1";
    int port = 8642;
    std::optional<std::filesystem::path> export_dir;
    std::string base_url;  // empty: "http://<host>:<port>"
    std::filesystem::path stats_file;  // empty: promotion clicks are counted in memory only
    bool help = false;
};

std::string Usage();
// The options after the program name, "--name value" or "--name=value";
// `default_content` stands until --content says otherwise. A message for the
// user when an option is unknown, lacks its value or has a bad one.
std::variant<Options, std::string> ParseOptions(std::span<const std::string_view> args,
                                                const std::filesystem::path& default_content);

}  // namespace content
