/*
 * Keeps puzzle records in the settings store together with an ordered list of their keys. Save and
 * Forget change both before a single Prefs::Save, and Load drops an oversized record through
 * Forget. The front of the list is the oldest game, so its order decides which one is evicted.
 */
#include "config/StoredGames.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "config/StoredKeys.h"
#include "config/StoredList.h"
#include "platform/core/Log.h"
#include "platform/storage/Prefs.h"

using namespace eng;

namespace stored_games {
namespace {

void WriteList(const std::vector<std::string>& games) {
    Prefs::SetString(keys::STORED_GAMES, nlohmann::json(games).dump());
}

void Drop(std::vector<std::string>& games, const std::string& key) {
    games.erase(std::remove(games.begin(), games.end(), key), games.end());
}

}  // namespace

// A damaged list reads as empty, so the next WriteList replaces it.
std::vector<std::string> List() {
    auto games = stored_list::Read(keys::STORED_GAMES);
    if (!games) LogInfo("The list of stored games is damaged; starting it afresh");
    return games.value_or(std::vector<std::string>{});
}

std::optional<std::string> Load(const std::string& picture, int count) {
    const std::string key = keys::Progress(picture, count);
    if (!Prefs::HasKey(key)) return std::nullopt;
    std::string record = Prefs::GetString(key, "");
    if (record.size() > MAX_RECORD_BYTES) {
        LogInfo("Stored game " + key + " is " + std::to_string(record.size()) + " bytes, more than a game can be; discarding it");
        // Forget saves by default, so the discarded record does not come back on the next start.
        Forget(picture, count);
        return std::nullopt;
    }
    return record;
}

bool Save(const std::string& picture, int count, const std::string& record) {
    const std::string key = keys::Progress(picture, count);
    std::vector<std::string> games = List();
    // Dropping the key before appending it moves a known game to the newest place without a
    // duplicate. With 20 games listed, saving one of them evicts none, while a new one makes 21
    // and the front goes.
    Drop(games, key);
    games.push_back(key);
    while (games.size() > MAX_STORED_GAMES) {
        Prefs::Remove(games.front());
        games.erase(games.begin());
    }
    Prefs::SetString(key, record);
    WriteList(games);
    return Prefs::Save();
}

void Forget(const std::string& picture, int count, bool save) {
    const std::string key = keys::Progress(picture, count);
    std::vector<std::string> games = List();
    const bool listed = std::find(games.begin(), games.end(), key) != games.end();
    // Either trace is enough to go on, so a key listed without a record, or a record missing from
    // the list, is cleared too.
    if (!listed && !Prefs::HasKey(key)) return;
    Drop(games, key);
    Prefs::Remove(key);
    WriteList(games);
    if (save) Prefs::Save();
}

bool InProgress(const std::string& picture) {
    const std::string prefix = keys::Progress(picture, 0);
    // The count 0 is one digit, so cutting one character from "abcProgress0" leaves "abcProgress",
    // which matches any count.
    const std::string stem = prefix.substr(0, prefix.size() - 1);  // without the count
    for (const std::string& key : List())
        if (key.size() > stem.size() && key.compare(0, stem.size(), stem) == 0 && Prefs::HasKey(key)) return true;
    return false;
}

}  // namespace stored_games
