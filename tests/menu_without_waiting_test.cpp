// The menu shows what it has without waiting on the network: a cached feed and its
// cached pictures at once while the request runs, a loading sign when nothing is
// cached, and cached copies at once once the feed request has failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/MainScene.h"
#include "config/Endpoints.h"
#include "platform/net/WebClient.h"
#include "support/FaultServer.h"
#include "support/MenuFixture.h"

namespace {

using Names = std::vector<std::string>;

const std::string kFeedTarget = "/feed.php?cat=1";

std::string PictureTarget(int i) { return "/p/" + std::to_string(i) + ".jpg"; }

class MenuWithoutWaiting : public MenuFixture {
  protected:
    bool LoadingShown() { return h.Object("Grid Loading").ActiveSelf(); }
};

TEST_F(MenuWithoutWaiting, WithNothingCachedTheGridSaysItIsLoadingUntilTheAnswer) {
    const std::string a = AddPicture(1, "a.jpg");
    scripted.Set(kFeedTarget, {200, FeedText({a}), "application/json", true});
    SetFeedBaseUrl(scripted.BaseUrl());
    StartMenu();
    ASSERT_TRUE(StepUntil([this] { return scripted.Held() == 1; }));
    EXPECT_TRUE(LoadingShown());
    EXPECT_TRUE(ThumbNames().empty());

    scripted.Release(kFeedTarget);
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(LoadingShown());
    EXPECT_EQ(ThumbNames(), Names{"Thumb 0"});
}

TEST_F(MenuWithoutWaiting, ACachedFeedShowsWithItsPicturesWhileTheRequestRuns) {
    const std::vector<std::string> urls = {AddPicture(1, "a.jpg", 160, 120, 1), AddPicture(1, "b.jpg", 160, 120, 2)};
    CacheFeed(1, FeedText(urls));
    for (const auto& url : urls) CachePicture(url, 200, 150);
    scripted.Set(kFeedTarget, {200, FeedText(urls), "application/json", true});
    SetFeedBaseUrl(scripted.BaseUrl());
    StartMenu();
    ASSERT_TRUE(StepUntil([this] { return PictureOf(0) && PictureOf(1); }));
    EXPECT_FALSE(h.Log().ContainsSubstring("JSON File saved to storage")) << "the feed is still on its way";
    EXPECT_FALSE(LoadingShown());
    EXPECT_EQ(ThumbNames(), (Names{"Thumb 0", "Thumb 1"}));

    // The same pictures in the answer: the grid is not made again.
    const auto shown = h.World().FindAnyByName("Thumb 0");
    scripted.Release(kFeedTarget);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(h.World().FindAnyByName("Thumb 0"), shown);
    EXPECT_EQ(PictureOf(0)->Width(), 160) << "the downloaded picture replaced the cached one";
}

TEST_F(MenuWithoutWaiting, ADifferentAnswerReplacesTheCachedGrid) {
    const std::string a = AddPicture(1, "a.jpg"), b = AddPicture(1, "b.jpg"), c = AddPicture(1, "c.jpg");
    CacheFeed(1, FeedText({a}));
    scripted.Set(kFeedTarget, {200, FeedText({b, c}), "application/json", true});
    SetFeedBaseUrl(scripted.BaseUrl());
    StartMenu();
    ASSERT_TRUE(StepUntil([this] { return scripted.Held() == 1 && ThumbNames().size() == 1; }));
    scripted.Release(kFeedTarget);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ThumbNames(), (Names{"Thumb 0", "Thumb 1"}));
    EXPECT_EQ(SavedString("image"), MainScene::MD5(b));
    EXPECT_EQ(Menu().CoroutinesCount(), 0);
}

// Picture servers that take the connections and never answer, and a feed request that
// fails: the pictures waiting stop waiting and show their cached copies, and the ones not
// yet asked for take theirs without asking, instead of each waiting for its own time-out.
class StalledPictures : public MenuWithoutWaiting {
  protected:
    FaultServer server;
};

TEST_F(StalledPictures, FallBackToTheirCachedCopiesOnceTheFeedFailed) {
    std::vector<std::string> urls;
    for (int i = 0; i < 8; ++i) urls.push_back(server.Serve(PictureTarget(i), Fault::Stall, ""));
    CacheFeed(1, FeedText(urls));
    for (int i = 0; i < 8; ++i) CachePicture(urls[static_cast<size_t>(i)], 200, 150, i);
    SetFeedBaseUrl(server.BaseUrl(Fault::Refuse) + "/");
    StartMenu();
    ASSERT_TRUE(Settle());

    EXPECT_TRUE(h.Log().ContainsSubstring("Connection error: "));
    EXPECT_EQ(ThumbNames().size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(PictureOf(i)) << i;
    EXPECT_EQ(server.Requests(PictureTarget(6)), 0);
    EXPECT_EQ(server.Requests(PictureTarget(7)), 0);
    EXPECT_EQ(eng::WebClient::Outstanding(), 0u) << "the stalled downloads were given up";
    EXPECT_EQ(Menu().CoroutinesCount(), 0);
    EXPECT_FALSE(Menu().ConnectionDialogVisible());
}

}  // namespace
