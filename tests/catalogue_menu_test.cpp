// The menu around the grid: the start, the category buttons, the grid's
// height, the size dialog, the rate prompt and the back key.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "catalogue/MainScene.h"
#include "common/Categories.h"
#include "config/Endpoints.h"
#include "config/Settings.h"
#include "config/StoredKeys.h"
#include "platform/app/AppServices.h"
#include "platform/resources/Resources.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "support/MenuFixture.h"

namespace {

// Drives the menu scene through a test harness: a test writes stored settings, feeds or pictures,
// starts the menu, taps or presses Back, steps frames, then compares labels, dialog heights, saved
// values and logs. What is stored has to be in place before the start, because the menu acts on it
// from its first frames. Requests are waited for with Settle or StepUntil, slides with
// StepSeconds. The two heights are dialog centres on a 720-pixel-high screen: 360 is the middle
// when shown, 1080 lies half a screen past the edge when hidden.
constexpr float SHOWN = 0.5f * 720, HIDDEN = 1.5f * 720;
// Ends in a space because the name of the store is appended to it once the prompt comes up; until
// then the label holds just this.
const std::string RATE_TEXT = "Enjoying Jigsaw Trails? Give it five stars on ";

std::string Title(GameHarness& h) { return h.Object("MainTitle").Get<eng::TextLabel>()->text; }

// Matches the start of a line only, so callers can leave out whatever the server logs after the
// status.
bool ContentLogHas(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const auto& line : lines)
        if (line.starts_with(prefix)) return true;
    return false;
}

// ---- The start ----

struct StartCase {
    std::string name;
    std::optional<int> lastCat;  // none stored: category 1
    std::string title;           // "" keeps the title as it was
    int requested;
    int status;  // the content server's answer to the feed
};

// GoogleTest finds this overload by argument type and prints the case's name in failure messages
// instead of its raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class MenuStart : public MenuFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MenuStart, ShowsTheStoredCategoryAndAsksForItsFeed) {
    const auto& c = GetParam();
    // An absent value leaves the key unwritten, which is a different case from a stored 0: the
    // first asks for category 1, the second for category 0.
    if (c.lastCat) eng::Prefs::SetInt(keys::LAST_CAT, *c.lastCat);
    eng::Prefs::Save();
    h.Load("MainScene");
    // Overwritten between loading and the first frame, so a title seen afterwards was set by the
    // menu's start and not by the scene file. For a category without a title the marker must
    // survive.
    h.Object("MainTitle").Get<eng::TextLabel>()->text = "BEFORE";
    h.Step();

    EXPECT_EQ(Title(h), c.title.empty() ? "BEFORE" : c.title);
    const std::string target = "/feed.php?cat=" + std::to_string(c.requested);
    EXPECT_TRUE(h.Log().Contains("JSON URL: " + contentServer->BaseUrl() + target));
    // The answer arrives some frames later, so the log is polled. The space after the status
    // closes the prefix, as the one after the target does: "cat=1 " cannot match a longer number.
    EXPECT_TRUE(StepUntil(
        [&] { return ContentLogHas(ContentLog(), "GET " + target + " " + std::to_string(c.status) + " "); }));
    EXPECT_EQ(SavedInt(keys::RUNS), 1);  // the rate check ran too
    ASSERT_TRUE(Settle());
    // A feed answered with 404, as for categories 7 and 0, has to end in the connection dialog; a
    // 200 must not raise it.
    EXPECT_EQ(Menu().ConnectionDialogVisible(), c.status != 200);
}

// FirstStart and Other expect the same result, which pins category 1 as the default when nothing
// is stored.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuStart,
    ::testing::Values(StartCase{"FirstStart", std::nullopt, "OTHER", 1, 200},
                      StartCase{"Other", 1, "OTHER", 1, 200}, StartCase{"Nature", 2, "NATURE", 2, 200},
                      StartCase{"Architecture", 3, "ARCHITECTURE", 3, 200},
                      StartCase{"Animals", 4, "ANIMALS", 4, 200}, StartCase{"Vehicle", 5, "VEHICLE", 5, 200},
                      StartCase{"Unknown", 7, "", 7, 404}, StartCase{"Zero", 0, "", 0, 404}),
    [](const auto& test) { return test.param.name; });

