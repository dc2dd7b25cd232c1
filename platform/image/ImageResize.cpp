// Resampling, alpha premultiplied while filtering, edges clamped. A picture fitted to the board
// goes through a Lanczos-3 filter both ways (fine text stays as sharp as a direct good downscale
// leaves it); stb_image_resize has none, so that pass is our own. stb does the rest: the
// Catmull-Rom cubic of the sprites' resampling and the area average of an axis shrunk past a
// quarter.
#include <algorithm>
#include <cmath>
#include <numbers>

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

constexpr double kLobes = 3;

double Lanczos(double x) {
    x = std::abs(x);
    if (x < 1e-9) return 1;
    if (x >= kLobes) return 0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// For each output pixel along one axis, the source pixels it takes (edges repeated) and their
// weights, which sum to one: the kernel widened by the shrink, so it averages what it drops.
struct Taps {
    std::vector<int> first, count;
    std::vector<float> weights;  // count[i] of them for output pixel i, in order
};

Taps TapsFor(double from, double to, int outSize) {
    Taps taps;
    const double step = (to - from) / outSize;  // source pixels an output pixel
    const double stretch = std::max(1.0, step);
    const double reach = kLobes * stretch;
    taps.first.resize(static_cast<size_t>(outSize));
    taps.count.resize(static_cast<size_t>(outSize));
    std::vector<double> w;
    for (int i = 0; i < outSize; ++i) {
        const double centre = from + (i + 0.5) * step;  // in source pixels, pixel j's centre at j + 0.5
        const int j0 = static_cast<int>(std::ceil(centre - 0.5 - reach)), j1 = static_cast<int>(std::floor(centre - 0.5 + reach));
        w.clear();
        double sum = 0;
        for (int j = j0; j <= j1; ++j) {
            w.push_back(Lanczos((j + 0.5 - centre) / stretch));
            sum += w.back();
        }
        if (w.empty() || !(std::abs(sum) > 1e-12)) {
            w.assign(1, 1.0);
            sum = 1;
        }
        taps.first[static_cast<size_t>(i)] = j0;
        taps.count[static_cast<size_t>(i)] = static_cast<int>(w.size());
        for (double v : w) taps.weights.push_back(static_cast<float>(v / sum));
    }
    return taps;
}

// The region resampled by Lanczos-3: rows first into premultiplied floats, then columns. The
// rows go through a ring only as deep as one output row's taps, each source row filtered once
// as the columns come to need it: never a float copy of the whole picture (16 bytes a pixel).
bool LanczosRegion(std::span<const uint8_t> rgba, int width, int height, const RegionF& region, int outW, int outH,
                   uint8_t* out) {
    const Taps across = TapsFor(region.x0, region.x1, outW);
    const Taps down = TapsFor(region.y0, region.y1, outH);
    const int depth = *std::max_element(down.count.begin(), down.count.end());
    if (static_cast<int64_t>(depth) * outW > 4 * static_cast<int64_t>(kMaxImagePixels)) return false;
    std::vector<float> premultiplied(static_cast<size_t>(width) * 4);
    std::vector<float> ring(static_cast<size_t>(depth) * static_cast<size_t>(outW) * 4);
    const auto slot = [&](int row) {
        const int k = ((row % depth) + depth) % depth;
        return ring.data() + static_cast<size_t>(k) * static_cast<size_t>(outW) * 4;
    };
    const auto filterRow = [&](int row) {
        const auto sy = static_cast<size_t>(std::clamp(row, 0, height - 1));
        const uint8_t* src = rgba.data() + sy * static_cast<size_t>(width) * 4;
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
            const float a = src[4 * x + 3] * (1.0f / 255);
            premultiplied[4 * x] = src[4 * x] * a;
            premultiplied[4 * x + 1] = src[4 * x + 1] * a;
            premultiplied[4 * x + 2] = src[4 * x + 2] * a;
            premultiplied[4 * x + 3] = src[4 * x + 3];
        }
        float* dst = slot(row);
        const float* weight = across.weights.data();
        for (int i = 0; i < outW; ++i) {
            float acc[4] = {0, 0, 0, 0};
            const int first = across.first[static_cast<size_t>(i)], n = across.count[static_cast<size_t>(i)];
            for (int k = 0; k < n; ++k) {
                const auto sx = static_cast<size_t>(std::clamp(first + k, 0, width - 1));
                const float wk = weight[k];
                for (size_t c = 0; c < 4; ++c) acc[c] += wk * premultiplied[4 * sx + c];
            }
            weight += n;
            std::copy_n(acc, 4, dst + static_cast<size_t>(i) * 4);
        }
    };
    int filtered = down.first.front();  // the next source row to filter; the taps only move down
    std::vector<float> acc(static_cast<size_t>(outW) * 4);
    const float* weight = down.weights.data();
    for (int j = 0; j < outH; ++j) {
        const int first = down.first[static_cast<size_t>(j)], n = down.count[static_cast<size_t>(j)];
        filtered = std::max(filtered, first);
        for (; filtered < first + n; ++filtered) filterRow(filtered);
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int k = 0; k < n; ++k) {
            const float* row = slot(first + k);
            const float wk = weight[k];
            for (size_t i = 0; i < acc.size(); ++i) acc[i] += wk * row[i];
        }
        weight += n;
        uint8_t* line = out + static_cast<size_t>(j) * static_cast<size_t>(outW) * 4;
        for (size_t i = 0; i < static_cast<size_t>(outW); ++i) {
            const float a = std::clamp(acc[4 * i + 3], 0.0f, 255.0f);
            const float unpremultiply = a > 0.5f ? 255.0f / a : 0.0f;
            for (size_t c = 0; c < 3; ++c)
                line[4 * i + c] = static_cast<uint8_t>(std::lround(std::clamp(acc[4 * i + c] * unpremultiply, 0.0f, 255.0f)));
            line[4 * i + 3] = static_cast<uint8_t>(std::lround(a));
        }
    }
    return true;
}

