/*
 * Checks the image functions by running generated pictures through encode, decode, re-encode and
 * resize, then comparing pixels, sizes and log lines. Gradient and Noise make the pictures,
 * SaveWithSdl and TurboJpeg turn them into files without using the encoder under test, and Average
 * and MeanAbsoluteDifference measure what came back. Lossless paths are held to exact equality,
 * JPEG and resizing to a tolerance. Parameterised suites take their cases from small structs that
 * pair an input with the expected result. Tests share constant case tables but no changing state,
 * so they can run in any order.
 */
#include "platform/image/Image.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace eng {
namespace {

// Smooth colours (what a JPEG keeps well) with a distinct value per channel so
// a swapped channel order shows.
Image Gradient(int width, int height) {
    // The size is widened to size_t before multiplying, so the byte count isn't computed in int.
    Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
            // Red runs from 20 in the first column to 220 in the last. The max keeps a picture one
            // pixel wide from dividing by zero: x is then 0 and red stays 20.
            p[0] = static_cast<uint8_t>(20 + 200 * x / std::max(1, width - 1));
            // Green falls from 230 in the top row to 80 in the bottom one, so a flipped or
            // transposed picture shows as well.
            p[1] = static_cast<uint8_t>(230 - 150 * y / std::max(1, height - 1));
            p[2] = 60;
            p[3] = 255;
        }
    }
    return image;
}

// Deterministic noise with every channel, alpha included, varying.
Image Noise(int width, int height, uint32_t seed) {
    Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (auto& byte : image.rgba) {
        // Unsigned arithmetic wraps, so a seed gives the same bytes on each platform. The top byte
        // is taken because the low bits of such a generator repeat after short cycles.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    return image;
}

// Mean of each channel in RGBA order: the byte index modulo 4 picks the channel. The picture must
// have pixels, or the division by its area gives NaN.
std::array<double, 4> Average(const Image& image) {
    std::array<double, 4> sum{};
    for (size_t i = 0; i < image.rgba.size(); ++i) sum[i % 4] += image.rgba[i];
    for (auto& s : sum) s /= static_cast<double>(image.width) * image.height;
    return sum;
}

// Averages over all bytes, alpha included. The loop runs to the size of a, so b must hold at least
// as many bytes, and a must not be empty; tests compare the sizes first where a decode could have
// changed them.
double MeanAbsoluteDifference(const Image& a, const Image& b) {
    double total = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) total += std::abs(int{a.rgba[i]} - int{b.rgba[i]});
    return total / static_cast<double>(a.rgba.size());
}

// What the tests feed the decoder: SDL_image's own writers, into a fixed buffer
// that is big enough for these small pictures.
enum class Codec { Png, Jpeg };

// Gives the bytes of the file written for a surface, which stays the caller's to free.
std::vector<uint8_t> SaveWithSdl(SDL_Surface* surface, Codec codec) {
    std::vector<uint8_t> buffer(4 << 20);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The 0 after rw tells SDL_image to leave the stream open, because its position is still
    // needed. The 90 is the JPEG quality.
    const int result =
        codec == Codec::Png ? IMG_SavePNG_RW(surface, rw, 0) : IMG_SaveJPG_RW(surface, rw, 0, 90);
    // The position after writing is the length of the file. It has to be read before the stream is
    // closed, and the buffer is then cut to it, as trailing zeros would spoil the tests that
    // shorten files from the end.
    const Sint64 size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    EXPECT_EQ(result, 0) << IMG_GetError();
    buffer.resize(static_cast<size_t>(size));
    return buffer;
}

// Saves a picture after converting it to the given pixel format, which decides what the file
// holds: RGB24, for one, has no alpha to write.
std::vector<uint8_t> SaveWithSdl(const Image& image, Codec codec,
                                 SDL_PixelFormatEnum format = SDL_PIXELFORMAT_RGBA32) {
    // This surface borrows the picture's pixels instead of copying them, so the image must outlive
    // it. The const_cast serves SDL's signature; the surface is just a source for the conversion.
    SDL_Surface* rgba =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    // The conversion makes a second surface with its own pixels, so both have to be freed.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(rgba, format, 0);
    auto bytes = SaveWithSdl(converted, codec);
    SDL_FreeSurface(converted);
    SDL_FreeSurface(rgba);
    return bytes;
}

