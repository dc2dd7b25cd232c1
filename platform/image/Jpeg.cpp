/*
 * Decodes, encodes and re-encodes JPEG pictures held in memory through TurboJPEG. The decoding
 * paths open a handle, read the frame header, and settle on an output size or a route from it
 * before allocating anything for the picture. Re-encoding has three routes, chosen by the source's
 * colour space and chroma layout: copy its planes across, bring its chroma down to 4:2:0, or go
 * through RGBA pixels. The first half of a re-encode leaves its result in a DecodedForJpeg, and
 * the second half looks at which field is filled to know what is left to do. Handles live for one
 * call, so calls share no state beyond constants.
 */
#include "platform/image/Jpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace eng::jpeg {
namespace {

// Closes a TurboJPEG handle when its Handle goes out of scope, on the early error returns too.
// unique_ptr skips the deleter for null, so a failed tjInit needs no special case.
struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The encoder's output is allocated by TurboJPEG and has to go back through tjFree, not delete.
struct BufferFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// Scans beyond a few hundred only make a progressive file slow to decode.
constexpr int kDecodeFlags = TJFLAG_LIMITSCANS;
// With no flags set, TJFLAG_NOREALLOC is off, so the encoder allocates the output itself. The
// encode calls rely on this when they pass a null buffer of size 0.
constexpr int kEncodeFlags = 0;
// Row alignment in bytes of the planes in DecodedForJpeg. The size calculation, the decode into
// planes and the encode from them must all use the same value or the rows would be read at the
// wrong offsets. At 4:2:0 a picture 5 wide has luma rows of 6 padded to 8, and chroma rows of 3
// padded to 4.
constexpr int kPlaneAlign = 4;

// The header as TurboJPEG gives it: `subsampling` holds a TJSAMP_ value and `colorspace` a TJCS_
// value, kept as plain ints because the C call writes through int pointers.
struct Frame {
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
};

// Copies the message into a string, since the library's text does not outlive the handle. Call it
// before the next TurboJPEG call on that handle, which may replace the message.
std::string Reason(tjhandle handle) { return tjGetErrorStr2(handle); }

// TurboJPEG also reports what libjpeg calls a warning (a few stray bytes, say)
// as a failure; the picture it decoded is whole, as other decoders would give it.
bool Succeeded(int result, tjhandle handle) { return result == 0 || tjGetErrorCode(handle) == TJERR_WARNING; }

// Reads the header only, no pixels. Any non-zero result ends it here, without the allowance
// Succeeded makes for warnings during a decode.
std::optional<Frame> ReadFrame(tjhandle handle, std::span<const uint8_t> bytes, std::string& error) {
    Frame f;
    if (tjDecompressHeader3(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &f.width, &f.height,
                            &f.subsampling, &f.colorspace) != 0) {
        error = Reason(handle);
        return std::nullopt;
    }
    return f;
}

// The smallest size the decoder can scale to that is still no smaller than the
// picture fitted into the box (keeping its aspect, never enlarged); the whole
// picture when there is no box.
std::pair<int, int> ScaledSize(const Frame& f, int boxWidth, int boxHeight) {
    // Zero or negative on either side means no box, which is what Decode's default arguments pass.
    if (boxWidth <= 0 || boxHeight <= 0) return {f.width, f.height};
    // The 1.0 keeps a small picture from being enlarged. Example: 4000x3000 into a 900x900 box
    // gives fit 0.225 and a need of 900x675; scaling by 1/4 gives 1000x750, which covers it, while
    // 1/8 gives 500x375, which does not, so 1000x750 is returned.
    const double fit = std::min({1.0, static_cast<double>(boxWidth) / f.width, static_cast<double>(boxHeight) / f.height});
    // Never below one pixel, so a very long, thin picture still asks for a real size.
    const long needWidth = std::max(1L, std::lround(f.width * fit));
    const long needHeight = std::max(1L, std::lround(f.height * fit));
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    std::pair<int, int> best{f.width, f.height};
    for (int i = 0; i < count; ++i) {
        const tjscalingfactor s = factors[i];
        // The library also lists enlarging factors; they are passed over.
        if (s.num > s.denom) continue;
        const int w = TJSCALED(f.width, s), h = TJSCALED(f.height, s);
        // Starts from the full size and moves only to a strictly smaller area, so the result does
        // not depend on the order of the library's list. The areas are 64-bit because the product
        // of two ints could overflow.
        if (w >= needWidth && h >= needHeight && int64_t{w} * h < int64_t{best.first} * best.second) best = {w, h};
    }
    return best;
}

// Decodes at one of the sizes the decoder can scale this picture to.
std::optional<Image> DecodeScaled(tjhandle handle, std::span<const uint8_t> bytes, int width, int height,
                                  std::string& error) {
    Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
    // The decoder derives its scale from the width and height asked for, so they must be a size
    // computed with TJSCALED from one of its factors; the picture then fills the buffer exactly.
    // Rows are packed, four bytes a pixel, and alpha comes out opaque.
    const int result = tjDecompress2(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), image.rgba.data(),
                                     width, width * 4, height, TJPF_RGBA, kDecodeFlags);
    if (!Succeeded(result, handle)) {
        error = Reason(handle);
        return std::nullopt;
    }
    return image;
}

