/*
 * Creates a uniquely named folder on construction and deletes it with its content on destruction.
 * The destructor restores write access before removing, and both steps ignore errors so that a
 * failed clean-up throws nothing.
 */
#include "platform/storage/TempFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace eng {
namespace {

// Tests make folders read-only to force write failures; give write access back
// first so a non-root user can still remove everything.
void MakeWritable(const std::string& root) {
    std::error_code ignored;
    // The root comes first, because without access to it the iteration below could not list its
    // content.
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Folders are enough, since deleting a file needs write access to its folder and not to
        // the file. Each is changed while the iterator stands on it, before the next increment
        // enters it.
        if (it->is_directory(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "jigsaw-XXXXXX").string();
    // mkdtemp replaces the X characters inside the buffer, so `pattern` must be writable and holds
    // the real path afterwards.
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temp folder: " + std::string(std::strerror(errno)));
    }
    path = pattern;
}

TempFolder::~TempFolder() {
    MakeWritable(path);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace eng
