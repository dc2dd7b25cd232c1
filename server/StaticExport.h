#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace content {

struct ExportSettings {
    std::filesystem::path content;  // the content folder to export
    std::filesystem::path out;      // the static folder to write
    std::string base_url;           // where `out` will be served from
    int port = 8642;                // the port nginx.conf listens on
};

struct ExportSummary {
    int feeds = 0;
    int pictures = 0;
    int removed = 0;  // pictures of an earlier export that are no longer in the content folder
};

// Writes the content as a static site that any web server or CDN can serve:
//   feeds/cat<N>.json          the feed of category N, picture URLs under `base_url`
//   pictures/<folder>/<file>   the pictures the feeds name
//   CREDITS.md                 the content folder's credits, when it has them
//   nginx.conf                 a server block answering /feed.php?cat=N from feeds/
// Every file is replaced atomically; running it again brings `out` up to date.
// Promotions and house ads stay out: they rotate and count clicks, so they need
// the running server (nginx.conf says how to pass their paths to it).
// nullopt, with the reason in `error`, when something cannot be read or written.
std::optional<ExportSummary> ExportStatic(const ExportSettings& settings, std::string& error);

// The nginx server block serving the static folder `root` (absolute) on `port`.
std::string NginxConfig(const std::filesystem::path& root, int port);

}  // namespace content