class JpegRoundTrip : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(JpegRoundTrip, KeepsSizeAndCloseColours) {
    const auto [width, height] = GetParam();
    const Image original = Gradient(width, height);
    const auto jpeg = EncodeJpeg(original, 75);
    ASSERT_TRUE(jpeg);
    // Stops here if the file is too short for the two bytes read next, which are the marker that
    // starts a JPEG.
    ASSERT_GE(jpeg->size(), 4u);
    EXPECT_EQ((*jpeg)[0], 0xff);
    EXPECT_EQ((*jpeg)[1], 0xd8);

    const auto decoded = DecodeImage(*jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, width);
    EXPECT_EQ(decoded->height, height);
    // Must hold before the comparison, which indexes the decoded bytes by the original's size.
    ASSERT_EQ(decoded->rgba.size(), original.rgba.size());
    EXPECT_LT(MeanAbsoluteDifference(original, *decoded), 4.0);
    // JPEG stores no alpha, so the decoder has to fill in 255 for each pixel.
    for (size_t i = 3; i < decoded->rgba.size(); i += 4) ASSERT_EQ(decoded->rgba[i], 255);
}

// 33x17 is one pixel past a multiple of 16 each way, which leaves partly filled blocks at the
// right and bottom; 1x1 and 640x1 are the thinnest shapes.
INSTANTIATE_TEST_SUITE_P(Sizes, JpegRoundTrip,
                         ::testing::Values(std::pair{64, 48}, std::pair{33, 17}, std::pair{1, 1},
                                           std::pair{640, 1}, std::pair{300, 200}));

// Noise is hard to compress, so the quality makes a clear difference. Its varying alpha is lost in
// both files alike and adds the same error to both sides of the comparison.
TEST(EncodeJpeg, HigherQualityIsCloserAndBigger) {
    const Image original = Noise(64, 64, 7);
    const auto low = EncodeJpeg(original, 10);
    const auto high = EncodeJpeg(original, 95);
    ASSERT_TRUE(low && high);
    EXPECT_GT(high->size(), low->size());
    EXPECT_LT(MeanAbsoluteDifference(original, *DecodeImage(*high)),
              MeanAbsoluteDifference(original, *DecodeImage(*low)));
}

TEST(EncodeJpeg, RefusesInvalidPicturesAndQualities) {
    const Image good = Gradient(8, 8);
    Image shortData = good;
    // An 8x8 picture needs 256 bytes; this one has 255 while its width and height still claim 8x8.
    shortData.rgba.pop_back();
    LogCapture log;
    EXPECT_EQ(EncodeJpeg(Image{}, 75), std::nullopt);
    EXPECT_EQ(EncodeJpeg(shortData, 75), std::nullopt);
    EXPECT_EQ(EncodeJpeg(good, 0), std::nullopt);
    EXPECT_EQ(EncodeJpeg(good, 101), std::nullopt);
    EXPECT_TRUE(log.ContainsSubstring("image: cannot encode JPEG"));
    // Qualities 1 and 100 are the ends of the accepted range, just inside the 0 and 101 refused
    // above.
    EXPECT_TRUE(EncodeJpeg(good, 1) && EncodeJpeg(good, 100));
}

// PNG is lossless: every channel, alpha included, must come back as it was,
// whatever layout the file was written from.
TEST(DecodeImage, PngComesBackExactly) {
    const Image original = Noise(37, 23, 99);
    const auto decoded = DecodeImage(SaveWithSdl(original, Codec::Png));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 37);
    EXPECT_EQ(decoded->height, 23);
    EXPECT_EQ(decoded->rgba, original.rgba);
}

TEST(DecodeImage, PngWithoutAlphaBecomesOpaque) {
    const Image original = Gradient(16, 9);
    // The gradient is opaque throughout, so exact equality also proves that the alpha missing from
    // the file came back as 255.
    const auto decoded = DecodeImage(SaveWithSdl(original, Codec::Png, SDL_PIXELFORMAT_RGB24));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rgba, original.rgba);
}

// The accepted side of the limit; PngTooWide in BadInputs is one pixel beyond it.
TEST(DecodeImage, AcceptsTheLargestAllowedSide) {
    const auto decoded = DecodeImage(SaveWithSdl(Gradient(kMaxImageSide, 2), Codec::Png));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, kMaxImageSide);
}

