#pragma once
#include <string>

namespace cutter {

// Writes a temporary file beside `path`, syncs it and renames it over `path`,
// so a build interrupted halfway never leaves a truncated template behind.
// Throws std::runtime_error naming the file.
void WriteFileAtomically(const std::string& path, const std::string& content);

}  // namespace cutter
