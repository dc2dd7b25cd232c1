// The thumbnail grid: downloads (six at most at a time), the picture cache and
// its fallbacks, the selection frame, best-time badges, and a category change
// while downloads are still on their way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/MainScene.h"
#include "config/Endpoints.h"
#include "config/PictureCache.h"
#include "config/StoredKeys.h"
#include "platform/core/Jobs.h"
#include "platform/image/Image.h"
#include "platform/net/WebClient.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Widgets.h"
#include "platform/render/TextRenderer.h"
#include "platform/ui/UiTree.h"
#include "support/MenuFixture.h"

#include <SDL2/SDL.h>

namespace {

using eng::FindAllWithTag;
using eng::SceneObject;
using Names = std::vector<std::string>;

// The range is half open: ThumbRange(0, 6) gives "Thumb 0" to "Thumb 5", and equal bounds give an
// empty list.
Names ThumbRange(int from, int to) {
    Names names;
    for (int i = from; i < to; ++i) names.push_back("Thumb " + std::to_string(i));
    return names;
}

// Only the path, which is what Release, Requests and Set of the scripted server take. Cache paths
// and saved keys are made from the full address that ScriptPicture or scripted.Url returns.
std::string PictureTarget(int i) { return "/p/" + std::to_string(i) + ".jpg"; }

// Tests here script the server and fill the cache first and call StartMenu afterwards. They then
// advance frames with StepUntil or Settle, or poll the network by hand where a download has to
// finish without a frame running.
class CatalogueThumbs : public MenuFixture {
  protected:
    // A feed of `count` pictures, all on the scripted server.
    std::vector<std::string> ScriptedCategory(int count, bool held) {
        std::vector<std::string> urls;
        // A held picture leaves its request open until Release or ReleaseAll, so a test can stop
        // the menu with a known number of downloads running.
        for (int i = 0; i < count; ++i) urls.push_back(ScriptPicture(PictureTarget(i), held, 320, 240, i));
        ScriptFeed(1, urls);
        SetFeedBaseUrl(scripted.BaseUrl());
        return urls;
    }
    // Drives the network outside the frame loop until no request is left running.
    bool PollNetworkUntilIdle() {
        // No frame is stepped here, so finished downloads stay unhandled until the test calls
        // Step. The loop gives up after kFrameBudget polls about a millisecond apart, and false
        // then means a request is still open, for example one that is held.
        for (int i = 0; i < kFrameBudget; ++i) {
            eng::WebClient::Poll();
            if (eng::WebClient::Outstanding() == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Both halves are needed: the border object outlives a selection, hidden and moved under
    // "Menu", so neither its parent nor its visibility alone proves that this thumbnail is chosen.
    bool Framed(int i) { return BorderShown() && BorderParent() == Thumb(i); }
    size_t CachedPictureFiles() {
        size_t count = 0;
        // Looks only at the top level of the data folder and counts by extension, so a stored feed
        // or settings file under another extension does not disturb the number.
        for (const auto& entry : std::filesystem::directory_iterator(h.DataFolder()))
            if (entry.path().extension() == ".jpg") ++count;
        return count;
    }
};

TEST_F(CatalogueThumbs, PictureKeyIsTheUpperCaseMd5OfTheAddress) {
    EXPECT_EQ(MainScene::MD5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MainScene::MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    std::string eightyDigits;
    for (int i = 0; i < 8; ++i) eightyDigits += "1234567890";
    // 80 bytes do not fit MD5's 64-byte block, so the digest has to carry its state over from one
    // block to the next.
    EXPECT_EQ(MainScene::MD5(eightyDigits), "57EDF4A22BE3C955AC49DA2E2107B67A") << "longer than one block";
    // Only the form is checked for an address: exactly 32 characters, upper case. The case matters
    // because the digest is saved as a string and compared as one.
    EXPECT_TRUE(std::regex_match(MainScene::MD5("http://127.0.0.1:8642/pictures/1-other/a.jpg"),
                                 std::regex("[0-9A-F]{32}")));
}

TEST_F(CatalogueThumbs, AtMostSixDownloadsAndThumbnailsInFeedOrder) {
    ScriptedCategory(9, true);
    StartMenu();
    ASSERT_TRUE(StepUntil([this] { return scripted.Held() == 6; }));
    // However long the six take, no seventh starts.
    EXPECT_FALSE(StepUntil([this] { return scripted.Held() > 6 || Thumb(6); }, 90));
    // A thumbnail appears when its download starts, not when the feed is read, so three of the
    // nine have no object yet.
    EXPECT_EQ(ThumbNames(), ThumbRange(0, 6));
    EXPECT_EQ(Menu().CoroutinesCount(), 6);
    EXPECT_EQ(eng::WebClient::Outstanding(), 6u);
    for (SceneObject* thumb : FindAllWithTag("Thumb")) EXPECT_EQ(thumb->Parent(), &h.Object("Content"));

    // Each finished picture lets the next one start, latest first or not.
    for (int done = 5, next = 6; next < 9; --done, ++next) {
        // The pairs (done, next) are (5, 6), (4, 7) and (3, 8). Afterwards 0, 1, 2, 6, 7 and 8 are
        // still held.
        scripted.Release(PictureTarget(done));
        // The held count is back at six only once the next request has reached the server, and the
        // request count proves that it was the right picture.
        ASSERT_TRUE(StepUntil([&] {
            return scripted.Requests(PictureTarget(next)) == 1 && scripted.Held() == 6;
        })) << "picture "
            << next;
        // Slots come free from the back of the first six, yet the new thumbnails still join at the
        // end in feed order.
        EXPECT_EQ(ThumbNames(), ThumbRange(0, next + 1));
    }
    scripted.ReleaseAll();
    ASSERT_TRUE(Settle());

    // The peak over the whole run, which also catches a seventh request too brief for the checks
    // above to see.
    EXPECT_EQ(scripted.MostHeld(), 6);
    EXPECT_EQ(ThumbNames(), ThumbRange(0, 9));
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(PictureOf(i)) << i;
        EXPECT_EQ(Thumb(i)->Tag(), "Thumb");
    }
    EXPECT_EQ(Menu().CoroutinesCount(), 0);
}

TEST_F(CatalogueThumbs, FinishedDownloadsAreHandledOnePerFrame) {
    ScriptedCategory(4, true);
    StartMenu();
    ASSERT_TRUE(StepUntil([this] { return scripted.Held() == 4; }));
    scripted.ReleaseAll();
    // Lets the four transfers complete between two frames, so that they are all ready for the same
    // Step.
    ASSERT_TRUE(PollNetworkUntilIdle());

    // A reference to the live queue: the sizes read below change as Step takes handlers out.
    auto& queue = MainScene::ExecuteOnMainThread();
    ASSERT_TRUE(queue.empty());
    h.Step();  // the four downloads' tasks resume and queue their handlers
    // Expected sizes are 4, 3, 2, 1 before the successive steps. Draining the queue in a single
    // frame would fail at the second check.
    for (size_t left = 4; left > 0; --left) {
        EXPECT_EQ(queue.size(), left);
        h.Step();
    }
    EXPECT_TRUE(queue.empty());
    ASSERT_TRUE(Settle());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(PictureOf(i)) << i;
}

TEST_F(CatalogueThumbs, DownloadFillsTheCacheAndFramesTheFirstPicture) {
    struct Picture {
        int width, height;
        int shownWidth, shownHeight;  // the display copy: what the 212x159 cell shows of it, never enlarged
    };
    // The cell is 4:3, and a picture is cropped to that shape before it is shrunk. 640x200 keeps
    // about 267x200 and 300x900 keeps 300x225, and both shrink to 212x159. 200x100 is lower than
    // the cell, so it keeps its height of 100 and a width of 133.3, expected as 134.
    const std::vector<Picture> pictures = {
        {960, 720, 212, 159}, {200, 100, 134, 100}, {640, 200, 212, 159}, {300, 900, 212, 159}};
    std::vector<std::string> urls;
    for (size_t i = 0; i < pictures.size(); ++i)
        urls.push_back(AddPicture(1, "p" + std::to_string(i) + ".jpg", pictures[i].width, pictures[i].height,
                                  static_cast<int>(i)));
    StartMenu();
    ASSERT_TRUE(Settle());

    for (size_t i = 0; i < pictures.size(); ++i) {
        const int n = static_cast<int>(i);
        SCOPED_TRACE(n);
        // The cache holds the picture encoded again at full size, neither the server's bytes nor
        // the small display copy. Comparing bytes works only if size, picture number and quality
        // match those used for the download.
        const auto cached = eng::ReencodeAsJpeg(PictureBytes(pictures[i].width, pictures[i].height, n), PICTURE_CACHE_QUALITY);
        ASSERT_TRUE(cached);
        EXPECT_EQ(FileBytes(PictureCachePath(urls[i])), *cached);
        const auto texture = PictureOf(n);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->Width(), pictures[i].shownWidth);
        EXPECT_EQ(texture->Height(), pictures[i].shownHeight);
        EXPECT_FALSE(Thumb(n)->FindDescendant("Placeholder")->ActiveSelf());
    }
    EXPECT_TRUE(Framed(0));
    // The first picture is chosen without a tap: it is framed and saved like a tapped one, but no
    // "select" sound plays.
    EXPECT_EQ(SavedString(keys::IMAGE), MainScene::MD5(urls[0]));
    EXPECT_EQ(Sounds("select"), 0);
    EXPECT_EQ(Menu().CoroutinesCount(), 0);
}

TEST_F(CatalogueThumbs, ClickFramesThePictureAndStoresIt) {
    const std::vector<std::string> urls = {AddPicture(1, "a.jpg"), AddPicture(1, "b.jpg"),
                                           AddPicture(1, "c.jpg")};
    StartMenu();
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Framed(0));

    // The sound count goes from 0 to 1 here, so the automatic choice of Thumb 0 added nothing to
    // it.
    Tap("Thumb 2");
    EXPECT_TRUE(Framed(2));
    EXPECT_EQ(Sounds("select"), 1);
    EXPECT_EQ(SavedString(keys::IMAGE), MainScene::MD5(urls[2]));

    Tap("Thumb 1");
    EXPECT_TRUE(Framed(1));
    EXPECT_EQ(Sounds("select"), 2);
    EXPECT_EQ(SavedString(keys::IMAGE), MainScene::MD5(urls[1]));
}

TEST_F(CatalogueThumbs, FirstPictureArrivingLateReplacesAnEarlierClick) {
    const auto urls = ScriptedCategory(2, true);
    // Released before the menu asks for it, so picture 1 arrives at once while picture 0 stays
    // held.
    scripted.Release(PictureTarget(1));
    StartMenu();
    // Also waits for background jobs to finish, so that nothing left over from picture 1 can act
    // after the tap. Picture 0 is still open, so the wait names what it needs.
    ASSERT_TRUE(StepUntil([this] { return PictureOf(1) && eng::Jobs::Pending() == 0; }));
    Tap("Thumb 1");
    ASSERT_TRUE(Framed(1));
    ASSERT_EQ(SavedString(keys::IMAGE), MainScene::MD5(urls[1]));

    scripted.Release(PictureTarget(0));
    ASSERT_TRUE(Settle());
    // The arrival of picture 0 selects it whatever is framed at that moment, and the saved key
    // follows the frame.
    EXPECT_TRUE(Framed(0));
    EXPECT_EQ(SavedString(keys::IMAGE), MainScene::MD5(urls[0]));
}

TEST_F(CatalogueThumbs, DuplicateAddressesShareOneCacheFile) {
    const std::string a = ScriptPicture("/p/a.jpg", false, 320, 240, 1);
    const std::string b = ScriptPicture("/p/b.jpg", false, 320, 240, 2);
    // The repeated address is not merged in the grid: it gets two thumbnails and two requests.
    // Only the cache file is shared, because its path comes from the address, hence two files for
    // three pictures.
    ScriptFeed(1, {a, b, a});
    SetFeedBaseUrl(scripted.BaseUrl());
    StartMenu();
    ASSERT_TRUE(Settle());

    EXPECT_EQ(ThumbNames(), ThumbRange(0, 3));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(PictureOf(i)) << i;
    EXPECT_EQ(scripted.Requests("/p/a.jpg"), 2);
    EXPECT_EQ(CachedPictureFiles(), 2u);
    EXPECT_TRUE(eng::files::Exists(PictureCachePath(a)));
    EXPECT_EQ(Menu().CoroutinesCount(), 0);
}

TEST_F(CatalogueThumbs, UndecodableBodyNeverReplacesTheCachedPicture) {
    const std::string url0 = scripted.Url(PictureTarget(0)), url1 = scripted.Url(PictureTarget(1));
    for (const auto& target : {PictureTarget(0), PictureTarget(1)})
        scripted.Set(target, {200, "this is no picture", "image/jpeg"});
    ScriptFeed(1, {url0, url1});
    SetFeedBaseUrl(scripted.BaseUrl());
    CachePicture(url0, 200, 150, 5);
    // Taken before the menu runs, to show later that the bad body did not touch the file.
    const auto cachedBytes = FileBytes(PictureCachePath(url0));
    StartMenu();
    ASSERT_TRUE(Settle());

    // A cached copy does not spare the request: the server is asked first, and the copy serves
    // when its answer is unusable.
    EXPECT_EQ(scripted.Requests(PictureTarget(0)), 1);
    EXPECT_EQ(FileBytes(PictureCachePath(url0)), cachedBytes);
    ASSERT_TRUE(PictureOf(0));
    // 200x150 is the size of the cached copy and fits the 212x159 cell, so it is shown without
    // scaling.
    EXPECT_EQ(PictureOf(0)->Width(), 200);
    EXPECT_EQ(PictureOf(0)->Height(), 150);
    // A fallback for the first picture is still framed here, where the server answered. In the
    // offline cases below nothing is framed, even with picture 0 cached.
    EXPECT_TRUE(Framed(0));
    // Nothing cached, nothing to show: the thumbnail says so instead of waiting for ever.
    EXPECT_FALSE(PictureOf(1));
    EXPECT_FALSE(eng::files::Exists(PictureCachePath(url1)));
    EXPECT_FALSE(Thumb(1)->FindDescendant("Placeholder")->ActiveSelf());
    EXPECT_TRUE(Thumb(1)->FindDescendant("Failed")->ActiveSelf());
    EXPECT_EQ(Menu().CoroutinesCount(), 0);

    // A press asks again instead of choosing a picture that is not there.
    ScriptPicture(PictureTarget(1), false, 160, 120, 4);
    Tap("Thumb 1");
    // Checked before Settle: the tap itself puts the tile back to waiting.
    EXPECT_TRUE(Thumb(1)->FindDescendant("Placeholder")->ActiveSelf());
    EXPECT_FALSE(Thumb(1)->FindDescendant("Failed")->ActiveSelf());
    ASSERT_TRUE(Settle());
    // One request from the first load and one from the retry. The width of 160 then shows that the
    // new body is on display.
    EXPECT_EQ(scripted.Requests(PictureTarget(1)), 2);
    ASSERT_TRUE(PictureOf(1));
    EXPECT_EQ(PictureOf(1)->Width(), 160);
    EXPECT_FALSE(Thumb(1)->FindDescendant("Failed")->ActiveSelf());
    EXPECT_TRUE(Framed(0)) << "the retry chose nothing";
    EXPECT_EQ(SavedString(keys::IMAGE), MainScene::MD5(url0));
    EXPECT_EQ(Menu().CoroutinesCount(), 0);
}

TEST_F(CatalogueThumbs, EmptyPictureBodyFallsBackToTheCache) {
    const std::string url0 = scripted.Url(PictureTarget(0)), url1 = scripted.Url(PictureTarget(1));
    for (const auto& target : {PictureTarget(0), PictureTarget(1)})
        scripted.Set(target, {200, "", "image/jpeg"});
    ScriptFeed(1, {url0, url1});
    SetFeedBaseUrl(scripted.BaseUrl());
    CachePicture(url1, 200, 150, 3);
    StartMenu();
    ASSERT_TRUE(Settle());

    // The one without a copy stays, offering to try again.
    EXPECT_EQ(ThumbNames(), (Names{"Thumb 0", "Thumb 1"}));
    EXPECT_TRUE(Thumb(0)->FindDescendant("Failed")->ActiveSelf());
    EXPECT_FALSE(PictureOf(0));
    ASSERT_TRUE(PictureOf(1));
    EXPECT_EQ(PictureOf(1)->Width(), 200);
    EXPECT_FALSE(Thumb(1)->FindDescendant("Failed")->ActiveSelf());
    // Thumb 1 shows a picture, but the automatic choice belongs to the first picture, and that one
    // failed.
    EXPECT_FALSE(BorderShown());
    EXPECT_EQ(Menu().CoroutinesCount(), 0);
}

TEST_F(CatalogueThumbs, CategoryChangeMidDownloads) {
    const auto urls = ScriptedCategory(6, true);
    // An empty feed, so category 2 adds no thumbnails or downloads that would blur the counts
    // below.
    ScriptFeed(2, {});
    StartMenu();
    ASSERT_TRUE(StepUntil([this] { return scripted.Held() == 6; }));
    for (int i = 0; i < 3; ++i) scripted.Release(PictureTarget(i));
    // PollNetworkUntilIdle would not do: three requests stay held, so the loop stops at three. No
    // frame runs meanwhile, which leaves the finished downloads unhandled.
    for (int i = 0; i < kFrameBudget && eng::WebClient::Outstanding() > 3; ++i) {
        eng::WebClient::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(eng::WebClient::Outstanding(), 3u);
    // One step resumes the three finished downloads and queues their handlers, but runs none of
    // them yet.
    h.Step();
    ASSERT_EQ(MainScene::ExecuteOnMainThread().size(), 3u);  // three handlers wait for their frames

    Menu().CategoryChange(2);
    // The count is reset at once, although three handlers are still queued and three requests are
    // still open.
    EXPECT_EQ(Menu().CoroutinesCount(), 0);
    EXPECT_EQ(SavedInt(keys::LAST_CAT), 2);
    EXPECT_EQ(h.Object("MainTitle").Get<eng::TextLabel>()->text, "NATURE");
    // Framing makes the border a child of a thumbnail, so it has to be under "Menu" when the grid
    // is cleared.
    EXPECT_EQ(BorderParent(), &h.Object("Menu"));
    EXPECT_FALSE(BorderShown());
    h.Step();
    EXPECT_TRUE(FindAllWithTag("Thumb").empty());
    EXPECT_LE(eng::WebClient::Outstanding(),
              1u);  // the three downloads still running are dropped; category 2's feed
    EXPECT_TRUE(ThumbNames().empty());

    ASSERT_TRUE(Settle());
    EXPECT_EQ(scripted.Requests("/feed.php?cat=2"), 1);
    // The queued handlers still ran: the cache is filled, nothing shown or selected, the count went below
    // zero.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(eng::files::Exists(PictureCachePath(urls[static_cast<size_t>(i)]))) << i;
    for (int i = 3; i < 6; ++i)
        EXPECT_FALSE(eng::files::Exists(PictureCachePath(urls[static_cast<size_t>(i)]))) << i;
    EXPECT_TRUE(ThumbNames().empty());
    EXPECT_FALSE(BorderShown());
    // Picture 0 was among the late handlers, yet its automatic choice did not happen: its
    // thumbnail was gone.
    EXPECT_FALSE(eng::Prefs::HasKey(keys::IMAGE));
    // Three late handlers each take one from the count that was reset to 0. The three dropped
    // downloads take nothing.
    EXPECT_EQ(Menu().CoroutinesCount(), -3);
}

// Offline with a cached feed: each picture falls back to its cached copy, or its thumbnail
// offers to try again; a grid of nothing but those says that nothing answered.
struct OfflineCase {
    std::string name;
    // Feed positions, from 0 to 5, of the pictures that have a copy on disk.
    std::set<int> cached;
    bool told;  // the dialog says "No connection"
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of its raw bytes.
void PrintTo(const OfflineCase& c, std::ostream* os) { *os << c.name; }

class ThumbOffline : public MenuFixture, public ::testing::WithParamInterface<OfflineCase> {};

TEST_P(ThumbOffline, ShowsCachedPicturesAndOffersToRetryTheOthers) {
    std::vector<std::string> urls;
    for (int i = 0; i < 6; ++i) urls.push_back(refused.BaseUrl() + PictureTarget(i));
    // The feed server is the refused one as well, so without this copy there would be no addresses
    // to build a grid from.
    CacheFeed(1, FeedText(urls));
    for (int i : GetParam().cached) CachePicture(urls[static_cast<size_t>(i)], 320, 240, i);
    SetFeedBaseUrl(refused.BaseUrl());
    StartMenu();
    ASSERT_TRUE(StepUntil(
        [this] { return ThumbNames().size() == 6; }));  // the downloads fail a frame later at the soonest
    // That is 374 for six thumbnails. The same height is expected after the failures, so a failed
    // picture keeps its place in the grid.
    EXPECT_EQ(ContentHeight(), 2 * 177.0f + 20);
    ASSERT_TRUE(Settle());

    EXPECT_EQ(ThumbNames(), ThumbRange(0, 6));
    for (int i = 0; i < 6; ++i) {
        const bool cached = GetParam().cached.contains(i);
        EXPECT_EQ(PictureOf(i) != nullptr, cached) << i;
        EXPECT_EQ(Thumb(i)->FindDescendant("Failed")->ActiveSelf(), !cached) << i;
    }
    EXPECT_EQ(ContentHeight(), 2 * 177.0f + 20);
    // Nothing is selected by itself.
    EXPECT_FALSE(BorderShown());
    // The default comes back because no key was stored, which tells "never saved" from an older
    // choice.
    EXPECT_EQ(SavedString(keys::IMAGE, "none"), "none");
    // One cached picture is enough to keep the dialog away: with 1 and 4 cached, four tiles fail
    // and nothing is announced.
    EXPECT_EQ(Menu().ConnectionDialogVisible(), GetParam().told);
    if (GetParam().told) {
        EXPECT_EQ(h.Object("Connection Title").Get<eng::TextLabel>()->text, "No connection");
    }
    const auto lines = h.Log().Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("Picture not downloaded ("); }),
              6)
        << "one line per picture whose download failed, its cached copy or not";
    EXPECT_EQ(Menu().CoroutinesCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Thumb, ThumbOffline,
                         ::testing::Values(OfflineCase{"AllCached", {0, 1, 2, 3, 4, 5}, false},
                                           OfflineCase{"SomeCached", {1, 4}, false},
                                           OfflineCase{"NoneCached", {}, true}),
                         [](const auto& test) { return test.param.name; });

class ThumbBadges : public MenuFixture {};

TEST_F(ThumbBadges, ShowStoredBestTimes) {
    const std::vector<std::string> urls = {AddPicture(1, "a.jpg"), AddPicture(1, "b.jpg"),
                                           AddPicture(1, "c.jpg")};
    const std::string a = MainScene::MD5(urls[0]), c = MainScene::MD5(urls[2]);
    // The number in the key picks the badge: 12 goes to Icon1, 48 to Icon2 and 108 to Icon3.
    eng::Prefs::SetFloat(keys::BestTime(a, 12), 75.4f);
    eng::Prefs::SetFloat(keys::BestTime(a, 48), 3725.0f);
    eng::Prefs::SetFloat(keys::BestTime(c, 108), 59.9996f);
    eng::Prefs::Save();
    StartMenu();
    ASSERT_TRUE(Settle());

    struct Badge {
        int thumb;
        std::string icon;
        std::string text;  // "" when hidden
    };
    // 75.4 s reads 01:15. 3725 s is 1 h 2 min 5 s and drops its seconds, giving 1h02. 59.9996 s
    // has to round up before it is split into minutes and seconds, giving 01:00 and not 00:59 or
    // 00:60.
    const Badge badges[] = {{0, "Icon1", "01:15"}, {0, "Icon2", "1h02"}, {0, "Icon3", ""},
                            {2, "Icon1", ""},      {2, "Icon2", ""},      {2, "Icon3", "01:00"}};
    for (const auto& badge : badges) {
        SCOPED_TRACE(badge.icon + " of thumbnail " + std::to_string(badge.thumb));
        // Searched inside one thumbnail, since the icon names repeat in the others.
        SceneObject* icon = Thumb(badge.thumb)->FindDescendant("TimePanel")->FindDescendant(badge.icon);
        EXPECT_EQ(icon->ActiveSelf(), !badge.text.empty());
        if (!badge.text.empty()) {
            EXPECT_EQ(icon->FindDescendant("Time")->Get<eng::TextLabel>()->text, badge.text);
        }
    }
    EXPECT_TRUE(Thumb(0)->FindDescendant("TimePanel")->ActiveSelf());
    EXPECT_TRUE(Thumb(2)->FindDescendant("TimePanel")->ActiveSelf());
    // With no stored time the whole panel is off, not just its three icons.
    EXPECT_FALSE(Thumb(1)->FindDescendant("TimePanel")->ActiveSelf());
}

// Every badge reads as a count and a time apart: the drawn texts fit their own boxes
// and the boxes do not touch ("12" and "00:52", never "1200:52").
TEST_F(ThumbBadges, TheCountAndTheTimeStandApart) {
    const std::string url = AddPicture(1, "a.jpg");
    // 3599 s is 59:59, the last second before the hour form takes over.
    for (int count : {12, 48, 108}) eng::Prefs::SetFloat(keys::BestTime(MainScene::MD5(url), count), 3599.0f);
    eng::Prefs::Save();
    StartMenu();
    ASSERT_TRUE(Settle());
    std::map<std::string, eng::Rect> boxes;
    std::map<std::string, const eng::TextLabel*> labels;
    std::map<std::string, float> scales;
    for (const eng::UiElement& e : eng::CollectUi(h.World()))
        if (auto* label = e.object->Get<eng::TextLabel>()) {
            // "Time" occurs under each icon, so the parent's name is part of the key. With one
            // picture in the feed, "Icon1/Time" names a single label.
            const std::string key = e.object->Parent()->Name() + "/" + e.object->Name();
            boxes[key] = e.screenRect;
            labels[key] = label;
            scales[key] = e.pixelsPerUnit;
        }
    eng::TextRenderer text;
    const auto drawnWidth = [&](const std::string& key) {
        eng::TextDraw draw;
        draw.text = labels.at(key)->text;
        draw.font = labels.at(key)->font;
        // Scaled from layout units to screen pixels, so that the drawn width can be compared with
        // screenRect.
        draw.pixelSize = labels.at(key)->fontSize * scales.at(key);
        SDL_Surface* surface = text.Render(draw, 0);
        const int w = surface ? surface->w : 0;
        SDL_FreeSurface(surface);
        return static_cast<float>(w);
    };
    for (const char* badge : {"Icon1", "Icon2", "Icon3"}) {
        SCOPED_TRACE(badge);
        const std::string countKey = std::string(badge) + "/" + badge + " Count", timeKey = std::string(badge) + "/Time";
        // Has to come before the lookups: at() throws on a missing key, while this stops the test
        // with a plain failure.
        ASSERT_TRUE(boxes.count(countKey) && boxes.count(timeKey));
        const eng::Rect c = boxes.at(countKey), t = boxes.at(timeKey);
        // Strictly less, so boxes that share an edge fail too.
        EXPECT_LT(c.x + c.w, t.x) << "the count's box runs into the time's";
        EXPECT_LE(drawnWidth(countKey), c.w);
        EXPECT_LE(drawnWidth(timeKey), t.w);
    }
}

}  // namespace

// A cached picture that no longer decodes (cut short on the disk) does not leave its tile at
// "Loading" for ever: the file goes, the tile offers a retry, and the retry fetches it again.
TEST_F(CatalogueThumbs, DamagedCachedPictureOfflineIsRemovedAndFetchedAgainOnATap) {
    const std::string url = scripted.Url(PictureTarget(0));
    // The feed request gets a 503 as well, so the grid is built from this copy.
    CacheFeed(1, FeedText({url}));
    CachePicture(url, 320, 240, 1);
    const std::string path = PictureCachePath(url);
    auto bytes = FileBytes(path);
    // Half of a JPEG: the file is there and is found, but decoding it fails.
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(eng::files::WriteAllAtomic(path, bytes));
    // Both servers answer, badly: whichever of the two failures the picture ends on, the server is to blame.
    scripted.Set(PictureTarget(0), {503, "busy"});
    scripted.Set("/feed.php?cat=1", {503, "busy"});
    SetFeedBaseUrl(scripted.BaseUrl());
    StartMenu();
    ASSERT_TRUE(Settle());

    EXPECT_FALSE(eng::files::Exists(path));
    EXPECT_TRUE(h.Log().Contains("Cached picture does not decode; removed " + path));
    EXPECT_FALSE(PictureOf(0));
    EXPECT_FALSE(Thumb(0)->FindDescendant("Placeholder")->ActiveSelf());
    EXPECT_TRUE(Thumb(0)->FindDescendant("Failed")->ActiveSelf());
    EXPECT_EQ(Menu().CoroutinesCount(), 0);
    // Nothing to show at all: the grid says why, and the picture server did answer.
    EXPECT_TRUE(Menu().ConnectionDialogVisible());
    // A 503 is an answer, so the title differs from the "No connection" of a refused address.
    EXPECT_EQ(h.Object("Connection Title").Get<eng::TextLabel>()->text, "Server trouble");

    // The dialog is dismissed first, so that the next tap goes to the tile.
    Tap("Connection OK");
    ASSERT_TRUE(Settle());
    ScriptPicture(PictureTarget(0), false, 160, 120, 4);
    Tap("Thumb 0");
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(PictureOf(0));
    // 160 is the width of the newly scripted picture; the damaged copy was made from one 320 wide.
    // The retry also writes the cache file again at the same path.
    EXPECT_EQ(PictureOf(0)->Width(), 160);
    EXPECT_TRUE(eng::files::Exists(path));
    EXPECT_FALSE(Thumb(0)->FindDescendant("Failed")->ActiveSelf());
}