// Takes ownership of an encoder's buffer and returns its `size` bytes as a vector. The buffer is
// owned before the copy starts, so it is freed even if allocating the vector throws.
std::vector<uint8_t> Take(unsigned char* buffer, unsigned long size) {
    const std::unique_ptr<unsigned char, BufferFree> owned(buffer);
    return std::vector<uint8_t>(buffer, buffer + size);
}

// The luma plane as the 4:2:0 encoder reads it: whole 2x2 blocks, the last column and row repeated.
void PadLumaTo420(uint8_t* luma, int w, int h, int yStride, int yRows) {
    // Columns first, then rows: the repeated bottom row then already has its padded last column.
    // For a 5x5 picture in a 6x6 plane, column 5 copies column 4, then row 5 copies row 4. Even
    // sizes leave both loops with nothing to do.
    for (int y = 0; y < h; ++y)
        for (int x = w; x < yStride; ++x) luma[static_cast<size_t>(y) * yStride + x] = luma[static_cast<size_t>(y) * yStride + w - 1];
    for (int y = h; y < yRows; ++y)
        std::copy_n(luma + static_cast<size_t>(h - 1) * yStride, yStride, luma + static_cast<size_t>(y) * yStride);
}

// 4:2:0 planes (luma padded as above, chroma `chromaStride` wide) encoded as a JPEG.
std::optional<std::vector<uint8_t>> Encode420Planes(tjhandle encoder, std::array<const unsigned char*, 3> planes, int w,
                                                    int h, int yStride, int chromaStride, int quality,
                                                    std::string& error) {
    const unsigned char* source[3] = {planes[0], planes[1], planes[2]};
    const int strides[3] = {yStride, chromaStride, chromaStride};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompressFromYUVPlanes(encoder, source, w, strides, h, TJSAMP_420, &out, &size, quality, kEncodeFlags) != 0) {
        error = Reason(encoder);
        // A failed encode may already have allocated the buffer, so it is freed here as well.
        tjFree(out);
        return std::nullopt;
    }
    return Take(out, size);
}

