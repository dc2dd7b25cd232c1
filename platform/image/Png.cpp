/*
 * Converts between PNG file bytes and tightly packed RGBA8 pixels through libpng's `png_image`, a
 * struct that is zeroed and given its version before use. Failures come back as an empty optional
 * with the reason in `error`.
 */
#include "platform/image/Png.h"

#include <png.h>

#include <cstring>

namespace eng::png {

std::optional<Image> Decode(std::span<const uint8_t> bytes, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = png.message;
        return std::nullopt;
    }
    // Checked from the header alone, before any pixel memory is allocated. The product is taken in
    // 64 bits, since 70000 x 70000 is 4,900,000,000 and overflows 32.
    if (png.width == 0 || png.height == 0 || png.width > static_cast<png_uint_32>(kMaxImageSide) ||
        png.height > static_cast<png_uint_32>(kMaxImageSide) ||
        static_cast<int64_t>(png.width) * png.height > kMaxImagePixels) {
        png_image_free(&png);
        error = "decoded picture is too large";
        return std::nullopt;
    }
    // Set before `PNG_IMAGE_SIZE`, which counts by the format: 10 x 5 in RGBA is 200 bytes.
    png.format = PNG_FORMAT_RGBA;
    Image image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    // Straight into the Image's own pixels: no second full-size copy.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        error = png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

// The row stride of 0 passed below means rows follow each other without padding, so `rgba` must
// hold width * height * 4 bytes.
std::optional<std::vector<uint8_t>> Encode(const uint8_t* rgba, int width, int height, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Asked for its size first, then written into a buffer of that size.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgba, 0, nullptr)) {
        error = png.message;
        return std::nullopt;
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgba, 0, nullptr)) {
        error = png.message;
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

}  // namespace eng::png
