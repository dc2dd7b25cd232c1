/*
 * Reads a JSON list of strings from the settings store, keeping a missing list (empty) apart from
 * a damaged one (nullopt).
 */
#include "config/StoredList.h"

#include <nlohmann/json.hpp>

#include "platform/storage/Prefs.h"

namespace stored_list {

std::optional<std::vector<std::string>> Read(const std::string& key) {
    const std::string text = eng::Prefs::GetString(key, "");
    if (text.empty()) return std::vector<std::string>{};
    // Parsing without exceptions gives a discarded value on bad JSON; overlong text takes the same
    // value unparsed, so one is_array check refuses both.
    const auto parsed = text.size() <= MAX_LIST_BYTES ? nlohmann::json::parse(text, nullptr, false)
                                                      : nlohmann::json(nlohmann::json::value_t::discarded);
    if (!parsed.is_array()) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& entry : parsed)
        if (entry.is_string()) names.push_back(entry.get<std::string>());
    return names;
}

}  // namespace stored_list
