#pragma once
// The category feed as the game asks for it and the content server answers it:
//   GET <base>/feed.php?cat=<number>
//   {"version": 1, "items": [{"image": "<picture url>",
//                             "credit": {"author": "...", "license": "..."}}, ...]}
// "credit" is optional on each item; the items are in display order.
namespace wire::feed {

inline constexpr char kPath[] = "feed.php";
inline constexpr char kCategoryParameter[] = "cat";

inline constexpr int kVersion = 1;
inline constexpr char kVersionKey[] = "version";
inline constexpr char kItemsKey[] = "items";
inline constexpr char kImageKey[] = "image";
inline constexpr char kCreditKey[] = "credit";
inline constexpr char kAuthorKey[] = "author";
inline constexpr char kLicenseKey[] = "license";

}  // namespace wire::feed
