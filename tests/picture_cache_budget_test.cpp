// The picture cache on disk stays within its budget: the least recently used
// pictures go first, at start and after downloads, never the chosen one, one in
// view, one of the player's own or one a puzzle in progress is cut from.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "catalogue/MainScene.h"
#include "catalogue/MyPictures.h"
#include "catalogue/PictureCacheBudget.h"
#include "config/Endpoints.h"
#include "config/StoredKeys.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "support/MenuFixture.h"

namespace {

namespace fs = std::filesystem;

class PictureCacheBudget : public MenuFixture {
  protected:
    // A cached picture under the key of `name`'s address, last used `hoursAgo`.
    std::string Cached(const std::string& name, int hoursAgo) {
        const std::string url = refused.BaseUrl() + "/p/" + name + ".jpg";
        CachePicture(url);
        fs::last_write_time(PictureCachePath(url), fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
        urls[name] = url;
        return url;
    }
    bool Kept(const std::string& name) { return eng::files::Exists(PictureCachePath(urls[name])); }
    uint64_t CacheBytes() {
        uint64_t total = 0;
        for (const auto& entry : fs::directory_iterator(h.DataFolder()))
            if (entry.path().extension() == ".jpg") total += entry.file_size();
        return total;
    }

    std::map<std::string, std::string> urls;
};

TEST_F(PictureCacheBudget, TheLeastRecentlyUsedGoFirstAndTheOnesInUseNever) {
    // The oldest are the ones in use; of the others the two oldest must go.
    Cached("chosen", 90);
    Cached("own", 80);
    Cached("inProgress", 70);
    const std::string inView = Cached("inView", 60);
    Cached("plain1", 50);
    Cached("plain2", 40);
    Cached("plain3", 30);
    eng::Prefs::SetString(keys::IMAGE, MainScene::MD5(urls["chosen"]));
    my_pictures::Add(MainScene::MD5(urls["own"]));
    eng::Prefs::SetString(keys::Progress(MainScene::MD5(urls["inProgress"]), 48), "stored");
    eng::Prefs::Save();
    const uint64_t one = CacheBytes() / 7;
    picture_cache::SetBudget(5 * one);
    CacheFeed(1, FeedText({inView}));
    SetFeedBaseUrl(refused.BaseUrl());

    StartMenu();
    ASSERT_TRUE(Settle());
    for (const char* name : {"chosen", "own", "inProgress", "inView", "plain3"}) EXPECT_TRUE(Kept(name)) << name;
    for (const char* name : {"plain1", "plain2"}) EXPECT_FALSE(Kept(name)) << name;
    EXPECT_LE(CacheBytes(), picture_cache::Budget());

    // A download puts the cache over again: the least recently used picture not in use goes.
    // (The download comes second in its grid, so it is not chosen by itself.)
    picture_cache::SetBudget(CacheBytes());
    const std::string fresh = AddPicture(1, "fresh.jpg");
    ScriptFeed(2, {inView, fresh});
    SetFeedBaseUrl(scripted.BaseUrl());
    Menu().CategoryChange(2);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(eng::files::Exists(PictureCachePath(fresh)));
    EXPECT_FALSE(Kept("plain3"));
    for (const char* name : {"chosen", "own", "inProgress", "inView"}) EXPECT_TRUE(Kept(name)) << name;
    EXPECT_LE(CacheBytes(), picture_cache::Budget());
    // Nothing half-written is left beside the pictures.
    for (const auto& entry : fs::directory_iterator(h.DataFolder()))
        EXPECT_FALSE(entry.path().filename().string().find(".tmp") != std::string::npos) << entry.path();
}

}  // namespace
