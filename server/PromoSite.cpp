/*
 * Answers the requests for promotions, clicks, statistics, house ads and their pictures. Answer
 * picks a handler by path; the feed and ad handlers load their lists afresh, pass the problems
 * found to a ProblemLog and pick an entry by a running turn number. Clicks go to the stats store
 * and are acknowledged only once stored. The two turn counters are atomic and shared by all
 * requests.
 */
#include "server/PromoSite.h"

#include <variant>
#include <vector>

#include "common/wire/HouseAd.h"
#include "common/wire/Promo.h"
#include "server/AssetPaths.h"
#include "server/Compression.h"
#include "server/HouseAds.h"
#include "server/PictureListing.h"
#include "server/PictureNames.h"
#include "server/PromoQuery.h"
#include "server/PromoRecords.h"
#include "server/PromoXml.h"

namespace content {
namespace {

constexpr std::string_view kNoCache = "no-cache";
// Shorter than the category pictures': a promotion's pictures keep their names when redrawn.
constexpr std::string_view kAssetCache = "public, max-age=3600";
constexpr std::string_view kXmlType = "text/xml; charset=utf-8";
constexpr int kClickRetryAfterSeconds = 2;

Reply BadQuery(const std::string& problem) { return ErrorReply(400, problem); }

// A promotion, compressed for the clients that take it.
Reply XmlReply(std::string xml) {
    // The plain body stays in the reply beside the gzip copy, for clients that do not accept
    // compression.
    Reply reply{200, std::string(kXmlType), std::move(xml), std::string(kNoCache)};
    AddGzip(reply, std::make_shared<const std::string>(Gzip(reply.body)));
    return reply;
}

}  // namespace

// Members are set up in the order the class declares them: `folder` needs `root`, and both problem
// logs copy `log` after the sink has been moved into it. Reordering the declarations would hand
// them something not yet built.
PromoSite::PromoSite(std::filesystem::path canonical_root, std::string base, std::filesystem::path stats_file,
                     LogSink sink, std::chrono::milliseconds stats_wait)
    : root(std::move(canonical_root)),
      base_url(std::move(base)),
      folder(root),
      log(std::move(sink)),
      stats(std::move(stats_file), stats_wait),
      promoProblems("jigsaw-content-server: promotion left out: ", log),
      adProblems("jigsaw-content-server: house ad left out: ", log) {}

// The exact paths are compared before the prefixes, since the ad list's address also starts with
// "/ads/" and would otherwise be handled as a picture. Any method but GET leaves the counters
// alone.
std::optional<Reply> PromoSite::Answer(const Target& target, Method method, std::string_view request_id) {
    const std::string_view path = target.path;
    const bool get = method == Method::Get;
    if (path == std::string("/") + wire::promo::kPath) return PromoReply(target.query, get);
    if (path == std::string("/") + wire::promo::kClickPath) return ClickReply(target.query, get, request_id);
    if (path == "/api/stats") return StatsReply();
    if (path == std::string("/") + wire::house_ad::kPath) return AdReply(target.query, get);
    if (path.starts_with("/ads/") || path.starts_with("/promo/")) return PictureReply(path);
    return std::nullopt;
}

Reply PromoSite::PromoReply(std::string_view query, bool take_turn) {
    auto parsed = ParsePromoQuery(query);
    if (const auto* problem = std::get_if<std::string>(&parsed)) return BadQuery(*problem);
    const auto& asker = std::get<PromoQuery>(parsed);
    std::vector<std::string> problems;
    auto records = LoadPromoRecords(root, [&problems](std::string_view package, std::string_view problem) {
        problems.push_back(std::string(package) + ": " + std::string(problem));
    });
    // Called even with an empty list, so that problems since fixed are forgotten and logged anew
    // if they return.
    promoProblems.Update(problems);
    // The asking app is never offered itself. This comes before the empty test because its record
    // may be the only one.
    std::erase_if(records, [&asker](const PromoRecord& r) { return r.package == asker.pid; });
    if (records.empty()) return XmlReply(PromoXml(nullptr, {}));
    // The remainder is taken over the list as it is now, so it stays in range when records come or
    // go: turn 4 with 3 records gives index 1. The empty list had to return earlier, as a
    // remainder by zero is undefined. Other requests share the counter, so one app may not see
    // every record in sequence.
    const PromoRecord& chosen = records[(take_turn ? promoTurn++ : promoTurn.load()) % records.size()];
    const auto addresses = PromoAddressesFor(base_url, chosen.package, asker.pid, asker.uid);
    return XmlReply(PromoXml(&chosen, addresses));
}

Reply PromoSite::ClickReply(std::string_view query, bool count, std::string_view request_id) {
    auto parsed = ParseClickQuery(query);
    if (const auto* problem = std::get_if<std::string>(&parsed)) return BadQuery(*problem);
    const auto& click = std::get<ClickQuery>(parsed);
    // Checked before counting, so an invented target gets a 404 and leaves no entry in the stats.
    if (!std::holds_alternative<PromoRecord>(LoadPromoRecord(root, click.target)))
        return ErrorReply(404, "no promotion for that target");
    std::string error;
    // With `count` false the store is not touched and the answer is still OK. The reason goes to
    // the log only; the client gets a general message.
    if (count && !stats.Count(click.target, error, request_id)) {
        // Not stored, so not acknowledged: the game's request fails and nothing is counted twice.
        if (log) log("jigsaw-content-server: click not stored, answered 503: " + error);
        return UnavailableReply("the click could not be stored; try again", kClickRetryAfterSeconds);
    }
    return {200, "text/plain", "OK", std::string(kNoCache)};
}

Reply PromoSite::StatsReply() const { return {200, "application/json", stats.Json(), std::string(kNoCache)}; }

Reply PromoSite::AdReply(std::string_view query, bool take_turn) {
    auto parsed = ParseAdQuery(query);
    if (const auto* problem = std::get_if<std::string>(&parsed)) return BadQuery(*problem);
    std::vector<std::string> problems;
    const auto ads =
        LoadHouseAds(root, [&problems](std::string_view problem) { problems.emplace_back(problem); });
    adProblems.Update(problems);
    // Returns before the turn is taken, so requests made while there are no ads do not move the
    // rotation.
    if (ads.empty()) return {204, {}, {}, std::string(kNoCache)};
    const HouseAd& chosen = ads[(take_turn ? adTurn++ : adTurn.load()) % ads.size()];
    return {200, "application/json", HouseAdJson(chosen, base_url), std::string(kNoCache)};
}

Reply PromoSite::PictureReply(std::string_view path) const {
    const auto mapped = MapAssetRequest(root, path);
    if (const auto* refusal = std::get_if<Refusal>(&mapped)) return RefusalReply(*refusal);
    // The mapped path lies under `root`, but OpenBeneath starts from the folder's descriptor and
    // so needs the part relative to it.
    const auto& file = std::get<std::filesystem::path>(mapped);
    // Checked above by name; opened again beneath the folder, so a swap meanwhile reaches nothing outside.
    auto opened = ServedFile::OpenBeneath(folder.Fd(), file.lexically_relative(root), kMaxPictureBytes);
    if (!opened) return ErrorReply(404, "picture unreadable");
    // The content type follows the name of the file found, not the text of the request.
    return FileReply(std::move(*opened), PictureContentType(file.filename().string()), kAssetCache);
}

}  // namespace content
