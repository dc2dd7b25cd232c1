#include "server/ContentSite.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <variant>

#include "common/wire/Feed.h"
#include "server/Categories.h"
#include "server/CategoryQuery.h"
#include "server/Feed.h"
#include "server/PathMapping.h"
#include "server/PictureCredits.h"
#include "server/PictureListing.h"
#include "server/PictureNames.h"
#include "server/Validators.h"

namespace content {
namespace {

// Feeds change whenever someone drops a picture in; pictures under one name rarely do.
constexpr std::string_view kFeedCache = "no-cache";
constexpr std::string_view kPictureCache = "public, max-age=86400";

}  // namespace

ContentSite::ContentSite(std::filesystem::path canonical_root, std::string_view base,
                         std::filesystem::path stats_file, LogSink log, std::chrono::milliseconds stats_wait)
    : root(std::move(canonical_root)),
      base_url(TrimBaseUrl(base)),
      folder(root),
      creditProblems(std::string(kCreditsFile) + ": ", log),
      promos(root, base_url, std::move(stats_file), std::move(log), stats_wait) {}

Reply ContentSite::Answer(std::string_view target, Method method) {
    const Target parts = SplitTarget(target);
    if (const auto refusal = CheckLimits(parts)) return RefusalReply(*refusal);
    if (parts.path == "/") return {200, "text/plain", "ok\n", "no-cache"};
    if (parts.path == std::string("/") + wire::feed::kPath) return FeedReply(parts.query);
    if (parts.path == "/credits") return CreditsReply();
    if (parts.path.starts_with("/pictures/")) return PictureReply(target);
    if (auto promo = promos.Answer(parts, method)) return std::move(*promo);
    if (!parts.path.starts_with("/")) return ErrorReply(400, "bad request target");
    return ErrorReply(404, "not found");
}

Reply ContentSite::FeedReply(std::string_view query) const {
    const auto number = ParseCategoryQuery(query);
    if (!number) return ErrorReply(400, "cat must be one decimal category number");
    const Category* category = FindCategory(*number);
    if (!category) return ErrorReply(404, "unknown category");
    const CachedFeed feed = Feed(*category);
    Reply reply{200, "application/json", feed.body, std::string(kFeedCache)};
    reply.etag = feed.etag;
    reply.last_modified = feed.modified;
    return reply;
}

ContentSite::CachedFeed ContentSite::Feed(const Category& category) const {
    // A folder's listing changes only when a picture is added, removed or renamed, and each
    // of those touches the folder's modification time: until then the feed is served as built.
    // The credits file's time joins it, so an edited record shows in the next feed.
    std::error_code error;
    const auto folderStamp = std::filesystem::last_write_time(root / category.folder, error);
    std::error_code noCredits;
    auto creditsStamp = std::filesystem::last_write_time(root / kCreditsFile, noCredits);
    if (noCredits) creditsStamp = std::filesystem::file_time_type::min();
    const FeedStamp stamp{folderStamp, creditsStamp};
    {
        std::lock_guard lock(feedMutex);
        auto cached = feeds.find(std::string(category.folder));
        if (!error && cached != feeds.end() && cached->second.stamp == stamp) return cached->second;
    }
    const CreditsReading credits = ReadCredits(root);
    creditProblems.Update(credits.problems);
    const auto document =
        FeedDocument(base_url, category.folder, ListPictures(root, category.folder), credits.credits);
    CachedFeed feed{stamp, document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n"};
    feed.etag = BodyTag(feed.body);
    if (!error) {
        feed.modified = ToTimeT(std::max(folderStamp, creditsStamp));
        std::lock_guard lock(feedMutex);
        feeds[std::string(category.folder)] = feed;
    }
    return feed;
}

Reply ContentSite::PictureReply(std::string_view target) const {
    const auto parsed = ParsePicturePath(SplitTarget(target).path);
    if (const auto* refusal = std::get_if<Refusal>(&parsed)) return RefusalReply(*refusal);
    const auto& name = std::get<PictureName>(parsed);
    auto opened = ServedFile::OpenBeneath(folder.Fd(), std::filesystem::path(name.folder) / name.file,
                                          kMaxPictureBytes);
    if (!opened) return ErrorReply(404, "not found");
    return FileReply(std::move(*opened), PictureContentType(name.file), kPictureCache);
}

Reply ContentSite::CreditsReply() const {
    auto opened = ServedFile::OpenBeneath(folder.Fd(), kCreditsFile, kMaxPictureBytes);  // the same bound
    if (!opened) return ErrorReply(404, "no credits");
    return FileReply(std::move(*opened), "text/markdown; charset=utf-8", kFeedCache);
}

}  // namespace content
