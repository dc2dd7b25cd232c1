// The content server's mapping of a request target to a picture file, over a
// small content folder of its own: a category with a picture, a picture link
// that points out of the folder, and a folder named like a picture. Whatever
// the target, a mapped file lies inside the canonical content folder and is a
// regular file; the query's category is a small decimal or nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <variant>

#include "FuzzCheck.h"
#include "platform/storage/TempFolder.h"
#include "server/CategoryQuery.h"
#include "server/PathMapping.h"

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path) { std::ofstream(path) << "picture"; }

// temp/content/{2-nature/dandelions.jpg, 1-other/away.jpg -> ../../outside.jpg, 3-architecture/hall.png/}
fs::path MakeContent() {
    static const eng::TempFolder folder;
    const fs::path content = fs::path(folder.Path()) / "content";
    fs::create_directories(content / "2-nature");
    fs::create_directories(content / "1-other");
    fs::create_directories(content / "3-architecture" / "hall.png");
    Touch(content / "2-nature" / "dandelions.jpg");
    Touch(fs::path(folder.Path()) / "outside.jpg");
    fs::create_symlink("../../outside.jpg", content / "1-other" / "away.jpg");
    return fs::canonical(content);
}

const fs::path& Root() {
    static const fs::path root = MakeContent();
    return root;
}

// Component by component, written here rather than trusting content::IsWithin.
bool Inside(const fs::path& root, const fs::path& file) {
    const auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return r == root.end() && f != file.end();
}

void CheckMapping(std::string_view target) {
    const auto mapped = content::MapPictureRequest(Root(), target);
    const auto* file = std::get_if<fs::path>(&mapped);
    if (!file) return;
    std::error_code error;
    const fs::path real = fs::canonical(*file, error);
    FUZZ_CHECK(!error);
    FUZZ_CHECK(Inside(Root(), real));
    FUZZ_CHECK(fs::is_regular_file(real));
}

void CheckParts(std::string_view target) {
    const content::Target parts = content::SplitTarget(target);
    const bool split = parts.path.size() < target.size();
    FUZZ_CHECK(parts.path.find('?') == std::string_view::npos);
    FUZZ_CHECK(parts.path.size() + parts.query.size() + (split ? 1 : 0) == target.size());
    const bool tooLong = parts.path.size() > content::kMaxPathBytes || parts.query.size() > content::kMaxQueryBytes;
    FUZZ_CHECK(content::CheckLimits(parts).has_value() == tooLong);

    const auto name = content::ParsePicturePath(parts.path);
    if (const auto* picture = std::get_if<content::PictureName>(&name)) {
        for (const std::string* part : {&picture->folder, &picture->file}) {
            FUZZ_CHECK(!part->empty() && *part != "." && *part != "..");
            FUZZ_CHECK(part->find_first_of(std::string_view("/\\\0", 3)) == std::string::npos);
        }
    }
    if (const auto category = content::ParseCategoryQuery(parts.query))
        FUZZ_CHECK(*category >= 0 && *category <= 999999999);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Root();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view target(reinterpret_cast<const char*>(data), size);
    CheckParts(target);
    CheckMapping(target);
    return 0;
}
