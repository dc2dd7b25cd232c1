/*
 * Draws small scenes into offscreen SDL backends and judges them by the pixels read back, the draw
 * call and texture cache counts, and the log. A test calls Make once and then Draw for each frame;
 * Draw wraps the given calls in Begin and End and returns a Frame, which colour predicates search.
 * The backend lives on between the frames of a test, and the eviction, clip and layer tests depend
 * on that. Engine y points up while read-back rows run down, so engine y = 0 is the bottom edge of
 * the last row. The tests of cutting along a grid check plain geometry and need no backend.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/render/Shapes.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/Texture.h"
#include "support/TestPictures.h"

namespace {

using eng::Color;
using eng::HAlign;
using eng::Rect;
using eng::SdlRenderBackend;
using eng::TextDraw;
using eng::Texture;
using eng::VAlign;
using eng::Vec2;
using eng::Vertex2D;

struct Rgba {
    uint8_t r, g, b, a;
};

// Reads back one frame; rows are top to bottom, as ReadPixels returns them.
class Frame {
  public:
    // Takes over the bytes; they must hold w * h * 4 values, since At trusts the size it was
    // given.
    Frame(std::vector<uint8_t> rgba, int w, int h) : pixels(std::move(rgba)), width(w), height(h) {}

    // Four bytes per pixel, row after row: column 3, row 5 of an 8 wide frame starts at (5 * 8 +
    // 3) * 4 = 172. The caller keeps col and row inside the frame.
    Rgba At(int col, int row) const {
        const size_t i = (static_cast<size_t>(row) * width + col) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    // Calls match once for each pixel, so a test can also use it just to visit them all.
    int Count(const std::function<bool(Rgba)>& match) const {
        int n = 0;
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) n += match(At(col, row)) ? 1 : 0;
        }
        return n;
    }
    struct Box {
        // Starts inside out, so the first matching pixel sets all four sides. The limits are
        // inclusive. With no match the minimums stay huge and the maximums at -1, which would
        // satisfy many range checks, so tests ask Empty first where that matters.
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

// The colour tests leave wide gaps between them: a blended or smoothed edge pixel counts as none
// of the pure colours, but still as lit.
bool IsRed(Rgba p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool IsGreen(Rgba p) { return p.g > 200 && p.r < 60 && p.b < 60; }
bool IsBlue(Rgba p) { return p.b > 200 && p.r < 60 && p.g < 60; }
bool IsWhite(Rgba p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool IsBlack(Rgba p) { return p.r < 10 && p.g < 10 && p.b < 10; }
// Only means "something was drawn" on a frame cleared to black.
bool IsLit(Rgba p) { return !IsBlack(p); }

const Color kBlack = Color::FromBytes(0, 0, 0);

// Engine-space quad (y up); v = 0 is the picture's top row, so it goes on the quad's top edge.
std::vector<Vertex2D> Quad(const Rect& r, uint8_t red = 255, uint8_t green = 255, uint8_t blue = 255,
                           uint8_t alpha = 255) {
    // Corners go bottom-left, bottom-right, top-right, top-left. kQuadIndices and the triangle
    // list test count on this order.
    return {
        {r.x, r.y, 0, 1, red, green, blue, alpha},
        {r.x + r.w, r.y, 1, 1, red, green, blue, alpha},
        {r.x + r.w, r.y + r.h, 1, 0, red, green, blue, alpha},
        {r.x, r.y + r.h, 0, 0, red, green, blue, alpha},
    };
}
// Two triangles that share the diagonal from corner 0 to corner 2.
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
    // Each call makes a new Texture object, so two results have equal pixels yet count as
    // different textures for batching and caching.
    return std::make_shared<Texture>(8, 8, std::move(px));
}

class RenderBackendTest : public ::testing::Test {
  protected:
    // ASSERT macros need a function that returns void, so the backend is handed over through the
    // member.
    void Make(int w, int h) {
        backend = SdlRenderBackend::Offscreen(w, h);
        ASSERT_NE(backend, nullptr);
    }
    // One whole frame. Even with no draws it counts as a frame for eviction and resets the draw
    // call count. The pixels are read after End, when the batched triangles have been drawn.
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
    // Catches what is logged from here on. Both a zero and a negative side must give null and a
    // log line.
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
    // The quad fills rows 32..63 and shows each texel 4 pixels wide, so (8, 40) is texel (2, 2),
    // red, and (24, 56) is texel (6, 6), white. An upside-down picture would swap red with blue.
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
        // White times the vertex colour is the vertex colour, so the textured half and the half
        // without a texture are both tinted by their vertices alone.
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
    // White at alpha 128 over black gives 255 * 128 / 255 = 128; the 3 allows for rounding in the
    // blend.
    const Rgba p = frame.At(8, 8);
    EXPECT_NEAR(p.r, 128, 3);
    EXPECT_NEAR(p.g, 128, 3);
}

TEST_F(RenderBackendTest, TriangleListWithoutIndicesIsDrawn) {
    Make(16, 16);
    auto quad = Quad({0, 0, 16, 16}, 255, 0, 0);
    // The quad's indices written out as vertices. With an empty index list, each three vertices in
    // a row make a triangle.
    const std::vector<Vertex2D> list{quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
    const Frame frame = Draw([&] { backend->DrawTriangles(nullptr, list, {}); });
    // Row 8 is engine y = 7.5. Column 2 lies above the diagonal and column 13 below it, so each
    // probe needs a different triangle.
    EXPECT_TRUE(IsRed(frame.At(2, 8)));
    EXPECT_TRUE(IsRed(frame.At(13, 8)));
}

TEST_F(RenderBackendTest, ChangedPixelsAreUploadedAgainEvenWithinAFrame) {
    Make(32, 16);
    Texture texture(1, 1, Solid(1, 1, {255, 0, 0, 255}));
    const Frame frame = Draw([&] {
        DrawQuad(&texture, {0, 0, 16, 16});
        // The same Texture object changes size and colour between two draws. The first quad must
        // be drawn with the old pixels before the new ones replace them, so the run can't merge
        // although the pointer is the same: two calls.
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
    // 4 x 4 RGBA needs 64 bytes and this has 10.
    Texture broken(4, 4, std::vector<uint8_t>(10, 255));  // fewer bytes than 4x4 RGBA
    // A quad has vertices 0..3, so 7 is past the end and -1 before the start. One bad index drops
    // the whole draw, not only its triangle.
    const std::vector<int> outOfRange{0, 1, 7};
    const std::vector<int> negative{0, -1, 2};
    const Frame frame = Draw([&] {
        DrawQuad(&broken, {0, 0, 16, 16});
        backend->DrawTriangles(nullptr, Quad({0, 0, 16, 16}), outOfRange);
        backend->DrawTriangles(nullptr, Quad({0, 0, 16, 16}), negative);
    });
    EXPECT_EQ(frame.Count(IsLit), 0);
    // Skipped draws must not be counted as calls.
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
        // Each step gets the next 4 pixels, so the quads never overlap; what splits a run is the
        // change of state, not the position.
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
                    // An empty clip changes nothing on the screen, yet it still ends the run.
                    backend->SetClip({});
                    break;
                case Op::Text:
                    backend->DrawText(TextDraw{"x", "Roboto-Regular", 12, Color{}, {0, 0, 64, 64}});
                    break;
            }
        }
    });
    // Text splits a run but adds no call of its own: quad, text, quad counts as 2.
    EXPECT_EQ(backend->DrawCallsLastFrame(), GetParam().drawCalls);
}

// Draws keep their order, so only neighbours merge: A A B B is 2 calls, but A B A B is 4. Drawing
// without a texture is a state of its own and joins only its like, which makes A, none, A three
// calls.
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
    // The count is for the last finished frame only: 2 for two textures, then 1, not 3.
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
        // Several clips show what a later one does to an earlier one; the drawing after them then
        // tries to fill the whole screen.
        for (const auto& clip : GetParam().clips) backend->SetClip(clip);
        DrawQuad(nullptr, {0, 0, 64, 64});
    });
    for (const auto& probe : GetParam().probes) {
        EXPECT_EQ(IsLit(frame.At(probe.col, probe.row)), probe.lit) << probe.col << "," << probe.row;
    }
}

// A clip from y = 0 to 32 on 64 rows leaves rows 32..63, so row 32 is lit and row 31 is not.
// InnerBox, y 8..12, leaves rows 52..55 and columns 16..23. A clip with zero width lifts the
// earlier clip even if it has a height, so the whole screen is drawn again.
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
    // The clip is left set when this frame ends. Column 12, row 2 lies outside it, so it is lit in
    // the next frame only if Begin dropped the clip.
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
    // One for the picture and one for the drawn text.
    EXPECT_EQ(backend->CachedTextureCount(), 2u);
    // This checks the exact limit: after kEvictAfterFrames frames without use both copies are
    // still there, and one more frame removes them.
    for (uint64_t i = 0; i < SdlRenderBackend::kEvictAfterFrames; ++i) Draw([] {});
    EXPECT_EQ(backend->CachedTextureCount(), 2u);
    Draw([] {});
    EXPECT_EQ(backend->CachedTextureCount(), 0u);
    // The Texture still has its pixels in memory, so the backend can upload it again.
    const Frame frame = Draw([&] { DrawQuad(texture.get(), {0, 0, 16, 16}); });
    EXPECT_TRUE(IsRed(frame.At(2, 2)));
}

TEST_F(RenderBackendTest, TexturesInUseStayCached) {
    Make(16, 16);
    const auto texture = QuadrantTexture();
    // Runs twice as long as the limit; each use must start the count afresh, or the copy would go
    // halfway.
    for (uint64_t i = 0; i < SdlRenderBackend::kEvictAfterFrames * 2; ++i) {
        Draw([&] { DrawQuad(texture.get(), {0, 0, 16, 16}); });
    }
    EXPECT_EQ(backend->CachedTextureCount(), 1u);
}

// A picture only the renderer reads is kept once: its pixels go after the
// upload, its uploaded copy stays however long it is unused, and goes with it.
TEST_F(RenderBackendTest, UploadOnlyPicturesAreKeptOnceAndGoWhenThePictureGoes) {
    Make(16, 16);
    auto texture = QuadrantTexture();
    texture->KeepOnlyTheUploadedCopy();
    // The upload happens in this frame; the pixels go after it, but the texture keeps its size.
    Draw([&] { DrawQuad(texture.get(), {0, 0, 16, 16}); });
    EXPECT_TRUE(texture->Pixels().empty());
    EXPECT_EQ(texture->Width(), 8);
    // The pixels are gone from memory, so evicting this copy as an idle one would lose the
    // picture. Hence it outlives the usual limit.
    for (uint64_t i = 0; i < SdlRenderBackend::kEvictAfterFrames * 2; ++i) Draw([] {});
    EXPECT_EQ(backend->CachedTextureCount(), 1u);
    const Frame frame = Draw([&] { DrawQuad(texture.get(), {0, 0, 16, 16}); });
    EXPECT_TRUE(IsRed(frame.At(2, 2)));
    texture.reset();
    // The backend notices that the texture is gone while it runs a frame, so the count is checked
    // after one.
    Draw([] {});
    EXPECT_EQ(backend->CachedTextureCount(), 0u);
}

TEST_F(RenderBackendTest, TextShowsEachColourOfItsTags) {
    Make(480, 100);
    // Covers both ways to write a colour, six digits and eight with alpha. Text outside the tags
    // takes the draw's own colour, white here.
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
    // Count serves only to visit the pixels, so its result is not used. The brightest red comes
    // from the solid inside of the letters, as smoothed edges are darker: 0x80 is 128, so over
    // black it is 128.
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
    // Without ink the box keeps its starting values, and all four checks below would pass.
    ASSERT_FALSE(box.Empty());
    EXPECT_GE(box.minCol, c.minCol);
    EXPECT_LE(box.maxCol, c.maxCol);
    EXPECT_GE(box.minRow, c.minRow);
    EXPECT_LE(box.maxRow, c.maxRow);
}

// The ranges are wider than the word but too narrow for another alignment. The rectangle's centre
// is column 20 + 360 / 2 = 200, row 60, so the centred case allows 60 columns and 25 rows to each
// side of it.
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
    // Only this flag changes between the two frames, so any difference in the boxes comes from
    // wrapping.
    text.wrap = true;
    const auto wrapped = Draw([&] { backend->DrawText(text); }).Bounds(IsLit);
    // Unwrapped, it stays one line and is cut where its box ends.
    EXPECT_GT(single.maxCol, 120);
    EXPECT_LE(single.maxCol, 150);
    // One line at size 24 has ink less than 30 rows high, which is what makes the 60 rows asked of
    // the wrapped text mean several lines.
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
    // There is no space to break at, so the word itself must go on to further lines: 40 rows is
    // more than one line of this size has.
    EXPECT_GT(box.maxRow - box.minRow, 40);
}

TEST_F(RenderBackendTest, NewlinesStackLinesAndAlignEachLine) {
    Make(300, 120);
    // The second line has its own colour, so each line's box can be measured separately.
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
    // An empty box has a huge minRow and would pass the next check.
    ASSERT_FALSE(bottom.Empty());
    EXPECT_GT(bottom.minRow, top.maxRow);
    EXPECT_GE(bottom.maxCol, 290);  // the short line is right-aligned too
    EXPECT_GE(top.maxCol, 290);
}

TEST_F(RenderBackendTest, IconFontDrawsAPrivateUseGlyph) {
    Make(64, 64);
    // These three bytes are one character in UTF-8, so the text must be decoded before the glyph
    // is looked up.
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
    // The missing font is asked for again in a new frame: the log line must stay single across
    // frames too.
    frame = Draw([&] { backend->DrawText(text); });
    EXPECT_EQ(frame.Count(IsLit), 0);
    EXPECT_EQ(log.Count("Text: font not found: NoSuchFont"), 1u);
}

TEST_F(RenderBackendTest, EmptyAndTagOnlyTextDrawNothing) {
    Make(32, 32);
    // Three ways to have no glyphs: no text at all, tags around nothing, and lines without
    // characters.
    const Frame frame = Draw([&] {
        backend->DrawText(TextDraw{"", "Roboto-Regular", 20, Color{}, {0, 0, 32, 32}});
        backend->DrawText(TextDraw{"<color=#ff0000></color>", "Roboto-Regular", 20, Color{}, {0, 0, 32, 32}});
        backend->DrawText(TextDraw{"\n\n", "Roboto-Regular", 20, Color{}, {0, 0, 32, 32}});
    });
    EXPECT_EQ(frame.Count(IsLit), 0);
}

// ---- pictures larger than the software renderer can take in one triangle ----

// A picture drawn as a rectangle the size of the screen, scaled and turned about the screen's
// centre. SDL 2.26's software renderer works out texels in 32 bits, so one triangle of this
// size samples garbage along its edge (and reads past the picture) unless the backend cuts it.
enum class Shape { Fan, IndexedQuad, TriangleList };

struct BigPictureCase {
    const char* name;
    int screenW, screenH;
    int pictureW, pictureH;
    Shape shape;
    float turn = 0;  // radians
    float scale = 1;
    uint8_t alpha = 255;
    // Gives the vertices different colours, so a cut must work out the colour at its new corners
    // as well as the uv.
    bool greenFadesToTheRight = false;  // vertex colours: full green on the left, none on the right
};
void PrintTo(const BigPictureCase& c, std::ostream* out) { *out << c.name; }

// Where the picture lands: screen pixel -> (s, t), 0..1 across and up the rectangle.
struct Placement {
    // The rectangle's size before scaling, the same as the screen's.
    float w, h, turn, scale;
    Vec2 Centre() const { return {w / 2, h / 2}; }
    // Scales about the centre, then turns; a positive turn is counter-clockwise with y up.
    Vec2 ToScreen(Vec2 p) const {
        const Vec2 d = (p - Centre()) * scale;
        return Centre() +
               Vec2(d.x * std::cos(turn) - d.y * std::sin(turn), d.x * std::sin(turn) + d.y * std::cos(turn));
    }
    // Undoes ToScreen in reverse order: turns back, divides by the scale, then by the size. At
    // scale 80 on 1280 x 720, screen point (720, 360) is 80 from the centre, so it is (641, 360)
    // on the rectangle and s is 0.501.
    Vec2 ToRect(Vec2 screen) const {
        const Vec2 d = screen - Centre();
        const Vec2 back(d.x * std::cos(turn) + d.y * std::sin(turn),
                        -d.x * std::sin(turn) + d.y * std::cos(turn));
        const Vec2 p = Centre() + back / scale;
        return {p.x / w, p.y / h};
    }
};

class BigPictureTest : public RenderBackendTest, public ::testing::WithParamInterface<BigPictureCase> {
  protected:
    // The rectangle's geometry as the game would hand it over, cropped to the screen's shape.
    std::vector<Vertex2D> Rectangle(const Placement& at, Vec2 uvMin, Vec2 uvMax,
                                   std::vector<int>& indices) const {
        const auto& c = GetParam();
        std::vector<Vertex2D> vertices;
        if (c.shape == Shape::Fan) {
            eng::Geometry g;
            eng::AddRoundedRect(g, {0, 0, at.w, at.h}, 0, Color{}, uvMin, uvMax);
            vertices = g.vertices;
            indices = g.indices;
        } else {
            // Bottom corners take uvMax.y and top corners uvMin.y, because v runs down the picture
            // while y runs up.
            const std::vector<Vertex2D> corners{{0, 0, uvMin.x, uvMax.y},
                                                {at.w, 0, uvMax.x, uvMax.y},
                                                {at.w, at.h, uvMax.x, uvMin.y},
                                                {0, at.h, uvMin.x, uvMin.y}};
            if (c.shape == Shape::IndexedQuad) {
                vertices = corners;
                indices = kQuadIndices;
            } else {
                for (int i : kQuadIndices) vertices.push_back(corners[i]);
                // An empty list is what tells DrawTriangles to read the vertices three by three.
                indices.clear();
            }
        }
        for (Vertex2D& v : vertices) {
            v.a = c.alpha;
            // Must come before the move below: v.x is still 0..w on the unturned rectangle here.
            // At a quarter of the width green is 191.
            if (c.greenFadesToTheRight) v.g = static_cast<uint8_t>(std::lround(255 * (1 - v.x / at.w)));
            const Vec2 p = at.ToScreen({v.x, v.y});
            v.x = p.x;
            v.y = p.y;
        }
        return vertices;
    }
};

// Every pixel well inside the rectangle must show its own spot of the picture, blended once:
// a seam shows wrong colours, a crack the blue behind, an overlap a second blend.
TEST_P(BigPictureTest, EveryPixelShowsItsSpotOfThePicture) {
    const auto& c = GetParam();
    Make(c.screenW, c.screenH);
    // Red grows with u, green with v and blue is 0, so a pixel's colour tells which spot of the
    // picture it shows, and any blue comes from the background.
    const Texture picture(c.pictureW, c.pictureH, GradientPicture(c.pictureW, c.pictureH, 0).rgba);
    const auto w = static_cast<float>(c.screenW), h = static_cast<float>(c.screenH);
    const Placement at{w, h, c.turn, c.scale};
    Vec2 uvMin, uvMax;
    // The same uv limits go into the geometry and into the colours worked out below, so a cropped
    // picture is checked by the same formula.
    eng::CoverCrop(static_cast<float>(c.pictureW) / static_cast<float>(c.pictureH), w / h, uvMin, uvMax);
    std::vector<int> indices;
    const auto vertices = Rectangle(at, uvMin, uvMax, indices);
    const Frame frame =
        Draw([&] { backend->DrawTriangles(&picture, vertices, indices); }, Color::FromBytes(0, 0, 255));
    // The pieces the large triangles are cut into must still go out as one call.
    EXPECT_EQ(backend->DrawCallsLastFrame(), 1);

    const float alpha = c.alpha / 255.f;
    // Three pixels of the shorter side as a share of it: 3 / 720 = 0.0042 at scale 1. The scale is
    // in the divisor because a larger rectangle has more pixels to the same share.
    const float edge = 3 / (std::min(w, h) * c.scale);  // rasterising may round the rim either way
    int wrong = 0;
    std::string first;
    for (int row = 0; row < c.screenH; ++row) {
        for (int col = 0; col < c.screenW; ++col) {
            // Pixels are sampled at their centres, and the row is turned over: row 0 of 720 is y =
            // 719.5.
            const Vec2 st = at.ToRect({col + 0.5f, h - row - 0.5f});
            if (st.x < edge || st.x > 1 - edge || st.y < edge || st.y > 1 - edge) continue;
            const float u = uvMin.x + st.x * (uvMax.x - uvMin.x);
            const float v = uvMin.y + (1 - st.y) * (uvMax.y - uvMin.y);
            const float tint = c.greenFadesToTheRight ? 1 - st.x : 1;
            // The picture blended once over the blue clear colour. At alpha 128 blue should be
            // 127; a pixel blended twice would have about 63, far beyond the 10 allowed below.
            const Rgba want{static_cast<uint8_t>(255 * u * alpha),
                            static_cast<uint8_t>(255 * v * tint * alpha),
                            static_cast<uint8_t>(255 * (1 - alpha)), 255};
            const Rgba got = frame.At(col, row);
            if (std::abs(got.r - want.r) <= 10 && std::abs(got.g - want.g) <= 10 &&
                std::abs(got.b - want.b) <= 10)
                continue;
            // Counts the wrong pixels and keeps only the first: an expectation per pixel could
            // print up to two million failures on a 1920 x 1080 frame.
            if (wrong++ == 0)
                first = ::testing::PrintToString(
                    std::vector<int>{col, row, got.r, got.g, got.b, want.r, want.g, want.b});
        }
    }
    EXPECT_EQ(wrong, 0) << "first wrong pixel {col, row, seen rgb, wanted rgb}: " << first;
}

// The cases vary one thing at a time: screen, picture size, crop, tint and the form of the
// triangle data. The translucent ones show cracks and overlaps. At scale 80 the screen sees only
// 16 by 9 units of the rectangle, so nearly all of it lies outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, BigPictureTest,
    ::testing::Values(
        BigPictureCase{"ScreenSizedFan", 1280, 720, 1920, 1080, Shape::Fan},
        BigPictureCase{"WideScreenFan", 1920, 1080, 1920, 1080, Shape::Fan},
        BigPictureCase{"CroppedPictureFan", 1280, 720, 1600, 1200, Shape::Fan},
        BigPictureCase{"VeryLargePictureFan", 1280, 720, 4096, 2304, Shape::Fan},
        BigPictureCase{"TintedFan", 1280, 720, 1920, 1080, Shape::Fan, 0, 1, 255, true},
        BigPictureCase{"IndexedQuad", 1280, 720, 1920, 1080, Shape::IndexedQuad},
        BigPictureCase{"TriangleList", 1280, 720, 1920, 1080, Shape::TriangleList},
        BigPictureCase{"TurnedTranslucentQuad", 1280, 720, 1920, 1080, Shape::IndexedQuad, 0.2f, 1.3f, 128},
        BigPictureCase{"TurnedTranslucentFan", 1280, 720, 1920, 1080, Shape::Fan, -0.3f, 0.8f, 100},
        BigPictureCase{"QuadFarLargerThanTheScreen", 1280, 720, 1920, 1080, Shape::IndexedQuad, 0.1f, 80}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Large triangles with broken numbers are cut like any other: nothing breaks, the rest is drawn.
TEST_F(RenderBackendTest, LargeTrianglesWithBrokenNumbersDoNoHarm) {
    Make(1280, 720);
    const Texture picture(1920, 1080, GradientPicture(1920, 1080, 0).rgba);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    eng::Geometry fan;
    eng::AddRoundedRect(fan, {0, 0, 1280, 720}, 0, Color{});
    // Positions are fine here, only the picture coordinates are not numbers.
    std::vector<Vertex2D> noUv = fan.vertices;
    for (Vertex2D& v : noUv) v.u = v.v = nan;
    // Three triangles without indices: one with infinite and missing numbers, one that mixes minus
    // infinity with huge values, and one that is finite but immense.
    const std::vector<Vertex2D> nowhere{{0, 0, 0, 0},       {inf, 0, 1, 0},   {0, nan, 0, 1},
                                        {-inf, -inf, 0, 0}, {1e30f, 0, 1, 0}, {0, 1e30f, 1, 1},
                                        {0, 0, 0, 0},       {1e30f, 0, 1, 0}, {0, 1e30f, 0, 1}};
    const Frame frame = Draw([&] {
        backend->DrawTriangles(&picture, noUv, fan.indices);
        backend->DrawTriangles(&picture, nowhere, {});
        DrawQuad(&picture, {0, 0, 64, 64});
    });
    // All three draws use the same picture, so whatever is left of them forms one run.
    EXPECT_EQ(backend->DrawCallsLastFrame(), 1);
    // Row 700 is y = 19.5, inside the last small quad: the sound draw after the broken ones must
    // still show.
    EXPECT_TRUE(IsLit(frame.At(32, 700)));
}

// ---- cutting large triangles along a grid ----

double DoubleArea(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c) {
    // The cross product of two sides: twice the area, positive when the corners go
    // counter-clockwise with y up. Corners (0, 0), (4, 0), (0, 3) give 12. Worked out in doubles,
    // because the products of coordinates near 1e6 would lose too much in floats.
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
           (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

struct CutCase {
    const char* name;
    Rect rect;
    float radius;
    float cell;
};
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class CutAlongGridTest : public ::testing::TestWithParam<CutCase> {};

// The pieces of a cropped picture's rounded rectangle: each within one cell, together as large as
// the rectangle, each corner carrying the uv and colour of its spot.
TEST_P(CutAlongGridTest, PiecesFitInACellAndShowTheSameSpots) {
    const auto& c = GetParam();
    const Vec2 uvMin{0.1f, 0.2f}, uvMax{0.9f, 0.7f};
    eng::Geometry shape;
    eng::AddRoundedRect(shape, c.rect, c.radius, Color::FromBytes(200, 100, 50, 180), uvMin, uvMax);
    eng::Geometry pieces;
    // The view is larger than every case's rectangle, so nothing is left out and the areas can be
    // compared.
    eng::AddCutAlongGrid(pieces, shape.vertices, shape.indices, c.cell, {0, 0, 4000, 4000});
    ASSERT_EQ(pieces.indices.size(), pieces.vertices.size());

    double shapeArea = 0, piecesArea = 0;
    for (size_t i = 0; i < shape.indices.size(); i += 3)
        shapeArea +=
            std::abs(DoubleArea(shape.vertices[shape.indices[i]], shape.vertices[shape.indices[i + 1]],
                                shape.vertices[shape.indices[i + 2]]));
    for (size_t i = 0; i < pieces.indices.size(); i += 3) {
        const Vertex2D* corner[3];
        for (int k = 0; k < 3; ++k) corner[k] = &pieces.vertices[pieces.indices[i + k]];
        EXPECT_EQ(pieces.indices[i], static_cast<int>(i)) << "every piece has corners of its own";
        piecesArea += std::abs(DoubleArea(*corner[0], *corner[1], *corner[2]));
        // The middle of a piece picks its cell, because corners often lie on a grid line that
        // belongs to two cells. With cell 256, corners at x 300, 512 and 512 have their middle at
        // 441, so the cell is 256..512; flooring 512 would give the next one.
        const float midX = (corner[0]->x + corner[1]->x + corner[2]->x) / 3;
        const float midY = (corner[0]->y + corner[1]->y + corner[2]->y) / 3;
        const float cellX = std::floor(midX / c.cell) * c.cell, cellY = std::floor(midY / c.cell) * c.cell;
        for (const Vertex2D* v : corner) {
            EXPECT_GE(v->x, cellX - 1e-3f);
            EXPECT_LE(v->x, cellX + c.cell + 1e-3f);
            EXPECT_GE(v->y, cellY - 1e-3f);
            EXPECT_LE(v->y, cellY + c.cell + 1e-3f);
            // The uv must change evenly over the rectangle, v from the top down. In RoundedCard, x
            // = 550 is halfway across, so u is 0.5.
            const float u = uvMin.x + (v->x - c.rect.x) / c.rect.w * (uvMax.x - uvMin.x);
            const float vv = uvMin.y + (1 - (v->y - c.rect.y) / c.rect.h) * (uvMax.y - uvMin.y);
            EXPECT_NEAR(v->u, u, 1e-5f);
            EXPECT_NEAR(v->v, vv, 1e-5f);
            EXPECT_EQ(std::vector<int>({v->r, v->g, v->b, v->a}), std::vector<int>({200, 100, 50, 180}));
        }
    }
    // Both sums are doubled areas, so they compare directly. A gap makes the pieces' sum too
    // small, and an overlap makes it too large.
    EXPECT_NEAR(piecesArea, shapeArea, shapeArea * 1e-6);
}

// From a rectangle that starts on the grid, to one with fractional position and size, to rounded
// corners with many thin triangles, to cells far smaller than the shape.
INSTANTIATE_TEST_SUITE_P(Cases, CutAlongGridTest,
                         ::testing::Values(CutCase{"ScreenPicture", {0, 0, 1280, 720}, 0, 256},
                                           CutCase{"OffTheGrid", {37.5f, 12.25f, 1500.3f, 933.7f}, 0, 256},
                                           CutCase{"RoundedCard", {100, 80, 900, 500}, 40, 128},
                                           CutCase{"SmallCells", {3, 5, 300, 200}, 12, 16}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Two triangles along a slanted edge: each side cuts it at the very same points, so the pieces
// can't leave a crack between them. Many slanted edges, each cut at a few dozen points.
TEST(CutAlongGrid, BothSidesOfAnEdgeAreCutAtTheSamePoints) {
    // Cuts one triangle of the quad and returns the corners that lie on the diagonal from 0 to 2,
    // sorted and without repeats.
    auto onEdge = [](const std::vector<Vertex2D>& quad, std::vector<int> indices) {
        eng::Geometry pieces;
        eng::AddCutAlongGrid(pieces, quad, indices, 64, {0, 0, 1280, 720});
        const Vec2 a{quad[0].x, quad[0].y}, b{quad[2].x, quad[2].y};
        std::vector<std::pair<float, float>> points;
        for (const Vertex2D& v : pieces.vertices) {
            // The cross product divided by the diagonal's length is the distance from the diagonal
            // in pixels.
            const double side = (static_cast<double>(b.x) - a.x) * (v.y - a.y) -
                                (static_cast<double>(b.y) - a.y) * (v.x - a.x);
            if (std::abs(side) / glm::length(b - a) < 1e-3)
                points.emplace_back(v.x, v.y);  // pixels off the edge
        }
        // Neighbouring pieces repeat the corners they share, and the two triangles give them in
        // different orders; sorted single points can be compared as lists.
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        return points;
    };
    // A fixed seed gives the same 200 quads in every run, so a failing quad number can be found
    // again.
    uint32_t seed = 12345;
    auto next = [&](float range) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the result is at least 0 and below range.
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * range;
    };
    for (int i = 0; i < 200; ++i) {
        const std::vector<Vertex2D> quad{{next(300), next(200), 0, 1},
                                         {980 + next(300), next(200), 1, 1},
                                         {980 + next(300), 520 + next(200), 1, 0},
                                         {next(300), 520 + next(200), 0, 0}};
        // The first triangle runs along the diagonal from 2 to 0, the second from 0 to 2. A cut
        // point worked out from whichever end comes first would round differently, so the lists
        // must be equal to the last bit.
        const auto below = onEdge(quad, {0, 1, 2});
        const auto above = onEdge(quad, {2, 3, 0});
        ASSERT_GT(below.size(), 10u);
        ASSERT_EQ(below, above) << "quad " << i;
    }
}

TEST(CutAlongGrid, KeepsSmallTrianglesWholeAndDropsWhatCantBeShown) {
    // 100 by 200, below the cell size of 256. The first corner's odd colour shows that vertices
    // are passed on as they are.
    const std::vector<Vertex2D> small{{300, 300, 0, 0, 1, 2, 3, 4}, {400, 310, 1, 0}, {350, 500, 0, 1}};
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Vertex2D> broken{{0, 0}, {inf, 0}, {0, 1000}};
    // A large triangle with no part in the 1280 x 720 view; the next one has its corners on one
    // line and so no area.
    const std::vector<Vertex2D> offView{{-5000, -5000}, {-3000, -5000}, {-4000, -3000}};
    const std::vector<Vertex2D> flat{{0, 0}, {500, 500}, {1000, 1000}};
    eng::Geometry g;
    eng::AddCutAlongGrid(g, small, {}, 256, {0, 0, 1280, 720});
    ASSERT_EQ(g.vertices.size(), 3u);
    EXPECT_EQ(g.vertices[0].x, 300);
    EXPECT_EQ(g.vertices[0].r, 1);
    EXPECT_EQ(g.vertices[2].y, 500);
    // AddCutAlongGrid adds to what is there, so the small triangle must go before the emptiness
    // check.
    g.Clear();
    for (const auto* shape : {&broken, &offView, &flat})
        eng::AddCutAlongGrid(g, *shape, {}, 256, {0, 0, 1280, 720});
    EXPECT_TRUE(g.vertices.empty());
    EXPECT_FALSE(eng::HasTriangleLargerThan(small, {}, 256));
    // The size check knows no view: this one is 2000 wide and counts as large although nothing of
    // it shows.
    EXPECT_TRUE(eng::HasTriangleLargerThan(offView, {}, 256));
}

// A triangle far larger than the view is cut only where it can be seen.
TEST(CutAlongGrid, AHugeTriangleCostsAScreenfulAtMost) {
    // Covers the whole view. Cut over its full 2,000,000 units it would fill millions of cells.
    const std::vector<Vertex2D> huge{{-1e6f, -1e6f, 0, 1}, {1e6f, -1e6f, 1, 1}, {0, 1e6f, 0.5f, 0}};
    eng::Geometry g;
    eng::AddCutAlongGrid(g, huge, {}, 256, {0, 0, 1280, 720});
    double area = 0;
    for (size_t i = 0; i < g.vertices.size(); i += 3)
        area += std::abs(DoubleArea(g.vertices[i], g.vertices[i + 1], g.vertices[i + 2]));
    EXPECT_NEAR(area / 2, 1280.0 * 768.0, 1.0);  // 5 x 3 whole cells
    // A fully covered cell takes two triangles of three corners, so 90 vertices are the limit.
    EXPECT_LE(g.vertices.size(), 5u * 3u * 2u * 3u);
}

TEST_F(RenderBackendTest, SavePngWritesAPictureOfTheFrame) {
    Make(24, 12);
    Draw([&] { DrawQuad(nullptr, {0, 0, 24, 12}); });
    // The process id keeps test programs running at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("render_backend_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "shot.png").string();
    ASSERT_TRUE(backend->SavePng(path));
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses stop C++ from reading this line as a function declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    // The checks below read up to byte 23. A PNG has 8 signature bytes, then the first chunk's
    // length and type, so the width starts at byte 16 and the height at 20.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes[1], 'P');
    EXPECT_EQ(bytes[2], 'N');
    EXPECT_EQ(bytes[3], 'G');
    // IHDR width and height, big-endian.
    EXPECT_EQ((bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19], 24);
    EXPECT_EQ((bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23], 12);
    // No temporary file may stay next to the finished picture. A folder that does not exist must
    // give false.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_FALSE(backend->SavePng((dir / "missing" / "shot.png").string()));
    std::filesystem::remove_all(dir);
}

TEST_F(RenderBackendTest, ACachedLayerIsCopiedWholeUntilItsKeyChanges) {
    Make(32, 32);
    const auto texture = QuadrantTexture();
    const Color clear = Color::FromBytes(10, 20, 30);
    const Frame first = Draw(
        [&] {
            EXPECT_FALSE(backend->DrawCachedLayer(7)) << "nothing cached yet";
            ASSERT_TRUE(backend->BeginLayer(7));
            DrawQuad(texture.get(), {0, 0, 16, 32});
            backend->EndLayer();
            // Drawn after EndLayer, so it goes to the screen but not into layer 7. The next frame
            // uses this to tell the two apart.
            backend->DrawTriangles(nullptr, Quad({16, 16, 16, 16}, 0, 255, 0), kQuadIndices);
        },
        clear);
    EXPECT_EQ(first.At(4, 4).r, 255) << "the layer shows on screen as it is made";
    EXPECT_EQ(first.At(24, 4).g, 255);

    // This frame draws nothing but the stored layer, so each pixel comes from the copy.
    const Frame second = Draw([&] { EXPECT_TRUE(backend->DrawCachedLayer(7)); }, clear);
    EXPECT_EQ(backend->DrawCallsLastFrame(), 0) << "nothing of the layer is drawn again";
    EXPECT_EQ(second.At(4, 4).r, first.At(4, 4).r);
    EXPECT_EQ(second.At(4, 28).b, first.At(4, 28).b);
    // This spot was green in the first frame. Now it has the clear colour 10, 20, 30, which the
    // layer holds wherever nothing was drawn in it.
    const Rgba uncovered = second.At(24, 4);
    EXPECT_EQ(uncovered.g, 20) << "the copy replaces the whole last frame, and the layer holds only its own draws";
    EXPECT_EQ(uncovered.b, 30);

    Draw([&] { EXPECT_FALSE(backend->DrawCachedLayer(8)) << "another key is another layer"; }, clear);
}

// A picture that went only into the cached layer (the background) is not kept twice: the
// layer holds it, and its own copy is read again from its source when the layer is made anew.
TEST_F(RenderBackendTest, APictureOnlyTheLayerUsedIsReadAgainWhenTheLayerIsMadeAnew) {
    Make(32, 32);
    const auto backdrop = QuadrantTexture();
    // Copied before the first draw, because the texture's own pixels go after the upload.
    const std::vector<uint8_t> pixels = backdrop->Pixels();
    int reads = 0;
    backdrop->KeepOnlyTheUploadedCopy();
    backdrop->SetPixelSource([&] {
        ++reads;
        return pixels;
    });
    const auto onScreenToo = QuadrantTexture();
    onScreenToo->KeepOnlyTheUploadedCopy();
    onScreenToo->SetPixelSource([&] {
        ++reads;
        return pixels;
    });
    // Returns the draws of a frame for a key. The key is captured by value, as the parameter is
    // gone by the time Draw runs the inner function. On a cached key it returns early, so the quad
    // after EndLayer is drawn only in frames that make the layer.
    const auto layer = [&](uint64_t key) {
        return [&, key] {
            if (backend->DrawCachedLayer(key)) return;
            ASSERT_TRUE(backend->BeginLayer(key));
            DrawQuad(backdrop.get(), {0, 0, 16, 32});
            DrawQuad(onScreenToo.get(), {16, 0, 16, 16});
            backend->EndLayer();
            DrawQuad(onScreenToo.get(), {16, 16, 16, 16});
        };
    };
    Draw(layer(1));
    const std::vector<uint8_t> first = backend->ReadPixels();
    EXPECT_FALSE(backend->HoldsCopyOf(*backdrop)) << "the layer holds it";
    EXPECT_TRUE(backend->HoldsCopyOf(*onScreenToo)) << "drawn on the screen too, so kept";
    EXPECT_TRUE(backdrop->Pixels().empty());
    // The first upload used the pixels the textures came with, so neither source has been asked
    // yet.
    EXPECT_EQ(reads, 0);

    Draw(layer(1));
    EXPECT_EQ(reads, 0) << "a cached layer needs none of its pictures";

    const uint64_t version = backdrop->Version();
    // A new key makes the layer anew. The backdrop has neither pixels nor an uploaded copy by now,
    // so it must ask its source; the other picture still has its copy, so the count is 1 and not
    // 2.
    Draw(layer(2));
    EXPECT_EQ(reads, 1) << "read again once, for the new layer";
    EXPECT_EQ(backdrop->Version(), version) << "the same picture: nothing else needs drawing anew";
    EXPECT_FALSE(backend->HoldsCopyOf(*backdrop));
    EXPECT_TRUE(backdrop->Pixels().empty());
    EXPECT_EQ(backend->ReadPixels(), first) << "the layer made again looks the same";
}

}  // namespace