// Another screen size, so the dialogs' places come from the screen and not the scene file.
class MenuStartScreen : public MenuFixture {
  protected:
    // At 600 pixels high the hidden place is 1.5 * 600 = 900, which differs from the 1080 of the
    // usual screen, so a fixed position would show up.
    MenuStartScreen() : MenuFixture(800, 600) {}
};

TEST_F(MenuStartScreen, HidesTheDialogsBelowTheScreenAndRaisesTheStoredVolumes) {
    // Only the sound volume is stored. The music volume is left out on purpose of the setup, so
    // the 1.0 expected below is its default.
    eng::Prefs::SetFloat(keys::SOUND_VOLUME, 0.25f);
    eng::Prefs::Save();
    StartMenu();
    for (const char* dialog : {"SizeDialog", "RateDialog", "ConnectionDialog"})
        EXPECT_EQ(Y(dialog), 900.0f) << dialog;
    EXPECT_EQ(SoundValues("soundvolume"), std::vector<float>{0.25f});
    EXPECT_EQ(SoundValues("musicvolume"), std::vector<float>{1.0f});
    EXPECT_FALSE(BorderShown());
}

class CatalogueMenu : public MenuFixture {};

TEST_F(CatalogueMenu, CategoryButtonsSwitchTitleFeedAndStoredCategory) {
    StartMenu();
    ASSERT_TRUE(Settle());
    // The menu starts in category 1, so this order makes each tap a real change. It ends on 1,
    // which is why the title checked after the loop is OTHER.
    for (int cat : {3, 5, 2, 4, 1}) {
        SCOPED_TRACE(cat);
        // Without clearing, the line logged by an earlier request could satisfy the check below;
        // category 1 was already asked for at the start.
        h.Log().Clear();
        Tap("Category " + std::to_string(cat));
        EXPECT_EQ(Title(h), MainScene::TitleFor(cat));
        EXPECT_EQ(SavedInt(keys::LAST_CAT), cat);
        EXPECT_TRUE(h.Log().Contains("JSON URL: " + contentServer->BaseUrl() +
                                     "/feed.php?cat=" + std::to_string(cat)));
        ASSERT_TRUE(Settle());
    }
    // A number no button has leaves the title alone.
    Menu().CategoryChange(9);
    EXPECT_EQ(Title(h), "OTHER");
    // The number is stored even though no title belongs to it, so a later start can meet a
    // category it does not know, as the Unknown case above does.
    EXPECT_EQ(SavedInt(keys::LAST_CAT), 9);
}

// Ties the scene's labels to the table: a category added there also needs an object called
// "Category N Text" with the same label.
TEST_F(CatalogueMenu, EveryCategoryButtonIsNamedFromTheTableOfCategories) {
    StartMenu();
    for (const common::Category& c : common::kCategories) {
        SCOPED_TRACE(c.number);
        const std::string name = "Category " + std::to_string(c.number) + " Text";
        EXPECT_EQ(h.World().FindAnyByName(name)->Get<eng::TextLabel>()->text, c.label);
    }
}

TEST_F(CatalogueMenu, BackKeyQuits) {
    StartMenu();
    ASSERT_FALSE(eng::app::QuitRequested());
    // A few idle frames first, to show that the quit comes from the key and not from merely
    // running.
    h.Step(5);
    EXPECT_FALSE(eng::app::QuitRequested());
    h.Back();
    h.Step();
    EXPECT_TRUE(eng::app::QuitRequested());
}

TEST_F(CatalogueMenu, BackKeyClosesTheRatePromptBeforeItQuits) {
    // Three runs stored make this start the fourth, the one that prompts. Three seconds then cover
    // both the wait and the slide in.
    eng::Prefs::SetInt(keys::RUNS, 3);
    eng::Prefs::Save();
    StartMenu();
    h.StepSeconds(3.0f);
    ASSERT_EQ(Y("RateDialog"), SHOWN);
    h.Back();
    // Longer than the 0.3 s slide, so the dialog is at rest and its height can be compared
    // exactly.
    h.StepSeconds(0.4f);
    EXPECT_FALSE(eng::app::QuitRequested());
    EXPECT_EQ(Y("RateDialog"), HIDDEN);
    EXPECT_EQ(SavedInt(keys::RATED, 0), 0) << "as Not now: asked again later";
    h.Back();
    h.Step();
    EXPECT_TRUE(eng::app::QuitRequested());
}

