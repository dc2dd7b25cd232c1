// The first puzzle's picture made ahead, while the window is made: the set-up takes it when it
// is the stored picture made for the board the scene lays out, and makes it itself when not.
// Which copy it took shows in its colour: after the prefetch the cached file is replaced by a
// picture of another blue.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/image/Image.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "config/PictureCache.h"
#include "config/StoredKeys.h"
#include "puzzle/BoardLayout.h"
#include "puzzle/PicturePrefetch.h"
#include "support/GameHarness.h"
#include "support/TestPictures.h"

using namespace eng;

namespace {

struct LayoutCase {
    int screenWidth, screenHeight, pieces;
};

class ExpectedBoard : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ExpectedBoard, IsTheBoardTheSceneLaysOut) {
    const LayoutCase c = GetParam();
    GameHarness h(c.screenWidth, c.screenHeight);
    h.CachePicture(c.pieces, 1920, 1080);
    h.Load("GameScene");
    h.Step();
    EXPECT_EQ(BoardPixels(h.Object("Hint")), ExpectedBoardPixels(c.pieces, static_cast<float>(c.screenHeight)));
    const auto& picture = h.Object("Hint").Get<MeshRenderer>()->material.mainTexture;
    ASSERT_TRUE(picture);
    EXPECT_EQ(std::make_pair(picture->Width(), picture->Height()),
              ExpectedPictureSize(c.pieces, static_cast<float>(c.screenHeight)));
}

INSTANTIATE_TEST_SUITE_P(Screens, ExpectedBoard,
                         ::testing::Values(LayoutCase{1280, 720, 108}, LayoutCase{1280, 720, 48},
                                           LayoutCase{1280, 720, 12}, LayoutCase{1366, 768, 108},
                                           LayoutCase{800, 480, 48}, LayoutCase{1920, 1080, 108},
                                           LayoutCase{2560, 1440, 12}),
                         [](const auto& test) {
                             const LayoutCase& c = test.param;
                             return std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight) + "_" +
                                    std::to_string(c.pieces) + "pieces";
                         });

// The blue of the middle of the picture the board shows.
int ShownBlue(GameHarness& h) {
    const auto& picture = h.Object("Hint").Get<MeshRenderer>()->material.mainTexture;
    if (!picture || picture->Pixels().empty()) return -1;
    const auto middle = (static_cast<size_t>(picture->Height() / 2) * static_cast<size_t>(picture->Width()) +
                         static_cast<size_t>(picture->Width() / 2)) * 4;
    return picture->Pixels()[middle + 2];
}

struct HandOverCase {
    std::string name;
    int prefetchedForHeight;  // the screen the picture was decoded ahead for
    int blue;                 // of the picture shown
};

class PrefetchedPicture : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(PrefetchedPicture, IsTakenOnlyWhenItFitsTheBoard) {
    const HandOverCase& c = GetParam();
    GameHarness h(1280, 720);
    h.CachePicture(108, 1920, 1080);
    PrefetchPuzzlePicture(c.prefetchedForHeight);
    h.CachePicture(108, GradientPicture(1600, 1200, 40));  // the same cache file, another picture
    h.Load("GameScene");
    h.Step();
    EXPECT_NEAR(ShownBlue(h), c.blue, 3);
    const std::string stored = PictureCachePath(Prefs::GetString(keys::IMAGE));
    const auto height = static_cast<float>(c.prefetchedForHeight);
    EXPECT_FALSE(TakePrefetchedPicture(stored, ExpectedBoardPixels(108, height), ExpectedPictureSize(108, height)))
        << "the slot is empty after the set-up, whichever copy it took";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PrefetchedPicture,
    ::testing::Values(HandOverCase{"ForThisScreen", 720, 128},  // the 1920x1080 one decoded ahead
                      HandOverCase{"ForAnotherScreen", 480, 40}),  // the 1600x1200 one in the file
    [](const auto& test) { return test.param.name; });

TEST(PrefetchedPictureOfAnotherPuzzle, IsNotShown) {
    GameHarness h(1280, 720);
    h.CachePicture(108, 1920, 1080);
    PrefetchPuzzlePicture(720);
    const std::string other = "00000000000000000000000000000001";  // another picture in the cache, chosen
    ASSERT_TRUE(files::WriteAllAtomic(PictureCachePath(other), *EncodeJpeg(GradientPicture(1600, 1200, 40), 90)));
    Prefs::SetString(keys::IMAGE, other);
    h.Load("GameScene");
    h.Step();
    EXPECT_NEAR(ShownBlue(h), 40, 3);
}

}  // namespace
