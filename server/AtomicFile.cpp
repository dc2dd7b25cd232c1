/*
 * Creates missing parent folders, then leaves the write to the common writer. A bare file name has
 * no parent, so that step is skipped.
 */
#include "server/AtomicFile.h"

#include "common/AtomicFile.h"

namespace content {

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    std::error_code code;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), code);
    if (code) {
        error = path.parent_path().string() + ": " + code.message();
        return false;
    }
    return common::WriteFileAtomic(path.string(), bytes, error);
}

}  // namespace content
