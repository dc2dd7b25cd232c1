#include "catalogue/PicturePipeline.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/storage/Files.h"

using namespace eng;

namespace {

constexpr int CACHE_QUALITY = 75;

}  // namespace

Image DisplayCopy(const Image& picture) {
    const float scale = std::min({1.0f, static_cast<float>(THUMB_DISPLAY_WIDTH) / static_cast<float>(picture.width),
                                  static_cast<float>(THUMB_DISPLAY_HEIGHT) / static_cast<float>(picture.height)});
    if (scale >= 1.0f) return picture;
    const int w = std::max(1, static_cast<int>(std::lround(picture.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(picture.height * scale)));
    return ResizeImage(picture, w, h);
}

std::optional<Image> LoadCachedDisplay(const std::string& cachePath) {
    if (!files::Exists(cachePath)) return std::nullopt;
    const auto bytes = files::ReadAll(cachePath);
    auto picture = bytes ? DecodeImage(*bytes) : std::nullopt;
    if (!picture) return std::nullopt;
    return DisplayCopy(*picture);
}

PictureResult ProcessDownload(const std::vector<uint8_t>& body, const std::string& cachePath) {
    PictureResult result;
    const auto picture = DecodeImage(body);
    if (!picture) {
        LogError("Downloaded picture does not decode; keeping " + cachePath);
        result.display = LoadCachedDisplay(cachePath);
        result.cached = result.display.has_value();
        return result;
    }
    result.decoded = true;
    const auto jpeg = EncodeJpeg(*picture, CACHE_QUALITY);
    result.cached = jpeg && files::WriteAllAtomic(cachePath, *jpeg);
    if (!result.cached) LogError("Cannot write the picture cache file " + cachePath);
    result.display = DisplayCopy(*picture);
    return result;
}