// ---- The grid's height ----

struct GridCase {
    // The expected rows are thumbs / columns in whole numbers, plus one. So 5 in 3 columns gives 1
    // + 1 = 2, while a full last row still gets another: 6 in 3 gives 2 + 1 = 3.
    int thumbs;
    int columns;
    int rows;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.thumbs << " in " << c.columns << " columns"; }

class MenuGrid : public MenuFixture, public ::testing::WithParamInterface<GridCase> {};

TEST_P(MenuGrid, HeightHasRoomForHalfAThumbnailMore) {
    const auto& c = GetParam();
    StartMenu();  // the category has no pictures: an empty grid
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(ThumbNames().empty());
    eng::SceneObject& content = h.Object("Content");
    // Thumbnails are added straight to the grid, so the count is exact and no feed or download is
    // involved.
    for (int i = 0; i < c.thumbs; ++i)
        h.World().AddChild(content, eng::Resources::Instantiate("Prefabs/Thumb"));
    // Cells of 212 with spacing 18: this width holds exactly `columns` of them.
    const float width = static_cast<float>(c.columns) * (212 + 18) + 10;
    // The size is set as a difference from 1280. Three columns give a width of 3 * 230 + 10 = 700,
    // hence -580; three cells need 672 and a fourth would need 902, so exactly three fit.
    h.Object("Scroll View").Get<eng::RectTransform>()->sizeDelta.x = width - 1280;
    ASSERT_EQ(content.Get<eng::GridLayout>()->ColumnsFor(width), c.columns);

    // The thumbnails came in behind the menu's back, so the height has to be recomputed by hand.
    // For 5 in 3 columns it is 2 * 177 + 20 = 374.
    Menu().UpdateScrollHeight();
    EXPECT_EQ(ContentHeight(), static_cast<float>(c.rows) * (18 + 159) + 20);
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuGrid,
                         ::testing::Values(GridCase{0, 3, 1}, GridCase{2, 3, 1}, GridCase{3, 3, 2},
                                           GridCase{5, 3, 2}, GridCase{6, 3, 3}, GridCase{7, 4, 2},
                                           GridCase{8, 4, 3}, GridCase{6, 6, 2}, GridCase{4, 1, 5},
                                           GridCase{0, 1, 1}),
                         [](const auto& test) {
                             // GoogleTest needs a unique name of letters, digits or underscores
                             // for each case; the pair of thumbs and columns is what tells the
                             // cases apart.
                             return std::to_string(test.param.thumbs) + "In" +
                                    std::to_string(test.param.columns) + "Columns";
                         });

// ---- The size dialog ----

class MenuSizeDialog : public MenuFixture {
  protected:
    // A menu with its first picture in and chosen.
    void StartWithAPicture() {
        // The picture has to be in the feed before the menu asks for it, and the menu has to
        // settle before Play, which refuses to open the size dialog without a picture on the
        // device.
        AddPicture(1, "a.jpg");
        StartMenu();
        ASSERT_TRUE(Settle());
    }
    // ... and the size dialog in.
    void OpenSizeDialog() {
        StartWithAPicture();
        Tap("Play");
        h.StepSeconds(0.4f);
        ASSERT_EQ(Y("SizeDialog"), SHOWN);
    }
};

TEST_F(MenuSizeDialog, BackKeyClosesItBeforeItQuitsAndPlayOpensItAgain) {
    OpenSizeDialog();
    h.Back();
    h.StepSeconds(0.4f);
    EXPECT_FALSE(eng::app::QuitRequested());
    EXPECT_EQ(Y("SizeDialog"), HIDDEN);
    EXPECT_FALSE(Menu().SizeDialogVisible());
    EXPECT_EQ(h.World().SceneName(), "MainScene");
    Tap("Play");
    h.StepSeconds(0.4f);
    EXPECT_EQ(Y("SizeDialog"), SHOWN);
    // The same pair again after reopening: the first Back is used up by the dialog, and only the
    // second quits.
    h.Back();
    h.StepSeconds(0.4f);
    h.Back();
    h.Step();
    EXPECT_TRUE(eng::app::QuitRequested());
}

