#pragma once
// The house interstitial as the game's ad service asks for it and the content server answers:
//   GET <base>/ads/interstitial.json?unit=<ad unit id>
//   {"image": "<picture url>", "clickURL": "<where a tap goes>"}   ("clickURL" optional)
namespace wire::house_ad {

inline constexpr char kPath[] = "ads/interstitial.json";
inline constexpr char kUnitParameter[] = "unit";

inline constexpr char kImageKey[] = "image";
inline constexpr char kClickUrlKey[] = "clickURL";

}  // namespace wire::house_ad
