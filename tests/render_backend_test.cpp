#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/Texture.h"

namespace {

using eng::Color;
using eng::HAlign;
using eng::Rect;
using eng::SdlRenderBackend;
using eng::TextDraw;
using eng::Texture;
using eng::VAlign;
using eng::Vertex2D;

struct Rgba {
    uint8_t r, g, b, a;
};

// Reads back one frame; rows are top to bottom, as ReadPixels returns them.
class Frame {
  public:
    Frame(std::vector<uint8_t> rgba, int w, int h) : pixels(std::move(rgba)), width(w), height(h) {}

    Rgba At(int col, int row) const {
        const size_t i = (static_cast<size_t>(row) * width + col) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    int Count(const std::function<bool(Rgba)>& match) const {
        int n = 0;
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) n += match(At(col, row)) ? 1 : 0;
        }
        return n;
    }
    struct Box {
        int minCol = 1 << 30, maxCol = -1, minRow = 1 << 30, maxRow = -1;
        bool Empty() const { return maxCol < 0; }
    };
    Box Bounds(const std::function<bool(Rgba)>& match) const {
        Box box;
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                if (!match(At(col, row))) continue;
                box.minCol = std::min(box.minCol, col);
                box.maxCol = std::max(box.maxCol, col);
                box.minRow = std::min(box.minRow, row);
                box.maxRow = std::max(box.maxRow, row);
            }
        }
        return box;
    }

  private:
    std::vector<uint8_t> pixels;
    int width;
    int height;
};

bool IsRed(Rgba p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool IsGreen(Rgba p) { return p.g > 200 && p.r < 60 && p.b < 60; }
bool IsBlue(Rgba p) { return p.b > 200 && p.r < 60 && p.g < 60; }
bool IsWhite(Rgba p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool IsBlack(Rgba p) { return p.r < 10 && p.g < 10 && p.b < 10; }
bool IsLit(Rgba p) { return !IsBlack(p); }

const Color kBlack = Color::FromBytes(0, 0, 0);

// Engine-space quad (y up); v = 0 is the picture's top row, so it goes on the quad's top edge.
std::vector<Vertex2D> Quad(const Rect& r, uint8_t red = 255, uint8_t green = 255, uint8_t blue = 255,
                           uint8_t alpha = 255) {
    return {
        {r.x, r.y, 0, 1, red, green, blue, alpha},
        {r.x + r.w, r.y, 1, 1, red, green, blue, alpha},
        {r.x + r.w, r.y + r.h, 1, 0, red, green, blue, alpha},
        {r.x, r.y + r.h, 0, 0, red, green, blue, alpha},
    };
}
const std::vector<int> kQuadIndices{0, 1, 2, 0, 2, 3};

std::vector<uint8_t> Solid(int w, int h, Rgba c) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    return px;
}

// 8x8 picture in four 4x4 quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
std::shared_ptr<Texture> QuadrantTexture() {
    std::vector<uint8_t> px;
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            const bool top = row < 4;
            const bool left = col < 4;
            const Rgba c = top ? (left ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
                               : (left ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255});
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return std::make_shared<Texture>(8, 8, std::move(px));
}

class RenderBackendTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        eng::TextRenderer::AddFontFolder(
            (std::filesystem::path(JIGSAW_TEST_SOURCE_RESOURCES) / "Fonts").string());
    }

    void Make(int w, int h) {
        backend = SdlRenderBackend::Offscreen(w, h);
        ASSERT_NE(backend, nullptr);
    }
    Frame Draw(const std::function<void()>& draws, Color clear = kBlack) {
        backend->Begin(clear);
        draws();
        backend->End();
        return Frame(backend->ReadPixels(), backend->Width(), backend->Height());
    }
    void DrawQuad(const Texture* texture, const Rect& r) {
        backend->DrawTriangles(texture, Quad(r), kQuadIndices);
    }

    std::unique_ptr<SdlRenderBackend> backend;
};

TEST_F(RenderBackendTest, OffscreenHasTheRequestedSizeAndRefusesBadSizes) {
    Make(40, 30);
    EXPECT_EQ(backend->Width(), 40);
    EXPECT_EQ(backend->Height(), 30);
    EXPECT_EQ(backend->ReadPixels().size(), 40u * 30u * 4u);
    eng::LogCapture log;
    EXPECT_EQ(SdlRenderBackend::Offscreen(0, 10), nullptr);
    EXPECT_EQ(SdlRenderBackend::Offscreen(10, -1), nullptr);
    EXPECT_TRUE(log.ContainsSubstring("bad offscreen size"));
}

