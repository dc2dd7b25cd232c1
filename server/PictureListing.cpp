/*
 * Finds and reads picture files below the content folder. ListPictures walks one category folder
 * and keeps the names IsServable accepts, while ReadPicture loads a file whole under the same size
 * cap. CanonicalContentFolder yields a resolved root of the kind the listing takes as
 * `canonical_root`.
 */
#include "server/PictureListing.h"

#include <algorithm>
#include <fstream>

#include "server/PathMapping.h"
#include "server/PictureNames.h"

namespace content {
namespace {

namespace fs = std::filesystem;

// The name is checked first, so files with other names cost no path resolving or size lookup.
bool IsServable(const fs::path& canonical_root, std::string_view folder, const std::string& name) {
    if (!IsPictureFileName(name)) return false;
    const auto file = ResolveInside(canonical_root, PictureName{std::string(folder), name});
    if (!file) return false;
    std::error_code error;
    const auto size = fs::file_size(*file, error);
    return !error && size <= kMaxPictureBytes;
}

}  // namespace

std::optional<fs::path> CanonicalContentFolder(const fs::path& folder, std::string& error) {
    std::error_code code;
    fs::path canonical = fs::canonical(folder, code);
    if (code) {
        error = "content folder " + folder.string() + ": " + code.message();
        return std::nullopt;
    }
    if (!fs::is_directory(canonical, code)) {
        error = "content folder " + folder.string() + " is not a folder";
        return std::nullopt;
    }
    return canonical;
}

std::vector<std::string> ListPictures(const fs::path& canonical_root, std::string_view folder) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator entries(canonical_root / folder, fs::directory_options::skip_permission_denied,
                                   error);
    if (error) return names;
    // An error on the way ends the walk, and the names found so far are still returned.
    for (auto entry = entries; entry != fs::directory_iterator(); entry.increment(error)) {
        if (error) break;
        std::string name = entry->path().filename().string();
        if (IsServable(canonical_root, folder, name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> ReadPicture(const fs::path& file) { return ReadFileUpTo(file, kMaxPictureBytes); }

std::optional<std::string> ReadFileUpTo(const fs::path& file, std::uintmax_t max_bytes) {
    // Opening at the end makes tellg give the size, so an oversized file is refused before any
    // memory is set aside for it.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uintmax_t>(size) > max_bytes) return std::nullopt;
    in.seekg(0);
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), size);
    // A short read gives nullopt, never a string padded with the zero bytes it was filled with.
    if (in.gcount() != size) return std::nullopt;  // shrank while we read it
    return bytes;
}

}  // namespace content
