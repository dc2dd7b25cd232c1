/*
 * Fills an RGBA gradient and patches the size in a JPEG's frame header, both by direct byte work
 * without a codec.
 */
#include "support/TestPictures.h"

eng::Image GradientPicture(int width, int height, uint8_t blue) {
    eng::Image picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * width + x) * 4];
            // Dividing by the width keeps red below 255: a width of 4 gives 0, 63, 127, 191.
            p[0] = static_cast<uint8_t>(255 * x / width);
            p[1] = static_cast<uint8_t>(255 * y / height);
            p[2] = blue;
            p[3] = 255;
        }
    return picture;
}

std::vector<uint8_t> ClaimingSize(std::vector<uint8_t> jpeg, int width, int height) {
    size_t at = 2;
    while (at + 9 < jpeg.size() && jpeg[at] == 0xff) {
        const uint8_t marker = jpeg[at + 1];
        // These markers are the baseline and progressive frame headers. Height comes before width,
        // high byte first, so 1000 is written as 3, 232.
        if (marker == 0xc0 || marker == 0xc2) {
            jpeg[at + 5] = static_cast<uint8_t>(height >> 8), jpeg[at + 6] = static_cast<uint8_t>(height);
            jpeg[at + 7] = static_cast<uint8_t>(width >> 8), jpeg[at + 8] = static_cast<uint8_t>(width);
            return jpeg;
        }
        // The length counts its own two bytes but not the marker's: from 2, a length of 16 leads
        // to 20.
        at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    }
    return {};
}
