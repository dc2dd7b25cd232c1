#include "server/ContentSite.h"

#include <nlohmann/json.hpp>
#include <variant>

#include "server/Categories.h"
#include "server/CategoryQuery.h"
#include "server/Feed.h"
#include "server/PathMapping.h"
#include "server/PictureListing.h"
#include "server/PictureNames.h"

namespace content {
namespace {

// Feeds change whenever someone drops a picture in; pictures under one name rarely do.
constexpr std::string_view kFeedCache = "no-cache";
constexpr std::string_view kPictureCache = "public, max-age=86400";

}  // namespace

ContentSite::ContentSite(std::filesystem::path canonical_root, std::string_view base,
                         std::filesystem::path stats_file, LogSink log)
    : root(std::move(canonical_root)),
      base_url(TrimBaseUrl(base)),
      promos(root, base_url, std::move(stats_file), std::move(log)) {}

Reply ContentSite::Answer(std::string_view target) {
    const Target parts = SplitTarget(target);
    if (const auto refusal = CheckLimits(parts)) return RefusalReply(*refusal);
    if (parts.path == "/") return {200, "text/plain", "ok\n", "no-cache"};
    if (parts.path == "/feed.php") return FeedReply(parts.query);
    if (parts.path == "/credits") return CreditsReply();
    if (parts.path.starts_with("/pictures/")) return PictureReply(target);
    if (auto promo = promos.Answer(parts)) return std::move(*promo);
    if (!parts.path.starts_with("/")) return ErrorReply(400, "bad request target");
    return ErrorReply(404, "not found");
}

Reply ContentSite::FeedReply(std::string_view query) const {
    const auto number = ParseCategoryQuery(query);
    if (!number) return ErrorReply(400, "cat must be one decimal category number");
    const Category* category = FindCategory(*number);
    if (!category) return ErrorReply(404, "unknown category");
    return {200, "application/json", FeedBody(*category), std::string(kFeedCache)};
}

std::string ContentSite::FeedBody(const Category& category) const {
    // A folder's listing changes only when a picture is added, removed or renamed, and each
    // of those touches the folder's modification time: until then the feed is served as built.
    std::error_code error;
    const auto stamp = std::filesystem::last_write_time(root / category.folder, error);
    {
        std::lock_guard lock(feedMutex);
        auto cached = feeds.find(std::string(category.folder));
        if (!error && cached != feeds.end() && cached->second.stamp == stamp) return cached->second.body;
    }
    const auto document = FeedDocument(base_url, category.folder, ListPictures(root, category.folder));
    std::string body = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!error) {
        std::lock_guard lock(feedMutex);
        feeds[std::string(category.folder)] = {stamp, body};
    }
    return body;
}

Reply ContentSite::PictureReply(std::string_view target) const {
    const auto mapped = MapPictureRequest(root, target);
    if (const auto* refusal = std::get_if<Refusal>(&mapped)) return RefusalReply(*refusal);
    const auto& file = std::get<std::filesystem::path>(mapped);
    auto bytes = ReadPicture(file);
    if (!bytes) return ErrorReply(404, "picture unreadable");
    return {200, std::string(PictureContentType(file.filename().string())), std::move(*bytes),
            std::string(kPictureCache)};
}

Reply ContentSite::CreditsReply() const {
    const auto file = ResolveInside(root, "CREDITS.md");
    auto text = file ? ReadPicture(*file) : std::nullopt;  // the same bounded read
    if (!text) return ErrorReply(404, "no credits");
    return {200, "text/markdown; charset=utf-8", std::move(*text), std::string(kFeedCache)};
}

}  // namespace content
