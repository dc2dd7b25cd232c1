/*
 * Turns a request target into a Reply: Answer checks its limits, then tries the fixed paths, then
 * the promotions, and falls through to an error. Feeds are built from the folder listing and
 * CREDITS.md and kept per category with the FeedStamp they were built under, while pictures and
 * credits are opened afresh below one folder handle for each request. The two caches have a mutex
 * each, held for lookups and stores but not while text is built or compressed, and hand out shared
 * pointers, so a reply keeps its body when another thread replaces the entry.
 */
#include "server/ContentSite.h"

#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <variant>

#include "common/wire/Feed.h"
#include "server/Categories.h"
#include "server/CategoryQuery.h"
#include "server/Compression.h"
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

// Members are set up in the order the header declares them: `folder` opens from `root`, and
// `creditProblems` copies `log` before `promos`, declared last, moves it away.
ContentSite::ContentSite(std::filesystem::path canonical_root, std::string_view base,
                         std::filesystem::path stats_file, LogSink log, std::chrono::milliseconds stats_wait)
    : root(std::move(canonical_root)),
      base_url(TrimBaseUrl(base)),
      folder(root),
      creditProblems(std::string(kCreditsFile) + ": ", log),
      promos(root, base_url, std::move(stats_file), std::move(log), stats_wait) {}

Reply ContentSite::Answer(std::string_view target, Method method, std::string_view request_id) {
    const Target parts = SplitTarget(target);
    if (const auto refusal = CheckLimits(parts)) return RefusalReply(*refusal);
    if (parts.path == "/") return {200, "text/plain", "ok\n", "no-cache"};
    if (parts.path == std::string("/") + wire::feed::kPath) return FeedReply(parts.query);
    if (parts.path == "/credits") return CreditsReply();
    if (parts.path.starts_with("/pictures/")) return PictureReply(parts.path);
    // Asked after the fixed paths, so no promotion can take over an address such as /credits.
    if (auto promo = promos.Answer(parts, method, request_id)) return std::move(*promo);
    // Reached by a target with no leading slash that the promotions did not answer either.
    if (!parts.path.starts_with("/")) return ErrorReply(400, "bad request target");
    return ErrorReply(404, "not found");
}

Reply ContentSite::FeedReply(std::string_view query) const {
    const auto number = ParseCategoryQuery(query);
    if (!number) return ErrorReply(400, "cat must be one decimal category number");
    const Category* category = FindCategory(*number);
    if (!category) return ErrorReply(404, "unknown category");
    const CachedFeed feed = Feed(*category);
    Reply reply{200, "application/json", {}, std::string(kFeedCache)};
    reply.shared_body = feed.body;
    reply.etag = feed.etag;
    reply.last_modified = feed.modified;
    AddGzip(reply, feed.gzip);
    return reply;
}

ContentSite::CachedFeed ContentSite::Feed(const Category& category) const {
    // Until its stamp moves, the feed is served as built (and compressed) last time.
    const FeedStamp stamp = ReadFeedStamp(root, category.folder);
    {
        // The lock ends before the build, so a slow build holds up no other category. Two threads
        // may then build the same feed, and the later store stays.
        std::lock_guard lock(feedMutex);
        auto cached = feeds.find(std::string(category.folder));
        // A missing folder never matches, just as its feed is not stored below, so that feed is
        // built anew on each request.
        if (stamp.folder_found && cached != feeds.end() && cached->second.stamp == stamp) return cached->second;
    }
    // The stamp was read before the credits and the listing. If a picture lands in between, the
    // new feed is stored under the old stamp and the next request rebuilds it; a stamp read
    // afterwards could keep an old listing in use.
    const CreditsReading credits = ReadCredits(root);
    creditProblems.Update(credits.problems);
    auto body = std::make_shared<const std::string>(
        FeedText(FeedDocument(base_url, category.folder, ListPictures(root, category.folder), credits.credits)));
    CachedFeed feed{stamp, body, std::make_shared<const std::string>(Gzip(*body))};
    // Empty while the folder is missing; the tag then comes from the body alone.
    feed.modified = stamp.Modified();
    // As nginx tags the exported feed file, which carries the stamp's time.
    feed.etag = feed.modified ? FileTag(*feed.modified, body->size()) : BodyTag(*body);
    if (stamp.folder_found) {
        std::lock_guard lock(feedMutex);
        feeds[std::string(category.folder)] = feed;
    }
    return feed;
}

Reply ContentSite::PictureReply(std::string_view path) const {
    const auto parsed = ParsePicturePath(path);
    // The parse yields either a refusal or a name, so std::get below cannot throw once the refusal
    // is ruled out.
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
    Reply reply = FileReply(std::move(*opened), "text/markdown; charset=utf-8", kFeedCache);
    AddGzip(reply, CreditsGzip(reply));
    return reply;
}

std::shared_ptr<const std::string> ContentSite::CreditsGzip(const Reply& reply) const {
    {
        std::lock_guard lock(creditsMutex);
        // The tag stands for the file's state: a changed tag misses here and replaces the single
        // entry kept.
        if (creditsGzip.first == reply.etag) return creditsGzip.second;
    }
    // Read through the descriptor that is served, so the two variants are of one file.
    std::string bytes(reply.file.Size(), '\0');
    // A failed or short read, as when the file shrank after it was opened, gives null and leaves
    // the cache alone, so the next request tries again.
    if (::pread(reply.file.Fd(), bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return {};
    auto gzipped = std::make_shared<const std::string>(Gzip(bytes));
    std::lock_guard lock(creditsMutex);
    creditsGzip = {reply.etag, gzipped};
    return gzipped;
}

}  // namespace content