TEST_F(MenuSizeDialog, PlaySlidesTheDialogInOnce) {
    StartWithAPicture();
    Tap("Play");
    EXPECT_TRUE(Menu().SizeDialogVisible());
    EXPECT_EQ(Sounds("touch"), 1);
    // Four frames are about 0.07 s of a 0.3 s slide, so the dialog must be strictly between its
    // two places. A dialog that jumped would fail one of the comparisons.
    h.Step(4);
    const float midway = Y("SizeDialog");
    EXPECT_LT(midway, HIDDEN);
    EXPECT_GT(midway, SHOWN);
    Tap("Play");  // mid-slide: only the sound
    EXPECT_EQ(Sounds("touch"), 2);
    h.StepSeconds(0.4f);
    EXPECT_EQ(Y("SizeDialog"), SHOWN);
    Tap("Play");  // shown: only the sound
    EXPECT_EQ(Sounds("touch"), 3);
    h.StepSeconds(0.4f);
    EXPECT_EQ(Y("SizeDialog"), SHOWN);
    EXPECT_TRUE(Menu().SizeDialogVisible());
}

TEST_F(MenuSizeDialog, SizeIsSavedAtOnceAndTheGameLoadsOnceTheDialogIsOut) {
    // Each turn leaves the game scene loaded, and OpenSizeDialog starts the menu afresh for the
    // next size.
    for (int size : {12, 48, 108}) {
        SCOPED_TRACE(size);
        OpenSizeDialog();
        Tap("Size " + std::to_string(size));
        EXPECT_EQ(SavedInt(keys::SIZE), size);

        float lastY = 0;
        int frames = 0;
        // The height is read before each step because the step may replace the scene. When the
        // loop ends, lastY is the dialog's place in the menu's last frame. The limit of 120
        // frames, two seconds, keeps a menu that never leaves from hanging the test.
        for (; frames < 120 && h.World().SceneName() == "MainScene"; ++frames) {
            lastY = Y("SizeDialog");
            h.Step();
        }
        EXPECT_EQ(h.World().SceneName(), "GameScene");
        EXPECT_EQ(lastY, HIDDEN) << "the game came before the dialog was out";
        // 0.3 s at 60 frames a second is 18 frames; 16 allows for two frames of rounding.
        EXPECT_GE(frames, 16);  // a 0.3 s slide at 60 frames a second
    }
}

TEST_F(MenuSizeDialog, SecondSizeTapDuringTheSlideStillWaitsForIt) {
    OpenSizeDialog();
    Tap("Size 12");
    Tap("Size 48");  // the slide out is under way
    // The later choice wins, although the dialog was already leaving for the first one.
    EXPECT_EQ(SavedInt(keys::SIZE), 48);
    float lastY = 0;
    for (int frames = 0; frames < 120 && h.World().SceneName() == "MainScene"; ++frames) {
        lastY = Y("SizeDialog");
        h.Step();
    }
    EXPECT_EQ(h.World().SceneName(), "GameScene");
    EXPECT_EQ(lastY, HIDDEN) << "the game came before the dialog was out";
}

TEST_F(MenuSizeDialog, BackReloadsTheMenu) {
    OpenSizeDialog();
    Tap("Size Back");
    h.Step();  // the new menu's first frame
    EXPECT_EQ(h.World().SceneName(), "MainScene");
    EXPECT_FALSE(Menu().SizeDialogVisible());
    EXPECT_EQ(Y("SizeDialog"), HIDDEN);
    // The run counter went up a second time, which proves that the menu really started again
    // instead of just hiding the dialog.
    EXPECT_EQ(SavedInt(keys::RUNS), 2);
    // One for Play and one for Size Back: the count of sounds carries on across the reload.
    EXPECT_EQ(Sounds("touch"), 2);
    EXPECT_EQ(SavedInt(keys::SIZE), -1);
}

