/*
 * Lines up the category's picture keys, finds the current one and walks round the list once from
 * the place after it. The first other picture whose cached file decodes is the answer, with its
 * credit if the feed gave one.
 */
#include "catalogue/NextPicture.h"

#include <algorithm>
#include <map>
#include <variant>
#include <vector>

#include "catalogue/FeedCache.h"
#include "catalogue/FeedDocument.h"
#include "catalogue/MainScene.h"
#include "catalogue/MyPictures.h"
#include "catalogue/PicturePipeline.h"
#include "config/PictureCache.h"

std::optional<NextPicture> NextPictureAfter(int category, const std::string& key) {
    std::vector<std::string> keys;
    std::map<std::string, PictureCredit> credits;
    if (category == my_pictures::CATEGORY) {
        keys = my_pictures::List();
    } else {
        const auto text = LoadFeedCache("feed" + std::to_string(category));
        if (!text) return std::nullopt;
        auto feed = ReadFeed(*text);
        if (!std::holds_alternative<FeedItems>(feed)) return std::nullopt;
        for (const auto& url : std::get<FeedItems>(feed).urls) {
            // The same hash as the grid uses, so these keys match the one ChoosePicture stored.
            keys.push_back(MainScene::MD5(url));
            if (const auto found = std::get<FeedItems>(feed).credits.find(url); found != std::get<FeedItems>(feed).credits.end())
                credits[keys.back()] = found->second;
        }
    }
    if (keys.empty()) return std::nullopt;
    const auto at = std::find(keys.begin(), keys.end(), key);
    // A picture the list no longer holds goes on with the list's first.
    const size_t start = at == keys.end() ? keys.size() - 1 : static_cast<size_t>(at - keys.begin());
    // With five keys and `key` at place 3 the order is 4, 0, 1, 2, 3; with `key` not listed, start
    // is 4 and the order runs from 0 to 4, so the last step is needed.
    for (size_t step = 1; step <= keys.size(); ++step) {
        const std::string& candidate = keys[(start + step) % keys.size()];
        // The comparison also passes over a second copy of `key`, when a feed lists one URL twice.
        if (candidate == key || !PictureFileDecodes(PictureCachePath(candidate))) continue;
        const auto credit = credits.find(candidate);
        return NextPicture{candidate, credit == credits.end() ? std::nullopt : std::optional(credit->second)};
    }
    return std::nullopt;
}
