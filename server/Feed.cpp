/*
 * Builds a category's feed as a JSON document, one item per file in the order given, with picture
 * addresses made from the base address.
 */
#include "server/Feed.h"

#include "common/wire/Feed.h"
#include "server/UrlEncoding.h"

namespace content {

std::string TrimBaseUrl(std::string_view base_url) {
    while (base_url.ends_with('/')) base_url.remove_suffix(1);
    return std::string(base_url);
}

// Folder and file are encoded separately, and the slashes around them are added afterwards,
// unencoded.
std::string PictureUrl(std::string_view base_url, std::string_view folder, std::string_view file) {
    return TrimBaseUrl(base_url) + "/pictures/" + PercentEncode(folder) + "/" + PercentEncode(file);
}

nlohmann::ordered_json FeedDocument(std::string_view base_url, std::string_view folder,
                                    const std::vector<std::string>& files, const PictureCredits& credits) {
    // Starts as an array, so a category without pictures gives an empty list and not null.
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const auto& file : files) {
        nlohmann::ordered_json item = {{wire::feed::kImageKey, PictureUrl(base_url, folder, file)}};
        // ordered_json keeps insertion order, so the credit follows the image.
        if (const auto credit = credits.find(CreditKey(folder, file)); credit != credits.end())
            item[wire::feed::kCreditKey] = {{wire::feed::kAuthorKey, credit->second.author},
                                            {wire::feed::kLicenseKey, credit->second.license}};
        items.push_back(std::move(item));
    }
    return {{wire::feed::kVersionKey, kFeedVersion}, {wire::feed::kItemsKey, std::move(items)}};
}

}  // namespace content