// One undecodable file and the reason expected in the log. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct BadBytes {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* logged;  // part of the error line
};

// Works on its own copy, so one file can be cut several ways. The min stops a larger keep from
// padding the file with zeros.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

std::vector<BadBytes> BadInputs() {
    const auto png = SaveWithSdl(Gradient(40, 30), Codec::Png);
    const auto jpeg = *EncodeJpeg(Noise(40, 30, 3), 75);
    const std::string text = "definitely not a picture";
    // Begins with the markers of a real JPEG, so the bytes look like one at first and turn to
    // nonsense after that.
    std::vector<uint8_t> jpegNoise = {0xff, 0xd8, 0xff, 0xe0};
    for (int i = 0; i < 500; ++i) jpegNoise.push_back(static_cast<uint8_t>(i * 37));
    std::vector<uint8_t> pngBadBody = Cut(png, 33);  // signature and header chunk, then junk
    // A chunk that announces 4 bytes of pixel data and holds 1, 2, 3, 4. That is no zlib stream:
    // the first two bytes, read as 258, would have to be a multiple of 31.
    pngBadBody.insert(pngBadBody.end(), {0, 0, 0, 4, 'I', 'D', 'A', 'T', 1, 2, 3, 4, 0, 0, 0, 0});
    // The last 12 bytes of a PNG are its empty end chunk: length, type and checksum of 4 bytes
    // each. With it the file is complete, and the broken data is what must fail.
    pngBadBody.insert(pngBadBody.end(), png.end() - 12, png.end());
    // The cuts go from a bare signature to a nearly whole file: PngWithoutEnd loses the last byte
    // of the end chunk's checksum, JpegWithoutEnd the two-byte end marker. Both must be refused
    // rather than decoded as far as they go.
    return {
        {"Empty", {}, "no bytes"},
        {"Text", {text.begin(), text.end()}, "neither PNG nor JPEG"},
        {"PngSignatureOnly", Cut(png, 8), "PNG is truncated"},
        {"PngHalf", Cut(png, png.size() / 2), "PNG is truncated"},
        {"PngWithoutEnd", Cut(png, png.size() - 1), "PNG is truncated"},
        {"PngBrokenPixelData", pngBadBody, "image: cannot decode"},
        {"JpegStartOnly", Cut(jpeg, 3), "JPEG is truncated"},
        {"JpegHalf", Cut(jpeg, jpeg.size() / 2), "JPEG is truncated"},
        {"JpegWithoutEnd", Cut(jpeg, jpeg.size() - 2), "JPEG is truncated"},
        {"JpegNoise", jpegNoise, "image: cannot decode"},
        {"PngTooWide", SaveWithSdl(Gradient(kMaxImageSide + 1, 1), Codec::Png), "too large"},
        {"JpegTooTall", SaveWithSdl(Gradient(1, kMaxImageSide + 1), Codec::Jpeg), "too large"},
    };
}

class UndecodableBytes : public ::testing::TestWithParam<BadBytes> {};

