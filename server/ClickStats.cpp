#include "server/ClickStats.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "server/AtomicFile.h"
#include "server/PromoQuery.h"

namespace content {
namespace {

namespace fs = std::filesystem;

using CountMap = std::map<std::string, std::int64_t, std::less<>>;

std::string CountsJson(const CountMap& counts) {
    nlohmann::ordered_json clicks = nlohmann::ordered_json::object();
    for (const auto& [target, n] : counts) clicks[target] = n;
    return nlohmann::ordered_json{{"clicks", std::move(clicks)}}.dump(2) + "\n";
}

bool ParseCounts(const std::string& text, CountMap& out) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || !json.contains("clicks") || !json["clicks"].is_object()) return false;
    for (const auto& [target, n] : json["clicks"].items()) {
        if (!IsPackageId(target) || !n.is_number_integer() || n.get<std::int64_t>() < 0) return false;
        out[target] = n.get<std::int64_t>();
    }
    return true;
}

}  // namespace

ClickStats::ClickStats(fs::path stats_file) : file(std::move(stats_file)) {}

bool ClickStats::Load(std::string& error) {
    if (file.empty()) return true;
    std::error_code code;
    if (!fs::exists(file, code) && !code) return true;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot read";
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    CountMap loaded;
    if (!ParseCounts(text, loaded)) {
        error = file.string() + R"(: not a stats file ({"clicks": {"<package>": n, ...}}))";
        return false;
    }
    const std::lock_guard lock(countsMutex);
    counts = std::move(loaded);
    return true;
}

bool ClickStats::Count(std::string_view target, std::string& error) {
    {
        const std::lock_guard lock(countsMutex);
        auto found = counts.find(target);
        if (found == counts.end()) found = counts.emplace(std::string(target), 0).first;
        ++found->second;
        ++changes;
    }
    return file.empty() || Save(error);
}

bool ClickStats::Save(std::string& error) {
    const std::lock_guard saving(saveMutex);
    std::string text;
    std::uint64_t version = 0;
    {
        const std::lock_guard lock(countsMutex);
        if (changes == saved) return true;  // a writer before us already saved our click
        text = CountsJson(counts);
        version = changes;
    }
    if (!WriteFileAtomic(file, text, error)) return false;
    saved = version;
    return true;
}

CountMap ClickStats::Counts() const {
    const std::lock_guard lock(countsMutex);
    return counts;
}

std::string ClickStats::Json() const { return CountsJson(Counts()); }

}  // namespace content
