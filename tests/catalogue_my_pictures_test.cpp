// The player's own games in the menu: pictures dropped onto the window go
// through the download's checks into a sixth category, a thumbnail shows a
// puzzle in progress, and after a puzzle the menu frames the picture just played.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/MainScene.h"
#include "catalogue/MyPictures.h"
#include "config/StoredGames.h"
#include "config/StoredKeys.h"
#include "platform/core/Hash.h"
#include "platform/image/Image.h"
#include "platform/net/WebClient.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/TempFolder.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "support/MenuFixture.h"
#include "support/PuzzlePlayer.h"
#include "support/Snapshot.h"
#include "support/TestPictures.h"

using namespace eng;

namespace {

std::string KeyOf(const std::vector<uint8_t>& bytes) {
    return Md5Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

class OwnGames : public MenuFixture {
  protected:

    bool Framed(int i) { return BorderShown() && BorderParent() == Thumb(i); }
    bool InProgressBadge(int i) { return Thumb(i)->FindDescendant("Progress")->ActiveSelf(); }
    bool MyPicturesButton() { return h.Object("Category 6").ActiveSelf(); }
    std::string Title() { return h.Object("MainTitle").Get<TextLabel>()->text; }

    // Drops the file onto the window and waits until the menu has taken it or turned it down.
    void Drop(const std::string& path) {
        h.DropFile(path);
        ASSERT_TRUE(StepUntil([this] { return h.Log().ContainsSubstring("to my pictures"); }));
        ASSERT_TRUE(Settle());
    }
    // The size dialog's choice, and the puzzle scene's first frame.
    void BackToTheMenu() {
        h.Tap(h.ScreenOfUi("MenuButton"));
        ASSERT_TRUE(StepUntil([this] { return h.World().FindPart<MainScene>() != nullptr; }));
        h.Step();  // the menu's start
        ASSERT_TRUE(Settle());
    }
    std::vector<std::string> Category(int cat, int count) {
        std::vector<std::string> urls;
        for (int i = 0; i < count; ++i) urls.push_back(AddPicture(cat, "p" + std::to_string(10 + i) + ".jpg", 320, 240, i));
        return urls;
    }

    TempFolder desktop;  // where the player's files come from
};

// ---- Dropped files through the download's checks -------------------------------------

struct DropCase {
    const char* name;
    std::function<std::vector<uint8_t>()> file;
    size_t limit;        // the download's body limit for the case; 0 keeps the usual one
    const char* logged;  // why it was turned down; nullptr when it is added
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> Photo() { return *EncodeJpeg(GradientPicture(640, 480, 60), 90); }

class DroppedFile : public OwnGames, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DroppedFile, IsCheckedLikeADownloadAndListedInMyPictures) {
    const DropCase& c = GetParam();
    if (c.limit > 0) {
        WebClient::Limits limits;
        limits.maxBodyBytes = c.limit;
        WebClient::SetLimits(limits);
    }
    Category(1, 2);
    StartMenu();
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(MyPicturesButton()) << "no own picture yet";
    const std::vector<uint8_t> bytes = c.file();
    const std::string file = desktop.File(std::string(c.name) + ".jpg");
    ASSERT_TRUE(files::WriteAllAtomic(file, bytes));
    const std::string key = KeyOf(bytes);

    Drop(file);
    if (c.logged) {
        EXPECT_TRUE(h.Log().ContainsSubstring("was not added to my pictures")) << c.name;
        EXPECT_TRUE(h.Log().ContainsSubstring(c.logged)) << ::testing::PrintToString(h.Log().Lines());
        EXPECT_TRUE(my_pictures::List().empty());
        EXPECT_FALSE(files::Exists(h.DataFolder() + "/" + key + ".jpg"));
        EXPECT_FALSE(MyPicturesButton());
        EXPECT_EQ(Title(), "OTHER");
        // ... and the player is told, in a sentence.
        EXPECT_TRUE(Menu().ConnectionDialogVisible());
        EXPECT_EQ(h.Object("Connection Title").Get<TextLabel>()->text, "Photo not added");
        return;
    }
    EXPECT_EQ(my_pictures::List(), std::vector<std::string>{key});
    const auto cached = files::ReadAll(h.DataFolder() + "/" + key + ".jpg");
    ASSERT_TRUE(cached);
    const auto picture = DecodeImage(*cached);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 480);
    // The new category opens with the picture framed and chosen.
    EXPECT_TRUE(MyPicturesButton());
    EXPECT_EQ(Title(), "MY PICTURES");
    EXPECT_EQ(SavedInt(keys::LAST_CAT), my_pictures::CATEGORY);
    EXPECT_EQ(ThumbNames(), std::vector<std::string>{"Thumb 0"});
    EXPECT_TRUE(PictureOf(0));
    EXPECT_TRUE(Framed(0));
    EXPECT_EQ(SavedString(keys::IMAGE), key);

    // The same file again is the same picture, listed once.
    Drop(file);
    EXPECT_EQ(my_pictures::List(), std::vector<std::string>{key});
}

INSTANTIATE_TEST_SUITE_P(
    MyPictures, DroppedFile,
    ::testing::Values(DropCase{"Photo", Photo, 0, nullptr},
                      DropCase{"DecompressionBomb",
                               [] { return ClaimingSize(*EncodeJpeg(GradientPicture(24, 16, 90), 75), 8192, 4096); }, 0,
                               "too large"},
                      DropCase{"TextFile",
                               [] {
                                   const std::string text = "Shopping: bread, milk, a jigsaw.\n";
                                   return std::vector<uint8_t>(text.begin(), text.end());
                               },
                               0, "not a JPEG or PNG picture"},
                      DropCase{"LargerThanADownload", Photo, 4000, "larger than 4000 bytes"}),
    [](const auto& test) { return test.param.name; });

TEST_F(OwnGames, AnOwnPicturePlaysAndKeepsItsPuzzleLikeAnyOther) {
    Category(1, 2);
    StartMenu();
    ASSERT_TRUE(Settle());
    const std::string file = desktop.File("holiday.jpg");
    ASSERT_TRUE(files::WriteAllAtomic(file, Photo()));
    Drop(file);

    PlayAt("Size 12");
    GameScene& game = h.Logic<GameScene>();
    const auto texture = h.Object("Hint").Get<MeshRenderer>()->material.mainTexture;
    ASSERT_TRUE(texture);
    // The 640x480 photo, made at the pixels of its 12-piece board on a 720-pixel screen.
    EXPECT_EQ(texture->Width(), 432);
    EXPECT_EQ(texture->Height(), 324);
    PuzzlePlayer player(h);
    player.DragPieceTo(player.PickablePanelPiece(), {-4, 2, 0});
    h.StepSeconds(0.4f);
    EXPECT_TRUE(game.PiecesCollected() == 0);
    BackToTheMenu();

    // Back in its category, framed, with its puzzle in progress; Play picks it up again.
    EXPECT_EQ(Title(), "MY PICTURES");
    EXPECT_TRUE(MyPicturesButton());
    EXPECT_TRUE(Framed(0));
    EXPECT_TRUE(InProgressBadge(0));
    SnapshotIfAsked(h, "menu-my-pictures-in-progress");
    PlayAt("Size 12");
    EXPECT_TRUE(h.Log().ContainsSubstring("Resuming the stored game " + KeyOf(Photo()) + "Progress12"));
}

// ---- The badge of a puzzle in progress ----------------------------------------------

TEST_F(OwnGames, OnlyAPictureWithAPuzzleInProgressWearsTheBadge) {
    const auto urls = Category(1, 3);
    ASSERT_TRUE(stored_games::Save(MainScene::MD5(urls[1]), 48, "{}"));
    StartMenu();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(ThumbNames().size(), 3u);
    EXPECT_FALSE(InProgressBadge(0));
    EXPECT_TRUE(InProgressBadge(1));
    EXPECT_FALSE(InProgressBadge(2));
}

// ---- The menu remembers ---------------------------------------------------------------

TEST_F(OwnGames, AfterAPuzzleTheMenuFramesThePictureJustPlayed) {
    const auto urls = Category(1, 14);
    const auto others = Category(2, 3);
    StartMenu();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Framed(0)) << "the first picture is chosen by itself";
    Tap("Thumb 10");
    PlayAt("Size 12");
    BackToTheMenu();

