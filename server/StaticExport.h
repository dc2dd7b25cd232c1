#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace content {

struct ExportSettings {
    std::filesystem::path content;  // the content folder to export
    std::filesystem::path out;      // the static folder to write
    std::string base_url;           // where `out` will be served from
    int port = 8080;                // the port nginx.conf listens on
    // The content server nginx passes promotions, clicks and house ads to; never nginx's own port.
    std::string upstream = "127.0.0.1:8642";
    // Both set: nginx listens with TLS, this certificate chain and key (PEM).
    std::filesystem::path tls_certificate = {};
    std::filesystem::path tls_key = {};
    // The CDN or proxies in front of nginx: it takes the player's address from their
    // X-Forwarded-For, so its limits and its log are per player. Empty: none.
    std::vector<std::string> trusted_proxies = {};
    // More instances of the content server sharing one PostgreSQL stats store; nginx
    // spreads the dynamic routes over all of them and retries on another when one fails.
    std::vector<std::string> more_upstreams = {};
    // Set: the game's web build (server/WebExport.h) is placed under play/ beside the content.
    std::filesystem::path web_build = {};
};

struct ExportSummary {
    int feeds = 0;
    int pictures = 0;
    int removed = 0;  // pictures of an earlier export that are no longer in the content folder
    int written = 0;  // files whose bytes changed (none when nothing did since the last export)
    std::vector<std::string> credit_problems = {};  // CREDITS.md rows the feeds' credits leave out
    int web_files = 0;  // files of the web build under play/
};

// Writes the content as a static site that any web server or CDN can serve:
//   feeds/cat<N>.json(.gz)     the feed of category N, picture URLs under `base_url`,
//                              with the credits of CREDITS.md as the server gives them,
//                              and gzipped beside it for nginx's gzip_static
//   pictures/<folder>/<file>   the pictures the feeds name
//   CREDITS.md(.gz)            the content folder's credits, when it has them
//   play/                      the game's web build, when `web_build` names one
//   nginx.conf                 the front: a server block answering /feed.php?cat=N
//                              from feeds/ and the pictures from pictures/, and
//                              passing /api/, /promo/ and /ads/ to the content server
// Every file is replaced atomically; running it again brings `out` up to date and
// leaves alone what has not changed. Each file takes the time of what it copies (a
// feed the time of its folder or CREDITS.md, whichever is later), so nginx tags and
// dates it as the content server tags and dates the same answer.
// Promotions and house ads stay out: they rotate and count clicks, so they need
// the running server behind nginx.
// nullopt, with the reason in `error`, when something cannot be read or written.
std::optional<ExportSummary> ExportStatic(const ExportSettings& settings, std::string& error);

// The nginx front for the static folder `root` (absolute), as `settings` says:
// rate and connection limits and its upstream first (for nginx's http block),
// then the server block. Checked by ExportStatic before it is written.
std::string NginxConfig(const std::filesystem::path& root, const ExportSettings& settings);

}  // namespace content
