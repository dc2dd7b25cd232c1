#pragma once
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace content {

// What a category's feed is built from changes with its folder's listing (a picture
// added, removed or renamed touches the folder's time) or with CREDITS.md. The
// server rebuilds a feed when its stamp moves; the export gives the feed file the
// stamp's time, so the server and nginx in front of the export date and tag the
// same feed alike.
struct FeedStamp {
    std::filesystem::file_time_type folder;
    std::filesystem::file_time_type credits;
    bool folder_found = false;
    bool operator==(const FeedStamp&) const = default;

    // The feed's Last-Modified; nullopt while the folder is missing.
    std::optional<std::time_t> Modified() const;
};
FeedStamp ReadFeedStamp(const std::filesystem::path& canonical_root, std::string_view folder);

// A feed document as it goes out, in the server's answers and the export's files alike.
std::string FeedText(const nlohmann::ordered_json& document);

}  // namespace content
