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

// How much of a picture's edge-padded copy is made at a time.
constexpr double kBandBytes = 1 << 20;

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

struct Filters {
    stbir_filter across, down;
};

bool Resample(const uint8_t* rgba, int w, int h, int stride, uint8_t* out, int outW, int outH, double s0, double t0,
              double s1, double t1, Filters filters) {
    return stbir_resize_region(rgba, w, h, stride, out, outW, outH, outW * 4, STBIR_TYPE_UINT8, 4, 3, 0,
                               STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, filters.across, filters.down,
                               STBIR_COLORSPACE_LINEAR, nullptr, static_cast<float>(s0), static_cast<float>(t0),
                               static_cast<float>(s1), static_cast<float>(t1)) != 0;
}

bool Resample(const uint8_t* rgba, int w, int h, int stride, uint8_t* out, int outW, int outH, double s0, double t0,
              double s1, double t1) {
    return Resample(rgba, w, h, stride, out, outW, outH, s0, t0, s1, t1,
                    {FilterFor(outW, (s1 - s0) * w), FilterFor(outH, (t1 - t0) * h)});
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
    // The filters of the region itself, not of its share of a window (which rounding may tip).
    const Filters filters{FilterFor(outW, spanX), FilterFor(outH, spanY)};
    if (x0 >= 0 && y0 >= 0 && x1 <= width && y1 <= height) {
        const uint8_t* first = rgba.data() + (static_cast<size_t>(y0) * static_cast<size_t>(width) + static_cast<size_t>(x0)) * 4;
        return Resample(first, ww, wh, width * 4, out, outW, outH, inWindow.x0, inWindow.y0, inWindow.x1, inWindow.y1,
                        filters);
    }
    // The copy is made a band of rows at a time, so a picture cut to the screen's aspect (whose
    // window always reaches past two of its edges) is never held twice while it is resampled.
    const double rowsPerOut = spanY / outH;
    const int bandOut = std::clamp(static_cast<int>(kBandBytes / (static_cast<double>(ww) * 4 * std::max(1.0, rowsPerOut))), 8, outH);
    std::vector<uint8_t> band;
    for (int first = 0; first < outH; first += bandOut) {
        const int last = std::min(outH, first + bandOut);
        const double top = region.y0 + first * rowsPerOut, bottom = region.y0 + last * rowsPerOut;
        const int by0 = static_cast<int>(std::floor(top - reach)), by1 = static_cast<int>(std::ceil(bottom + reach));
        const int bh = by1 - by0;
        band.resize(static_cast<size_t>(ww) * static_cast<size_t>(bh) * 4);
        for (int y = 0; y < bh; ++y) {
            const auto sy = static_cast<size_t>(std::clamp(by0 + y, 0, height - 1));
            uint8_t* row = band.data() + static_cast<size_t>(y) * static_cast<size_t>(ww) * 4;
            for (int x = 0; x < ww; ++x) {
                const auto sx = static_cast<size_t>(std::clamp(x0 + x, 0, width - 1));
                std::copy_n(rgba.data() + (sy * static_cast<size_t>(width) + sx) * 4, 4, row + static_cast<size_t>(x) * 4);
            }
        }
        uint8_t* into = out + static_cast<size_t>(first) * static_cast<size_t>(outW) * 4;
        if (!Resample(band.data(), ww, bh, ww * 4, into, outW, last - first, inWindow.x0, (top - by0) / bh, inWindow.x1,
                      (bottom - by0) / bh, filters))
            return false;
    }
    return true;
}

}  // namespace eng