TEST_F(RenderBackendTest, BeginClearsWithTheColour) {
    Make(8, 8);
    const Frame frame = Draw([] {}, Color::FromBytes(10, 20, 30));
    const Rgba p = frame.At(3, 5);
    EXPECT_EQ(p.r, 10);
    EXPECT_EQ(p.g, 20);
    EXPECT_EQ(p.b, 30);
}

TEST_F(RenderBackendTest, TexturedQuadShowsThePictureUprightAtTheBottom) {
    Make(64, 64);
    const auto texture = QuadrantTexture();
    // Bottom-left quarter of the screen in engine space: the last 32 rows of the read-back.
    const Frame frame = Draw([&] { DrawQuad(texture.get(), {0, 0, 32, 32}); });
    EXPECT_TRUE(IsRed(frame.At(8, 40)));
    EXPECT_TRUE(IsGreen(frame.At(24, 40)));
    EXPECT_TRUE(IsBlue(frame.At(8, 56)));
    EXPECT_TRUE(IsWhite(frame.At(24, 56)));
    EXPECT_TRUE(IsBlack(frame.At(8, 16)));   // above the quad
    EXPECT_TRUE(IsBlack(frame.At(48, 48)));  // right of it
}

TEST_F(RenderBackendTest, VertexColoursTintAndUntexturedTrianglesUseThem) {
    Make(32, 32);
    const auto white = Texture::White();
    const Frame frame = Draw([&] {
        backend->DrawTriangles(white.get(), Quad({0, 0, 16, 32}, 0, 255, 0), kQuadIndices);
        backend->DrawTriangles(nullptr, Quad({16, 0, 16, 32}, 0, 0, 255), kQuadIndices);
    });
    EXPECT_TRUE(IsGreen(frame.At(8, 16)));
    EXPECT_TRUE(IsBlue(frame.At(24, 16)));
}

TEST_F(RenderBackendTest, TranslucentVerticesBlendOverWhatIsBelow) {
    Make(16, 16);
    const Frame frame = Draw([&] {
        backend->DrawTriangles(nullptr, Quad({0, 0, 16, 16}, 255, 255, 255, 128), kQuadIndices);
    });
    const Rgba p = frame.At(8, 8);
    EXPECT_NEAR(p.r, 128, 3);
    EXPECT_NEAR(p.g, 128, 3);
}

TEST_F(RenderBackendTest, TriangleListWithoutIndicesIsDrawn) {
    Make(16, 16);
    auto quad = Quad({0, 0, 16, 16}, 255, 0, 0);
    const std::vector<Vertex2D> list{quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
    const Frame frame = Draw([&] { backend->DrawTriangles(nullptr, list, {}); });
    EXPECT_TRUE(IsRed(frame.At(2, 8)));
    EXPECT_TRUE(IsRed(frame.At(13, 8)));
}

TEST_F(RenderBackendTest, ChangedPixelsAreUploadedAgainEvenWithinAFrame) {
    Make(32, 16);
    Texture texture(1, 1, Solid(1, 1, {255, 0, 0, 255}));
    const Frame frame = Draw([&] {
        DrawQuad(&texture, {0, 0, 16, 16});
        texture.SetPixels(2, 2, Solid(2, 2, {0, 255, 0, 255}));
        DrawQuad(&texture, {16, 0, 16, 16});
    });
    EXPECT_TRUE(IsRed(frame.At(8, 8)));
    EXPECT_TRUE(IsGreen(frame.At(24, 8)));
    EXPECT_EQ(backend->DrawCallsLastFrame(), 2);
}

TEST_F(RenderBackendTest, BadGeometryAndBrokenTexturesAreSkippedWithALogLine) {
    Make(16, 16);
    eng::LogCapture log;
    Texture broken(4, 4, std::vector<uint8_t>(10, 255));  // fewer bytes than 4x4 RGBA
    const std::vector<int> outOfRange{0, 1, 7};
    const std::vector<int> negative{0, -1, 2};
    const Frame frame = Draw([&] {
        DrawQuad(&broken, {0, 0, 16, 16});
        backend->DrawTriangles(nullptr, Quad({0, 0, 16, 16}), outOfRange);
        backend->DrawTriangles(nullptr, Quad({0, 0, 16, 16}), negative);
    });
    EXPECT_EQ(frame.Count(IsLit), 0);
    EXPECT_EQ(backend->DrawCallsLastFrame(), 0);
    EXPECT_TRUE(log.ContainsSubstring("no usable pixels"));
    EXPECT_TRUE(log.ContainsSubstring("indices out of range"));
}

enum class Op { TextureA, TextureB, Untextured, Clip, Text };

struct BatchCase {
    const char* name;
    std::vector<Op> ops;
    int drawCalls;
};
void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.name; }

