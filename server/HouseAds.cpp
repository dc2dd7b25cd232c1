/*
 * Turns the list of house ads into the ads that can be shown, and one ad into the JSON text a
 * client gets. LoadHouseAds has the list as a whole read and checked first, then tests each entry
 * on its own, so a bad entry costs only itself. Problems go to the caller's sink as text, and the
 * sink may be empty. Nothing is kept between calls.
 */
#include "server/HouseAds.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "common/wire/HouseAd.h"
#include "server/AssetPaths.h"
#include "server/Feed.h"
#include "server/PathMapping.h"
#include "server/PromoQuery.h"

namespace content {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxListBytes = 256 * 1024;

std::optional<nlohmann::json> ReadList(const fs::path& root, const HouseAdProblemSink& report) {
    const fs::path relative = fs::path(kAdsFolder) / kHouseAdsFile;
    std::error_code error;
    if (!fs::exists(root / relative, error)) return std::nullopt;
    const auto file = ResolveInside(root, relative);
    const std::string name = std::string(kAdsFolder) + "/" + std::string(kHouseAdsFile);
    // The existence test above follows symbolic links but ResolveInside refuses them, so a linked
    // list is reported here and not taken for an absent one. A failed file_size returns the
    // largest uintmax_t, which the limit rejects as well.
    if (!file || fs::file_size(*file, error) > kMaxListBytes || error) {
        if (report) report(name + " is unreadable or too big");
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    // With exceptions off, broken JSON or an empty file gives a discarded value, which is no array
    // and so ends in the report below.
    auto json = nlohmann::json::parse(
        std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, nullptr, false);
    if (!json.is_array()) {
        if (report) report(name + " is no JSON array of ads");
        return std::nullopt;
    }
    return json;
}

std::optional<std::string> EntryProblem(const fs::path& root, const nlohmann::json& entry) {
    if (!entry.is_object() || !entry.contains("image") || !entry["image"].is_string())
        return "an entry without an image name";
    const auto image = entry["image"].get<std::string>();
    if (!IsPlainPictureName(image))
        return "image \"" + image + "\" is no plain picture name (A-Z a-z 0-9 . _ -)";
    if (!entry.contains("clickURL") || !entry["clickURL"].is_string() ||
        !IsClickUrl(entry["clickURL"].get<std::string>()))
        return image + ": clickURL must be a market://, https:// or http:// link";
    return AssetProblem(root, fs::path(kAdsFolder) / image);
}

}  // namespace

std::vector<HouseAd> LoadHouseAds(const fs::path& canonical_root, const HouseAdProblemSink& report) {
    std::vector<HouseAd> ads;
    const auto list = ReadList(canonical_root, report);
    if (!list) return ads;
    for (const auto& entry : *list) {
        if (const auto problem = EntryProblem(canonical_root, entry)) {
            if (report) report(std::string(kHouseAdsFile) + ": " + *problem);
            continue;
        }
        ads.push_back({entry["image"].get<std::string>(), entry["clickURL"].get<std::string>()});
    }
    return ads;
}

std::string HouseAdJson(const HouseAd& ad, std::string_view base_url) {
    const nlohmann::ordered_json json{
        {wire::house_ad::kImageKey, TrimBaseUrl(base_url) + "/" + std::string(kAdsFolder) + "/" + ad.image},
        {wire::house_ad::kClickUrlKey, ad.click_url}};
    // Invalid UTF-8 is replaced; the default handler would throw on it.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace content
