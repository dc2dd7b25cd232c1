/*
 * Turns PNG and JPEG bytes into RGBA pictures, and pictures or whole files into JPEG bytes.
 * Decoding passes CheckedHeader first, which bounds the cost before pixels are allocated; a
 * picture within the limits then decodes whole or, for a JPEG given a box, possibly smaller, while
 * a camera-sized JPEG is scaled into the limits. Re-encoding is a decode half and an encode half
 * joined by DecodedForJpeg, run back to back or a step at a time through SteppedReencode. A failed
 * decode or encode is logged and comes back as nullopt.
 */
#include "platform/image/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "platform/core/Log.h"
#include "platform/image/ImageHeader.h"
#include "platform/image/Jpeg.h"
#ifdef __EMSCRIPTEN__
#include "platform/image/JpegRows.h"
#endif
#include "platform/image/Png.h"
#include "platform/render/Texture.h"

namespace eng {
namespace {

// The sides are 64-bit and tested before the product, so it cannot overflow. 8192x2048 is exactly
// 16,777,216 pixels and passes; 5000x4000 is refused for its 20,000,000 pixels although both sides
// fit.
bool WithinLimits(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// The buffer must hold exactly four bytes a pixel, or an encoder going by width and height would
// read past its end.
bool IsValid(const Image& image) {
    return WithinLimits(image.width, image.height) &&
           image.rgba.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
}

// PNG through libpng; JPEG goes through TurboJPEG (Jpeg.h).
std::optional<Image> DecodePng(std::span<const uint8_t> bytes, std::string& error) {
    return png::Decode(bytes, error);
}

std::optional<Image> Refuse(const std::string& why) {
    LogError("image: cannot decode: " + why);
    return std::nullopt;
}

}  // namespace

namespace {

// A camera's JPEG: beyond the limits, but small enough for the decoder to scale within them.
bool CameraSized(const ImageHeader& header, size_t bytes) {
    // Widened before multiplying, as two large int sides would overflow. A 9000x6000 JPEG has
    // 54,000,000 pixels, so at 128 pixels a byte the file must be at least 421,875 bytes long to
    // pass.
    const int64_t pixels = int64_t{header.width} * header.height;
    const int longer = std::max(header.width, header.height), shorter = std::min(header.width, header.height);
    return header.format == ImageFormat::Jpeg && shorter > 0 && longer <= kMaxCameraSide &&
           longer <= kMaxCameraAspect * shorter && pixels <= kMaxCameraPixels &&
           static_cast<int64_t>(bytes) * kMinCameraPixelsPerByte >= pixels;
}

// Decoded scaled down within the limits, logged so the player's photo can be followed.
std::optional<Image> DecodeCameraSized(std::span<const uint8_t> bytes, const ImageHeader& header) {
    std::string error;
    auto image = jpeg::DecodeWithin(bytes, error, kMaxImageSide, kMaxImagePixels);
    if (!image) return Refuse(error);
    LogInfo("image: a picture of " + std::to_string(header.width) + "x" + std::to_string(header.height) +
            " is decoded at " + std::to_string(image->width) + "x" + std::to_string(image->height));
    return image;
}

// The header read and the size checked before anything is decoded or allocated.
std::optional<ImageHeader> CheckedHeader(std::span<const uint8_t> bytes) {
    // Keeps the byte count within int, and with it the product in CameraSized far inside 64 bits.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        LogError("image: cannot decode: file too large");
        return std::nullopt;
    }
    ImageHeader header = ReadImageHeader(bytes);
    if (!header.ok) {
        LogError("image: cannot decode: " + header.error);
        return std::nullopt;
    }
    // Only a JPEG can pass by the second test, so an accepted PNG is within the limits. Callers
    // ask WithinLimits again to tell a camera-sized JPEG from the rest.
    if (!WithinLimits(header.width, header.height) && !CameraSized(header, bytes.size())) {
        LogError("image: cannot decode: picture of " + std::to_string(header.width) + "x" +
                 std::to_string(header.height) + " is too large");
        return std::nullopt;
    }
    return header;
}

// How a box bounds the decoded copy: the whole picture fitted into it, or covering it.
enum class BoxUse { Fit, Cover };

// The box whose fitted size is the least that still covers `box`: the picture scaled by the
// larger of the two side ratios, so once cropped to the box's aspect it is no smaller than it.
std::pair<int, int> FitBoxCovering(const ImageHeader& header, int boxWidth, int boxHeight) {
    // A 4000x2000 picture for a 1000x1000 box has ratios 0.25 and 0.5; the larger gives 2000x1000,
    // which still fills the box after cropping. The smaller would leave it 500 high.
    const double cover = std::max(static_cast<double>(boxWidth) / header.width,
                                  static_cast<double>(boxHeight) / header.height);
    // The picture would have to grow to cover the box: 0x0 asks for it whole, as DecodeImage does.
    if (cover >= 1) return {0, 0};
    return {static_cast<int>(std::ceil(cover * header.width)), static_cast<int>(std::ceil(cover * header.height))};
}

std::optional<Image> Decode(std::span<const uint8_t> bytes, int boxWidth, int boxHeight, BoxUse use = BoxUse::Fit) {
    const auto header = CheckedHeader(bytes);
    if (!header) return std::nullopt;
    if (!WithinLimits(header->width, header->height)) {
        // A box asks for less still: the caller shrinks what it gets, as with any picture.
        return DecodeCameraSized(bytes, *header);
    }
    // Without a positive box there is nothing to cover, and the sizes go on unchanged.
    if (use == BoxUse::Cover && boxWidth > 0 && boxHeight > 0)
        std::tie(boxWidth, boxHeight) = FitBoxCovering(*header, boxWidth, boxHeight);
    std::string error;
    auto image = header->format == ImageFormat::Png
                     ? DecodePng(bytes, error)
                     : jpeg::Decode(bytes, error, boxWidth, boxHeight);
    if (!image) return Refuse(error);
    return image;
}

}  // namespace

std::optional<Image> DecodeImage(std::span<const uint8_t> bytes) { return Decode(bytes, 0, 0); }

std::optional<Image> DecodeImageToFit(std::span<const uint8_t> bytes, int boxWidth, int boxHeight) {
    return Decode(bytes, boxWidth, boxHeight);
}

std::optional<std::vector<uint8_t>> EncodeJpeg(const Image& image, int quality) {
    if (!IsValid(image) || quality < 1 || quality > 100) {
        LogError("image: cannot encode JPEG: invalid picture or quality " + std::to_string(quality));
        return std::nullopt;
    }
    std::string error;
    auto encoded = jpeg::Encode(image, quality, error);
    if (!encoded) LogError("image: cannot encode JPEG: " + error);
    return encoded;
}

std::optional<std::vector<uint8_t>> ReencodeAsJpeg(std::span<const uint8_t> bytes, int quality) {
    // Both halves need the same quality, since the first may already have encoded the result with
    // it.
    const auto decoded = DecodeForReencode(bytes, quality);
    return decoded ? EncodeDecoded(*decoded, quality) : std::nullopt;
}

#ifdef __EMSCRIPTEN__
namespace {
// Rows of a photo re-encoded a step: a few milliseconds for a camera's 4000-pixel rows.
constexpr int kRowsPerStep = 32;
}  // namespace
#endif

// What lives between two calls of Step. The span does not own the bytes, and `result` stays empty
// when a step fails.
struct SteppedReencode::State {
    std::span<const uint8_t> bytes;
    int quality = 0;
    // The stage to run: in the browser 0 reads the header, 1 decodes and 2 encodes; on the desktop
    // 0 decodes and 1 encodes.
    int next = 0;
    std::optional<DecodedForJpeg> decoded;
    std::optional<std::vector<uint8_t>> result;
#ifdef __EMSCRIPTEN__
    // Set only while the row path is under way; Step looks at it before the decode and encode
    // stages.
    std::unique_ptr<jpeg::RowTranscoder> rows;
#endif
};

SteppedReencode::SteppedReencode(std::span<const uint8_t> bytes, int quality) : state(std::make_unique<State>()) {
    state->bytes = bytes;
    state->quality = quality;
}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
SteppedReencode::~SteppedReencode() = default;

// Each call does one stage or one band of rows. Callers stop at the first false, whether it means
// success or failure, and then take the result.
bool SteppedReencode::Step() {
    State& s = *state;
#ifdef __EMSCRIPTEN__
    if (s.next == 0) {
        s.next = 1;
        const auto header = CheckedHeader(s.bytes);
        if (!header) return false;
        if (header->format == ImageFormat::Jpeg && WithinLimits(header->width, header->height)) {
            auto rows = std::make_unique<jpeg::RowTranscoder>();
            std::string error;
            // A JPEG that the row transcoder will not start on is no failure yet: its error is
            // dropped, `rows` stays unset, and the next call begins the decode half.
            if (rows->Start(s.bytes, s.quality, error)) {
                s.rows = std::move(rows);
                return true;
            }
        }
        // Not one for the rows: the two halves, from the next step.
        return true;
    }
    if (s.rows) {
        if (s.rows->Step(kRowsPerStep)) return true;
        std::string error;
        s.result = s.rows->Finish(error);
        if (!s.result) LogError("image: cannot re-encode JPEG: " + error);
        // The transcoder is released as soon as its output is taken, not when the whole object
        // goes.
        s.rows.reset();
        return false;
    }
    if (s.next == 1) {
        s.next = 2;
        s.decoded = DecodeForReencode(s.bytes, s.quality);
        // A failed decode ends the job here, already logged, with no result to take.
        return s.decoded.has_value();
    }
#else
    if (s.next == 0) {
        s.next = 1;
        s.decoded = DecodeForReencode(s.bytes, s.quality);
        return s.decoded.has_value();
    }
#endif
    if (s.decoded) s.result = EncodeDecoded(*s.decoded, s.quality);
    // Frees the planes or pixels now, so they don't stay in memory beside the finished JPEG.
    s.decoded.reset();
    return false;
}

// To be called once: the bytes are moved out, and a moved-from optional still has a value, so a
// second call would give an empty vector instead of nullopt.
std::optional<std::vector<uint8_t>> SteppedReencode::TakeResult() { return std::move(state->result); }

std::optional<DecodedForJpeg> DecodeForReencode(std::span<const uint8_t> bytes, int quality) {
    const auto header = CheckedHeader(bytes);
    if (!header) return std::nullopt;
    // These sources go through RGBA: a PNG has no YCbCr planes to pass on, and a camera-sized JPEG
    // must be scaled down by Decode first. Other JPEGs take the direct path below.
    if (header->format == ImageFormat::Png || !WithinLimits(header->width, header->height)) {
        auto picture = Decode(bytes, 0, 0);
        if (!picture) return std::nullopt;
        DecodedForJpeg decoded;
        decoded.width = picture->width;
        decoded.height = picture->height;
        decoded.pixels = std::move(picture);
        return decoded;
    }
    std::string error;
    auto decoded = jpeg::DecodeForReencode(bytes, quality, error);
    if (!decoded) LogError("image: cannot re-encode JPEG: " + error);
    return decoded;
}

std::optional<std::vector<uint8_t>> EncodeDecoded(const DecodedForJpeg& decoded, int quality) {
    // Finished in the first half, so `quality` has no effect here. The order matters: ready bytes
    // first, then pixels, and planes only when neither is there.
    if (decoded.encoded) return decoded.encoded;
    if (decoded.pixels) return EncodeJpeg(*decoded.pixels, quality);
    std::string error;
    auto encoded = jpeg::EncodeDecoded(decoded, quality, error);
    if (!encoded) LogError("image: cannot re-encode JPEG: " + error);
    return encoded;
}

std::optional<Image> DecodeImageToCover(std::span<const uint8_t> bytes, int boxWidth, int boxHeight) {
    return Decode(bytes, boxWidth, boxHeight, BoxUse::Cover);
}

std::optional<Image> DecodeImageForResample(std::span<const uint8_t> bytes, int boxWidth, int boxHeight) {
    // For a 300x200 box a 2400x1600 JPEG is asked for at 600x400. A source smaller than the
    // doubled box decodes whole, and a 0x0 box stays 0x0.
    return Decode(bytes, 2 * boxWidth, 2 * boxHeight, BoxUse::Cover);
}

bool DecodeInto(Texture& texture, std::span<const uint8_t> bytes, int coverWidth, int coverHeight) {
    std::optional<Image> image = DecodeImageToCover(bytes, coverWidth, coverHeight);
    if (!image) return false;
    // Reached only with a decoded picture, so a failure never touches the texture. The pixels are
    // moved, not copied, into the call.
    texture.SetPixels(image->width, image->height, std::move(image->rgba));
    return true;
}

}  // namespace eng
