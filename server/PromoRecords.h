#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace content {

// The files of one promoted app, in promo/<package id>/ of the content folder.
inline constexpr std::string_view kPromoRecordFile = "promo.json";
inline constexpr std::string_view kPromoImageFile = "image.jpg";  // landscape, about 1024x500
inline constexpr std::string_view kPromoIconFile = "icon.png";    // 512x512

// One app the game may promote: promo.json's fields, all required:
//   {"title": "...", "description": "...", "clickURL": "market://details?id=...",
//    "animateImage": false, "animateButton": true, "storeButton": true}
// Strings are one line (no control characters); clickURL starts with market://,
// https:// or http:// and holds no spaces. Other keys are ignored.
struct PromoRecord {
    std::string package;  // the folder's name
    std::string title;
    std::string description;
    std::string click_url;
    bool animate_image = false;
    bool animate_button = false;
    bool store_button = false;
};

// Gets the package id (or folder name) and why it cannot be promoted.
using PromoProblemSink = std::function<void(std::string_view package, std::string_view problem)>;

// The record of `package`, read afresh, with both pictures present (JPEG and PNG
// respectively, inside the content folder, not too big); otherwise what is wrong.
std::variant<PromoRecord, std::string> LoadPromoRecord(const std::filesystem::path& canonical_root,
                                                       std::string_view package);
// Every complete record of the promo folder, sorted by package id. Folders that
// are no package id, or hold an incomplete record, go to `report` and are left out;
// plain files and hidden entries are passed over quietly.
std::vector<PromoRecord> LoadPromoRecords(const std::filesystem::path& canonical_root,
                                          const PromoProblemSink& report);

}  // namespace content