TEST_F(MenuSizeDialog, CategoryChangeDuringTheSlideLeavesNoDialogHalfway) {
    StartWithAPicture();
    Tap("Play");
    h.Step(2);
    Tap("Category 2");
    h.StepSeconds(0.5f);
    const float y = Y("SizeDialog");
    // Either outcome is accepted, fully in or fully out, as long as the dialog's reported state
    // agrees with its place. If it is out, Play must still be able to bring it in.
    if (Menu().SizeDialogVisible()) {
        EXPECT_EQ(y, SHOWN) << "the size dialog stopped halfway";
    } else {
        EXPECT_EQ(y, HIDDEN);
        Tap("Play");
        h.StepSeconds(0.4f);
        EXPECT_EQ(Y("SizeDialog"), SHOWN);
    }
}

// Play needs the chosen picture on this device: without it the player is told, and stays.
struct MissingPictureCase {
    const char* name;
    bool chosen;
    const char* file;  // what the picture's cache file holds; null: there is none
};
void PrintTo(const MissingPictureCase& c, std::ostream* os) { *os << c.name; }

class PlayWithoutPicture : public MenuFixture, public ::testing::WithParamInterface<MissingPictureCase> {};

TEST_P(PlayWithoutPicture, SaysSoAndOpensNoSizeDialog) {
    // A picture is known by the MD5 of its link. The same key is stored as the choice and names
    // the cache file, so both must be built from one link.
    const std::string key = MainScene::MD5("http://127.0.0.1:1/p/a.jpg");
    if (GetParam().chosen) {
        eng::Prefs::SetString(keys::IMAGE, key);
        eng::Prefs::Save();
    }
    // Written before the start, so the menu finds the file there. In the last case it exists but
    // holds plain text, so finding a file under the right name is not enough.
    if (GetParam().file) eng::files::WriteAllAtomic(h.DataFolder() + "/" + key + ".jpg", std::string_view(GetParam().file));
    StartMenu();
    ASSERT_TRUE(Settle());

    Tap("Play");
    h.StepSeconds(0.4f);
    EXPECT_FALSE(Menu().SizeDialogVisible());
    EXPECT_EQ(Y("SizeDialog"), HIDDEN);
    EXPECT_TRUE(Menu().ConnectionDialogVisible());
    EXPECT_EQ(Y("ConnectionDialog"), SHOWN);
    EXPECT_EQ(h.Object("Connection Title").Get<eng::TextLabel>()->text, "Picture not ready");
    EXPECT_EQ(h.World().SceneName(), "MainScene");
}

