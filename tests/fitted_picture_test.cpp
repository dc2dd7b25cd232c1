// The board's picture, fitted to the board, is kept in the data folder by the start that made it
// and read back by the next start into the same puzzle on the same screen, instead of decoding and
// resampling the photo again; anything else makes it anew from the photo. Which copy a start
// showed tells by its colour: the kept copy is repainted between the two starts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Jobs.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/TempFolder.h"
#include "config/PictureCache.h"
#include "config/StoredKeys.h"
#include "puzzle/BoardLayout.h"
#include "puzzle/FittedPicture.h"
#include "puzzle/PicturePrefetch.h"
#include "support/GameHarness.h"
#include "support/TestPictures.h"

using namespace eng;

namespace {

constexpr uint8_t PHOTO_BLUE = 128;
constexpr uint8_t REPAINTED_BLUE = 7;

const Texture& ShownPicture(GameHarness& h) { return *h.Object("Hint").Get<MeshRenderer>()->material.mainTexture; }

int ShownBlue(GameHarness& h) {
    const Texture& picture = ShownPicture(h);
    const auto middle = (static_cast<size_t>(picture.Height() / 2) * static_cast<size_t>(picture.Width()) +
                         static_cast<size_t>(picture.Width() / 2)) * 4;
    return picture.Pixels().empty() ? -1 : picture.Pixels()[middle + 2];
}

FitRequest RequestOfStoredPicture(int pieces, int screenHeight) {
    const auto photo = files::ReadAll(PictureCachePath(Prefs::GetString(keys::IMAGE)));
    const auto height = static_cast<float>(screenHeight);
    return FitRequestFor(photo ? *photo : std::vector<uint8_t>{}, ExpectedBoardPixels(pieces, height),
                         ExpectedPictureSize(pieces, height));
}

TEST(FittedPicture, IsKeptByTheStartThatMadeItPixelForPixel) {
    GameHarness h(1280, 720);
    h.CachePicture(108, 1920, 1080);
    h.Load("GameScene");
    h.Step();
    Jobs::Drain();
    const auto kept = ReadFittedPicture(FittedPicturePath(), RequestOfStoredPicture(108, 720));
    ASSERT_TRUE(kept) << "no fitted picture kept for the board";
    const Texture& shown = ShownPicture(h);
    EXPECT_EQ(kept->width, shown.Width());
    EXPECT_EQ(kept->height, shown.Height());
    EXPECT_TRUE(kept->rgba == shown.Pixels());
}

struct SecondStart {
    std::string name;
    int screenHeight;                                    // of the second start
    std::function<void(GameHarness&)> between;           // done to the folder before it
    bool prefetched;                                     // made on the start-up thread, as the game does
    int blue;                                            // of the picture it shows
};

class KeptPicture : public ::testing::TestWithParam<SecondStart> {};

TEST_P(KeptPicture, IsShownOnlyWhenMadeForThisPhotoAndScreen) {
    const SecondStart& c = GetParam();
    TempFolder folder;
    {
        GameHarness first(folder.Path(), 1280, 720);
        first.CachePicture(108, 1920, 1080);
        first.Load("GameScene");
        first.Step();
        Jobs::Drain();
        // The kept copy repainted: a start that shows this blue read it instead of the photo.
        const FitRequest request = RequestOfStoredPicture(108, 720);
        auto kept = ReadFittedPicture(FittedPicturePath(), request);
        ASSERT_TRUE(kept);
        for (size_t i = 2; i < kept->rgba.size(); i += 4) kept->rgba[i] = REPAINTED_BLUE;
        ASSERT_TRUE(WriteFittedPicture(FittedPicturePath(), request, *kept));
        c.between(first);
    }
    GameHarness second(folder.Path(), 1280 * c.screenHeight / 720, c.screenHeight);
    if (c.prefetched) PrefetchPuzzlePicture(c.screenHeight);
    second.Load("GameScene");
    second.Step();
    EXPECT_NEAR(ShownBlue(second), c.blue, 3);
    EXPECT_EQ(std::make_pair(ShownPicture(second).Width(), ShownPicture(second).Height()),
              ExpectedPictureSize(108, static_cast<float>(c.screenHeight)));
}

void Nothing(GameHarness&) {}

INSTANTIATE_TEST_SUITE_P(
    Starts, KeptPicture,
    ::testing::Values(
        SecondStart{"SamePhotoAndScreen", 720, Nothing, true, REPAINTED_BLUE},
        SecondStart{"SamePhotoAndScreenInTheSetUp", 720, Nothing, false, REPAINTED_BLUE},
        SecondStart{"AnotherScreen", 480, Nothing, true, PHOTO_BLUE},
        SecondStart{"PhotoReplaced", 720,
                    [](GameHarness& h) { h.CachePicture(108, GradientPicture(1920, 1080, 40)); }, true, 40},
        SecondStart{"KeptCopyCutShort", 720,
                    [](GameHarness&) {
                        auto bytes = files::ReadAll(FittedPicturePath());
                        ASSERT_TRUE(bytes);
                        bytes->resize(bytes->size() / 2);
                        ASSERT_TRUE(files::WriteAllAtomic(FittedPicturePath(), *bytes));
                    },
                    true, PHOTO_BLUE},
        SecondStart{"KeptCopyOfAnotherVersion", 720,
                    [](GameHarness&) {
                        auto bytes = files::ReadAll(FittedPicturePath());
                        ASSERT_TRUE(bytes);
                        (*bytes)[7] = '0';  // the format's version, last of its magic
                        ASSERT_TRUE(files::WriteAllAtomic(FittedPicturePath(), *bytes));
                    },
                    false, PHOTO_BLUE}),
    [](const auto& test) { return test.param.name; });

}  // namespace