// Sends each bad input through four entry points, which must all report failure.
TEST_P(UndecodableBytes, GiveNothingAndLogWhy) {
    LogCapture log;
    EXPECT_EQ(DecodeImage(GetParam().bytes), std::nullopt);
    // Checked before the other calls, so the matching line can only come from DecodeImage.
    EXPECT_TRUE(log.ContainsSubstring(GetParam().logged)) << ::testing::PrintToString(log.Lines());

    EXPECT_EQ(ReencodeAsJpeg(GetParam().bytes, 75), std::nullopt);
    EXPECT_EQ(DecodeImageToFit(GetParam().bytes, 480, 360), std::nullopt);

    // A texture with known pixels shows that a failed decode leaves the old picture and its
    // version alone, so nothing takes it for changed.
    Texture texture(1, 1, {1, 2, 3, 4});
    const uint64_t version = texture.Version();
    EXPECT_FALSE(DecodeInto(texture, GetParam().bytes));
    EXPECT_EQ(texture.Version(), version);
    EXPECT_EQ(texture.Pixels(), (std::vector<uint8_t>{1, 2, 3, 4}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, UndecodableBytes, ::testing::ValuesIn(BadInputs()),
                         [](const auto& test) { return std::string(test.param.name); });

// A JPEG straight from TurboJPEG with the chroma sampling asked for.
std::vector<uint8_t> TurboJpeg(const Image& image, int subsampling) {
    tjhandle handle = tjInitCompress();
    // A null pointer and a size of 0 make TurboJPEG allocate the output itself. It must be
    // released with tjFree, after the bytes have been copied out.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int result = tjCompress2(handle, image.rgba.data(), image.width, image.width * 4, image.height, TJPF_RGBA,
                                   &out, &size, subsampling, 90, 0);
    EXPECT_EQ(result, 0) << tjGetErrorStr2(handle);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

// Reads the header alone. The value starts at -1, which matches no expectation in kReencodes, so
// an unreadable header fails the test.
int Subsampling(const std::vector<uint8_t>& jpeg) {
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = -1, colorspace = -1;
    tjDecompressHeader3(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling,
                        &colorspace);
    tjDestroy(handle);
    return subsampling;
}

// Copies green into red and blue and keeps alpha. With three equal channels the brightness a grey
// JPEG stores is that same value, so the original can be compared with the decoded picture.
Image Grey(Image image) {
    for (size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = image.rgba[i + 1];
    return image;
}

// One kind of source file. The source is a plain function pointer, so the lambdas in the table
// can't capture anything.
struct ReencodeCase {
    const char* name;
    std::vector<uint8_t> (*source)(const Image&);
    bool grey;
    int subsampling;  // of the re-encoded file
};

const ReencodeCase kReencodes[] = {
    {"Jpeg420", [](const Image& i) { return TurboJpeg(i, TJSAMP_420); }, false, TJSAMP_420},
    {"Jpeg444", [](const Image& i) { return TurboJpeg(i, TJSAMP_444); }, false, TJSAMP_420},
    {"Jpeg422", [](const Image& i) { return TurboJpeg(i, TJSAMP_422); }, false, TJSAMP_420},
    {"Jpeg440", [](const Image& i) { return TurboJpeg(i, TJSAMP_440); }, false, TJSAMP_420},
    {"JpegGrey", [](const Image& i) { return TurboJpeg(i, TJSAMP_GRAY); }, true, TJSAMP_GRAY},
    {"Png", [](const Image& i) { return SaveWithSdl(i, Codec::Png); }, false, TJSAMP_420},
};

class Reencode : public ::testing::TestWithParam<ReencodeCase> {};

// Whatever came in, the cache gets a JPEG of the same picture, 4:2:0 unless grey.
TEST_P(Reencode, GivesTheSamePictureAsAJpeg) {
    // Both sides are odd, so the halved colour planes of 4:2:0 must round up, to 49x31, to cover
    // the last column and row.
    const Image original = GetParam().grey ? Grey(Gradient(97, 61)) : Gradient(97, 61);
    const auto jpeg = ReencodeAsJpeg(GetParam().source(original), 75);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(Subsampling(*jpeg), GetParam().subsampling);
    const auto decoded = DecodeImage(*jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 97);
    EXPECT_EQ(decoded->height, 61);
    EXPECT_LT(MeanAbsoluteDifference(original, *decoded), 4.0);
}

INSTANTIATE_TEST_SUITE_P(Sources, Reencode, ::testing::ValuesIn(kReencodes),
                         [](const auto& test) { return std::string(test.param.name); });

// The JPEG decoder scales in eighths. A 300x900 picture fits 480x360 at 0.4, as 120x360; 3/8 would
// be too small, so 4/8 gives 150x450. A picture smaller than the box, such as 200x100, keeps its
// size.
struct FitCase {
    int width, height;
    int decodedWidth, decodedHeight;  // the smallest scale of the decoder that still covers the fitted copy
};

class DecodeToFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(DecodeToFit, DecodesNoLargerThanTheFittedCopyNeeds) {
    const auto c = GetParam();
    const Image original = Gradient(c.width, c.height);
    const auto jpeg = EncodeJpeg(original, 90);
    ASSERT_TRUE(jpeg);
    const auto decoded = DecodeImageToFit(*jpeg, 480, 360);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, c.decodedWidth);
    EXPECT_EQ(decoded->height, c.decodedHeight);
    // The mean of red shows that the smaller decode holds the whole picture: a crop from one side
    // would shift it, as red rises from left to right.
    EXPECT_NEAR(Average(*decoded)[0], Average(original)[0], 2.0);

    const auto png = DecodeImageToFit(SaveWithSdl(original, Codec::Png), 480, 360);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, c.width) << "a PNG decodes whole";
}

INSTANTIATE_TEST_SUITE_P(Sizes, DecodeToFit,
                         ::testing::Values(FitCase{1920, 1080, 480, 270}, FitCase{960, 720, 480, 360},
                                           FitCase{300, 900, 150, 450}, FitCase{200, 100, 200, 100},
                                           FitCase{2000, 300, 500, 75}));

// Covering needs the larger of the two ratios, where fitting needs the smaller. For a 1920x1080
// picture, a box 538 high needs 0.498 and gets 4/8, while 541 needs 0.501 and gets 5/8, 1200x675.
// A box larger than the picture, or one of 0x0, gets the full size.
struct CoverCase {
    int boxWidth, boxHeight;
    int decodedWidth, decodedHeight;  // the smallest scale of the decoder whose picture still covers the box
};

class DecodeToCover : public ::testing::TestWithParam<CoverCase> {};

TEST_P(DecodeToCover, DecodesNoLargerThanStillCoversTheBox) {
    const auto c = GetParam();
    const Image original = Gradient(1920, 1080);
    const auto jpeg = EncodeJpeg(original, 90);
    ASSERT_TRUE(jpeg);
    Texture texture;
    ASSERT_TRUE(DecodeInto(texture, *jpeg, c.boxWidth, c.boxHeight));
    EXPECT_EQ(texture.Width(), c.decodedWidth);
    EXPECT_EQ(texture.Height(), c.decodedHeight);
    // A box of 0x0 has no aspect, and a full-size decode may be smaller than the box, as with
    // 4000x3000.
    if (c.boxWidth > 0 && c.decodedWidth < 1920) {
        // Cropped to the box's aspect, each side is still at least the box's.
        const double aspect = static_cast<double>(c.boxWidth) / c.boxHeight;
        // For the 717x538 box the aspect is about 1.333, so the 960x540 decode crops to about
        // 719.7x540, enough both ways. The half pixel allows for rounding.
        EXPECT_GE(std::min<double>(texture.Width(), texture.Height() * aspect), c.boxWidth - 0.5);
        EXPECT_GE(std::min<double>(texture.Height(), texture.Width() / aspect), c.boxHeight - 0.5);
    }

    const auto png = DecodeImageToCover(SaveWithSdl(original, Codec::Png), c.boxWidth, c.boxHeight);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 1920) << "a PNG decodes whole";
}

