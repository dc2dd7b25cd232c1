/*
 * Reads the two file times a feed depends on, derives its modification date from them and turns
 * the feed document into text.
 */
#include "server/FeedStamp.h"

#include <algorithm>

#include "server/PictureCredits.h"
#include "server/Validators.h"

namespace content {

std::optional<std::time_t> FeedStamp::Modified() const {
    if (!folder_found) return std::nullopt;
    // The later time wins: folder 10:00 and credits 12:00 give 12:00.
    return ToTimeT(std::max(folder, credits));
}

FeedStamp ReadFeedStamp(const std::filesystem::path& canonical_root, std::string_view folder) {
    FeedStamp stamp;
    std::error_code error;
    stamp.folder = std::filesystem::last_write_time(canonical_root / folder, error);
    stamp.folder_found = !error;
    std::error_code noCredits;
    stamp.credits = std::filesystem::last_write_time(canonical_root / kCreditsFile, noCredits);
    // The lowest time never wins the max in Modified(), and differs from a real file's time once
    // CREDITS.md appears.
    if (noCredits) stamp.credits = std::filesystem::file_time_type::min();
    return stamp;
}

std::string FeedText(const nlohmann::ordered_json& document) {
    // Invalid UTF-8, possible in file names, becomes U+FFFD; the default handler would throw.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace content
