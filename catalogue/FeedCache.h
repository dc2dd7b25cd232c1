#pragma once
#include <optional>
#include <string>

#include "catalogue/FeedDocument.h"

// The menu's copy of each category's feed in the data folder: "<data>/<name>.json",
// where `name` is "feed<category>".
std::string FeedCacheFile(const std::string& name);
// Replaces the copy with `body` all at once, and only when `body` parses as a feed:
// a good copy is only ever replaced by another good one. False when nothing was written.
bool SaveFeedCache(const std::string& name, const std::string& body);
// The same for a body already read as `reading`, so an answer is parsed once.
bool SaveFeedCache(const std::string& name, const std::string& body, const FeedReading& reading);
// The copy's text; nullopt when there is none.
std::optional<std::string> LoadFeedCache(const std::string& name);
