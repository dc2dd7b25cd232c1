// A downloaded picture body through the menu's pipeline: decode, re-encode
// into the cache file, display copy. Bodies that are no PNG or JPEG also give
// DisplayCopy a raw picture of a size taken from their first bytes, so the
// shrinking is tried on odd shapes no decoder would be asked for.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzQuiet.h"
#include "catalogue/PicturePipeline.h"
#include "platform/storage/TempFolder.h"

namespace {

// Keeps a raw picture small (64 KB), so one input stays quick; wide and tall
// strips still reach every shrink factor.
constexpr int kRawMaxSide = 4096;
constexpr int64_t kRawMaxPixels = 1 << 14;

const eng::TempFolder& CacheFolder() {
    static const eng::TempFolder folder;
    return folder;
}

const std::string& CachePath() {
    static const std::string path = CacheFolder().File("picture.jpg");
    return path;
}

// The picture an earlier download left in the cache: every input starts from
// the same one, so a finding never depends on the inputs before it.
const std::vector<uint8_t>& EarlierPicture() {
    static const std::vector<uint8_t> jpeg = [] {
        eng::Image picture{64, 48, std::vector<uint8_t>(64 * 48 * 4)};
        for (size_t i = 0; i < picture.rgba.size(); ++i) picture.rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i);
        return eng::EncodeJpeg(picture, 75).value();
    }();
    return jpeg;
}

void ResetCache() {
    const std::vector<uint8_t>& jpeg = EarlierPicture();
    std::ofstream out(CachePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    FUZZ_CHECK(out.good());
}

bool LooksLikePicture(const uint8_t* data, size_t size) {
    return size >= 2 && ((data[0] == 0x89 && data[1] == 'P') || (data[0] == 0xff && data[1] == 0xd8));
}

// A display copy is a whole picture within the display cap and no larger than its source.
void CheckFits(const eng::Image& copy) {
    FUZZ_CHECK(copy.width >= 1 && copy.height >= 1);
    FUZZ_CHECK(copy.width <= THUMB_DISPLAY_WIDTH && copy.height <= THUMB_DISPLAY_HEIGHT);
    FUZZ_CHECK(copy.rgba.size() == static_cast<size_t>(copy.width) * static_cast<size_t>(copy.height) * 4);
}

void CheckDisplayCopy(const eng::Image& source, const eng::Image& copy) {
    CheckFits(copy);
    FUZZ_CHECK(copy.width <= source.width && copy.height <= source.height);
}

// Size from the first four bytes, pixels from the rest repeated.
eng::Image RawPicture(const uint8_t* data, size_t size) {
    const int width = 1 + (data[0] | data[1] << 8) % kRawMaxSide;
    const int height = 1 + static_cast<int>(std::min<int64_t>((data[2] | data[3] << 8) % kRawMaxSide,
                                                              kRawMaxPixels / width - 1));
    eng::Image picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    const size_t pattern = size - 4;
    for (size_t at = 0; pattern > 0 && at < picture.rgba.size(); at += pattern)
        std::memcpy(picture.rgba.data() + at, data + 4, std::min(pattern, picture.rgba.size() - at));
    return picture;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    EarlierPicture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> body(data, data + size);
    ResetCache();
    const PictureResult result = ProcessDownload(body, CachePath());
    // Decoded or not, a cache file is there afterwards and something is shown.
    FUZZ_CHECK(result.cached && result.display.has_value());
    CheckFits(*result.display);

    if (size >= 4 && !LooksLikePicture(data, size)) {
        const eng::Image picture = RawPicture(data, size);
        CheckDisplayCopy(picture, DisplayCopy(picture));
        // A cell of any size up to past the cap, as a window of any size draws it.
        const DisplayBox box{0.25f + static_cast<float>(data[1]) * 2.5f, 0.25f + static_cast<float>(data[3]) * 1.75f};
        const eng::Image copy = DisplayCopy(picture, box);
        CheckDisplayCopy(picture, copy);
        FUZZ_CHECK(copy.width <= std::ceil(box.width) && copy.height <= std::ceil(box.height));
    }
    return 0;
}
