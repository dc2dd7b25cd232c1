#include "catalogue/PicturePipeline.h"

#include <algorithm>
#include <cmath>

#include "config/PictureCache.h"
#include "platform/core/Log.h"
#include "platform/storage/Files.h"

using namespace eng;

namespace {

// Averages whole `factor` x `factor` blocks in integers: a quick first step for a big shrink.
Image BoxShrink(const Image& picture, int factor) {
    Image out{picture.width / factor, picture.height / factor, {}};
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    const int area = factor * factor;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                const uint8_t* row = &picture.rgba[(static_cast<size_t>(y * factor + dy) * picture.width + x * factor) * 4];
                for (int dx = 0; dx < factor * 4; dx += 4)
                    for (int c = 0; c < 4; ++c) sum[c] += row[dx + c];
            }
            uint8_t* dst = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
            for (int c = 0; c < 4; ++c) dst[c] = static_cast<uint8_t>((sum[c] + area / 2) / area);
        }
    return out;
}

}  // namespace

Image DisplayCopy(const Image& picture) {
    const float scale = std::min({1.0f, static_cast<float>(THUMB_DISPLAY_WIDTH) / static_cast<float>(picture.width),
                                  static_cast<float>(THUMB_DISPLAY_HEIGHT) / static_cast<float>(picture.height)});
    if (scale >= 1.0f) return picture;
    const int w = std::max(1, static_cast<int>(std::lround(picture.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(picture.height * scale)));
    // Whole-block averaging first (pictures are opaque, so plain averaging is right), the
    // filtered resize only for what is left. The blocks never shrink a side below its final
    // size: a thin strip would otherwise lose its short side altogether.
    const int factor = std::min({static_cast<int>(1.0f / scale), picture.width / w, picture.height / h});
    if (factor >= 2) {
        const Image shrunk = BoxShrink(picture, factor);
        return shrunk.width == w && shrunk.height == h ? shrunk : ResizeImage(shrunk, w, h);
    }
    return ResizeImage(picture, w, h);
}

bool PictureFileDecodes(const std::string& path) {
    const auto bytes = files::Exists(path) ? files::ReadAll(path) : std::nullopt;
    // An eighth of the size is enough to know the whole file decodes, at a fraction of the cost.
    return bytes && DecodeImageToFit(*bytes, 1, 1).has_value();
}

namespace {

// A JPEG decodes at the smallest of its own scales that still covers the
// display copy; what is left is shrunk as any picture is.
std::optional<Image> DisplayCopyOf(std::span<const uint8_t> jpeg) {
    const auto picture = DecodeImageToFit(jpeg, THUMB_DISPLAY_WIDTH, THUMB_DISPLAY_HEIGHT);
    if (!picture) return std::nullopt;
    return DisplayCopy(*picture);
}

}  // namespace

std::optional<Image> LoadCachedDisplay(const std::string& cachePath) {
    if (!files::Exists(cachePath)) return std::nullopt;
    const auto bytes = files::ReadAll(cachePath);
    return bytes ? DisplayCopyOf(*bytes) : std::nullopt;
}

PictureResult ProcessDownload(const std::vector<uint8_t>& body, const std::string& cachePath) {
    PictureResult result;
    const auto jpeg = ReencodeAsJpeg(body, PICTURE_CACHE_QUALITY);
    if (!jpeg) {
        const bool kept = files::Exists(cachePath);
        LogError(kept ? "Downloaded picture does not decode; keeping " + cachePath
                      : "Downloaded picture does not decode; no cached copy at " + cachePath);
        result.display = LoadCachedDisplay(cachePath);
        result.cached = result.display.has_value();
        return result;
    }
    result.decoded = true;
    result.cached = files::WriteAllAtomic(cachePath, *jpeg);
    if (!result.cached) LogError("Cannot write the picture cache file " + cachePath);
    // From the cache copy just made: the same picture, and a JPEG whatever the download was.
    result.display = DisplayCopyOf(*jpeg);
    return result;
}
