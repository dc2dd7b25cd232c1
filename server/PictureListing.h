#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/wire/Limits.h"

namespace content {

// Bigger files are neither listed nor served (the game would take no larger answer),
// and every answer is held in memory while it is sent.
inline constexpr std::uintmax_t kMaxPictureBytes = wire::kMaxPictureBytes;

// The canonical path of the content folder; nullopt, with the reason in `error`,
// when it is missing or no folder.
std::optional<std::filesystem::path> CanonicalContentFolder(const std::filesystem::path& folder,
                                                            std::string& error);
// The picture file names of one category folder, sorted by name (byte order), read
// afresh on every call so pictures dropped in show up at once. Lists only what the
// server would serve: picture names that resolve to a regular file inside the
// content folder and are not too big. A missing folder has none.
std::vector<std::string> ListPictures(const std::filesystem::path& canonical_root, std::string_view folder);
// The whole file, or nullopt when it cannot be read or is over kMaxPictureBytes.
std::optional<std::string> ReadPicture(const std::filesystem::path& file);
// The whole file, or nullopt when it cannot be read or is over `max_bytes`.
std::optional<std::string> ReadFileUpTo(const std::filesystem::path& file, std::uintmax_t max_bytes);

}  // namespace content