bool Region(std::span<const uint8_t> rgba, int width, int height, const RegionF& region, int outW, int outH,
            uint8_t* out, bool lanczos) {
    if (width <= 0 || height <= 0 || outW <= 0 || outH <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    const double spanX = region.x1 - region.x0, spanY = region.y1 - region.y0;
    if (!(spanX > 0) || !(spanY > 0) || !std::isfinite(spanX) || !std::isfinite(spanY)) return false;
    if (!std::isfinite(region.x0) || !std::isfinite(region.y0) || std::abs(region.x0) > kMaxImageSide ||
        std::abs(region.y0) > kMaxImageSide || spanX > 2.0 * kMaxImageSide || spanY > 2.0 * kMaxImageSide)
        return false;
    if (lanczos && FilterFor(outW, spanX) != STBIR_FILTER_BOX && FilterFor(outH, spanY) != STBIR_FILTER_BOX)
        return LanczosRegion(rgba, width, height, region, outW, outH, out);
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

}  // namespace

Image ResizeImage(const Image& image, int width, int height) {
    if (!IsUsable(image) || !FitsLimits(width, height)) return {};
    // Resampling would zero the colour of fully transparent pixels; a same-size copy must not.
    if (width == image.width && height == image.height) return image;
    Image result{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
    if (!Region(image.rgba, image.width, image.height, {0, 0, static_cast<double>(image.width), static_cast<double>(image.height)},
                width, height, result.rgba.data(), true))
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
    if (!Region(image.rgba, image.width, image.height, region, width, height, result.rgba.data(), true)) return {};
    return result;
}

bool ResampleRegion(std::span<const uint8_t> rgba, int width, int height, const RegionF& region, int outW, int outH,
                    uint8_t* out) {
    return Region(rgba, width, height, region, outW, outH, out, false);
}

}  // namespace eng
