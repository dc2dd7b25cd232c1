/*
 * Keeps one text file per feed name and guards what may overwrite it. Both saves end in the
 * three-argument one, which refuses an unreadable feed or one with an unusable address before it
 * touches the file. Loading hands back the raw text, so the caller has to parse it again.
 */
#include "catalogue/FeedCache.h"

#include <variant>

#include "catalogue/FeedDocument.h"
#include "platform/core/Log.h"
#include "platform/storage/Files.h"

using namespace eng;

std::string FeedCacheFile(const std::string& name) { return DataFolder::Path() + "/" + name + ".json"; }

bool SaveFeedCache(const std::string& name, const std::string& body) { return SaveFeedCache(name, body, ReadFeed(body)); }

bool SaveFeedCache(const std::string& name, const std::string& body, const FeedReading& reading) {
    const std::string path = FeedCacheFile(name);
    if (const auto* error = std::get_if<FeedError>(&reading)) {
        LogInfo("JSON response not cached: " + (body.empty() ? std::string("empty body") : error->message));
        return false;
    }
    // A feed with addresses that cannot be fetched is worse than a good copy: it is not kept.
    FeedItems items = std::get<FeedItems>(reading);
    // Sorting works on a copy because the caller's reading is const, and it must come before
    // WholeValid, which only looks at the kinds counted here. A feed with no pictures passes and
    // is saved.
    SortOutUnusable(items);
    if (!items.WholeValid()) {
        LogInfo("JSON response not cached: " + std::to_string(items.Unusable()) + " of its " +
                std::to_string(items.Unusable() + items.urls.size()) + " pictures cannot be fetched");
        return false;
    }
    if (files::Exists(path)) LogInfo("Delete olf JSON File");
    if (!files::WriteAllAtomic(path, std::string_view(body))) {
        LogError("Cannot write the feed cache file " + path);
        return false;
    }
    // The file holds the body as received, not the sorted items.
    LogInfo("JSON File saved to storage: " + path);
    return true;
}

std::optional<std::string> LoadFeedCache(const std::string& name) {
    const std::string path = FeedCacheFile(name);
    if (!files::Exists(path)) return std::nullopt;
    return files::ReadText(path);
}
