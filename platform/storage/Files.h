#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
namespace files {

// True when something (file or folder) is at the path.
bool Exists(const std::string& path);
// The whole content of a regular file; nullopt when it is missing or unreadable.
std::optional<std::vector<uint8_t>> ReadAll(const std::string& path);
// The same for a file of at most `maxBytes`; a larger one gives nullopt and a log line.
std::optional<std::vector<uint8_t>> ReadAll(const std::string& path, size_t maxBytes);
std::optional<std::string> ReadText(const std::string& path);
// Replaces the file all at once: readers and crashes see the old content or the
// new, never a mix. On failure the old file is left as it was and an error is logged.
bool WriteAllAtomic(const std::string& path, std::span<const uint8_t> bytes);
bool WriteAllAtomic(const std::string& path, std::string_view text);
// True when the file is gone afterwards (also when it never existed).
bool Delete(const std::string& path);
// Removes the temp files that WriteAllAtomic calls cut short by a crash or kill
// left in the folder (not in its subfolders); returns how many went. Only for a
// folder nothing writes to at the time, i.e. at start-up.
size_t RemoveStaleTemps(const std::string& folder);

}  // namespace files

// The folder where the game keeps what must survive a restart.
class DataFolder {
  public:
    // Creates the folder when needed, and clears the temp files of writes a
    // crash or kill cut short there: nothing else ever looks at them.
    static void SetPath(std::string path);
    static const std::string& Path();
    // `name` inside the data folder.
    static std::string FilePath(std::string_view name);
};

}  // namespace eng