class RenderBatchingTest : public RenderBackendTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(RenderBatchingTest, SameTextureRunsMergeIntoOneCall) {
    Make(64, 64);
    const auto a = QuadrantTexture();
    const auto b = QuadrantTexture();
    Draw([&] {
        float x = 0;
        for (Op op : GetParam().ops) {
            const Rect r{x, 0, 4, 4};
            x += 4;
            switch (op) {
                case Op::TextureA:
                    DrawQuad(a.get(), r);
                    break;
                case Op::TextureB:
                    DrawQuad(b.get(), r);
                    break;
                case Op::Untextured:
                    DrawQuad(nullptr, r);
                    break;
                case Op::Clip:
                    backend->SetClip({});
                    break;
                case Op::Text:
                    backend->DrawText(TextDraw{"x", "Roboto-Regular", 12, Color{}, {0, 0, 64, 64}});
                    break;
            }
        }
    });
    EXPECT_EQ(backend->DrawCallsLastFrame(), GetParam().drawCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderBatchingTest,
    ::testing::Values(BatchCase{"Nothing", {}, 0},
                      BatchCase{"SameTextureTwice", {Op::TextureA, Op::TextureA}, 1},
                      BatchCase{
                          "SameTextureMany", {Op::TextureA, Op::TextureA, Op::TextureA, Op::TextureA}, 1},
                      BatchCase{"TwoTextures", {Op::TextureA, Op::TextureB}, 2},
                      BatchCase{"Alternating", {Op::TextureA, Op::TextureB, Op::TextureA, Op::TextureB}, 4},
                      BatchCase{"TwoRuns", {Op::TextureA, Op::TextureA, Op::TextureB, Op::TextureB}, 2},
                      BatchCase{"UntexturedTwice", {Op::Untextured, Op::Untextured}, 1},
                      BatchCase{"UntexturedBetween", {Op::TextureA, Op::Untextured, Op::TextureA}, 3},
                      BatchCase{"ClipSplits", {Op::TextureA, Op::Clip, Op::TextureA}, 2},
                      BatchCase{"TextSplits", {Op::TextureA, Op::Text, Op::TextureA}, 2}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(RenderBackendTest, DrawCallsAreCountedPerFrame) {
    Make(16, 16);
    const auto a = QuadrantTexture();
    const auto b = QuadrantTexture();
    Draw([&] {
        DrawQuad(a.get(), {0, 0, 4, 4});
        DrawQuad(b.get(), {0, 0, 4, 4});
    });
    EXPECT_EQ(backend->DrawCallsLastFrame(), 2);
    Draw([&] { DrawQuad(a.get(), {0, 0, 4, 4}); });
    EXPECT_EQ(backend->DrawCallsLastFrame(), 1);
}

struct Probe {
    int col, row;
    bool lit;
};

struct ClipCase {
    const char* name;
    std::vector<Rect> clips;  // set one after the other before drawing
    std::vector<Probe> probes;
};
void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.name; }

class RenderClipTest : public RenderBackendTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(RenderClipTest, ClipRectLimitsDrawing) {
    Make(64, 64);
    const Frame frame = Draw([&] {
        for (const auto& clip : GetParam().clips) backend->SetClip(clip);
        DrawQuad(nullptr, {0, 0, 64, 64});
    });
    for (const auto& probe : GetParam().probes) {
        EXPECT_EQ(IsLit(frame.At(probe.col, probe.row)), probe.lit) << probe.col << "," << probe.row;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderClipTest,
    ::testing::Values(
        ClipCase{
            "LeftHalf", {{0, 0, 32, 64}}, {{8, 32, true}, {31, 32, true}, {32, 32, false}, {56, 32, false}}},
        // Engine y is up: the bottom half is the read-back's last rows.
        ClipCase{
            "BottomHalf", {{0, 0, 64, 32}}, {{8, 56, true}, {8, 32, true}, {8, 31, false}, {8, 8, false}}},
        ClipCase{
            "InnerBox", {{16, 8, 8, 4}}, {{20, 53, true}, {20, 50, false}, {20, 57, false}, {10, 53, false}}},
        ClipCase{"ZeroSizeClears", {{0, 0, 8, 8}, {}}, {{60, 4, true}, {4, 60, true}}},
        ClipCase{"ZeroWidthClears", {{0, 0, 8, 8}, {10, 10, 0, 20}}, {{60, 4, true}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(RenderBackendTest, NewFrameDropsTheClip) {
    Make(16, 16);
    Draw([&] { backend->SetClip({0, 0, 4, 4}); });
    const Frame frame = Draw([&] { DrawQuad(nullptr, {0, 0, 16, 16}); });
    EXPECT_TRUE(IsLit(frame.At(12, 2)));
}

TEST_F(RenderBackendTest, UnusedTexturesAreEvictedAndComeBackWhenUsedAgain) {
    Make(16, 16);
    const auto texture = QuadrantTexture();
    const TextDraw label{"A", "Roboto-Regular", 12, Color{}, {0, 0, 16, 16}};
    Draw([&] {
        DrawQuad(texture.get(), {0, 0, 16, 16});
        backend->DrawText(label);
    });
    EXPECT_EQ(backend->CachedTextureCount(), 2u);
    for (uint64_t i = 0; i < SdlRenderBackend::kEvictAfterFrames; ++i) Draw([] {});
    EXPECT_EQ(backend->CachedTextureCount(), 2u);
    Draw([] {});
    EXPECT_EQ(backend->CachedTextureCount(), 0u);
    const Frame frame = Draw([&] { DrawQuad(texture.get(), {0, 0, 16, 16}); });
    EXPECT_TRUE(IsRed(frame.At(2, 2)));
}

TEST_F(RenderBackendTest, TexturesInUseStayCached) {
    Make(16, 16);
    const auto texture = QuadrantTexture();
    for (uint64_t i = 0; i < SdlRenderBackend::kEvictAfterFrames * 2; ++i) {
        Draw([&] { DrawQuad(texture.get(), {0, 0, 16, 16}); });
    }
    EXPECT_EQ(backend->CachedTextureCount(), 1u);
}

TEST_F(RenderBackendTest, TextShowsEachColourOfItsTags) {
    Make(480, 100);
    const TextDraw text{"<color=#ff0000>RED</color> <color=#00ff00ff>GREEN</color> WHITE",
                        "Roboto-Bold",
                        40,
                        Color{},
                        {0, 0, 480, 100}};
    const Frame frame = Draw([&] { backend->DrawText(text); });
    EXPECT_GT(frame.Count(IsRed), 100);
    EXPECT_GT(frame.Count(IsGreen), 100);
    EXPECT_GT(frame.Count(IsWhite), 100);
    // Runs are laid out left to right.
    EXPECT_LT(frame.Bounds(IsRed).maxCol, frame.Bounds(IsGreen).minCol);
    EXPECT_LT(frame.Bounds(IsGreen).maxCol, frame.Bounds(IsWhite).minCol);
}

TEST_F(RenderBackendTest, TextAlphaComesFromTheColour) {
    Make(200, 60);
    const TextDraw text{"<color=#ff000080>HALF</color>", "Roboto-Bold", 40, Color{}, {0, 0, 200, 60}};
    const Frame frame = Draw([&] { backend->DrawText(text); });
    int brightest = 0;
    frame.Count([&](Rgba p) {
        brightest = std::max<int>(brightest, p.r);
        return false;
    });
    EXPECT_NEAR(brightest, 128, 6);
}

struct AlignCase {
    const char* name;
    HAlign h;
    VAlign v;
    // Where the ink must be, in read-back pixels (rows from the top).
    int minCol, maxCol, minRow, maxRow;
};
void PrintTo(const AlignCase& c, std::ostream* out) { *out << c.name; }

class TextAlignTest : public RenderBackendTest, public ::testing::WithParamInterface<AlignCase> {};

// Rect {20, 10, 360, 100} in engine space covers columns 20..380, rows 10..110 of a 400x120 read-back.
TEST_P(TextAlignTest, TextSitsInsideItsRectAsAligned) {
    Make(400, 120);
    const auto& c = GetParam();
    TextDraw text{"Hello", "Roboto-Regular", 32, Color{}, {20, 10, 360, 100}, c.h, c.v};
    const auto box = Draw([&] { backend->DrawText(text); }).Bounds(IsLit);
    ASSERT_FALSE(box.Empty());
    EXPECT_GE(box.minCol, c.minCol);
    EXPECT_LE(box.maxCol, c.maxCol);
    EXPECT_GE(box.minRow, c.minRow);
    EXPECT_LE(box.maxRow, c.maxRow);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextAlignTest,
    ::testing::Values(AlignCase{"LeftTop", HAlign::Left, VAlign::Top, 20, 140, 10, 45},
                      AlignCase{"RightBottom", HAlign::Right, VAlign::Bottom, 260, 380, 70, 110},
                      AlignCase{"CenterMiddle", HAlign::Center, VAlign::Middle, 140, 260, 35, 85}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(RenderBackendTest, WrappedTextStaysWithinItsWidth) {
    Make(600, 200);
    TextDraw text{"one two three four five six seven",
                  "Roboto-Regular",
                  24,
                  Color{},
                  {0, 0, 150, 200},
                  HAlign::Left,
                  VAlign::Top};
    const auto single = Draw([&] { backend->DrawText(text); }).Bounds(IsLit);
    text.wrap = true;
    const auto wrapped = Draw([&] { backend->DrawText(text); }).Bounds(IsLit);
    EXPECT_GT(single.maxCol, 150);
    EXPECT_LT(single.maxRow - single.minRow, 30);
    EXPECT_LE(wrapped.maxCol, 150);
    EXPECT_GT(wrapped.maxRow - wrapped.minRow, 60);  // at least three lines
}

TEST_F(RenderBackendTest, WordLongerThanTheWrapWidthIsCut) {
    Make(300, 200);
    TextDraw text{"abcdefghijklmnopqrstuvwxyz",
                  "Roboto-Regular",
                  24,
                  Color{},
                  {0, 0, 100, 200},
                  HAlign::Left,
                  VAlign::Top,
                  true};
    const auto box = Draw([&] { backend->DrawText(text); }).Bounds(IsLit);
    EXPECT_LE(box.maxCol, 100);
    EXPECT_GT(box.maxRow - box.minRow, 40);
}

TEST_F(RenderBackendTest, NewlinesStackLinesAndAlignEachLine) {
    Make(300, 120);
    const TextDraw text{"WWWWWW\n<color=#ff0000>I</color>",
                        "Roboto-Regular",
                        30,
                        Color{},
                        {0, 0, 300, 120},
                        HAlign::Right,
                        VAlign::Middle};
    const Frame frame = Draw([&] { backend->DrawText(text); });
    const auto top = frame.Bounds(IsWhite);
    const auto bottom = frame.Bounds(IsRed);
    ASSERT_FALSE(bottom.Empty());
    EXPECT_GT(bottom.minRow, top.maxRow);
    EXPECT_GE(bottom.maxCol, 290);  // the short line is right-aligned too
    EXPECT_GE(top.maxCol, 290);
}

TEST_F(RenderBackendTest, IconFontDrawsAPrivateUseGlyph) {
    Make(64, 64);
    const TextDraw pause{"\xee\x80\xb4", "MaterialIcons-Regular", 48, Color{}, {0, 0, 64, 64}};  // U+E034
    const Frame frame = Draw([&] { backend->DrawText(pause); });
    EXPECT_GT(frame.Count(IsWhite), 200);
}

TEST_F(RenderBackendTest, MissingFontDrawsNothingAndSaysSoOnce) {
    Make(64, 32);
    eng::LogCapture log;
    const TextDraw text{"x", "NoSuchFont", 20, Color{}, {0, 0, 64, 32}};
    const TextDraw sneaky{"x", "../Fonts/Roboto-Regular", 20, Color{}, {0, 0, 64, 32}};
    Frame frame = Draw([&] {
        backend->DrawText(text);
        backend->DrawText(sneaky);
    });
    frame = Draw([&] { backend->DrawText(text); });
    EXPECT_EQ(frame.Count(IsLit), 0);
    EXPECT_EQ(log.Count("Text: font not found: NoSuchFont"), 1u);
}

TEST_F(RenderBackendTest, EmptyAndTagOnlyTextDrawNothing) {
    Make(32, 32);
    const Frame frame = Draw([&] {
        backend->DrawText(TextDraw{"", "Roboto-Regular", 20, Color{}, {0, 0, 32, 32}});
        backend->DrawText(TextDraw{"<color=#ff0000></color>", "Roboto-Regular", 20, Color{}, {0, 0, 32, 32}});
        backend->DrawText(TextDraw{"\n\n", "Roboto-Regular", 20, Color{}, {0, 0, 32, 32}});
    });
    EXPECT_EQ(frame.Count(IsLit), 0);
}

TEST_F(RenderBackendTest, SavePngWritesAPictureOfTheFrame) {
    Make(24, 12);
    Draw([&] { DrawQuad(nullptr, {0, 0, 24, 12}); });
    const auto dir =
        std::filesystem::temp_directory_path() / ("render_backend_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "shot.png").string();
    ASSERT_TRUE(backend->SavePng(path));
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes[1], 'P');
    EXPECT_EQ(bytes[2], 'N');
    EXPECT_EQ(bytes[3], 'G');
    // IHDR width and height, big-endian.
    EXPECT_EQ((bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19], 24);
    EXPECT_EQ((bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23], 12);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_FALSE(backend->SavePng((dir / "missing" / "shot.png").string()));
    std::filesystem::remove_all(dir);
}

}  // namespace