    EXPECT_TRUE(Framed(10));
    EXPECT_EQ(SavedString(keys::IMAGE), MainScene::MD5(urls[10]));
    // Framed where the player can see it: the grid scrolled far enough.
    const SceneObject& view = h.Object("Scroll View");
    const float offset = view.Get<ScrollView>()->offset;
    const float top = -Thumb(10)->LocalPosition().y - Thumb(10)->Get<RectTransform>()->sizeDelta.y / 2;
    EXPECT_LE(offset, top);
    EXPECT_GE(offset + view.Get<RectTransform>()->Size().y, top + Thumb(10)->Get<RectTransform>()->sizeDelta.y);

    // Another category does not hold it: its first picture is chosen as before.
    Tap("Category 2");
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Framed(0));
    EXPECT_EQ(SavedString(keys::IMAGE), MainScene::MD5(others[0]));
}

}  // namespace

namespace {

TEST(MyPicturesList, KeepsTheNewestWithinTheCapAndLetsTheOldestPictureGo) {
    GameHarness h;
    const auto key = [](size_t n) {
        std::string text = std::to_string(n);
        return std::string(32 - text.size(), 'A') + text;
    };
    const std::string oldest = h.DataFolder() + "/" + key(0) + ".jpg";
    ASSERT_TRUE(files::WriteAllAtomic(oldest, std::string_view("a picture")));
    for (size_t n = 0; n <= my_pictures::MAX_PICTURES; ++n) my_pictures::Add(key(n));
    const auto list = my_pictures::List();
    ASSERT_EQ(list.size(), my_pictures::MAX_PICTURES);
    EXPECT_EQ(list.front(), key(my_pictures::MAX_PICTURES));
    EXPECT_EQ(list.back(), key(1));
    EXPECT_FALSE(files::Exists(oldest));
    // Anything but picture keys in a damaged list is left out.
    Prefs::SetString(keys::MY_PICTURES, "[\"../../etc/passwd\", 7, \"" + key(3) + "\"]");
    EXPECT_EQ(my_pictures::List(), std::vector<std::string>{key(3)});
}

}  // namespace
