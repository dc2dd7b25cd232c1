/*
 * Works out which folder on disk holds the packaged resources. ThisProcessSearch gathers the
 * override and the executable's folder, ResourceCandidates turns them into paths in order of
 * preference, and FindResourceFolder takes the first that exists as a folder. The override lives
 * in the current EngineContext, so it counts only for searches made after it is set.
 */
#include "platform/resources/ResourceRoots.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/core/EngineContext.h"

#ifndef JIGSAW_DATA_NAME
#define JIGSAW_DATA_NAME "jigsaw"
#endif

namespace eng {
namespace {

constexpr const char* kShareFolder = "share/" JIGSAW_DATA_NAME;

struct ResourceFolderOverride {
    static constexpr bool passedOn = true;
    std::optional<std::string> folder;
};

std::optional<std::string>& OverrideFolder() { return EngineContext::Current().Own<ResourceFolderOverride>().folder; }

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The size check leaves the root "/" as it is instead of emptying it.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string ExecutableFolder() {
    char* base = SDL_GetBasePath();
    std::string folder = base ? base : ".";
    SDL_free(base);
    return WithoutTrailingSlash(folder);
}

}  // namespace

std::vector<std::string> ResourceCandidates(const ResourceSearch& search) {
    // An override stands alone: when it is not a folder, nothing else is tried.
    if (search.override) return {WithoutTrailingSlash(*search.override)};
    const std::string& exe = search.executableFolder;
    // With the default name, /opt/app/bin gives /opt/app/bin/../share/jigsaw, then
    // /opt/app/bin/share/jigsaw.
    return {exe + "/../" + kShareFolder, exe + "/" + kShareFolder};
}

std::optional<std::string> FindResourceFolder(const ResourceSearch& search) {
    for (const auto& candidate : ResourceCandidates(search))
        if (IsFolder(candidate)) return candidate;
    return std::nullopt;
}

void SetResourceFolderOverride(std::string folder) {
    if (folder.empty()) {
        OverrideFolder().reset();
    } else {
        OverrideFolder() = std::move(folder);
    }
}

ResourceSearch ThisProcessSearch() {
    ResourceSearch search;
    search.override = OverrideFolder();
    const char* fromEnvironment = std::getenv("JIGSAW_DATA_DIR");
    // The explicit override wins over the variable, and an empty variable counts as unset.
    if (!search.override && fromEnvironment && *fromEnvironment) search.override = fromEnvironment;
    search.executableFolder = ExecutableFolder();
    return search;
}

}  // namespace eng
