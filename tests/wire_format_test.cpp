// What the content server writes, the game reads: the feed and the promotion answer
// made by the server's own code and read by the game's, and the one table of
// categories seen from both sides and in the menu.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "ads/PromoXml.h"
#include "catalogue/FeedDocument.h"
#include "catalogue/MainScene.h"
#include "catalogue/MyPictures.h"
#include "common/Categories.h"
#include "common/Fnv1a.h"
#include "platform/ads/HouseAdDocument.h"
#include "server/Categories.h"
#include "server/Feed.h"
#include "server/HouseAds.h"
#include "server/PromoXml.h"
#include "server/Validators.h"

namespace {

// Only b.jpg has a credit going in, so exactly one must come back. The server keys it by folder
// and file name, while the game looks it up by the picture's full URL.
TEST(WireFormat, TheServersFeedReadsAsTheGameShowsIt) {
    content::PictureCredits credits;
    credits[content::CreditKey("2-nature", "b.jpg")] = {"A. Painter", "CC BY 4.0"};
    // "c d.png" carries a space on purpose: it must come back as "c%20d.png", while the plain
    // names stay as they are.
    const auto document = content::FeedDocument("http://pictures.test/", "2-nature", {"a.jpg", "b.jpg", "c d.png"}, credits);
    const FeedReading reading = ReadFeed(document.dump());
    // Stops the test on an error reading, because std::get on the wrong alternative would throw
    // and hide the message.
    ASSERT_TRUE(std::holds_alternative<FeedItems>(reading)) << std::get<FeedError>(reading).message;
    const FeedItems& feed = std::get<FeedItems>(reading);
    EXPECT_EQ(feed.urls, (std::vector<std::string>{"http://pictures.test/pictures/2-nature/a.jpg",
                                                   "http://pictures.test/pictures/2-nature/b.jpg",
                                                   "http://pictures.test/pictures/2-nature/c%20d.png"}));
    ASSERT_EQ(feed.credits.size(), 1u);
    EXPECT_EQ(feed.credits.at(feed.urls[1]).author, "A. Painter");
    EXPECT_EQ(feed.credits.at(feed.urls[1]).license, "CC BY 4.0");
}

TEST(WireFormat, TheServersPromotionReadsAsTheCardShowsIt) {
    // The record's store address must arrive as clickURL, while the click address of `addresses`
    // arrives as statsURL. The flags true, false, true come back as words, in the order
    // animateImage, animateButton, storeButton.
    const content::PromoRecord record{"org.example.game", "A title", "What it is", "https://store.test/x", true, false, true};
    const content::PromoAddresses addresses{"https://c.test/image.jpg", "https://c.test/icon.png", "https://c.test/click"};
    std::vector<std::string> log;
    // The reader reports through this callback, so an empty log means it had nothing to say about
    // the server's XML. log.front() is evaluated only when the check fails, and then there is a
    // line to show.
    const PromoValues values = ReadPromoXml(content::PromoXml(&record, addresses), [&](const std::string& line) {
        log.push_back(line);
    });
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(values.clickURL, "https://store.test/x");
    EXPECT_EQ(values.imageURL, "https://c.test/image.jpg");
    EXPECT_EQ(values.iconURL, "https://c.test/icon.png");
    EXPECT_EQ(values.title, "A title");
    EXPECT_EQ(values.statsURL, "https://c.test/click");
    EXPECT_EQ(values.description, "What it is");
    EXPECT_EQ(values.animateImage, "true");
    EXPECT_EQ(values.animateButton, "false");
    EXPECT_EQ(values.storeButton, "true");
}

TEST(WireFormat, TheServersHouseAdReadsAsTheInterstitialShowsIt) {
    const std::string body = content::HouseAdJson({"ad-1.png", "https://store.test/app"}, "http://ads.test/");
    const eng::ads::HouseAdAnswer answer = eng::ads::ReadHouseAdAnswer(200, body);
    // The ad is optional and is dereferenced below, so a missing one ends the test here with the
    // reader's error.
    ASSERT_TRUE(answer.ad) << answer.error;
    EXPECT_EQ(answer.ad->image, "http://ads.test/ads/ad-1.png");
    EXPECT_EQ(answer.ad->clickUrl, "https://store.test/app");
}

TEST(WireFormat, TheServerHasEveryCategoryButThePlayersOwnAndTheMenuTitlesEach) {
    std::vector<int> served;
    for (const content::Category& c : content::Categories()) served.push_back(c.number);
    EXPECT_EQ(served, (std::vector<int>{1, 2, 3, 4, 5}));
    // The player's own pictures have a category number the server must not know, yet the menu
    // still has a title for it.
    EXPECT_EQ(content::FindCategory(my_pictures::CATEGORY), nullptr);
    EXPECT_EQ(content::FindCategoryFolder("3-architecture")->number, 3);
    for (const common::Category& c : common::kCategories) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(MainScene::TitleFor(c.number), c.title);
        EXPECT_FALSE(c.label.empty());
    }
    EXPECT_EQ(MainScene::TitleFor(my_pictures::CATEGORY), "MY PICTURES");
    // A number outside the table gives an empty title, not a failure.
    EXPECT_EQ(MainScene::TitleFor(7), "");
}

TEST(WireFormat, FnvOneAGivesThePublishedHashesAndTheServersTagsAreThem) {
    EXPECT_EQ(common::fnv1a::Hash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(common::fnv1a::Hash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(common::fnv1a::Hash("foobar"), 0x85944171f73967e8ull);
    // The tag is the hash from the line above as 16 hex digits, and the double quotes belong to
    // the value.
    EXPECT_EQ(content::BodyTag("foobar"), "\"85944171f73967e8\"");
}

}  // namespace