// A 4:4:4 JPEG at 4:2:0 in two decodes that together hold under two bytes a pixel: the luma
// whole (a grey decode is its Y plane as it is), and the chroma from a decode at half the size,
// whose scaled transform averages each 2x2 down to one, centred as 4:2:0 places it.
std::optional<std::vector<uint8_t>> Reencode444(tjhandle decoder, tjhandle encoder, std::span<const uint8_t> bytes,
                                                const Frame& f, int quality, std::string& error) {
    const int w = f.width, h = f.height;
    const int yStride = tjPlaneWidth(0, w, TJSAMP_420), yRows = tjPlaneHeight(0, h, TJSAMP_420);
    const int ow = tjPlaneWidth(1, w, TJSAMP_420), oh = tjPlaneHeight(1, h, TJSAMP_420);
    if (yStride <= 0 || yRows <= 0 || ow <= 0 || oh <= 0) {
        error = tjGetErrorStr2(nullptr);
        return std::nullopt;
    }
    const size_t lumaSize = static_cast<size_t>(yStride) * static_cast<size_t>(yRows);
    const size_t chromaSize = static_cast<size_t>(ow) * static_cast<size_t>(oh);
    // One block for the full luma plane and three half-size planes. At 1920x1080 that is 2,073,600
    // + 3 * 518,400 = 3,628,800 bytes, or 1.75 a pixel.
    std::vector<uint8_t> buffer(lumaSize + 3 * chromaSize);
    uint8_t* luma = buffer.data();
    if (!Succeeded(tjDecompress2(decoder, bytes.data(), static_cast<unsigned long>(bytes.size()), luma, w, yStride, h,
                                 TJPF_GRAY, kDecodeFlags),
                   decoder)) {
        error = Reason(decoder);
        return std::nullopt;
    }
    PadLumaTo420(luma, w, h, yStride, yRows);
    // The half-size decode writes all three planes, so its luma needs room too. That plane,
    // half[0], is not used afterwards: the encode takes the full-size luma with half[1] and
    // half[2].
    unsigned char* half[3] = {buffer.data() + lumaSize, buffer.data() + lumaSize + chromaSize,
                              buffer.data() + lumaSize + 2 * chromaSize};
    int halfStrides[3] = {ow, ow, ow};
    // Asking for ow x oh selects the 1/2 scale. Both round up, so an odd width agrees: 5 gives 3
    // by either route. At 4:4:4 the chroma planes are as large as the luma, hence one stride for
    // all three.
    if (!Succeeded(tjDecompressToYUVPlanes(decoder, bytes.data(), static_cast<unsigned long>(bytes.size()), half, ow,
                                           halfStrides, oh, kDecodeFlags),
                   decoder)) {
        error = Reason(decoder);
        return std::nullopt;
    }
    return Encode420Planes(encoder, {luma, half[1], half[2]}, w, h, yStride, ow, quality, error);
}

// A colour JPEG with half the chroma of 4:4:4 (4:2:2, 4:4:0) re-encoded at 4:2:0 from its own
// planes: three bytes a pixel at most while it is done, where going through RGBA takes four
// (8 MB for a 1920x1080 picture). The chroma is averaged down in place, 2x2 (or 2x1) to one.
std::optional<std::vector<uint8_t>> ReencodeAs420(tjhandle decoder, tjhandle encoder, std::span<const uint8_t> bytes,
                                                  const Frame& f, int quality, std::string& error) {
    const int w = f.width, h = f.height, from = f.subsampling;
    // The luma plane as the 4:2:0 encoder reads it: whole 2x2 blocks, the last column and row repeated.
    const int yStride = tjPlaneWidth(0, w, TJSAMP_420), yRows = tjPlaneHeight(0, h, TJSAMP_420);
    // The source's own chroma size, next to the 4:2:0 size it must reach. At 1920x1080, 4:2:2 has
    // 960x1080 and 4:4:0 has 1920x540; both go to 960x540.
    const int cw = tjPlaneWidth(1, w, from), ch = tjPlaneHeight(1, h, from);
    const int ow = tjPlaneWidth(1, w, TJSAMP_420), oh = tjPlaneHeight(1, h, TJSAMP_420);
    if (yStride <= 0 || yRows <= 0 || cw <= 0 || ch <= 0 || ow <= 0 || oh <= 0) {
        error = tjGetErrorStr2(nullptr);
        return std::nullopt;
    }
    // The luma plane is sized for 4:2:0 from the start, at least as large as the source's layout
    // needs, so it can be padded where it lies.
    const size_t lumaSize = static_cast<size_t>(yStride) * static_cast<size_t>(yRows);
    const size_t chromaSize = static_cast<size_t>(cw) * static_cast<size_t>(ch);
    std::vector<uint8_t> buffer(lumaSize + 2 * chromaSize);
    unsigned char* planes[3] = {buffer.data(), buffer.data() + lumaSize, buffer.data() + lumaSize + chromaSize};
    int strides[3] = {yStride, cw, cw};
    const int decoded = tjDecompressToYUVPlanes(decoder, bytes.data(), static_cast<unsigned long>(bytes.size()), planes,
                                                w, strides, h, kDecodeFlags);
    if (!Succeeded(decoded, decoder)) {
        error = Reason(decoder);
        return std::nullopt;
    }
    uint8_t* luma = planes[0];
    PadLumaTo420(luma, w, h, yStride, yRows);
    // Which way the chroma still has to be halved: 4:2:2 gives fx 1 and fy 2, 4:4:0 gives fx 2 and
    // fy 1.
    const int fx = cw > ow ? 2 : 1, fy = ch > oh ? 2 : 1;
    for (int c = 1; c < 3; ++c) {
        uint8_t* plane = planes[c];
        // Each value written lies at or before every value still to be read.
        for (int y = 0; y < oh; ++y) {
            for (int x = 0; x < ow; ++x) {
                int sum = 0;
                // The min() repeats the last row or column when the source has an odd count. With
                // 4:2:2 and a height of 5, ch is 5 and oh is 3, so output row 2 averages source
                // row 4 with itself.
                for (int j = 0; j < fy; ++j)
                    for (int i = 0; i < fx; ++i)
                        sum += plane[static_cast<size_t>(std::min(y * fy + j, ch - 1)) * cw + std::min(x * fx + i, cw - 1)];
                const int n = fx * fy;
                // Rounds to nearest: 10 and 13 give (23 + 1) / 2 = 12. Rows are read cw apart but
                // written ow apart, so the finished plane is packed at ow, the chroma stride
                // handed to the encoder below.
                plane[static_cast<size_t>(y) * ow + x] = static_cast<uint8_t>((sum + n / 2) / n);
            }
        }
    }
    return Encode420Planes(encoder, {planes[0], planes[1], planes[2]}, w, h, yStride, ow, quality, error);
}

}  // namespace

