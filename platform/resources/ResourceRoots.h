#pragma once
#include <optional>
#include <string>
#include <vector>

namespace eng {

// Where the packaged resources are on a desktop, best first:
//  1. a folder named on the command line (SetResourceFolderOverride) or in JIGSAW_DATA_DIR;
//  2. an installed tree: <executable's folder>/../share/<game>;
//  3. a build tree: <executable's folder>/share/<game> (tests and benchmarks one folder down).
// Everything is relative to the executable, so a moved tree keeps working.
struct ResourceSearch {
    std::optional<std::string> override;  // when set, the only place looked at
    std::string executableFolder;         // SDL's base path, without the trailing slash
};

// The folders of `search` in the order they are tried.
std::vector<std::string> ResourceCandidates(const ResourceSearch& search);
// The first candidate that is a folder, or nothing.
std::optional<std::string> FindResourceFolder(const ResourceSearch& search);

// The game's option parser calls this before the first resource is read; empty clears it.
void SetResourceFolderOverride(std::string folder);
// The search as this process sees it: the override or JIGSAW_DATA_DIR, and SDL's base path.
ResourceSearch ThisProcessSearch();

}  // namespace eng
