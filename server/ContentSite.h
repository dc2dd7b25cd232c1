#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include <map>
#include <mutex>

namespace content {

struct Category;

// One HTTP answer, before it goes on the wire.
struct Reply {
    int status = 200;
    std::string content_type;
    std::string body;
    std::string cache_control;  // empty: no Cache-Control header
};

// A 4xx answer with a one-line JSON body: {"error": "<message>"}.
Reply ErrorReply(int status, std::string_view message);

// What the content server answers, without the HTTP machinery:
//   GET /                          200 "ok" (for scripts waiting on the server)
//   GET /feed.php?cat=N            the category's feed; 400 for a bad `cat`, 404 for an unknown one
//   GET /pictures/<folder>/<file>  the picture, never a file outside the content folder
//   GET /credits                   the content folder's CREDITS.md
// and 400/404/414 for anything else. A feed is rebuilt whenever its folder changes.
class ContentSite {
  public:
    // `canonical_root` as CanonicalContentFolder gives it; `base_url` starts
    // every picture address in the feeds.
    ContentSite(std::filesystem::path canonical_root, std::string_view base_url);

    // The answer to a GET or HEAD of `target`, the request target as sent
    // (path and query, percent-encoded).
    Reply Answer(std::string_view target) const;

    const std::filesystem::path& Root() const { return root; }
    const std::string& BaseUrl() const { return base_url; }

  private:
    Reply FeedReply(std::string_view query) const;
    Reply PictureReply(std::string_view target) const;
    Reply CreditsReply() const;
    std::string FeedBody(const Category& category) const;

    struct CachedFeed {
        std::filesystem::file_time_type stamp;
        std::string body;
    };

    std::filesystem::path root;
    std::string base_url;
    mutable std::mutex feedMutex;
    mutable std::map<std::string, CachedFeed> feeds;
};

}  // namespace content
