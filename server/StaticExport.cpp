/*
 * Turns the content folder into a static site and writes the nginx configuration that serves it.
 * ExportStatic settles the paths and checks the settings before the first write, then exports each
 * category, the credits, the web build if one is named, and nginx.conf last. Files built here go
 * through ExportFile, which compares before it writes, so a repeated run touches only what
 * differs. One ExportSummary collects the counts along the way, and the first failure ends the run
 * with its reason in `error`.
 */
#include "server/StaticExport.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "server/AtomicFile.h"
#include "server/ClientAddress.h"
#include "server/Categories.h"
#include "server/Compression.h"
#include "server/Feed.h"
#include "server/FeedStamp.h"
#include "server/PathMapping.h"
#include "server/PictureCredits.h"
#include "server/PictureListing.h"
#include "server/PictureNames.h"
#include "server/WebExport.h"

namespace content {
namespace {

namespace fs = std::filesystem;

// nginx reads `$` as a variable and quotes, `;` and braces as syntax, so a root
// holding any of them cannot be written into the config as it is.
bool FitsNginxConfig(const std::string& path) {
    // Works on unsigned bytes: where char is signed, the bytes of a UTF-8 name from 0x80 up would
    // be negative and fail the test for control characters.
    return std::none_of(path.begin(), path.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '$' || c == ';' ||
               c == '{' || c == '}';
    });
}

// Brings `to` to `bytes` and `modified`, touching nothing that is already so: a
// re-export leaves unchanged files (bytes and times) as they were, so nginx's
// validators of them hold and caches revalidate with a 304.
bool ExportFile(const fs::path& to, std::string_view bytes, std::optional<fs::file_time_type> modified,
                ExportSummary& summary, std::string& error) {
    const auto current = ReadFileUpTo(to, bytes.size());
    if (!current || *current != bytes) {
        if (!WriteFileAtomic(to, bytes, error)) return false;
        ++summary.written;
    }
    std::error_code code;
    // The time is set after the write, which would otherwise leave the current time on the file.
    // If the old time cannot be read, the call returns the minimum time, which differs, so setting
    // it is tried and that result decides. A change of time alone does not count in `written`.
    if (modified && fs::last_write_time(to, code) != *modified) fs::last_write_time(to, *modified, code);
    if (code) {
        error = to.string() + ": " + code.message();
        return false;
    }
    return true;
}

// The file and, for nginx's gzip_static, its compressed copy beside it with the same time.
bool ExportText(const fs::path& to, std::string_view bytes, std::optional<fs::file_time_type> modified,
                ExportSummary& summary, std::string& error) {
    // concat appends to the name without a separator, so cat3.json gets cat3.json.gz. When the
    // text changes, both files can count in `written`. The copy is not attempted if the plain file
    // fails.
    return ExportFile(to, bytes, modified, summary, error) &&
           ExportFile(fs::path(to).concat(".gz"), Gzip(bytes), modified, summary, error);
}

bool CopyFile(const fs::path& from, const fs::path& to, bool compressed, ExportSummary& summary,
              std::string& error) {
    const auto bytes = ReadPicture(from);
    std::error_code code;
    const auto modified = fs::last_write_time(from, code);
    if (!bytes || code) {
        error = from.string() + ": cannot read";
        return false;
    }
    return compressed ? ExportText(to, *bytes, modified, summary, error)
                      : ExportFile(to, *bytes, modified, summary, error);
}

// Pictures left from an earlier export whose originals are gone.
int RemoveStale(const fs::path& folder, const std::vector<std::string>& keep) {
    // `keep` must be sorted, as the binary search relies on it; an unsorted list could lose
    // pictures still in use. Files without a picture's name are left alone, and a folder that
    // cannot be opened gives an empty loop and 0.
    int removed = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!IsPictureFileName(name) || std::binary_search(keep.begin(), keep.end(), name)) continue;
        if (entry.is_regular_file(error) && fs::remove(entry.path(), error)) ++removed;
    }
    return removed;
}

