#pragma once
#include <string>

namespace cutter {

// The shared atomic writer (common/AtomicFile.h): a temp file beside `path`, synced and renamed over it,
// so a build interrupted halfway never leaves a truncated template behind.
// Throws std::runtime_error naming the file.
void WriteFileAtomically(const std::string& path, const std::string& content);

}  // namespace cutter