// A 4:3 board 538 pixels high (108 pieces on a 720-pixel screen) crops a 16:9 picture to its
// middle 1440x1080: half of it still covers the board.
INSTANTIATE_TEST_SUITE_P(Boxes, DecodeToCover,
                         ::testing::Values(CoverCase{717, 538, 960, 540}, CoverCase{720, 541, 1200, 675},
                                           CoverCase{478, 359, 720, 405}, CoverCase{1000, 100, 1200, 675},
                                           CoverCase{100, 100, 240, 135}, CoverCase{1920, 1080, 1920, 1080},
                                           CoverCase{4000, 3000, 1920, 1080}, CoverCase{0, 0, 1920, 1080}));

TEST(DecodeInto, SetsThePixelsOfTheTexture) {
    const Image original = Noise(5, 3, 11);
    Texture texture;
    // Taken before decoding, since a change of version is what tells users of the texture about
    // new pixels.
    const uint64_t version = texture.Version();
    ASSERT_TRUE(DecodeInto(texture, SaveWithSdl(original, Codec::Png)));
    EXPECT_EQ(texture.Width(), 5);
    EXPECT_EQ(texture.Height(), 3);
    EXPECT_EQ(texture.Pixels(), original.rgba);
    EXPECT_NE(texture.Version(), version);
}

