// "Next" on the finish dialog: the next picture of the category, at the same
// piece count, round to the first; the menu when no other picture is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/MainScene.h"
#include "config/ChosenCredit.h"
#include "config/StoredKeys.h"
#include "platform/storage/Prefs.h"
#include "puzzle/GameScene.h"
#include "support/MenuFixture.h"

using namespace eng;

namespace {

class FinishNext : public MenuFixture {
  protected:
    void SetUp() override {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) urls.push_back(AddPicture(1, name));
        StartMenu();
        ASSERT_TRUE(Settle());
    }
    // Finishes the puzzle on screen the quick way and presses Next.
    void PressNext() {
        GameScene& game = h.Logic<GameScene>();
        game.StartCoroutine(game.ShowFinishDialog());
        h.StepSeconds(2.0f);
        Tap("Finish Next");
        h.Step(2);
    }
    std::string Key(size_t i) const { return MainScene::MD5(urls[i]); }
    std::vector<std::string> urls;
};

TEST_F(FinishNext, StartsTheNextPictureAtTheSamePieceCountAndGoesRound) {
    Tap("Thumb 1");
    PlayAt("Size 48");
    ASSERT_EQ(Prefs::GetString(keys::IMAGE), Key(1));
    for (const size_t expected : {2u, 0u, 1u}) {
        SCOPED_TRACE(expected);
        PressNext();
        ASSERT_EQ(h.World().SceneName(), "GameScene");
        EXPECT_EQ(Prefs::GetString(keys::IMAGE), Key(expected));
        EXPECT_EQ(Prefs::GetInt(keys::SIZE), 48);
        h.Step();
        EXPECT_EQ(h.Logic<GameScene>().Pieces().size(), 48u);
    }
}

TEST_F(FinishNext, APictureNotInTheCacheIsSkipped) {
    std::filesystem::remove(PictureCachePath(urls[1]));
    Tap("Thumb 0");
    PlayAt("Size 12");
    PressNext();
    ASSERT_EQ(h.World().SceneName(), "GameScene");
    EXPECT_EQ(Prefs::GetString(keys::IMAGE), Key(2));
}

TEST_F(FinishNext, WithNoOtherPictureGoesToTheMenu) {
    std::filesystem::remove(PictureCachePath(urls[1]));
    std::filesystem::remove(PictureCachePath(urls[2]));
    Tap("Thumb 0");
    PlayAt("Size 12");
    PressNext();
    EXPECT_EQ(h.World().SceneName(), "MainScene");
    EXPECT_EQ(Prefs::GetString(keys::IMAGE), Key(0));
}

}  // namespace
