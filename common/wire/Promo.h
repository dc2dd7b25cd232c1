#pragma once
#include <array>
#include <cstddef>

// The cross-promotion as the game asks for it and the content server answers it:
//   GET <base>/api/feed.php?pid=..&ver=..&os=..&uid=..&lng=..&sw=..&sh=..
//   <promo><record clickURL=".." imageURL=".." iconURL=".." title=".." statsURL=".."
//                  description=".." animateImage="true" animateButton="false" storeButton="true"/></promo>
// and the click the card counts, GET <base>/api/click.php?pid=..&target=..&uid=..
namespace wire::promo {

inline constexpr char kPath[] = "api/feed.php";
inline constexpr char kClickPath[] = "api/click.php";

// The request's parameters, in the order the game writes them.
inline constexpr char kPackageParameter[] = "pid";
inline constexpr char kVersionParameter[] = "ver";
inline constexpr char kOsParameter[] = "os";
inline constexpr char kUserParameter[] = "uid";
inline constexpr char kLanguageParameter[] = "lng";
inline constexpr char kScreenWidthParameter[] = "sw";
inline constexpr char kScreenHeightParameter[] = "sh";
// The click's, besides pid and uid: the package promoted.
inline constexpr char kTargetParameter[] = "target";

inline constexpr char kRootElement[] = "promo";
inline constexpr char kRecordElement[] = "record";

// A record's attributes, in the order the server writes them and the game reads them
// (a record lacking one is read no further).
enum class Attribute : std::size_t {
    ClickUrl,
    ImageUrl,
    IconUrl,
    Title,
    StatsUrl,
    Description,
    AnimateImage,
    AnimateButton,
    StoreButton,
};
inline constexpr std::array<const char*, 9> kAttributeNames = {
    "clickURL", "imageURL", "iconURL", "title", "statsURL", "description", "animateImage", "animateButton", "storeButton",
};
constexpr const char* Name(Attribute attribute) { return kAttributeNames[static_cast<std::size_t>(attribute)]; }

// The flags' texts.
inline constexpr char kTrue[] = "true";
inline constexpr char kFalse[] = "false";

}  // namespace wire::promo
