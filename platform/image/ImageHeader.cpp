/*
 * Finds a picture's format and size by walking the file's structure to its end mark, without
 * decoding pixels. ReadImageHeader picks the PNG or JPEG walk by the leading bytes. A file whose
 * chunks or segments stop before the end mark is refused as truncated, so a size is reported only
 * after the whole walk. Found and Failed build the results, and the reason for a failure travels
 * in `error`.
 */
#include "platform/image/ImageHeader.h"

#include <algorithm>
#include <array>

#include "platform/image/Jpeg.h"

namespace eng {
namespace {

// Reads without a bounds check: the caller makes sure that four bytes exist from `at`. The bytes
// 00 00 04 00 give 1024.
uint32_t Big32(std::span<const uint8_t> b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | uint32_t{b[at + 3]};
}
uint32_t Big16(std::span<const uint8_t> b, size_t at) { return uint32_t{b[at]} << 8 | uint32_t{b[at + 1]}; }

ImageHeader Failed(std::string why) {
    ImageHeader header;
    header.error = std::move(why);
    return header;
}

ImageHeader Found(ImageFormat format, uint32_t width, uint32_t height) {
    // The upper bound keeps the casts to int below from turning negative.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return Failed("bad picture size");
    ImageHeader header;
    header.ok = true;
    header.format = format;
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    return header;
}

constexpr std::array<uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool IsPng(std::span<const uint8_t> b) {
    return b.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), b.begin());
}
bool IsJpeg(std::span<const uint8_t> b) {
    return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff;
}

// `at` is where the type starts, four bytes into the chunk, and four bytes must exist there.
bool ChunkIs(std::span<const uint8_t> b, size_t at, const char* type) {
    return std::equal(type, type + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

// Chunks: length, type, data, CRC. IHDR comes first; the file ends with IEND.
ImageHeader ReadPng(std::span<const uint8_t> b) {
    size_t at = kPngSignature.size();
    uint32_t width = 0, height = 0;
    // Twelve bytes are a chunk's length, type and CRC, so an empty chunk still fits.
    while (at + 12 <= b.size()) {
        const uint32_t length = Big32(b, at);
        // Subtracting from the size, which the loop condition keeps from wrapping, avoids a sum
        // that could overflow with a huge length.
        if (length > 0x7fffffff || b.size() - at - 12 < length) break;
        const bool first = at == kPngSignature.size();
        // At least 8 bytes of data must be there for the width and height read below.
        if (first && (!ChunkIs(b, at + 4, "IHDR") || length < 8)) return Failed("PNG without a header chunk");
        if (first) {
            width = Big32(b, at + 8);
            height = Big32(b, at + 12);
        }
        if (ChunkIs(b, at + 4, "IEND")) return Found(ImageFormat::Png, width, height);
        // A header chunk of 13 data bytes at 8 puts the next chunk at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return Failed("PNG is truncated");
}

bool IsStandalone(uint8_t marker) { return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7); }

// Skips entropy-coded data after a scan header: it ends at the first marker
// that is neither a stuffed 0xff00 nor a restart marker.
size_t SkipScan(std::span<const uint8_t> b, size_t at) {
    while (at + 1 < b.size()) {
        // In ff ff d9 the first pair is passed over as fill, and the second ff is returned as the
        // marker's start.
        if (b[at] == 0xff && b[at + 1] != 0x00 && b[at + 1] != 0xff &&
            !(b[at + 1] >= 0xd0 && b[at + 1] <= 0xd7))
            return at;
        ++at;
    }
    return b.size();
}

// Segments: 0xff, marker, big-endian length (counting itself), payload.
ImageHeader ReadJpeg(std::span<const uint8_t> b) {
    size_t at = 2;
    bool sawScan = false;
    while (at + 1 < b.size()) {
        if (b[at] != 0xff) return Failed("JPEG segment without a marker");
        const uint8_t marker = b[at + 1];
        at += 2;
        if (marker == 0xff) {
            // Steps back onto the second 0xff, which may itself begin the marker.
            --at;  // fill byte before a marker
            continue;
        }
        if (marker == 0xd9) {
            if (!sawScan) return Failed("JPEG without picture data");
            // The size is the decoder's own reading of the frame, so the limits hold for what it decodes.
            std::string error;
            const auto size = jpeg::FrameSize(b, error);
            if (!size) return Failed("JPEG frame unreadable: " + error);
            return Found(ImageFormat::Jpeg, static_cast<uint32_t>(size->first), static_cast<uint32_t>(size->second));
        }
        // These markers carry no length, so they must be passed before one is read.
        if (IsStandalone(marker)) continue;
        if (at + 2 > b.size()) break;
        const uint32_t length = Big16(b, at);
        // A length below 2 could not even count its own two bytes.
        if (length < 2 || at + length > b.size()) break;
        at += length;
        if (marker == 0xda) {
            sawScan = true;
            // Further scans are met by the same loop; without a later marker this returns the end,
            // and the file counts as truncated.
            at = SkipScan(b, at);
        }
    }
    return Failed("JPEG is truncated");
}

}  // namespace

ImageHeader ReadImageHeader(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return Failed("no bytes");
    if (IsPng(bytes)) return ReadPng(bytes);
    if (IsJpeg(bytes)) return ReadJpeg(bytes);
    return Failed("neither PNG nor JPEG");
}

}  // namespace eng
