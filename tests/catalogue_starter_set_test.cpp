// A first run: the caches are empty and no server answers, yet every category
// shows a full grid of the pictures the game ships with; a server that answers
// later replaces them as any newer feed does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "catalogue/FeedDocument.h"
#include "catalogue/StarterSet.h"
#include "config/Endpoints.h"
#include "config/StoredKeys.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "support/MenuFixture.h"

using namespace eng;

namespace {

class StarterSet : public MenuFixture {
  protected:
    // The starter feed of a category as the cache holds it.
    std::vector<std::string> CachedUrls(int cat) {
        const auto feed = ReadFeed(files::ReadText(FeedCachePath(cat)).value_or(""));
        return std::holds_alternative<FeedItems>(feed) ? std::get<FeedItems>(feed).urls : std::vector<std::string>{};
    }
};

TEST_F(StarterSet, WithoutANetworkEveryCategoryShowsAFullGridAtOnce) {
    SetFeedBaseUrl(refused.BaseUrl());
    EXPECT_EQ(SeedStarterSet(), STARTER_SET_CATEGORIES);
    Prefs::SetInt(keys::LAST_CAT, 1);
    StartMenu();
    for (int cat = 1; cat <= STARTER_SET_CATEGORIES; ++cat) {
        SCOPED_TRACE("category " + std::to_string(cat));
        if (cat > 1) Tap("Category " + std::to_string(cat));
        const std::vector<std::string> urls = CachedUrls(cat);
        ASSERT_EQ(urls.size(), 3u);
        for (const auto& url : urls) EXPECT_TRUE(url.starts_with(FeedBaseUrl() + "pictures/")) << url;
        // Shown from the cache before the refused request has even failed.
        h.Step(2);
        EXPECT_EQ(ThumbNames().size(), 3u);
        ASSERT_TRUE(Settle());
        ASSERT_EQ(ThumbNames().size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(PictureOf(i)) << i;
        EXPECT_FALSE(Menu().ConnectionDialogVisible());
        EXPECT_TRUE(h.Log().ContainsSubstring("Connection error: "));
    }
    EXPECT_EQ(SeedStarterSet(), 0) << "a second run seeds nothing";
}

TEST_F(StarterSet, AServerThatAnswersReplacesTheStarterPictures) {
    const std::string own = AddPicture(1, "own.jpg");
    EXPECT_EQ(SeedStarterSet(), STARTER_SET_CATEGORIES);
    ASSERT_EQ(CachedUrls(1).size(), 3u);
    StartMenu();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ThumbNames().size(), 1u);
    EXPECT_TRUE(PictureOf(0));
    EXPECT_EQ(CachedUrls(1), std::vector<std::string>{own});
}

TEST_F(StarterSet, AFeedAlreadyCachedIsLeftAsItIs) {
    const std::string kept = FeedText({"http://127.0.0.1:9/pictures/2-nature/kept.jpg"});
    CacheFeed(2, kept);
    EXPECT_EQ(SeedStarterSet(), STARTER_SET_CATEGORIES - 1);
    EXPECT_EQ(files::ReadText(FeedCachePath(2)).value_or(""), kept);
    EXPECT_EQ(CachedUrls(1).size(), 3u);
    // Every starter picture went into the picture cache under its key, as a download would.
    for (int cat : {1, 3, 4, 5})
        for (const auto& url : CachedUrls(cat)) EXPECT_TRUE(files::Exists(PictureCachePath(url))) << url;
}

}  // namespace