bool ExportCategory(const fs::path& root, const ExportSettings& settings, const Category& category,
                    const PictureCredits& credits, ExportSummary& summary, std::string& error) {
    const auto names = ListPictures(root, category.folder);
    const fs::path pictures = settings.out / "pictures" / category.folder;
    // Pictures are copied before the feed that names them is written, so a new feed does not go
    // out ahead of its pictures.
    for (const auto& name : names) {
        const auto file = ResolveInside(root, PictureName{std::string(category.folder), name});
        if (!file || !CopyFile(*file, pictures / name, false, summary, error)) {
            // CopyFile gives its own reason; ResolveInside has no way to, so an empty `error`
            // means the listed name no longer resolved.
            if (error.empty()) error = name + ": vanished while exporting";
            return false;
        }
        ++summary.pictures;
    }
    // Reached only when every listed picture was copied, so a failed export removes nothing from
    // this category's folder.
    summary.removed += RemoveStale(pictures, names);
    const std::string feed = FeedText(FeedDocument(settings.base_url, category.folder, names, credits));
    // Dated as the server dates it, so both tag it alike.
    const FeedStamp stamp = ReadFeedStamp(root, category.folder);
    std::optional<fs::file_time_type> modified;
    // The later of the two times counts because a change to either the pictures or the credits can
    // change the feed. Without a folder time, `modified` stays empty and the feed keeps the time
    // it was written.
    if (stamp.folder_found) modified = std::max(stamp.folder, stamp.credits);
    if (!ExportText(settings.out / "feeds" / fmt::format("cat{}.json", category.number), feed, modified, summary,
                    error))
        return false;
    ++summary.feeds;
    return true;
}

bool ExportCredits(const fs::path& root, const fs::path& out, ExportSummary& summary, std::string& error) {
    const auto credits = ResolveInside(root, kCreditsFile);
    // A content folder without credits is a success with nothing copied.
    return !credits || CopyFile(*credits, out / kCreditsFile, true, summary, error);
}

// nginx's real-IP module, when there are proxies in front to trust.
std::string RealIpLines(const ExportSettings& settings) {
    // With the recursive setting nginx reads X-Forwarded-For from the right and skips the trusted
    // addresses: for "player, proxy" with both proxies trusted it takes the player. Without it,
    // the last entry would be taken and everyone behind that proxy would share one limit.
    if (settings.trusted_proxies.empty()) return "";
    std::string lines = "    # The player's address, from the proxies in front (--front-trusted-proxy).\n";
    for (const auto& proxy : settings.trusted_proxies) lines += fmt::format("    set_real_ip_from {};\n", proxy);
    return lines + "    real_ip_header X-Forwarded-For;\n    real_ip_recursive on;\n";
}

std::string TlsLines(const ExportSettings& settings) {
    // Tests the same field as `tls` in NginxConfig, so these lines and the "ssl" on the listen
    // line appear together or not at all.
    if (settings.tls_certificate.empty()) return "";
    return fmt::format(R"(    ssl_certificate "{}";
    ssl_certificate_key "{}";
    ssl_protocols TLSv1.2 TLSv1.3;
    ssl_session_cache shared:jigsaw_tls:10m;
)",
                       settings.tls_certificate.string(), settings.tls_key.string());
}

// Every instance; one that fails is left out for a few seconds.
std::string UpstreamLines(const ExportSettings& settings) {
    std::string lines = fmt::format("    server {} max_fails=1 fail_timeout=2s;\n", settings.upstream);
    // The further instances get the same parameters as the first, so none is a mere backup and
    // nginx takes them in turn.
    for (const auto& more : settings.more_upstreams)
        lines += fmt::format("    server {} max_fails=1 fail_timeout=2s;\n", more);
    return lines;
}

