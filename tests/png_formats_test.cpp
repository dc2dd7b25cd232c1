// Every kind of PNG a picture or an icon may come as decodes to the same RGBA: grey, grey with
// alpha, RGB, RGBA and 16-bit linear grey, written here by libpng itself; and what the game
// writes (a screenshot) reads back exactly.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "platform/image/Png.h"

using namespace eng;

namespace {

struct FormatCase {
    std::string name;
    png_uint_32 format;
    int channels;      // samples a pixel in what is written
    bool sixteenBits;  // 16-bit linear samples
    uint8_t red, alpha;  // expected of the pixel written with every sample at 0x80 (0x8080)
};

std::vector<uint8_t> Written(const FormatCase& c, int width, int height) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = c.format;
    const size_t samples = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(c.channels);
    std::vector<uint8_t> pixels(samples * (c.sixteenBits ? 2 : 1), 0x80);
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr)) << png.message;
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr)) << png.message;
    out.resize(size);
    return out;
}

class PngFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PngFormat, DecodesToRgba) {
    const FormatCase& c = GetParam();
    const auto image = DecodeImage(Written(c, 5, 3));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 5);
    ASSERT_EQ(image->height, 3);
    ASSERT_EQ(image->rgba.size(), 5u * 3u * 4u);
    EXPECT_NEAR(image->rgba[0], c.red, 1);
    EXPECT_EQ(image->rgba[0], image->rgba[1]) << "grey stays grey";
    EXPECT_EQ(image->rgba[3], c.alpha);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PngFormat,
    ::testing::Values(FormatCase{"Grey", PNG_FORMAT_GRAY, 1, false, 0x80, 0xff},
                      FormatCase{"GreyAlpha", PNG_FORMAT_GA, 2, false, 0x80, 0x80},
                      FormatCase{"Rgb", PNG_FORMAT_RGB, 3, false, 0x80, 0xff},
                      FormatCase{"Rgba", PNG_FORMAT_RGBA, 4, false, 0x80, 0x80},
                      // 0x8080 of 0xffff in linear light is about 0xba in sRGB.
                      FormatCase{"SixteenBitLinearGrey", PNG_FORMAT_LINEAR_Y, 1, true, 0xba, 0xff}),
    [](const auto& test) { return test.param.name; });

TEST(PngEncode, ReadsBackExactly) {
    std::vector<uint8_t> rgba(7 * 4 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37);
    std::string error;
    const auto png = png::Encode(rgba.data(), 7, 4, error);
    ASSERT_TRUE(png) << error;
    const auto image = DecodeImage(*png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 7);
    EXPECT_EQ(image->height, 4);
    EXPECT_TRUE(image->rgba == rgba);
}

}  // namespace
