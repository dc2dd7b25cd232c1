#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "server/FeedStamp.h"
#include "server/OpenBeneath.h"
#include "server/PromoSite.h"
#include "server/Reply.h"
#include "server/Categories.h"

namespace content {

// What the content server answers, without the HTTP machinery:
//   GET /                          200 "ok" (for scripts waiting on the server)
//   GET /feed.php?cat=N            the category's feed; 400 for a bad `cat`, 404 for an unknown one
//   GET /pictures/<folder>/<file>  the picture, never a file outside the content folder
//   GET /credits                   the content folder's CREDITS.md
//   the promotions and house ads    as PromoSite answers them
// and 400/404/414 for anything else. A feed is rebuilt whenever its folder or CREDITS.md changes.
class ContentSite {
  public:
    using LogSink = PromoSite::LogSink;

    // `canonical_root` as CanonicalContentFolder gives it; `base_url` starts
    // every picture address in the feeds and promotions. `stats_file` (empty:
    // none) keeps the promotions' click counts; `log` hears of records left out
    // (promotions, house ads, credits rows).
    ContentSite(std::filesystem::path canonical_root, std::string_view base_url,
                std::filesystem::path stats_file = {}, LogSink log = {},
                std::chrono::milliseconds stats_wait = std::chrono::milliseconds(1000));

    // Takes up the click counts saved in the stats file; false, with the reason, for a broken one.
    bool LoadStats(std::string& error) { return promos.LoadStats(error); }

    // The answer to a GET or HEAD of `target`, the request target as sent
    // (path and query, percent-encoded); a HEAD counts no click and moves no
    // rotation on. Safe from any thread.
    // `request_id`, the front's id of the request (may be empty), keeps a click
    // retried on another instance from counting twice.
    Reply Answer(std::string_view target, Method method = Method::Get, std::string_view request_id = {});

    const std::filesystem::path& Root() const { return root; }
    const std::string& BaseUrl() const { return base_url; }

  private:
    Reply FeedReply(std::string_view query) const;
    Reply PictureReply(std::string_view path) const;
    Reply CreditsReply() const;
    std::shared_ptr<const std::string> CreditsGzip(const Reply& reply) const;

    struct CachedFeed {
        FeedStamp stamp;
        std::shared_ptr<const std::string> body;
        std::shared_ptr<const std::string> gzip;
        std::string etag = {};
        std::optional<std::time_t> modified = {};
    };
    CachedFeed Feed(const Category& category) const;

    std::filesystem::path root;
    std::string base_url;
    FolderHandle folder;
    mutable std::mutex feedMutex;
    mutable std::map<std::string, CachedFeed> feeds;
    mutable ProblemLog creditProblems;
    // CREDITS.md gzipped, kept while the file stays the same.
    mutable std::mutex creditsMutex;
    mutable std::pair<std::string, std::shared_ptr<const std::string>> creditsGzip;
    PromoSite promos;
};

}  // namespace content
