#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// The list of house ads, tracked beside their pictures in ads/ of the content folder:
//   [{"image": "house-1.jpg", "clickURL": "https://..."}, ...]
inline constexpr std::string_view kHouseAdsFile = "ads.json";

// One full-screen house ad: a picture in ads/ and where a tap leads.
struct HouseAd {
    std::string image;  // a plain picture name (IsPlainPictureName)
    std::string click_url;
};

using HouseAdProblemSink = std::function<void(std::string_view problem)>;

// The ads of ads.json that can be shown, in the list's order, read afresh. Entries
// with a bad image name or link, or whose picture is missing or broken, go to
// `report` and are left out; so does the whole list when it is no JSON array.
// No ads.json: no ads, quietly.
std::vector<HouseAd> LoadHouseAds(const std::filesystem::path& canonical_root,
                                  const HouseAdProblemSink& report);

// The interstitial answer: {"image": "<base>/ads/<image>", "clickURL": "<link>"}.
std::string HouseAdJson(const HouseAd& ad, std::string_view base_url);

}  // namespace content
