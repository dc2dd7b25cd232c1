/*
 * Loads the promoted apps, one folder each, from the promo folder. LoadPromoRecords walks the
 * folders and calls LoadPromoRecord on each, which checks the folder name, reads and parses the
 * JSON file, copies its fields and last looks at the two pictures. Every stage hands back either
 * its result or a text saying what is wrong, and the first problem ends the work on that folder.
 */
#include "server/PromoRecords.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>

#include "server/AssetPaths.h"
#include "server/PathMapping.h"
#include "server/PromoQuery.h"

namespace content {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxRecordBytes = 64 * 1024;
constexpr size_t kMaxTitleBytes = 200;
constexpr size_t kMaxDescriptionBytes = 1000;

bool HasControlByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F;
    });
}

std::variant<nlohmann::json, std::string> ReadRecordFile(const fs::path& root, std::string_view package) {
    const auto file = ResolveInside(root, fs::path(kPromoFolder) / package / kPromoRecordFile);
    if (!file) return std::string(kPromoRecordFile) + " is missing";
    std::error_code error;
    // On failure file_size returns the largest value and sets `error`, so a size that cannot be
    // read is also reported as too big.
    if (fs::file_size(*file, error) > kMaxRecordBytes || error)
        return std::string(kPromoRecordFile) + " is too big";
    std::ifstream in(*file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The last argument turns exceptions off: bad text comes back as a discarded value, which the
    // next line tests.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return std::string(kPromoRecordFile) + " is not valid JSON";
    if (!json.is_object()) return std::string(kPromoRecordFile) + " is not a JSON object";
    return json;
}

// Returns the problem, or nullopt on success. `out` is already overwritten when the length or
// control byte check fails, so use it only after nullopt.
std::optional<std::string> TakeText(const nlohmann::json& json, const char* key, size_t limit,
                                    std::string& out) {
    const auto found = json.find(key);
    // The type is tested before get<std::string>, which throws on any other type.
    if (found == json.end() || !found->is_string()) return std::string(key) + " must be a string";
    out = found->get<std::string>();
    if (out.empty() || out.size() > limit || HasControlByte(out))
        return std::string(key) + " must be one line of 1 to " + std::to_string(limit) + " bytes";
    return std::nullopt;
}

std::optional<std::string> TakeFlag(const nlohmann::json& json, const char* key, bool& out) {
    const auto found = json.find(key);
    if (found == json.end() || !found->is_boolean()) return std::string(key) + " must be true or false";
    out = found->get<bool>();
    return std::nullopt;
}

std::variant<PromoRecord, std::string> RecordFromJson(const nlohmann::json& json, std::string_view package) {
    PromoRecord record;
    record.package = package;
    std::optional<std::string> problem;
    // Each step runs only while there is no problem, so the text names the first fault in this
    // order: with a bad title and a missing flag, only the title is reported.
    if (!problem) problem = TakeText(json, "title", kMaxTitleBytes, record.title);
    if (!problem) problem = TakeText(json, "description", kMaxDescriptionBytes, record.description);
    if (!problem) problem = TakeText(json, "clickURL", kMaxClickUrlBytes, record.click_url);
    // Relies on the step before having filled click_url.
    if (!problem && !IsClickUrl(record.click_url))
        problem = "clickURL must be a market://, https:// or http:// link without spaces";
    if (!problem) problem = TakeFlag(json, "animateImage", record.animate_image);
    if (!problem) problem = TakeFlag(json, "animateButton", record.animate_button);
    if (!problem) problem = TakeFlag(json, "storeButton", record.store_button);
    if (problem) return std::string(kPromoRecordFile) + ": " + *problem;
    return record;
}

}  // namespace

std::variant<PromoRecord, std::string> LoadPromoRecord(const fs::path& canonical_root,
                                                       std::string_view package) {
    // Comes before the name is joined into any path, so one with a slash, or "..", never gets that
    // far.
    if (!IsPackageId(package)) return std::string("the folder name is no package id");
    auto json = ReadRecordFile(canonical_root, package);
    if (auto* problem = std::get_if<std::string>(&json)) return std::move(*problem);
    auto record = RecordFromJson(std::get<nlohmann::json>(json), package);
    if (std::holds_alternative<std::string>(record)) return record;
    // Left to the end, so the pictures are looked at only for a record whose JSON is complete.
    for (const std::string_view picture : {kPromoImageFile, kPromoIconFile})
        if (auto problem = AssetProblem(canonical_root, fs::path(kPromoFolder) / package / picture))
            return std::move(*problem);
    return record;
}

std::vector<PromoRecord> LoadPromoRecords(const fs::path& canonical_root, const PromoProblemSink& report) {
    std::vector<PromoRecord> records;
    std::error_code error;
    fs::directory_iterator entries(canonical_root / kPromoFolder,
                                   fs::directory_options::skip_permission_denied, error);
    // A promo folder that is missing or cannot be opened gives an empty list and no report.
    if (error) return records;
    for (auto entry = entries; entry != fs::directory_iterator(); entry.increment(error)) {
        // If the walk fails midway, the records loaded so far are kept.
        if (error) break;
        const std::string name = entry->path().filename().string();
        // An entry whose type cannot be determined counts as no folder and is skipped without a
        // report.
        if (name.starts_with('.') || !entry->is_directory(error)) continue;
        auto loaded = LoadPromoRecord(canonical_root, name);
        if (auto* record = std::get_if<PromoRecord>(&loaded))
            records.push_back(std::move(*record));
        else if (report)
            report(name, std::get<std::string>(loaded));
    }
    // Directory order is unspecified. Sorting gives a record the same index on each call while the
    // folders stay the same, which a caller picking by a running number needs.
    std::sort(records.begin(), records.end(),
              [](const PromoRecord& a, const PromoRecord& b) { return a.package < b.package; });
    return records;
}

}  // namespace content
