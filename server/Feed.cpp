#include "server/Feed.h"

#include "server/UrlEncoding.h"

namespace content {

std::string TrimBaseUrl(std::string_view base_url) {
    while (base_url.ends_with('/')) base_url.remove_suffix(1);
    return std::string(base_url);
}

std::string PictureUrl(std::string_view base_url, std::string_view folder, std::string_view file) {
    return TrimBaseUrl(base_url) + "/pictures/" + PercentEncode(folder) + "/" + PercentEncode(file);
}

nlohmann::ordered_json FeedDocument(std::string_view base_url, std::string_view folder,
                                    const std::vector<std::string>& files) {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const auto& file : files) items.push_back({{"image", PictureUrl(base_url, folder, file)}});
    return {{"version", kFeedVersion}, {"items", std::move(items)}};
}

}  // namespace content
