#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace content {

// Replaces the file all at once (temporary file beside it, fsync, rename, fsync
// of the folder): readers and crashes see the old content or the new, never a
// mix. Creates missing parent folders. False, with the reason in `error`, on failure.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace content
