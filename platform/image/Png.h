#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/image/Image.h"

// PNG through libpng's simplified API: the only PNG code the game loads.
namespace eng::png {

// Any PNG (palette, grey, 16-bit, with or without alpha) as RGBA8; nothing (and why in `error`)
// when it does not decode. The caller checks the size limits first (ImageHeader).
std::optional<Image> Decode(std::span<const uint8_t> bytes, std::string& error);
// RGBA8 rows, top to bottom, as a PNG file's bytes.
std::optional<std::vector<uint8_t>> Encode(const uint8_t* rgba, int width, int height, std::string& error);

}  // namespace eng::png
