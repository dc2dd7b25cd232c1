/*
 * Fills the feed and picture caches from pictures bundled as resources. SeedStarterSet first
 * collects the categories without a cached feed, then reads the bundled list once for all of them
 * and passes each matching entry through CachePicture. Entries whose picture is in the cache
 * become the items of that category's feed. A failing picture is skipped on its own, while an
 * unusable list ends the run with nothing seeded.
 */
#include "catalogue/StarterSet.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "catalogue/FeedCache.h"
#include "catalogue/MainScene.h"
#include "catalogue/PicturePipeline.h"
#include "config/Endpoints.h"
#include "config/PictureCache.h"
#include "platform/core/Log.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/Resources.h"
#include "platform/storage/Files.h"

using namespace eng;

namespace {

struct StarterPicture {
    int category = 0;
    std::string file;  // under Starter/, e.g. "2-nature/dandelions.jpg"
    std::string author;
    std::string license;
};

// One entry lacking a key or holding a wrong type makes at() or get() throw, which discards the
// whole list, not just that entry.
std::optional<std::vector<StarterPicture>> ReadList() {
    const auto path = Resources::FindFile(STARTER_SET_LIST, {".json"});
    if (!path) return std::nullopt;
    const auto bytes = ReadResourceFile(*path);
    if (!bytes) return std::nullopt;
    std::vector<StarterPicture> list;
    try {
        const auto json = nlohmann::json::parse(bytes->begin(), bytes->end());
        for (const auto& item : json.at("pictures"))
            list.push_back({item.at("category").get<int>(), item.at("file").get<std::string>(),
                            item.at("author").get<std::string>(), item.at("license").get<std::string>()});
    } catch (const std::exception& e) {
        LogError("The starter pictures' list " + *path + " is unreadable: " + e.what());
        return std::nullopt;
    }
    return list;
}

// Into the picture cache as a download would go; false when the file is missing or no picture.
bool CachePicture(const StarterPicture& picture, const std::string& url) {
    const std::string cachePath = PictureCachePath(MainScene::MD5(url));
    // A file already under this key counts as cached without being decoded again.
    if (files::Exists(cachePath)) return true;
    const std::string file = "Starter/" + picture.file;
    const auto dot = file.rfind('.');
    // The name is split at its last dot: "Starter/2-nature/dandelions.jpg" is looked up as
    // "Starter/2-nature/dandelions" with ".jpg".
    const auto found = Resources::FindFile(file.substr(0, dot), {file.substr(dot)});
    const auto bytes = found ? ReadResourceFile(*found) : std::nullopt;
    if (!bytes) {
        LogError("Starter picture missing: " + file);
        return false;
    }
    // The display copy made along the way is dropped; only the cache file counts here.
    return ProcessDownload(*bytes, cachePath).cached;
}

}  // namespace

int SeedStarterSet() {
    std::vector<int> unseeded;
    for (int cat = 1; cat <= STARTER_SET_CATEGORIES; ++cat)
        if (!LoadFeedCache("feed" + std::to_string(cat))) unseeded.push_back(cat);
    if (unseeded.empty()) return 0;
    const auto list = ReadList();
    if (!list) return 0;
    int seeded = 0;
    for (const int cat : unseeded) {
        nlohmann::json items = nlohmann::json::array();
        for (const auto& picture : *list) {
            if (picture.category != cat) continue;
            // This one string gives both the cache key and the feed's image address, so the two
            // must stay identical.
            const std::string url = FeedBaseUrl() + "pictures/" + picture.file;
            if (!CachePicture(picture, url)) continue;
            items.push_back({{"image", url}, {"credit", {{"author", picture.author}, {"license", picture.license}}}});
        }
        // Without a saved feed the category still counts as unseeded, so a later call tries it
        // again.
        if (items.empty()) continue;
        // The feed last: a category is seeded only once its pictures are in the cache.
        if (SaveFeedCache("feed" + std::to_string(cat), nlohmann::json{{"items", items}}.dump())) ++seeded;
    }
    LogInfo("Starter pictures seeded " + std::to_string(seeded) + " categories");
    return seeded;
}
