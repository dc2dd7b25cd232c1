// Resampling through stb_image_resize: a Catmull-Rom cubic both ways (sharp, no ringing worth
// the name at the ratios the game uses), alpha premultiplied while filtering, edges clamped.
#include <algorithm>
#include <cmath>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb_image_resize.h>

#include "platform/image/Image.h"

namespace eng {
namespace {

bool IsUsable(const Image& image) {
    return image.width > 0 && image.height > 0 &&
           image.rgba.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
}

bool FitsLimits(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           static_cast<int64_t>(width) * height <= kMaxImagePixels;
}

// Shrunk to less than a quarter, an area average: every source pixel counts alike (a cubic's
// lobes then weigh a few pixels in the middle of each and drop the rest to nothing).
stbir_filter FilterFor(double outSize, double inSpan) {
    return outSize * 4 < inSpan ? STBIR_FILTER_BOX : STBIR_FILTER_CATMULLROM;
}

bool Resample(const uint8_t* rgba, int w, int h, int stride, uint8_t* out, int outW, int outH, double s0, double t0,
              double s1, double t1) {
    return stbir_resize_region(rgba, w, h, stride, out, outW, outH, outW * 4, STBIR_TYPE_UINT8, 4, 3, 0,
                               STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, FilterFor(outW, (s1 - s0) * w),
                               FilterFor(outH, (t1 - t0) * h), STBIR_COLORSPACE_LINEAR, nullptr, static_cast<float>(s0),
                               static_cast<float>(t0), static_cast<float>(s1), static_cast<float>(t1)) != 0;
}

}  // namespace

Image ResizeImage(const Image& image, int width, int height) {
    if (!IsUsable(image) || !FitsLimits(width, height)) return {};
    // Resampling would zero the colour of fully transparent pixels; a same-size copy must not.
    if (width == image.width && height == image.height) return image;
    Image result{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
    if (!Resample(image.rgba.data(), image.width, image.height, image.width * 4, result.rgba.data(), width, height, 0,
                  0, 1, 1))
        return {};
    return result;
}

Image ResizeToCover(const Image& image, int width, int height) {
    if (!IsUsable(image) || !FitsLimits(width, height)) return {};
    const double scale = std::max(static_cast<double>(width) / image.width, static_cast<double>(height) / image.height);
    const double keepW = width / scale, keepH = height / scale;
    const RegionF region{(image.width - keepW) / 2, (image.height - keepH) / 2, (image.width + keepW) / 2,
                         (image.height + keepH) / 2};
    if (width == image.width && height == image.height) return image;
    Image result{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
    if (!ResampleRegion(image.rgba, image.width, image.height, region, width, height, result.rgba.data())) return {};
    return result;
}

bool ResampleRegion(std::span<const uint8_t> rgba, int width, int height, const RegionF& region, int outW, int outH,
                    uint8_t* out) {
    if (width <= 0 || height <= 0 || outW <= 0 || outH <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    const double spanX = region.x1 - region.x0, spanY = region.y1 - region.y0;
    if (!(spanX > 0) || !(spanY > 0) || !std::isfinite(spanX) || !std::isfinite(spanY)) return false;
    // Only the source pixels the filter reaches are read: a window around the region with room
    // for the cubic's reach (two source pixels, or two output pixels' worth when shrinking).
    // Where the window reaches past the picture its edge pixels are repeated into a copy: the
    // library's shrinking path takes no pixels from past the edge of what it is given.
    const double reach = 3 + 2 * std::max(spanX / outW, spanY / outH);
    const int x0 = static_cast<int>(std::floor(region.x0 - reach)), y0 = static_cast<int>(std::floor(region.y0 - reach));
    const int x1 = static_cast<int>(std::ceil(region.x1 + reach)), y1 = static_cast<int>(std::ceil(region.y1 + reach));
    const int ww = x1 - x0, wh = y1 - y0;
    if (static_cast<int64_t>(ww) * wh > 4 * static_cast<int64_t>(kMaxImagePixels)) return false;
    const RegionF inWindow{(region.x0 - x0) / ww, (region.y0 - y0) / wh, (region.x1 - x0) / ww, (region.y1 - y0) / wh};
    if (x0 >= 0 && y0 >= 0 && x1 <= width && y1 <= height) {
        const uint8_t* first = rgba.data() + (static_cast<size_t>(y0) * static_cast<size_t>(width) + static_cast<size_t>(x0)) * 4;
        return Resample(first, ww, wh, width * 4, out, outW, outH, inWindow.x0, inWindow.y0, inWindow.x1, inWindow.y1);
    }
    std::vector<uint8_t> window(static_cast<size_t>(ww) * static_cast<size_t>(wh) * 4);
    for (int y = 0; y < wh; ++y) {
        const auto sy = static_cast<size_t>(std::clamp(y0 + y, 0, height - 1));
        uint8_t* row = window.data() + static_cast<size_t>(y) * static_cast<size_t>(ww) * 4;
        for (int x = 0; x < ww; ++x) {
            const auto sx = static_cast<size_t>(std::clamp(x0 + x, 0, width - 1));
            std::copy_n(rgba.data() + (sy * static_cast<size_t>(width) + sx) * 4, 4, row + static_cast<size_t>(x) * 4);
        }
    }
    return Resample(window.data(), ww, wh, ww * 4, out, outW, outH, inWindow.x0, inWindow.y0, inWindow.x1, inWindow.y1);
}

}  // namespace eng
