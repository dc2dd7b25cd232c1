// A thumbnail's display copy: the part of the picture its cell shows (the
// renderer's cover crop), at the cell's size on the screen, never enlarged and
// never over the display cap; from a JPEG, decoded no larger than that needs.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "catalogue/PicturePipeline.h"
#include "platform/image/Image.h"
#include "platform/render/Shapes.h"
#include "platform/storage/TempFolder.h"
#include "support/TestPictures.h"

using namespace eng;

namespace {

struct CopyCase {
    int width, height;   // the picture
    DisplayBox box;      // the cell on the screen, in pixels
    int copyWidth, copyHeight;
};

std::ostream& operator<<(std::ostream& out, const CopyCase& c) {
    return out << c.width << "x" << c.height << " in " << c.box.width << "x" << c.box.height;
}

const uint8_t* At(const Image& image, int x, int y) {
    return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
}

// GradientPicture's red (across) and green (down) at the middle of the source pixels
// the copy's first and last pixel each way cover: where the copy's edges lie in the picture.
void ExpectEdgesOnTheCrop(const Image& copy, const CopyCase& c, double tolerance) {
    Vec2 uvMin, uvMax;
    CoverCrop(static_cast<float>(c.width) / static_cast<float>(c.height), c.box.width / c.box.height, uvMin, uvMax);
    const auto edge = [](float from, float to, int size, int copySize, bool last) {
        const double step = (to - from) * size / copySize;  // source pixels per copy pixel
        const double middle = last ? to * size - step / 2 : from * size + step / 2;
        return 255.0 * (middle - 0.5) / size;
    };
    const int midX = copy.width / 2, midY = copy.height / 2;
    EXPECT_NEAR(At(copy, 0, midY)[0], edge(uvMin.x, uvMax.x, c.width, copy.width, false), tolerance) << "left edge";
    EXPECT_NEAR(At(copy, copy.width - 1, midY)[0], edge(uvMin.x, uvMax.x, c.width, copy.width, true), tolerance)
        << "right edge";
    EXPECT_NEAR(At(copy, midX, 0)[1], edge(uvMin.y, uvMax.y, c.height, copy.height, false), tolerance) << "top edge";
    EXPECT_NEAR(At(copy, midX, copy.height - 1)[1], edge(uvMin.y, uvMax.y, c.height, copy.height, true), tolerance)
        << "bottom edge";
}

class DisplayCopyOfACell : public ::testing::TestWithParam<CopyCase> {};

TEST_P(DisplayCopyOfACell, IsWhatTheCellShowsAtItsSize) {
    const CopyCase c = GetParam();
    const Image copy = DisplayCopy(GradientPicture(c.width, c.height, 90), c.box);
    EXPECT_EQ(copy.width, c.copyWidth);
    EXPECT_EQ(copy.height, c.copyHeight);
    ASSERT_EQ(copy.rgba.size(), static_cast<size_t>(copy.width) * copy.height * 4);
    // One source pixel either way, and the rounding of the averages.
    ExpectEdgesOnTheCrop(copy, c, 255.0 / std::min(c.width, c.height) + 1.5);
}

TEST_P(DisplayCopyOfACell, ComesOutOfTheCacheFileAlike) {
    const CopyCase c = GetParam();
    const auto jpeg = EncodeJpeg(GradientPicture(c.width, c.height, 90), 95);
    ASSERT_TRUE(jpeg);
    TempFolder folder;
    const PictureResult result = ProcessDownload(*jpeg, folder.File("picture.jpg"), c.box);
    ASSERT_TRUE(result.display);
    EXPECT_EQ(result.display->width, c.copyWidth);
    EXPECT_EQ(result.display->height, c.copyHeight);
    const auto again = LoadCachedDisplay(folder.File("picture.jpg"), c.box);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width, c.copyWidth);
    EXPECT_EQ(again->height, c.copyHeight);
    // Twice through JPEG at quality 75, and decoded at the decoder's own scale.
    ExpectEdgesOnTheCrop(*again, c, 255.0 / std::min(c.width, c.height) + 6);
}

// The menu's cell is 212 x 159 at a window 720 high; 800x480 and 1366x768 scale it.
INSTANTIATE_TEST_SUITE_P(
    Cells, DisplayCopyOfACell,
    ::testing::Values(CopyCase{1280, 960, {212, 159}, 212, 159},      // as wide as the cell: only shrunk
                      CopyCase{640, 240, {212, 159}, 212, 159},       // wider: its sides are cut off
                      CopyCase{300, 900, {212, 159}, 212, 159},       // taller: top and bottom cut off
                      CopyCase{1920, 1080, {141.33f, 106}, 142, 106},  // 800x480
                      CopyCase{1920, 1080, {226.13f, 169.6f}, 227, 170},  // 1366x768
                      CopyCase{200, 100, {212, 159}, 134, 100},       // smaller: cut, never enlarged
                      CopyCase{2000, 1500, {636, 477}, 480, 360}));   // over the cap: the cap

}  // namespace