std::optional<std::pair<int, int>> FrameSize(std::span<const uint8_t> bytes, std::string& error) {
    const Handle handle(tjInitDecompress());
    if (!handle) {
        error = tjGetErrorStr2(nullptr);
        return std::nullopt;
    }
    const auto frame = ReadFrame(handle.get(), bytes, error);
    if (!frame) return std::nullopt;
    return std::pair{frame->width, frame->height};
}

std::optional<Image> Decode(std::span<const uint8_t> bytes, std::string& error, int boxWidth, int boxHeight) {
    const Handle handle(tjInitDecompress());
    if (!handle) {
        error = tjGetErrorStr2(nullptr);
        return std::nullopt;
    }
    const auto frame = ReadFrame(handle.get(), bytes, error);
    if (!frame) return std::nullopt;
    const auto [width, height] = ScaledSize(*frame, boxWidth, boxHeight);
    return DecodeScaled(handle.get(), bytes, width, height, error);
}

// The opposite choice to Decode: the largest scale that stays inside the limits, not the smallest
// that covers a box. With maxSide 6000 and maxPixels 30,000,000, a 10000x8000 picture comes out at
// 5000x4000.
std::optional<Image> DecodeWithin(std::span<const uint8_t> bytes, std::string& error, int maxSide, int64_t maxPixels) {
    const Handle handle(tjInitDecompress());
    if (!handle) {
        error = tjGetErrorStr2(nullptr);
        return std::nullopt;
    }
    const auto frame = ReadFrame(handle.get(), bytes, error);
    if (!frame) return std::nullopt;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    int width = 0, height = 0;
    for (int i = 0; i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom) continue;
        const int w = TJSCALED(frame->width, f), h = TJSCALED(frame->height, f);
        if (w > maxSide || h > maxSide || int64_t{w} * h > maxPixels) continue;
        if (int64_t{w} * h > int64_t{width} * height) width = w, height = h;
    }
    // Width is still zero only when each scale offered was over a limit.
    if (width == 0) {
        error = "no scale of the decoder brings it within the limits";
        return std::nullopt;
    }
    return DecodeScaled(handle.get(), bytes, width, height, error);
}

// `image.rgba` must hold width * height * 4 bytes, since the encoder reads that much by the row
// length given.
std::optional<std::vector<uint8_t>> Encode(const Image& image, int quality, std::string& error) {
    const Handle handle(tjInitCompress());
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (!handle || tjCompress2(handle.get(), image.rgba.data(), image.width, image.width * 4, image.height, TJPF_RGBA,
                               &out, &size, TJSAMP_420, quality, kEncodeFlags) != 0) {
        // Also reached without a handle; Reason then gets null and returns the library's general
        // error, and `out` is still null.
        error = Reason(handle.get());
        tjFree(out);
        return std::nullopt;
    }
    return Take(out, size);
}

