#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace content {

struct WebExportSummary {
    int files = 0;       // files written under play/ (not counting their .gz copies)
    int compressed = 0;  // of them, with a pre-compressed .gz beside them
    int removed = 0;     // files of an earlier export that this one no longer names
};

// Places the game's web build (the folder scripts/build-web.sh writes: index.html, sw.js,
// manifest.webmanifest, emscripten's .js, .wasm and .data beside them and icons/; anything
// else there, such as the build tree, is left out) as `out`, normally the export's play/:
// every file but those three is written under a name holding a hash of its content, so it
// can be kept for a year; the page, the manifest and the service worker are written with
// those names filled in and are asked for anew each time. Files that compress get a .gz copy
// for nginx's gzip_static. nullopt, with the reason in `error`, when it cannot.
std::optional<WebExportSummary> ExportWebBuild(const std::filesystem::path& build, const std::filesystem::path& out,
                                               std::string& error);

// The nginx location that serves `play/` of the export at /play/.
std::string WebLocation();

}  // namespace content
