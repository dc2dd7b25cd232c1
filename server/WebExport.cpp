#include "server/WebExport.h"

#include <fmt/format.h>
#include <sha2.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "server/AtomicFile.h"

namespace content {
namespace {

namespace fs = std::filesystem;

// Served under their own names and asked for anew each time: what a player's browser must
// see change when the game is updated.
constexpr const char* kPage = "index.html";
constexpr const char* kWorker = "sw.js";
constexpr const char* kManifest = "manifest.webmanifest";

constexpr const char* kIcons = "icons";
// What the game fetches after its first frame and keeps in its own storage: hashed like the
// rest, but not the service worker's to keep.
constexpr const char* kDeferred = "deferred";

// What emscripten writes for the page to load: the loader, the module, the packed data (and
// a worker's script where threads are used).
bool IsModuleFile(const std::string& name) {
    return !name.starts_with(".") && (name.ends_with(".js") || name.ends_with(".wasm") || name.ends_with(".data")) &&
           name != kWorker;
}

// Enough of the content's SHA-256 that two versions of a file never share a name.
constexpr size_t kHashChars = 16;

// A .gz copy is kept only when it saves this much: pictures and sound are compressed already.
constexpr double kWorthCompressing = 0.9;

std::optional<std::string> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

std::string ContentHash(const std::string& bytes) {
    char hex[SHA256_DIGEST_STRING_LENGTH];
    SHA256Data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), hex);
    return std::string(hex, kHashChars);
}

// "icons/a-256.png" with hash h -> "icons/a-256.h.png".
std::string HashedName(const std::string& name, const std::string& hash) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + "." + hash;
    return name.substr(0, dot) + "." + hash + name.substr(dot);
}

// gzip at the best level, as nginx's gzip_static hands it out.
std::optional<std::string> Gzip(const std::string& bytes) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

class Writer {
public:
    explicit Writer(fs::path folder) : out(std::move(folder)) {}

    bool Write(const std::string& name, const std::string& bytes, WebExportSummary& summary, std::string& error) {
        if (!WriteFileAtomic(out / name, bytes, error)) return false;
        written.insert(name);
        ++summary.files;
        const auto gz = Gzip(bytes);
        if (gz && static_cast<double>(gz->size()) < kWorthCompressing * static_cast<double>(bytes.size())) {
            if (!WriteFileAtomic(out / (name + ".gz"), *gz, error)) return false;
            written.insert(name + ".gz");
            ++summary.compressed;
        }
        return true;
    }

    // Files of an earlier export that this one did not write (old hashes, gone files).
    int RemoveTheRest() const {
        int removed = 0;
        std::error_code code;
        std::vector<fs::path> stale;
        for (auto it = fs::recursive_directory_iterator(out, code); !code && it != fs::recursive_directory_iterator();
             it.increment(code)) {
            if (!it->is_regular_file(code)) continue;
            const std::string name = fs::relative(it->path(), out, code).generic_string();
            if (!written.count(name)) stale.push_back(it->path());
        }
        for (const auto& path : stale)
            if (fs::remove(path, code)) ++removed;
        return removed;
    }

private:
    fs::path out;
    std::set<std::string> written;
};

// Every quoted mention of a build file's name, "name" or 'name', becomes its hashed name.
std::string NameHashed(std::string text, const std::map<std::string, std::string>& hashed) {
    for (const auto& [name, to] : hashed) {
        for (const char quote : {'"', '\''}) {
            const std::string from = quote + name + quote;
            const std::string into = quote + to + quote;
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + into.size()))
                text.replace(at, from.size(), into);
        }
    }
    return text;
}

bool FillIn(std::string& text, const std::string& marker, const std::string& value, const std::string& file,
            std::string& error) {
    const size_t at = text.find(marker);
    if (at == std::string::npos) {
        error = file + ": has no " + marker + " to fill in";
        return false;
    }
    text.replace(at, marker.size(), value);
    return true;
}

}  // namespace