INSTANTIATE_TEST_SUITE_P(Menu, PlayWithoutPicture,
                         ::testing::Values(MissingPictureCase{"NothingChosen", false, nullptr},
                                           MissingPictureCase{"NoCacheFile", true, nullptr},
                                           MissingPictureCase{"CacheFileIsNoPicture", true, "not a picture"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(MenuSizeDialog, PlayWaitsUntilTheConnectionDialogIsGone) {
    // Offline with no feed cached, but the chosen picture is on this device.
    const std::string url = refused.BaseUrl() + "/p/a.jpg";
    // The picture is cached and chosen first, so a missing picture cannot be why Play is refused
    // below; that leaves the open connection dialog.
    CachePicture(url);
    eng::Prefs::SetString(keys::IMAGE, MainScene::MD5(url));
    eng::Prefs::Save();
    SetFeedBaseUrl(refused.BaseUrl());
    StartMenu();
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Menu().ConnectionDialogVisible());

    Tap("Play");
    h.StepSeconds(0.4f);
    EXPECT_FALSE(Menu().SizeDialogVisible());
    EXPECT_EQ(Y("SizeDialog"), HIDDEN) << "the size dialog opened beneath the connection dialog";

    Tap("Connection OK");
    // Time for the connection dialog to slide out, since Play is ignored until it is gone.
    h.StepSeconds(0.4f);
    Tap("Play");
    h.StepSeconds(0.4f);
    EXPECT_TRUE(Menu().SizeDialogVisible());
    EXPECT_EQ(Y("SizeDialog"), SHOWN);
}

// ---- The rate prompt ----

struct RateCase {
    // The start under test counts as one more run: 3 before means run 4. The prompt is due when
    // that number divides by 4 and nothing is stored as rated, so 99 before, run 100, prompts too.
    int runsBefore;
    int rated;
    bool prompt;
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << "run " << c.runsBefore + 1 << (c.rated ? ", rated" : "");
}

class RatePrompt : public MenuFixture, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RatePrompt, ComesOnEveryFourthRunUntilRated) {
    const auto& c = GetParam();
    eng::Prefs::SetInt(keys::RUNS, c.runsBefore);
    eng::Prefs::SetInt(keys::RATED, c.rated);
    eng::Prefs::Save();
    StartMenu();
    EXPECT_EQ(SavedInt(keys::RUNS), c.runsBefore + 1);

    // The two checks bracket the prompt: nothing at 2.4 s, fully in at 2.9 s. The store's name
    // must appear in the text within the same span.
    h.StepSeconds(2.4f);
    EXPECT_EQ(Y("RateDialog"), HIDDEN);
    EXPECT_EQ(h.Object("RateTextLabel").Get<eng::TextLabel>()->text, RATE_TEXT);
    h.StepSeconds(0.5f);
    EXPECT_EQ(Y("RateDialog"), c.prompt ? SHOWN : HIDDEN);
    EXPECT_EQ(h.Object("RateTextLabel").Get<eng::TextLabel>()->text,
              c.prompt ? RATE_TEXT + "your software centre" : RATE_TEXT);
    // Showing the prompt must not open the store by itself; that takes a tap on Rate Now.
    EXPECT_TRUE(opened.empty());
}

INSTANTIATE_TEST_SUITE_P(Rate, RatePrompt,
                         ::testing::Values(RateCase{0, 0, false}, RateCase{2, 0, false}, RateCase{3, 0, true},
                                           RateCase{4, 0, false}, RateCase{7, 0, true}, RateCase{11, 0, true},
                                           RateCase{12, 0, false}, RateCase{99, 0, true},
                                           RateCase{3, 1, false}, RateCase{7, 1, false}),
                         [](const auto& test) {
                             // Runs 4 and 8 occur both rated and unrated, so the suffix keeps
                             // their names unique.
                             return "Run" + std::to_string(test.param.runsBefore + 1) +
                                    (test.param.rated ? "Rated" : "");
                         });

class RateFlow : public MenuFixture {
  protected:
    // One more start of the menu, three seconds of it.
    bool RunMenu() {
        StartMenu();
        h.StepSeconds(3.0f);
        return Y("RateDialog") == SHOWN;
    }
    std::vector<std::string> tried;  // links asked for where nothing opens them
};

TEST_F(RateFlow, NotNowHidesItAndRateOpensTheStoreForGood) {
    for (int run = 1; run <= 12; ++run) {
        SCOPED_TRACE(run);
        // Rate Now is tapped in run 8 after its prompt has been checked, so the rating counts from
        // run 9. Run 12 would be due by number and must stay quiet.
        const bool rated = run > 8;
        EXPECT_EQ(RunMenu(), run % 4 == 0 && !rated);
        EXPECT_EQ(SavedInt(keys::RUNS), run);
        if (run == 4) {
            Tap("Rate Later");
            h.StepSeconds(0.4f);
            EXPECT_EQ(Y("RateDialog"), HIDDEN);
            EXPECT_EQ(SavedInt(keys::RATED, 0), 0);
            EXPECT_TRUE(opened.empty());
        }
        if (run == 8) {
            // Sounds add up over all the runs, so only the difference made by this tap is
            // compared.
            const int touches = Sounds("touch");
            Tap("Rate Now");
            EXPECT_EQ(Sounds("touch"), touches + 1);
            EXPECT_EQ(opened, std::vector<std::string>{"appstream:" + ::Settings::PACKAGE_ID});
            EXPECT_EQ(SavedInt(keys::RATED), 1);
            h.StepSeconds(0.4f);
            EXPECT_EQ(Y("RateDialog"), HIDDEN);
        }
    }
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(RateFlow, ADesktopWithoutASoftwareCentreLeavesThePlayerUnrated) {
    // Returning false reports that the link was not opened. The rating must then stay unset, or
    // the player would never be asked again.
    eng::app::SetUrlOpener([this](const std::string& url) {
        tried.push_back(url);
        return false;  // nothing handles appstream: links here
    });
    eng::Prefs::SetInt(keys::RUNS, 3);
    eng::Prefs::Save();
    ASSERT_TRUE(RunMenu());
    Tap("Rate Now");
    h.StepSeconds(0.4f);
    EXPECT_EQ(Y("RateDialog"), HIDDEN);
    EXPECT_EQ(tried, std::vector<std::string>{"appstream:" + ::Settings::PACKAGE_ID});
    EXPECT_EQ(SavedInt(keys::RATED, 0), 0);
    // Runs 5 to 7 stay quiet and run 8 asks again, the ordinary rhythm of an unrated game.
    for (int run = 5; run <= 8; ++run) EXPECT_EQ(RunMenu(), run == 8) << "asked again four runs later";
}

TEST_F(RateFlow, CategoryChangeBeforeThePromptCancelsIt) {
    eng::Prefs::SetInt(keys::RUNS, 3);
    eng::Prefs::Save();
    StartMenu();
    // One second is well before the prompt is due. The three seconds after the change outlast the
    // full delay too, so a wait that merely started over would also be caught.
    h.StepSeconds(1.0f);
    Tap("Category 2");
    h.StepSeconds(3.0f);
    EXPECT_EQ(Y("RateDialog"), HIDDEN);
    EXPECT_EQ(h.Object("RateTextLabel").Get<eng::TextLabel>()->text, RATE_TEXT);
    // Changing the category does not count as another run.
    EXPECT_EQ(SavedInt(keys::RUNS), 4);
    EXPECT_EQ(SavedInt(keys::RATED, 0), 0);
}

}  // namespace

namespace {

// Saves that cannot reach the disk (here every write refused, as a full disk refuses it):
// the menu says so once a run, in one sentence, and saving resumes when it can.
TEST_F(MenuFixture, SavesThatCannotReachTheDiskAreToldOnce) {
    // A second connection to the menu's own settings database, used to make its writes fail from
    // outside.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((h.DataFolder() + "/settings.db").c_str(), &other), SQLITE_OK);
    const auto exec = [other](const char* sql) {
        ASSERT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    };
    // A trigger is part of the database, so it also acts on the menu's connection. ABORT makes
    // each insert into the settings table fail, while reads go on working.
    exec("CREATE TRIGGER full BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    // The start and the two changes below visit categories 1, 2 and 3. Their feeds are scripted so
    // that a failed request does not bring up the connection dialog in place of the message about
    // saving.
    for (int cat : {1, 2, 3}) ScriptFeed(cat, {});
    SetFeedBaseUrl(scripted.BaseUrl());
    StartMenu();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Menu().ConnectionDialogVisible());
    EXPECT_EQ(h.Object("Connection Title").Get<eng::TextLabel>()->text, "Progress not saved");
    EXPECT_EQ(h.Object("Connection Text").Get<eng::TextLabel>()->text,
              "This device's storage cannot be written right now, so your times and puzzles are not being saved.");
    EXPECT_EQ(eng::Prefs::GetInt(keys::RUNS), 1) << "what was written still reads back";

    // Said once: dismissed, it does not come back while saves still fail.
    Tap("Connection OK");
    ASSERT_TRUE(Settle());
    // A category change stores its number, so this provokes another refused save.
    Menu().CategoryChange(2);
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(Menu().ConnectionDialogVisible());

    // Room again: the next save writes everything kept meanwhile.
    exec("DROP TRIGGER full");
    sqlite3_close(other);
    Menu().CategoryChange(3);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(eng::Prefs::CanSave());
    EXPECT_EQ(SavedInt(keys::LAST_CAT), 3);
    // This count was made at the start, while writes were refused. Finding it saved shows that the
    // earlier value was kept and written along with the new category.
    EXPECT_EQ(SavedInt(keys::RUNS), 1);
}

}  // namespace
