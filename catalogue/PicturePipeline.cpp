#include "catalogue/PicturePipeline.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "config/PictureCache.h"
#include "platform/core/Log.h"
#include "platform/render/Shapes.h"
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

// Whole pixels of a picture: the part a box shows.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The box within the display cap, its aspect kept; any box that is no size at all is the cap.
DisplayBox Capped(DisplayBox box) {
    if (!std::isfinite(box.width) || !std::isfinite(box.height) || !(box.width > 0) || !(box.height > 0)) return {};
    const float k = std::min({1.0f, THUMB_DISPLAY_WIDTH / box.width, THUMB_DISPLAY_HEIGHT / box.height});
    return {std::max(1.0f, box.width * k), std::max(1.0f, box.height * k)};
}

// What the renderer shows of a width x height picture in a box of that aspect: its size,
// and the whole pixels it lies on.
struct VisiblePart {
    double width = 0, height = 0;
    PixelRect pixels;
};

VisiblePart VisiblePartOf(int width, int height, DisplayBox box) {
    Vec2 uvMin, uvMax;
    CoverCrop(static_cast<float>(width) / static_cast<float>(height), box.width / box.height, uvMin, uvMax);
    const auto span = [](float from, float to, int size) {
        const int first = std::min(size - 1, static_cast<int>(std::lround(from * static_cast<float>(size))));
        const int end = std::max(first + 1, static_cast<int>(std::lround(to * static_cast<float>(size))));
        return std::pair{first, std::min(size, end) - first};
    };
    const auto [x, w] = span(uvMin.x, uvMax.x, width);
    const auto [y, h] = span(uvMin.y, uvMax.y, height);
    return {static_cast<double>(uvMax.x - uvMin.x) * width, static_cast<double>(uvMax.y - uvMin.y) * height, {x, y, w, h}};
}

// How far the visible part shrinks to the box (1: not at all, it is no larger).
double ShrinkFactor(const VisiblePart& part, DisplayBox box) {
    return std::min(1.0, std::max(box.width / part.width, box.height / part.height));
}

Image Crop(const Image& picture, const PixelRect& part) {
    Image out{part.width, part.height, std::vector<uint8_t>(static_cast<size_t>(part.width) * part.height * 4)};
    for (int y = 0; y < part.height; ++y) {
        const auto from = picture.rgba.begin() + ((static_cast<ptrdiff_t>(part.y + y) * picture.width + part.x) * 4);
        std::copy(from, from + part.width * 4, out.rgba.begin() + static_cast<ptrdiff_t>(y) * part.width * 4);
    }
    return out;
}

// Whole-block averaging first (pictures are opaque, so plain averaging is right), the
// filtered resize only for what is left. The blocks never shrink a side below its final
// size: a thin strip would otherwise lose its short side altogether.
Image Shrink(const Image& picture, int w, int h) {
    const int factor = std::min(picture.width / w, picture.height / h);
    if (factor >= 2) {
        const Image shrunk = BoxShrink(picture, factor);
        return shrunk.width == w && shrunk.height == h ? shrunk : ResizeImage(shrunk, w, h);
    }
    return ResizeImage(picture, w, h);
}

}  // namespace

Image DisplayCopy(const Image& picture, DisplayBox box) {
    if (picture.width <= 0 || picture.height <= 0) return picture;
    box = Capped(box);
    const VisiblePart visible = VisiblePartOf(picture.width, picture.height, box);
    const PixelRect& part = visible.pixels;
    // Every pixel of the box covered, so the screen never stretches the copy.
    const double k = ShrinkFactor(visible, box);
    const int w = std::clamp(static_cast<int>(std::ceil(visible.width * k - 1e-3)), 1, part.width);
    const int h = std::clamp(static_cast<int>(std::ceil(visible.height * k - 1e-3)), 1, part.height);
    if (part.width == picture.width && part.height == picture.height) {
        if (w == picture.width && h == picture.height) return picture;
        return Shrink(picture, w, h);
    }
    Image cropped = Crop(picture, part);
    if (w == cropped.width && h == cropped.height) return cropped;
    return Shrink(cropped, w, h);
}

