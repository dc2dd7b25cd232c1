#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The puzzles in progress, one per picture and piece count, in the settings
// store: each record under keys::Progress(picture, count), and the list of them,
// oldest first, under keys::STORED_GAMES. A record and the list change in one
// save, so a kill leaves both as they were or both as they became.
namespace stored_games {

// At most this many puzzles are kept; storing one more lets the oldest go.
inline constexpr size_t MAX_STORED_GAMES = 20;
// A record of 108 pieces takes about 7 KB; anything far larger is not one of ours.
inline constexpr size_t MAX_RECORD_BYTES = 64 * 1024;

// The stored record, or nullopt when there is none. One larger than a record
// can be is forgotten with a log line.
std::optional<std::string> Load(const std::string& picture, int count);
// Stores the record as the newest game and saves.
bool Save(const std::string& picture, int count, const std::string& record);
// Forgets the game; without `save` the caller's next save carries it.
void Forget(const std::string& picture, int count, bool save = true);
// True when a puzzle of the picture is stored at any piece count.
bool InProgress(const std::string& picture);
// The stored games' keys, oldest first.
std::vector<std::string> List();

}  // namespace stored_games
