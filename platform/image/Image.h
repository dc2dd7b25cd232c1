#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace eng {

class Texture;

// A picture in memory: RGBA8 (bytes R, G, B, A), rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Pictures beyond these are refused rather than decoded into gigabytes. The
// pixel count is checked against the header before decoding, and a few hundred
// bytes of JPEG may claim any size: 16M pixels (64 MB as RGBA, a 4096 x 4096
// square, a 12-megapixel photo with room) keeps the worst a download can cost
// at a few hundred MB across the decode, the copies and the re-encode.
inline constexpr int kMaxImageSide = 8192;
inline constexpr int64_t kMaxImagePixels = 16LL * 1024 * 1024;
// A JPEG larger than that but no larger than a camera's (a 24- to 100-megapixel photo) is not
// refused: the decoder scales it down as it decodes (by 7/8 down to 1/8), to the largest size
// within the limits above, so it costs what a picture within them costs. Beyond these it is
// refused as too large, and so is a file too short to hold that many pixels (a real photo
// needs far more than a byte for every kMinCameraPixelsPerByte pixels): a few hundred bytes
// that claim a camera's size are a decompression bomb, not a photo.
inline constexpr int kMaxCameraSide = 8 * kMaxImageSide;
inline constexpr int64_t kMaxCameraPixels = 120'000'000;
inline constexpr int64_t kMinCameraPixelsPerByte = 128;
inline constexpr int kMaxCameraAspect = 8;  // a panorama at the most; a strip of pixels is no photo

// PNG or JPEG bytes to RGBA8. Empty, unknown, truncated, undecodable or too large
// input gives nullopt and an error line in the log.
std::optional<Image> DecodeImage(std::span<const uint8_t> bytes);
// The same, for a copy to be fitted into a box: a JPEG decodes only as large
// as that copy needs (the decoder scales by 1/2, 1/4 or 1/8 as it goes, far
// cheaper than a full decode and a shrink); the caller shrinks the rest. PNG
// decodes whole.
std::optional<Image> DecodeImageToFit(std::span<const uint8_t> bytes, int boxWidth, int boxHeight);
// The same, for a copy that is cropped to a box's aspect and drawn at the box's size: a JPEG
// decodes only as large as still covers the box (each side at least the box's once cropped);
// PNG, and a picture no larger than the box, decode whole. No box: the whole picture.
std::optional<Image> DecodeImageToCover(std::span<const uint8_t> bytes, int boxWidth, int boxHeight);
// The same, for a copy to be resampled to that box by ResizeToCover: decoded at least twice
// the box's size (or whole), so that the filter alone shapes the result, not the decoder's
// scaled transform (a sharp cut that rings on fine detail).
std::optional<Image> DecodeImageForResample(std::span<const uint8_t> bytes, int boxWidth, int boxHeight);
// JPEG bytes of the picture (alpha is dropped, chroma 4:2:0); quality 1..100.
std::optional<std::vector<uint8_t>> EncodeJpeg(const Image& image, int quality);
// A PNG or JPEG file as a JPEG of the given quality, under the same limits as
// DecodeImage; a JPEG source skips the RGB round trip where it can.
std::optional<std::vector<uint8_t>> ReencodeAsJpeg(std::span<const uint8_t> bytes, int quality);
// ReencodeAsJpeg in its two halves, for a caller that runs them apart (the browser, a frame
// apart, so that no frame waits for both): what the decode gives the encode is a 4:2:0 or grey
// JPEG's own YCbCr planes, or RGBA pixels.
struct DecodedForJpeg {
    int width = 0, height = 0;
    int subsampling = -1;         // the planes' TurboJPEG subsampling, -1 with pixels
    std::vector<uint8_t> planes;  // Y, then Cb and Cr, each row padded to 4 bytes
    std::optional<Image> pixels;
    // A source whose planes the encoder cannot take as they are (4:4:4, 4:2:2, 4:4:0) is
    // brought to 4:2:0 and encoded in the first half already.
    std::optional<std::vector<uint8_t>> encoded;
};
std::optional<DecodedForJpeg> DecodeForReencode(std::span<const uint8_t> bytes, int quality);
std::optional<std::vector<uint8_t>> EncodeDecoded(const DecodedForJpeg& decoded, int quality);
// ReencodeAsJpeg as steps: the browser's build re-encodes a baseline JPEG a band of rows a step
// (none long, however large the photo); anything else, and every file on the desktop, goes in
// the two halves above. The bytes must outlive it.
class SteppedReencode {
public:
    SteppedReencode(std::span<const uint8_t> bytes, int quality);
    ~SteppedReencode();
    SteppedReencode(const SteppedReencode&) = delete;
    SteppedReencode& operator=(const SteppedReencode&) = delete;
    // Does the next step; false once none is left.
    bool Step();
    // What ReencodeAsJpeg would return, once Step said none is left.
    std::optional<std::vector<uint8_t>> TakeResult();

private:
    struct State;
    std::unique_ptr<State> state;
};
// A copy at another size, through a Lanczos-3 filter both ways; an area average (and a
// Catmull-Rom cubic along the other axis) for an axis shrunk to less than a quarter.
// An empty Image for an invalid source or size.
Image ResizeImage(const Image& image, int width, int height);
// A part of a picture, in its pixels (fractions allowed; past the edges the edge pixels go
// on), resampled to outW x outH into `out` (RGBA8, rows top to bottom) by a Catmull-Rom cubic
// (an area average for an axis shrunk past a quarter): for sprites made from a picture already
// at the board's pixels, where the softer cubic lets less of a grating finer than a tray
// piece's pixels through. False for an unusable source, region or size.
// The picture cropped around its centre to the aspect of width x height and resampled to
// exactly that size (the filter of ResizeImage). Empty for an invalid source or size.
Image ResizeToCover(const Image& image, int width, int height);
struct RegionF {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
bool ResampleRegion(std::span<const uint8_t> rgba, int width, int height, const RegionF& region, int outW, int outH,
                    uint8_t* out);
// Decodes into the texture; false (and the texture left as it was) when the bytes don't decode.
// With a cover box, only as large as DecodeImageToCover gives.
bool DecodeInto(Texture& texture, std::span<const uint8_t> bytes, int coverWidth = 0, int coverHeight = 0);

}  // namespace eng
