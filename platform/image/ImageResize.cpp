#include <algorithm>
#include <array>
#include <cmath>

#include "platform/image/Image.h"

namespace eng {
namespace {

using Pixel = std::array<float, 4>;  // premultiplied r, g, b and alpha, 0..255

// The source pixels (first + k) that make one output pixel, with their weights.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// Shrinking: each output pixel is the area-weighted mean of the source pixels it covers.
Taps AreaTaps(int out, double scale, int sourceSize) {
    const double low = out * scale;
    const double high = std::min((out + 1) * scale, static_cast<double>(sourceSize));
    Taps taps;
    taps.first = static_cast<int>(std::floor(low));
    const int last = std::min(static_cast<int>(std::ceil(high)), sourceSize) - 1;
    for (int s = taps.first; s <= last; ++s) {
        const double covered = std::min(high, s + 1.0) - std::max(low, static_cast<double>(s));
        taps.weights.push_back(static_cast<float>(covered / scale));
    }
    return taps;
}

// Growing: linear between the two nearest source pixel centres, clamped at the edges.
Taps LinearTaps(int out, double scale, int sourceSize) {
    const double centre = std::clamp((out + 0.5) * scale - 0.5, 0.0, sourceSize - 1.0);
    Taps taps;
    taps.first = static_cast<int>(std::floor(centre));
    const auto fraction = static_cast<float>(centre - taps.first);
    taps.weights.push_back(1.f - fraction);
    if (taps.first + 1 < sourceSize) taps.weights.push_back(fraction);
    return taps;
}

std::vector<Taps> BuildTaps(int sourceSize, int targetSize) {
    const double scale = static_cast<double>(sourceSize) / targetSize;
    std::vector<Taps> all;
    all.reserve(static_cast<size_t>(targetSize));
    for (int out = 0; out < targetSize; ++out) {
        all.push_back(targetSize < sourceSize ? AreaTaps(out, scale, sourceSize)
                                              : LinearTaps(out, scale, sourceSize));
    }
    return all;
}

// How pixels along one axis are laid out in a buffer, as index steps.
struct Axis {
    size_t along;   // step to the next pixel on the axis being resampled
    size_t across;  // step to the next line
};

// Resamples every line along one axis. `read(index)` and `write(index, pixel)`
// hide whether the buffer holds bytes or premultiplied floats.
template <typename Read, typename Write>
void Resample(const std::vector<Taps>& taps, int lines, Axis in, Axis out, Read read, Write write) {
    for (int line = 0; line < lines; ++line) {
        for (size_t o = 0; o < taps.size(); ++o) {
            Pixel sum{};
            const Taps& t = taps[o];
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const Pixel p = read(static_cast<size_t>(line) * in.across + (t.first + k) * in.along);
                for (int c = 0; c < 4; ++c) sum[c] += p[c] * t.weights[k];
            }
            write(static_cast<size_t>(line) * out.across + o * out.along, sum);
        }
    }
}

// Premultiplying keeps the colour of transparent pixels from bleeding into their neighbours.
Pixel ReadPremultiplied(const Image& image, size_t index) {
    const uint8_t* p = image.rgba.data() + index * 4;
    const float alpha = p[3] / 255.f;
    return {p[0] * alpha, p[1] * alpha, p[2] * alpha, static_cast<float>(p[3])};
}

uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

void WriteStraight(Image& image, size_t index, const Pixel& p) {
    uint8_t* out = image.rgba.data() + index * 4;
    const float unpremultiply = p[3] > 0 ? 255.f / p[3] : 0.f;
    for (int c = 0; c < 3; ++c) out[c] = ToByte(p[c] * unpremultiply);
    out[3] = ToByte(p[3]);
}

bool IsUsable(const Image& image) {
    return image.width > 0 && image.height > 0 &&
           image.rgba.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
}

bool FitsLimits(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           static_cast<int64_t>(width) * height <= kMaxImagePixels;
}

}  // namespace

Image ResizeImage(const Image& image, int width, int height) {
    if (!IsUsable(image) || !FitsLimits(width, height)) return {};
    // Resampling would zero the colour of fully transparent pixels; a same-size copy must not.
    if (width == image.width && height == image.height) return image;
    const auto sw = static_cast<size_t>(image.width), sh = static_cast<size_t>(image.height);
    const auto dw = static_cast<size_t>(width), dh = static_cast<size_t>(height);
    const std::vector<Taps> columns = BuildTaps(image.width, width);
    const std::vector<Taps> rows = BuildTaps(image.height, height);
    Image result{width, height, std::vector<uint8_t>(dw * dh * 4)};

    // Two passes through a float buffer; do first whichever axis leaves the smaller one.
    const bool widthFirst = dw * sh <= sw * dh;
    const size_t midWidth = widthFirst ? dw : sw;
    std::vector<Pixel> middle(widthFirst ? dw * sh : sw * dh);
    auto readSource = [&](size_t i) { return ReadPremultiplied(image, i); };
    auto writeMiddle = [&](size_t i, const Pixel& p) { middle[i] = p; };
    auto readMiddle = [&](size_t i) { return middle[i]; };
    auto writeResult = [&](size_t i, const Pixel& p) { WriteStraight(result, i, p); };
    if (widthFirst) {
        Resample(columns, image.height, {1, sw}, {1, midWidth}, readSource, writeMiddle);
        Resample(rows, width, {midWidth, 1}, {dw, 1}, readMiddle, writeResult);
    } else {
        Resample(rows, image.width, {sw, 1}, {midWidth, 1}, readSource, writeMiddle);
        Resample(columns, height, {1, midWidth}, {1, dw}, readMiddle, writeResult);
    }
    return result;
}

}  // namespace eng
