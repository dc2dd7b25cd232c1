#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/ClickStats.h"
#include "server/OpenBeneath.h"
#include "server/PathMapping.h"
#include "server/ProblemLog.h"
#include "server/Reply.h"

namespace content {

// The content server's promotions of our other apps and its house ads:
//   GET /api/feed.php?pid=P&uid=U&...   <promo><record .../></promo> for an app other than P
//   GET /api/click.php?pid=P&target=T&uid=U   counts a click on T's promotion: "OK" once
//                                       stored, 503 with Retry-After when it cannot be
//   GET /api/stats                      the click counts as JSON
//   GET /promo/<package>/<picture>      a promoted app's pictures
//   GET /ads/interstitial.json?unit=U   the next house ad as JSON, 204 when there is none
//   GET /ads/<picture>                  the house ads' pictures
// Records and the ad list are read afresh on every request, so edits show at once.
class PromoSite {
  public:
    using LogSink = std::function<void(std::string_view line)>;

    // `stats_file` empty: click counts live in memory only. `log` gets one line
    // per record or ad that cannot be offered, when the problem first shows.
    // `stats_wait` bounds how long a click waits for the stats store.
    PromoSite(std::filesystem::path canonical_root, std::string base_url, std::filesystem::path stats_file,
              LogSink log, std::chrono::milliseconds stats_wait = std::chrono::milliseconds(1000));

    // Takes up the counts of the stats file; false, with the reason, for a broken one.
    bool LoadStats(std::string& error) { return stats.Load(error); }

    // The answer when the path is one of the above; nullopt for any other path.
    // A HEAD counts no click and moves neither rotation on.
    std::optional<Reply> Answer(const Target& target, Method method = Method::Get, std::string_view request_id = {});

  private:
    Reply PromoReply(std::string_view query, bool take_turn);
    Reply ClickReply(std::string_view query, bool count, std::string_view request_id);
    Reply StatsReply() const;
    Reply AdReply(std::string_view query, bool take_turn);
    Reply PictureReply(std::string_view path) const;

    std::filesystem::path root;
    std::string base_url;
    FolderHandle folder;
    LogSink log;
    ClickStats stats;
    ProblemLog promoProblems;
    ProblemLog adProblems;
    std::atomic<unsigned> promoTurn{0};  // round-robin over the other apps' records
    std::atomic<unsigned> adTurn{0};     // round-robin over the house ads
};

}  // namespace content
