#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace content {

// The shared atomic writer (common/AtomicFile.h), creating missing parent folders
// first. False, with the reason in `error`, on failure.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace content
