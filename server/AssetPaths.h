#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "server/PathMapping.h"

namespace content {

// The content folder's promotion and house-ad pictures, beside the category folders:
//   promo/<package id>/<picture>   each promoted app's pictures (image.jpg, icon.png)
//   ads/<picture>                  the house ads
inline constexpr std::string_view kPromoFolder = "promo";
inline constexpr std::string_view kAdsFolder = "ads";

// A picture name these folders may hold: a picture file name (IsPictureFileName)
// of A-Z a-z 0-9 . _ - only, starting with a letter or digit. URLs carry such a
// name as it is, so no escape is ever needed or accepted.
bool IsPlainPictureName(std::string_view name);

// Why the picture at `relative` (below the content folder) cannot be offered:
// missing or outside the content folder, over kMaxPictureBytes, or not starting
// the way a PNG or JPEG file (as its name says) does. nullopt when it is fine.
std::optional<std::string> AssetProblem(const std::filesystem::path& canonical_root,
                                        const std::filesystem::path& relative);

// "/promo/<package>/<picture>" or "/ads/<picture>" as sent to the file it names,
// resolved by ResolveInside: Malformed for empty or dot segments, escapes,
// backslashes and other bytes outside the plain names, NotFound for anything
// else that is no readable picture inside the content folder.
std::variant<std::filesystem::path, Refusal> MapAssetRequest(const std::filesystem::path& canonical_root,
                                                             std::string_view raw_path);

}  // namespace content
