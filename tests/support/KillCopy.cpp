/*
 * Copies a folder's regular files, one level deep, into a folder that must already exist.
 */
#include "support/KillCopy.h"

#include <filesystem>

void CopyAsAKillLeavesIt(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(to) / entry.path().filename());
}
