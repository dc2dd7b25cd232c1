// Answers far longer than any real one, played by the loopback fault server:
// what the game takes from them stays bounded.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/FeedDocument.h"
#include "config/Endpoints.h"
#include "platform/core/Utf8.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Widgets.h"
#include "support/FaultServer.h"
#include "support/MenuFixture.h"
#include "support/PromoFixture.h"

namespace {

std::string Words(size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "lantern ";
    return text;
}

class LongPromo : public PromoFixture {
  protected:
    FaultServer server;
};

TEST_F(LongPromo, AMegabyteDescriptionAndALongTitleAreCutAtAWordBeforeTheCardShows) {
    ScriptPictures();
    server.Serve(PromoTarget(), Fault::None,
                 PromoXml({FullRecord({{"title", Words(100 * 1024)}, {"description", Words(1024 * 1024)}})}),
                 "text/xml");
    SetFeedBaseUrl(server.BaseUrl() + "/");
    Open();
    ASSERT_TRUE(StepUntilShown());

    const std::string title = Part("PromoTitle").Get<eng::TextLabel>()->text;
    const std::string description = Part("PromoDescription").Get<eng::TextLabel>()->text;
    EXPECT_LE(eng::Utf8Length(title), 60u);
    EXPECT_LE(eng::Utf8Length(description), 240u);
    EXPECT_TRUE(title.ends_with("lantern…")) << title;
    EXPECT_TRUE(description.ends_with("lantern…")) << description;
}

// A feed of ten thousand distinct pictures against one of eight: the grid takes the
// first MAX_FEED_ITEMS, and only rows in and near the view hold pictures, so what the
// menu holds does not grow with the feed.
class LongFeed : public MenuFixture {
  protected:
    // A category whose feed names `count` pictures; the first `served` are served. The pictures
    // are as large as a cell of this window draws them, so each display copy is as large as any
    // picture's, yet needs no resampling.
    void ServeCategory(int cat, int count, int served) {
        const auto bytes = PictureBytes(212, 159, cat);
        const std::string picture(bytes.begin(), bytes.end());
        std::vector<std::string> urls;
        for (int i = 0; i < count; ++i) {
            const std::string target = "/c" + std::to_string(cat) + "/" + std::to_string(i) + ".jpg";
            urls.push_back(i < served ? server.Serve(target, Fault::None, picture, "image/jpeg")
                                      : server.BaseUrl() + target);
        }
        server.Serve("/feed.php?cat=" + std::to_string(cat), Fault::None, FeedText(urls), "application/json");
    }
    // Thumbnails holding a picture, and the bytes of those pictures.
    std::pair<size_t, size_t> Held() {
        size_t count = 0, bytes = 0;
        for (SceneObject* thumb : eng::FindAllWithTag("Thumb"))
            if (const auto& texture = thumb->Get<eng::UiImage>()->texture) {
                ++count;
                bytes += texture->Pixels().size();
            }
        return {count, bytes};
    }
    // Steps until idle, noting the most the allocator held in use meanwhile.
    size_t SettleNotingPeak() {
        size_t peak = InUse();
        EXPECT_TRUE(StepUntil([&] {
            peak = std::max(peak, InUse());
            return Idle();
        }, 20000));
        return peak;
    }
    static size_t InUse() {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    }
    bool LastShown(int count) {
        SceneObject* last = Thumb(count - 1);
        return last && last->Get<eng::UiImage>()->texture;
    }

    FaultServer server;
    using SceneObject = eng::SceneObject;
};

TEST_F(LongFeed, TenThousandPicturesCostWhatTheViewShows) {
    ServeCategory(1, 8, 8);
    ServeCategory(2, 10000, static_cast<int>(MAX_FEED_ITEMS));
    SetFeedBaseUrl(server.BaseUrl() + "/");
    StartMenu();
    const size_t eightPeak = SettleNotingPeak();
    const auto [eightHeld, eightBytes] = Held();
    ASSERT_EQ(eightHeld, 8u);

    Menu().CategoryChange(2);
    const size_t longPeak = SettleNotingPeak();
    EXPECT_TRUE(h.Log().Contains("Feed has 10000 pictures; the first 120 are shown, 9880 left out"));
    EXPECT_EQ(ThumbNames().size(), MAX_FEED_ITEMS);
    // The view shows three rows and a bit of four columns; one row more on each side may hold pictures.
    const auto [held, bytes] = Held();
    EXPECT_GE(held, 12u);
    EXPECT_LE(held, 24u);
    EXPECT_LE(bytes, 3 * eightBytes);

    // Scrolled to the end, the last rows take their pictures back from the cache and the first let theirs go.
    for (int i = 0; i < 200 && !LastShown(static_cast<int>(MAX_FEED_ITEMS)); ++i) {
        h.Object("Scroll View").Get<eng::ScrollView>()->ScrollBy(177);
        h.Step();
        Settle();
    }
    EXPECT_TRUE(LastShown(static_cast<int>(MAX_FEED_ITEMS)));
    EXPECT_FALSE(PictureOf(0));
    EXPECT_LE(Held().first, 24u);
#if !defined(__SANITIZE_ADDRESS__)
    // The allocator's own figure: what the process held at most, the long feed against the short one.
    EXPECT_LT(static_cast<double>(longPeak), 1.3 * static_cast<double>(eightPeak))
        << longPeak << " bytes against " << eightPeak;
#else
    (void)longPeak;
    (void)eightPeak;
#endif
}

}  // namespace
