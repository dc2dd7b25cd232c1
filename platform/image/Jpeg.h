#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/Image.h"

namespace eng::jpeg {

// JPEG through libjpeg-turbo's TurboJPEG API. The callers have checked the
// picture's size (FrameSize, through ReadImageHeader) against the limits before
// any of these allocate. Failures give nullopt and set `error`.

// The frame's width and height: the one reading of a JPEG's size.
std::optional<std::pair<int, int>> FrameSize(std::span<const uint8_t> bytes, std::string& error);

// Decodes to RGBA8. With a box, the decoder's own scaling (1/2, 1/4, 1/8
// while decoding, at a fraction of a full decode's cost) gives the smallest
// picture still no smaller than the whole one fitted into the box.
std::optional<Image> Decode(std::span<const uint8_t> bytes, std::string& error, int boxWidth = 0, int boxHeight = 0);

// Encodes RGBA8 pixels (alpha dropped) with 4:2:0 chroma.
std::optional<std::vector<uint8_t>> Encode(const Image& image, int quality, std::string& error);

// A JPEG at another quality: a 4:2:0 or grey source goes through its own YCbCr
// planes, skipping the colour conversion both ways; anything else through RGB.
// Decodes to RGBA8 at the largest of the decoder's scales whose size lies within `maxSide` on
// each side and `maxPixels` in all; nullopt with the reason when none does.
std::optional<Image> DecodeWithin(std::span<const uint8_t> bytes, std::string& error, int maxSide, int64_t maxPixels);

std::optional<std::vector<uint8_t>> Reencode(std::span<const uint8_t> bytes, int quality, std::string& error);
// Its two halves: the source's planes where they serve (else its RGBA pixels), and their encode.
std::optional<DecodedForJpeg> DecodeForReencode(std::span<const uint8_t> bytes, int quality, std::string& error);
std::optional<std::vector<uint8_t>> EncodeDecoded(const DecodedForJpeg& decoded, int quality, std::string& error);

}  // namespace eng::jpeg
