#include "server/StaticExport.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "server/AtomicFile.h"
#include "server/Categories.h"
#include "server/Feed.h"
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
    return std::none_of(path.begin(), path.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '$' || c == ';' ||
               c == '{' || c == '}';
    });
}

bool CopyFile(const fs::path& from, const fs::path& to, std::string& error) {
    const auto bytes = ReadPicture(from);
    if (!bytes) {
        error = from.string() + ": cannot read";
        return false;
    }
    return WriteFileAtomic(to, *bytes, error);
}

// Pictures left from an earlier export whose originals are gone.
int RemoveStale(const fs::path& folder, const std::vector<std::string>& keep) {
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
    for (const auto& name : names) {
        const auto file = ResolveInside(root, PictureName{std::string(category.folder), name});
        if (!file || !CopyFile(*file, pictures / name, error)) {
            if (error.empty()) error = name + ": vanished while exporting";
            return false;
        }
        ++summary.pictures;
    }
    summary.removed += RemoveStale(pictures, names);
    const auto feed = FeedDocument(settings.base_url, category.folder, names, credits)
                          .dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!WriteFileAtomic(settings.out / "feeds" / fmt::format("cat{}.json", category.number), feed + "\n",
                         error))
        return false;
    ++summary.feeds;
    return true;
}

bool ExportCredits(const fs::path& root, const fs::path& out, std::string& error) {
    const auto credits = ResolveInside(root, kCreditsFile);
    return !credits || CopyFile(*credits, out / kCreditsFile, error);
}

std::string TlsLines(const ExportSettings& settings) {
    if (settings.tls_certificate.empty()) return "";
    return fmt::format(R"(    ssl_certificate "{}";
    ssl_certificate_key "{}";
    ssl_protocols TLSv1.2 TLSv1.3;
    ssl_session_cache shared:jigsaw_tls:10m;
)",
                       settings.tls_certificate.string(), settings.tls_key.string());
}

// One location that nginx passes on to the content server, as every dynamic route is passed.
std::string ProxiedLocation(std::string_view prefix) {
    return fmt::format(R"(    location {} {{
        limit_except GET {{ deny all; }}
        limit_req zone=jigsaw_dynamic burst=40 nodelay;
        proxy_pass http://jigsaw_content_server;
        proxy_http_version 1.1;
        proxy_set_header Connection "";
        proxy_set_header Host $host;
        proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
        proxy_connect_timeout 2s;
        proxy_read_timeout 10s;
    }}

)",
                       prefix);
}

}  // namespace

std::string NginxConfig(const fs::path& root, const ExportSettings& settings) {
    const bool tls = !settings.tls_certificate.empty();
    return fmt::format(R"(# The jigsaw game's front, written by `content_server --export`: nginx serves
# the feeds and pictures of this static copy itself and passes promotions, clicks
# and house ads on to the content server at {upstream}. Include this file in
# nginx's http block (for example as /etc/nginx/conf.d/jigsaw.conf) and reload.

# Per client address: requests to the content server, and open connections.
limit_req_zone $binary_remote_addr zone=jigsaw_dynamic:10m rate=20r/s;
limit_conn_zone $binary_remote_addr zone=jigsaw_connections:10m;

upstream jigsaw_content_server {{
    server {upstream};
    keepalive 16;
}}

server {{
    listen {port}{ssl};
{tls_lines}    root "{root}";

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
        try_files /feeds/cat$arg_cat.json =404;
    }}

    location /pictures/ {{
        limit_except GET {{ deny all; }}
        add_header Cache-Control "public, max-age=86400";
        try_files $uri =404;
    }}

    location = /credits {{
        default_type "text/markdown; charset=utf-8";
        try_files /CREDITS.md =404;
    }}

    # Promotions, click counts and house ads rotate and count: the content server answers them.
{proxied}{web}    # The same health answer as content_server's.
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
                       fmt::arg("tls_lines", TlsLines(settings)), fmt::arg("root", root.string()),
                       fmt::arg("upstream", settings.upstream),
                       fmt::arg("proxied", ProxiedLocation("/api/") + ProxiedLocation("/promo/") + ProxiedLocation("/ads/")),
                       fmt::arg("web", WebLocation()));
}

namespace {

// Why nginx.conf cannot be written as `settings` say, or nullopt.
std::optional<std::string> FrontProblem(const fs::path& out, const ExportSettings& settings) {
    if (!FitsNginxConfig(out.string()))
        return out.string() + ": nginx.conf cannot name a folder with quotes, $, ; or braces in it";
    if (settings.port < 1 || settings.port > 65535) return "nginx's port must be from 1 to 65535";
    const size_t colon = settings.upstream.rfind(':');
    if (colon == std::string::npos || !FitsNginxConfig(settings.upstream) ||
        settings.upstream.find(' ') != std::string::npos)
        return "the content server's address must be host:port";
    if (settings.upstream.substr(colon + 1) == std::to_string(settings.port))
        return "nginx cannot listen on the content server's own port " + std::to_string(settings.port);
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
    ExportSettings resolved = settings;
    resolved.out = out;
    ExportSummary summary;
    CreditsReading credits = ReadCredits(*root);
    summary.credit_problems = std::move(credits.problems);
    for (const Category& category : Categories())
        if (!ExportCategory(*root, resolved, category, credits.credits, summary, error)) return std::nullopt;
    if (!ExportCredits(*root, out, error)) return std::nullopt;
    if (!settings.web_build.empty()) {
        const auto web = ExportWebBuild(settings.web_build, out / "play", error);
        if (!web) return std::nullopt;
        summary.web_files = web->files;
    }
    if (!WriteFileAtomic(out / "nginx.conf", NginxConfig(out, settings), error)) return std::nullopt;
    return summary;
}

}  // namespace content