std::optional<WebExportSummary> ExportWebBuild(const fs::path& build, const fs::path& out, std::string& error) {
    std::error_code code;
    for (const char* needed : {kPage, kWorker, kManifest}) {
        if (!fs::is_regular_file(build / needed, code)) {
            error = (build / needed).string() + ": missing; is " + build.string() + " the web build's folder?";
            return std::nullopt;
        }
    }
    // The build folder may be the build tree itself: only what the page loads is taken, the
    // emscripten output beside the page and the icons its manifest names.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(build, code)) {
        if (!entry.is_regular_file(code)) continue;
        const std::string name = entry.path().filename().string();
        if (IsModuleFile(name)) names.push_back(name);
    }
    if (!code && fs::is_directory(build / kIcons, code)) {
        for (const auto& entry : fs::directory_iterator(build / kIcons, code)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file(code) && !name.starts_with(".") && !name.ends_with(".gz"))
                names.push_back(std::string(kIcons) + "/" + name);
        }
    }
    std::set<std::string> deferred;
    if (!code && fs::is_directory(build / kDeferred, code)) {
        for (auto it = fs::recursive_directory_iterator(build / kDeferred, code); !code && it != fs::recursive_directory_iterator();
             it.increment(code)) {
            const std::string name = it->path().filename().string();
            if (!it->is_regular_file(code) || name.starts_with(".") || name.ends_with(".gz")) continue;
            deferred.insert(fs::relative(it->path(), build, code).generic_string());
        }
        names.insert(names.end(), deferred.begin(), deferred.end());
    }
    if (code) {
        error = build.string() + ": " + code.message();
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());

    WebExportSummary summary;
    Writer writer(out);
    std::map<std::string, std::string> hashed;
    std::string allHashes;
    for (const auto& name : names) {
        const auto bytes = ReadAll(build / name);
        if (!bytes) {
            error = (build / name).string() + ": cannot read";
            return std::nullopt;
        }
        const std::string hash = ContentHash(*bytes);
        hashed[name] = HashedName(name, hash);
        allHashes += hash;
        if (!writer.Write(hashed[name], *bytes, summary, error)) return std::nullopt;
    }

    nlohmann::json table = nlohmann::json::object();
    nlohmann::json precache = nlohmann::json::array();
    for (const auto& [name, to] : hashed) {
        table[name] = to;
        if (!deferred.count(name)) precache.push_back(to);
    }
    precache.push_back(kManifest);
    const std::string tableText = table.dump();

    const auto page = ReadAll(build / kPage);
    const auto worker = ReadAll(build / kWorker);
    const auto manifest = ReadAll(build / kManifest);
    if (!page || !worker || !manifest) {
        error = build.string() + ": cannot read the page, its manifest or its service worker";
        return std::nullopt;
    }
    // The page looks names up in the table ({"jigsaw.wasm": "jigsaw.<hash>.wasm", ...}): the
    // table's own braces are the marker's.
    std::string pageText = NameHashed(*page, hashed);
    if (!FillIn(pageText, "{/*HASHED_NAMES*/}", tableText, kPage, error)) return std::nullopt;
    std::string workerText = *worker;
    const std::string precacheText = precache.dump();
    if (!FillIn(workerText, "'/*VERSION*/'", "'" + ContentHash(allHashes) + "'", kWorker, error) ||
        !FillIn(workerText, "[/*PRECACHE*/]", precacheText, kWorker, error))
        return std::nullopt;
    if (!writer.Write(kManifest, NameHashed(*manifest, hashed), summary, error) ||
        !writer.Write(kWorker, workerText, summary, error) || !writer.Write(kPage, pageText, summary, error))
        return std::nullopt;
    summary.removed = writer.RemoveTheRest();
    return summary;
}

std::string WebLocation() {
    return R"(    # The game itself. Its files carry their content's hash in their names and are kept for a
    # year; the page, its manifest and its service worker are asked for anew each time, so an
    # update shows at once. Pre-compressed .gz copies lie beside the files that compress.
    location /play/ {
        limit_except GET { deny all; }
        types {
            text/html html;
            application/javascript js;
            application/wasm wasm;
            application/manifest+json webmanifest;
            application/json json;
            image/png png;
            image/svg+xml svg;
        }
        default_type application/octet-stream;
        gzip_static on;
        gzip_vary on;
        index index.html;
        add_header Cache-Control "public, max-age=31536000, immutable";
        location ~ ^/play/(index\.html|sw\.js|manifest\.webmanifest)?$ {
            add_header Cache-Control "no-cache";
        }
        try_files $uri $uri/ =404;
    }

)";
}

}  // namespace content