// The quality goes to both halves because either may do the encoding, depending on the source.
std::optional<std::vector<uint8_t>> Reencode(std::span<const uint8_t> bytes, int quality, std::string& error) {
    const auto decoded = DecodeForReencode(bytes, quality, error);
    return decoded ? EncodeDecoded(*decoded, quality, error) : std::nullopt;
}

std::optional<DecodedForJpeg> DecodeForReencode(std::span<const uint8_t> bytes, int quality, std::string& error) {
    const Handle decoder(tjInitDecompress());
    if (!decoder) {
        error = tjGetErrorStr2(nullptr);
        return std::nullopt;
    }
    const auto frame = ReadFrame(decoder.get(), bytes, error);
    if (!frame) return std::nullopt;
    DecodedForJpeg decoded;
    decoded.width = frame->width;
    decoded.height = frame->height;
    // Only YCbCr and grey sources have planes the encoder can take over directly. Others, such as
    // a JPEG stored as RGB, and YCbCr with another chroma layout, such as 4:1:1, go through RGBA
    // below.
    const bool ycc = frame->colorspace == TJCS_YCbCr || frame->colorspace == TJCS_GRAY;
    const bool planes = ycc && (frame->subsampling == TJSAMP_420 || frame->subsampling == TJSAMP_GRAY);
    if (ycc && (frame->subsampling == TJSAMP_444 || frame->subsampling == TJSAMP_422 || frame->subsampling == TJSAMP_440)) {
        // Brought to 4:2:0 in its own planes: decoded and encoded in this half.
        const Handle encoder(tjInitCompress());
        if (!encoder) {
            error = tjGetErrorStr2(nullptr);
            return std::nullopt;
        }
        decoded.encoded = frame->subsampling == TJSAMP_444
                              ? Reencode444(decoder.get(), encoder.get(), bytes, *frame, quality, error)
                              : ReencodeAs420(decoder.get(), encoder.get(), bytes, *frame, quality, error);
        if (!decoded.encoded) return std::nullopt;
        return decoded;
    }
    if (!planes) {
        decoded.pixels = DecodeScaled(decoder.get(), bytes, frame->width, frame->height, error);
        if (!decoded.pixels) return std::nullopt;
        return decoded;
    }
    // Kept for EncodeDecoded, which must describe the planes with the same layout; a grey source
    // therefore stays grey, with its single plane.
    decoded.subsampling = frame->subsampling;
    decoded.planes.resize(tjBufSizeYUV2(frame->width, kPlaneAlign, frame->height, frame->subsampling));
    const int result = tjDecompressToYUV2(decoder.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
                                          decoded.planes.data(), frame->width, kPlaneAlign, frame->height, kDecodeFlags);
    if (!Succeeded(result, decoder.get())) {
        error = Reason(decoder.get());
        return std::nullopt;
    }
    return decoded;
}

// The order of the checks matters: only when neither `encoded` nor `pixels` is set do the planes
// hold the picture. An already encoded result is returned as it is, so `quality` has no effect on
// it; pass the value given to DecodeForReencode.
std::optional<std::vector<uint8_t>> EncodeDecoded(const DecodedForJpeg& decoded, int quality, std::string& error) {
    if (decoded.encoded) return decoded.encoded;
    if (decoded.pixels) return Encode(*decoded.pixels, quality, error);
    const Handle encoder(tjInitCompress());
    if (!encoder) {
        error = tjGetErrorStr2(nullptr);
        return std::nullopt;
    }
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompressFromYUV(encoder.get(), decoded.planes.data(), decoded.width, kPlaneAlign, decoded.height,
                          decoded.subsampling, &out, &size, quality, kEncodeFlags) != 0) {
        error = Reason(encoder.get());
        tjFree(out);
        return std::nullopt;
    }
    return Take(out, size);
}

}  // namespace eng::jpeg
