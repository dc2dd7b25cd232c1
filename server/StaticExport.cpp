#include "server/StaticExport.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "server/AtomicFile.h"
#include "server/Categories.h"
#include "server/Feed.h"
#include "server/PathMapping.h"
#include "server/PictureListing.h"
#include "server/PictureNames.h"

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
                    ExportSummary& summary, std::string& error) {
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
    const auto feed = FeedDocument(settings.base_url, category.folder, names)
                          .dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!WriteFileAtomic(settings.out / "feeds" / fmt::format("cat{}.json", category.number), feed + "\n",
                         error))
        return false;
    ++summary.feeds;
    return true;
}

bool ExportCredits(const fs::path& root, const fs::path& out, std::string& error) {
    const auto credits = ResolveInside(root, "CREDITS.md");
    return !credits || CopyFile(*credits, out / "CREDITS.md", error);
}

}  // namespace

std::string NginxConfig(const fs::path& root, int port) {
    return fmt::format(R"(# The jigsaw game's picture content as a static site, written by
# `content_server --export`. Put this server block inside nginx's http block
# (for example as a file in /etc/nginx/conf.d/) and reload nginx.
server {{
    listen {port};
    root "{root}";

    types {{
        application/json json;
        image/jpeg jpg jpeg;
        image/png png;
        text/markdown md;
    }}
    default_type application/octet-stream;

    # What the game asks for: /feed.php?cat=N answers feeds/catN.json.
    location = /feed.php {{
        if ($arg_cat !~ "^[0-9]{{1,9}}$") {{
            return 400;
        }}
        default_type application/json;
        add_header Cache-Control "no-cache";
        try_files /feeds/cat$arg_cat.json =404;
    }}

    location /pictures/ {{
        add_header Cache-Control "public, max-age=86400";
        try_files $uri =404;
    }}

    location = /credits {{
        default_type "text/markdown; charset=utf-8";
        try_files /CREDITS.md =404;
    }}

    # Promotions (/api/feed.php, /api/click.php, /api/stats, /promo/) and house
    # ads (/ads/) are not in this copy: they rotate and count clicks, which plain
    # files cannot. To offer them, run content_server beside nginx (with
    # --base-url set to this site's address) and pass those paths to it, e.g.
    #   location /api/   {{ proxy_pass http://127.0.0.1:8642; }}
    #   location /promo/ {{ proxy_pass http://127.0.0.1:8642; }}
    #   location /ads/   {{ proxy_pass http://127.0.0.1:8642; }}

    # The same health answer as content_server's.
    location = / {{
        default_type text/plain;
        return 200 "ok\n";
    }}

    location / {{
        return 404;
    }}
}}
)",
                       fmt::arg("port", port), fmt::arg("root", root.string()));
}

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
    if (!FitsNginxConfig(out.string())) {
        error = out.string() + ": nginx.conf cannot name a folder with quotes, $, ; or braces in it";
        return std::nullopt;
    }
    ExportSettings resolved = settings;
    resolved.out = out;
    ExportSummary summary;
    for (const Category& category : Categories())
        if (!ExportCategory(*root, resolved, category, summary, error)) return std::nullopt;
    if (!ExportCredits(*root, out, error)) return std::nullopt;
    if (!WriteFileAtomic(out / "nginx.conf", NginxConfig(out, settings.port), error)) return std::nullopt;
    return summary;
}

}  // namespace content
