#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A list of names kept under one settings-store key as a JSON array of strings
// (the kept games, the player's own pictures).
namespace stored_list {

// Far more than either list holds; anything longer is not one of ours.
inline constexpr size_t MAX_LIST_BYTES = 8 * 1024;

// The strings of the list under `key` (other entries skipped); empty when there is none;
// nullopt when what is stored is no such list.
std::optional<std::vector<std::string>> Read(const std::string& key);

}  // namespace stored_list