// One location that nginx passes on to the content server, as every dynamic route is passed.
std::string ProxiedLocation(std::string_view prefix) {
    // Doubled braces come out of fmt::format as single ones. HTTP/1.1 and the emptied Connection
    // header are what let nginx reuse the connections that `keepalive 16` in the upstream block
    // holds open. With 20 requests a second and a burst of 40 without delay, 41 requests arriving
    // at once from one player pass and the 42nd is refused. limit_except GET lets HEAD through as
    // well.
    return fmt::format(R"(    location {} {{
        limit_except GET {{ deny all; }}
        limit_req zone=jigsaw_dynamic burst=40 nodelay;
        proxy_pass http://jigsaw_content_server;
        proxy_http_version 1.1;
        proxy_set_header Connection "";
        proxy_set_header Host $host;
        proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
        # The same id on a retry: a click another instance stored already counts once.
        proxy_set_header X-Request-Id $request_id;
        proxy_next_upstream error timeout http_502 http_503;
        proxy_next_upstream_tries 3;
        proxy_connect_timeout 2s;
        proxy_read_timeout 10s;
    }}

)",
                       prefix);
}

}  // namespace

std::string NginxConfig(const fs::path& root, const ExportSettings& settings) {
    const bool tls = !settings.tls_certificate.empty();
    // The blocks put in for {upstreams}, {tls_lines} and {real_ip} end in their own newline, so an
    // empty one leaves no gap. A request for /feed.php?cat=3 passes the digits test and is
    // answered from /feeds/cat3.json; the test also keeps slashes and dots out of that path. The
    // pattern is quoted because nginx would read its braces as a block. Values go in unescaped, so
    // the caller must have checked them. Paths that no other location matches, and so the
    // nginx.conf lying in the root, end at the 404.
    return fmt::format(R"(# The jigsaw game's front, written by `jigsaw-content-server --export`: nginx serves
# the feeds and pictures of this static copy itself and passes promotions, clicks
# and house ads on to the content server at {upstream}. Include this file in
# nginx's http block (for example as /etc/nginx/conf.d/jigsaw.conf) and reload.

# Per player (the client's address, or with set_real_ip_from the address the
# trusted proxies in front name): requests to the content server, and open connections.
limit_req_zone $binary_remote_addr zone=jigsaw_dynamic:10m rate=20r/s;
limit_conn_zone $binary_remote_addr zone=jigsaw_connections:10m;

upstream jigsaw_content_server {{
{upstreams}    keepalive 16;
}}

server {{
    listen {port}{ssl};
{tls_lines}{real_ip}    root "{root}";

    # Nothing the game sends has a body, and its request heads are small.
    client_max_body_size 1k;
    client_body_timeout 5s;
    client_header_timeout 5s;
    large_client_header_buffers 4 8k;
    keepalive_timeout 15s;
    send_timeout 15s;
    limit_conn jigsaw_connections 64;
    server_tokens off;

    types {{
        application/json json;
        image/jpeg jpg jpeg;
        image/png png;
        text/markdown md;
    }}
    default_type application/octet-stream;

    # What the game asks for: /feed.php?cat=N answers feeds/catN.json.
    location = /feed.php {{
        limit_except GET {{ deny all; }}
        if ($arg_cat !~ "^[0-9]{{1,9}}$") {{
            return 400;
        }}
        default_type application/json;
        add_header Cache-Control "no-cache";
        gzip_static on;
        gzip_vary on;
        try_files /feeds/cat$arg_cat.json =404;
    }}

    location /pictures/ {{
        limit_except GET {{ deny all; }}
        add_header Cache-Control "public, max-age=86400";
        try_files $uri =404;
    }}

    location = /credits {{
        default_type "text/markdown; charset=utf-8";
        add_header Cache-Control "no-cache";
        gzip_static on;
        gzip_vary on;
        try_files /CREDITS.md =404;
    }}

    # Promotions, click counts and house ads rotate and count: the content server answers them.
{proxied}{web}    # The same health answer as jigsaw-content-server's.
    location = / {{
        default_type text/plain;
        return 200 "ok\n";
    }}

    location / {{
        return 404;
    }}
}}
)",
                       fmt::arg("port", settings.port), fmt::arg("ssl", tls ? " ssl" : ""),
                       fmt::arg("tls_lines", TlsLines(settings)), fmt::arg("real_ip", RealIpLines(settings)), fmt::arg("root", root.string()),
                       fmt::arg("upstream", settings.upstream), fmt::arg("upstreams", UpstreamLines(settings)),
                       fmt::arg("proxied", ProxiedLocation("/api/") + ProxiedLocation("/promo/") + ProxiedLocation("/ads/")),
                       fmt::arg("web", WebLocation()));
}