TEST(DecodeImage, WorksFromManyThreadsAtOnce) {
    const auto jpeg = *EncodeJpeg(Gradient(120, 80), 75);
    std::vector<std::thread> threads;
    // Each thread writes its own element, and the elements of an array of bool are separate
    // objects, unlike those of vector<bool>, so no lock is needed.
    std::array<bool, 8> ok{};
    for (size_t t = 0; t < ok.size(); ++t) {
        // The index is captured by value because the loop goes on changing t while the thread
        // runs.
        threads.emplace_back([&, t] {
            bool all = true;
            for (int i = 0; i < 5; ++i) all = all && DecodeImage(jpeg).has_value();
            ok[t] = all;
        });
    }
    // All threads must be joined before their results are read, which also keeps the captured
    // locals alive long enough.
    for (auto& thread : threads) thread.join();
    for (bool b : ok) EXPECT_TRUE(b);
}

// One change of size. Tolerances are widest where a side grows from few pixels, as edge pixels
// then weigh differently in the result than in the source.
struct ResizeCase {
    int fromW, fromH, toW, toH;
    double tolerance;  // on each channel's average
};

class ResizeKeepsAverage : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeKeepsAverage, AverageColourStays) {
    const auto c = GetParam();
    Image source = Noise(c.fromW, c.fromH, 5);
    for (size_t i = 3; i < source.rgba.size(); i += 4)
        source.rgba[i] = 255;  // colour averages only hold when opaque
    const Image resized = ResizeImage(source, c.toW, c.toH);
    ASSERT_EQ(resized.width, c.toW);
    ASSERT_EQ(resized.height, c.toH);
    ASSERT_EQ(resized.rgba.size(), static_cast<size_t>(c.toW) * c.toH * 4);
    const auto before = Average(source), after = Average(resized);
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(after[ch], before[ch], c.tolerance) << "channel " << ch;
}

// Besides plain shrinking and enlarging, 64x8 to 16x32 shrinks one side while the other grows, and
// 3x300 to 3x7 changes the height alone.
INSTANTIATE_TEST_SUITE_P(Sizes, ResizeKeepsAverage,
                         ::testing::Values(ResizeCase{97, 61, 13, 7, 1.0},
                                           ResizeCase{640, 480, 160, 120, 0.5}, ResizeCase{50, 50, 1, 1, 0.5},
                                           ResizeCase{64, 8, 16, 32, 2.0}, ResizeCase{6, 4, 48, 32, 3.0},
                                           ResizeCase{1, 1, 9, 5, 0.5}, ResizeCase{3, 300, 3, 7, 1.0}));

// Alpha varies here too, so a resampling pass that weighted colours by alpha would lose some of
// them to rounding; the same size has to return the bytes unchanged.
TEST(ResizeImage, SameSizeIsAnExactCopy) {
    const Image source = Noise(31, 17, 2);
    EXPECT_EQ(ResizeImage(source, 31, 17).rgba, source.rgba);
}

TEST(ResizeImage, ExactHalvingAveragesEachBlock) {
    Image source{2, 2, {10, 20, 30, 255, 30, 40, 50, 255, 50, 60, 70, 255, 70, 80, 90, 255}};
    // Red is (10 + 30 + 50 + 70) / 4 = 40; green and blue come to 50 and 60 in the same way.
    EXPECT_EQ(ResizeImage(source, 1, 1).rgba, (std::vector<uint8_t>{40, 50, 60, 255}));
}

TEST(ResizeImage, TransparentPixelsDoNotTintTheResult) {
    // Left half opaque red, right half fully transparent green.
    Image source{4, 2, {}};
    for (int i = 0; i < 8; ++i) {
        const bool left = i % 4 < 2;
        const std::array<uint8_t, 4> pixel =
            left ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{0, 255, 0, 0};
        source.rgba.insert(source.rgba.end(), pixel.begin(), pixel.end());
    }
    const Image one = ResizeImage(source, 1, 1);
    ASSERT_EQ(one.rgba.size(), 4u);
    // Colours count by their alpha: the red half has all the weight, so red stays 255 and green 0,
    // where a plain mean would give about 128 for both. Alpha itself is a plain mean, 127.5, hence
    // the tolerance of 1.
    EXPECT_EQ(one.rgba[0], 255);
    EXPECT_EQ(one.rgba[1], 0);
    EXPECT_NEAR(one.rgba[3], 128, 1);
}

