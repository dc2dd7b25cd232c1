#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace eng {

enum class ImageFormat { Png, Jpeg };

// What the container says before any pixel is decoded: lets the decoder refuse
// huge or cut-off files up front (the JPEG decoder would otherwise pad a cut-off
// file with grey and report success).
struct ImageHeader {
    bool ok = false;
    std::string error;  // why not, when !ok
    ImageFormat format = ImageFormat::Png;
    int width = 0;
    int height = 0;
};

// Walks the PNG chunks or JPEG segments up to the end marker; a JPEG's size is
// the decoder's reading of its frame (jpeg::FrameSize).
ImageHeader ReadImageHeader(std::span<const uint8_t> bytes);

}  // namespace eng