namespace {

// Why nginx.conf cannot be written as `settings` say, or nullopt.
std::optional<std::string> FrontProblem(const fs::path& out, const ExportSettings& settings) {
    if (!FitsNginxConfig(out.string()))
        return out.string() + ": nginx.conf cannot name a folder with quotes, $, ; or braces in it";
    if (settings.port < 1 || settings.port > 65535) return "nginx's port must be from 1 to 65535";
    // The last colon parts host from port, so a bracketed IPv6 host keeps its own colons.
    const size_t colon = settings.upstream.rfind(':');
    // Spaces are refused here on their own, since FitsNginxConfig lets them through for the quoted
    // paths; in a server line, which is unquoted, a space would start another parameter.
    if (colon == std::string::npos || !FitsNginxConfig(settings.upstream) ||
        settings.upstream.find(' ') != std::string::npos)
        return "the content server's address must be host:port";
    for (const auto& more : settings.more_upstreams)
        if (more.rfind(':') == std::string::npos || !FitsNginxConfig(more) || more.find(' ') != std::string::npos)
            return "each content server's address must be host:port";
    if (settings.upstream.substr(colon + 1) == std::to_string(settings.port))
        return "nginx cannot listen on the content server's own port " + std::to_string(settings.port);
    // Receives Parse's reason for the message. The parsed set itself is dropped: the configuration
    // is written from the proxies' text.
    std::string unused;
    if (!AddressSet::Parse(settings.trusted_proxies, unused)) return "trusted proxies: " + unused;
    // True when exactly one of the two is set; both or neither pass.
    if (settings.tls_certificate.empty() != settings.tls_key.empty())
        return "TLS needs both a certificate and its key";
    if (!FitsNginxConfig(settings.tls_certificate.string()) || !FitsNginxConfig(settings.tls_key.string()))
        return "nginx.conf cannot name a certificate path with quotes, $, ; or braces in it";
    return std::nullopt;
}

}  // namespace

std::optional<ExportSummary> ExportStatic(const ExportSettings& settings, std::string& error) {
    const auto root = CanonicalContentFolder(settings.content, error);
    if (!root) return std::nullopt;
    std::error_code code;
    // Resolves links in the part of the path that exists and accepts a rest that does not yet, so
    // a link leading into the content folder is caught by the test below.
    const fs::path out = fs::weakly_canonical(fs::absolute(settings.out, code), code);
    if (code) {
        error = settings.out.string() + ": " + code.message();
        return std::nullopt;
    }
    if (out == *root || IsWithin(*root, out)) {
        error = "the export folder must lie outside the content folder";
        return std::nullopt;
    }
    if (const auto problem = FrontProblem(out, settings)) {
        error = *problem;
        return std::nullopt;
    }
    // The helpers write under `out` from their settings, so they must get the resolved path that
    // was checked.
    ExportSettings resolved = settings;
    resolved.out = out;
    ExportSummary summary;
    CreditsReading credits = ReadCredits(*root);
    // Rows with problems do not stop the export; they are handed to the caller in the summary.
    summary.credit_problems = std::move(credits.problems);
    // A failure leaves the files written so far in place; the next run finds them equal and goes
    // on from there.
    for (const Category& category : Categories())
        if (!ExportCategory(*root, resolved, category, credits.credits, summary, error)) return std::nullopt;
    if (!ExportCredits(*root, out, summary, error)) return std::nullopt;
    if (!settings.web_build.empty()) {
        const auto web = ExportWebBuild(settings.web_build, out / "play", error);
        if (!web) return std::nullopt;
        summary.web_files = web->files;
    }
    // Written last, so a failed step before it leaves an earlier configuration as it was. It
    // copies no source file, hence no time to take over.
    if (!ExportFile(out / "nginx.conf", NginxConfig(out, settings), std::nullopt, summary, error)) return std::nullopt;
    return summary;
}

}  // namespace content