TEST(ResizeImage, InvalidSourceOrSizeGivesAnEmptyImage) {
    const Image good = Gradient(4, 4);
    Image broken = good;
    // A 4x4 picture needs 64 bytes, so 5 contradict its width and height.
    broken.rgba.resize(5);
    // In turn: a zero width, a negative height, too little data, an empty source and a width past
    // the limit.
    for (const auto& [image, w, h] :
         {std::tuple{good, 0, 4}, std::tuple{good, 4, -1}, std::tuple{broken, 2, 2},
          std::tuple{Image{}, 2, 2}, std::tuple{good, kMaxImageSide + 1, 1}}) {
        const Image result = ResizeImage(image, w, h);
        EXPECT_EQ(result.width, 0);
        EXPECT_TRUE(result.rgba.empty());
    }
}

// The picture with its edge pixels repeated `margin` pixels out on every side.
Image EdgePadded(const Image& image, int margin) {
    Image padded{image.width + 2 * margin, image.height + 2 * margin, {}};
    padded.rgba.resize(static_cast<size_t>(padded.width) * static_cast<size_t>(padded.height) * 4);
    for (int y = 0; y < padded.height; ++y) {
        for (int x = 0; x < padded.width; ++x) {
            // Clamping maps each position in the margin to the nearest pixel of the picture: with
            // a margin of 64, columns 0 to 64 all read source column 0.
            const int sx = std::clamp(x - margin, 0, image.width - 1), sy = std::clamp(y - margin, 0, image.height - 1);
            std::copy_n(&image.rgba[(static_cast<size_t>(sy) * image.width + sx) * 4], 4,
                        &padded.rgba[(static_cast<size_t>(y) * padded.width + x) * 4]);
        }
    }
    return padded;
}

// The region is given by its corners in source pixels, which may be fractions and lie outside the
// picture. The first case shrinks 4 to 1, the second doubles, and the third takes about 3 source
// pixels for each output pixel.
struct EdgeRegionCase {
    const char* name;
    int width, height;
    RegionF region;
    int outW, outH;
};

// A board's picture is cut from the whole decode, its window reaching past the picture's edges:
// resampled (a band at a time) it is what the same region of a picture whose edges went on
// would give.
const EdgeRegionCase kEdgeRegions[] = {
    {"ShrunkAcrossTheWholeWidth", 2000, 600, {0, 40, 2000, 560}, 500, 130},
    {"EnlargedAcrossTheWholeHeight", 1000, 400, {100, 0, 900, 400}, 1600, 800},
    {"ShrunkPastEveryEdge", 1800, 900, {-2.5, -1.5, 1801, 902}, 600, 301},
};

class EdgeRegion : public ::testing::TestWithParam<EdgeRegionCase> {};

// Resamples the same region twice, once from the picture and once from a copy with real pixels
// beyond its edges, and compares the two.
TEST_P(EdgeRegion, ResamplesAsIfTheEdgePixelsWentOn) {
    const auto c = GetParam();
    Image picture = Noise(c.width, c.height, 7);
    for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;  // opaque, as a photo is
    std::vector<uint8_t> banded(static_cast<size_t>(c.outW) * c.outH * 4);
    ASSERT_TRUE(ResampleRegion(picture.rgba, c.width, c.height, c.region, c.outW, c.outH, banded.data()));
    // Must exceed the furthest overhang of a region, 2.5 pixels, plus the reach of the filter, so
    // that the second run doesn't meet the edge of the padded copy.
    constexpr int kMargin = 64;
    const Image padded = EdgePadded(picture, kMargin);
    // Shifted by the margin to lie over the same content: x from -2.5 to 1801 becomes 61.5 to
    // 1865, inside the padded width of 1928.
    const RegionF inside{c.region.x0 + kMargin, c.region.y0 + kMargin, c.region.x1 + kMargin, c.region.y1 + kMargin};
    std::vector<uint8_t> whole(banded.size());
    ASSERT_TRUE(ResampleRegion(padded.rgba, padded.width, padded.height, inside, c.outW, c.outH, whole.data()));
    int worst = 0;
    for (size_t i = 0; i < whole.size(); ++i) worst = std::max(worst, std::abs(int{banded[i]} - int{whole[i]}));
    // The worst single byte is tested, not the mean, since an error confined to the edges or to
    // one row would vanish in an average. A difference of 1 is left for rounding.
    EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(Cuts, EdgeRegion, ::testing::ValuesIn(kEdgeRegions),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace eng