bool PictureFileDecodes(const std::string& path) {
    const auto bytes = files::Exists(path) ? files::ReadAll(path) : std::nullopt;
    // An eighth of the size is enough to know the whole file decodes, at a fraction of the cost.
    return bytes && DecodeImageToFit(*bytes, 1, 1).has_value();
}

bool RemoveIfDamaged(const std::string& cachePath) {
    if (!files::Exists(cachePath) || PictureFileDecodes(cachePath)) return false;
    const bool removed = files::Delete(cachePath);
    LogError(removed ? "Cached picture does not decode; removed " + cachePath
                     : "Cached picture does not decode and cannot be removed: " + cachePath);
    return removed;
}

namespace {

// A JPEG decodes at the smallest of its own scales that still covers the box's part of
// it; what is left is cropped and shrunk as any picture is.
std::optional<Image> DisplayCopyOf(std::span<const uint8_t> bytes, DisplayBox box) {
    box = Capped(box);
    const auto picture = DecodeImageToCover(bytes, static_cast<int>(std::ceil(box.width)),
                                            static_cast<int>(std::ceil(box.height)));
    if (!picture) return std::nullopt;
    return DisplayCopy(*picture, box);
}

}  // namespace

std::optional<Image> LoadCachedDisplay(const std::string& cachePath, DisplayBox box) {
    if (!files::Exists(cachePath)) return std::nullopt;
    const auto bytes = files::ReadAll(cachePath);
    return bytes ? DisplayCopyOf(*bytes, box) : std::nullopt;
}

namespace {

struct DownloadSteps {
    std::vector<uint8_t> ownedBody;  // the stepped job's; a one-shot call reads the caller's
    std::span<const uint8_t> body;
    std::string cachePath;
    DisplayBox box;
    std::shared_ptr<PictureResult> result;
    int next = 0;
    std::unique_ptr<SteppedReencode> reencode;
    std::optional<std::vector<uint8_t>> jpeg;

    // Not a picture: the cached copy, if there is one, is shown instead.
    bool Undecodable() {
        const bool kept = files::Exists(cachePath);
        LogError(kept ? "Downloaded picture does not decode; keeping " + cachePath
                      : "Downloaded picture does not decode; no cached copy at " + cachePath);
        result->display = LoadCachedDisplay(cachePath, box);
        if (!result->display) RemoveIfDamaged(cachePath);  // fetched again on the next try
        result->cached = result->display.has_value();
        return false;
    }

    bool Step() {
        switch (next) {
            case 0:
                // The re-encode, itself in steps (a band of rows each, in the browser).
                if (!reencode) reencode = std::make_unique<SteppedReencode>(body, PICTURE_CACHE_QUALITY);
                if (reencode->Step()) return true;
                jpeg = reencode->TakeResult();
                reencode.reset();
                body = {};
                ownedBody = {};
                next = 1;
                return jpeg ? true : Undecodable();
            case 1:
                next = 2;
                result->decoded = true;
                result->cached = files::WriteAllAtomic(cachePath, *jpeg);
                if (!result->cached) LogError("Cannot write the picture cache file " + cachePath);
                return true;
            default:
                // From the cache copy just made: the same picture, and a JPEG whatever the download was.
                result->display = DisplayCopyOf(*jpeg, box);
                jpeg.reset();
                return false;
        }
    }
};

std::shared_ptr<DownloadSteps> MakeSteps(std::string cachePath, DisplayBox box, std::shared_ptr<PictureResult> result) {
    auto steps = std::make_shared<DownloadSteps>();
    steps->cachePath = std::move(cachePath);
    steps->box = box;
    steps->result = std::move(result);
    return steps;
}

}  // namespace

std::function<bool()> ProcessDownloadInSteps(std::vector<uint8_t> body, std::string cachePath, DisplayBox box,
                                             std::shared_ptr<PictureResult> result) {
    auto steps = MakeSteps(std::move(cachePath), box, std::move(result));
    steps->ownedBody = std::move(body);
    steps->body = steps->ownedBody;
    return [steps] { return steps->Step(); };
}

PictureResult ProcessDownload(const std::vector<uint8_t>& body, const std::string& cachePath, DisplayBox box) {
    auto result = std::make_shared<PictureResult>();
    const auto steps = MakeSteps(cachePath, box, result);
    steps->body = body;
    while (steps->Step()) {
    }
    return std::move(*result);
}
