// The store a desktop build sends its players to: the software centre's page of
// the app a phone-store link names.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "config/Settings.h"
#include "config/StoreLinks.h"

namespace {

// One link and what a desktop build should open for it; a link that names no usable app is
// expected back unchanged.
struct LinkCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    std::string link;
    std::string opened;  // by a desktop build
};
// gtest finds this by the argument's type and shows the link, not raw bytes, when a case fails.
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.link; }

class DesktopStoreLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DesktopStoreLink, NamesTheSameAppInTheSoftwareCentre) {
    ASSERT_TRUE(DESKTOP_STORE) << "the suite runs in a desktop build";
    EXPECT_EQ(StoreLinkForThisBuild(GetParam().link), GetParam().opened);
}

// The app id is cut out of the query: details?id=com.example.game&referrer=promo keeps only what
// stands between id= and the ampersand, and amzn links carry the id in p=.
INSTANTIATE_TEST_SUITE_P(
    Links, DesktopStoreLink,
    ::testing::Values(
        LinkCase{"GooglePlayPage", "market://details?id=com.pebblepine.letterlanterns",
                 "appstream:com.pebblepine.letterlanterns"},
        LinkCase{"GooglePlayPageWithReferrer", "market://details?id=com.example.game&referrer=promo",
                 "appstream:com.example.game"},
        LinkCase{"AmazonPage", "amzn://apps/android?p=com.example.game", "appstream:com.example.game"},
        LinkCase{"WebPageStaysAsItIs", "https://pebblepine.example/games", "https://pebblepine.example/games"},
        LinkCase{"StoreSearchStaysAsItIs", "market://search?q=pub:Pebble+Pine+Games",
                 "market://search?q=pub:Pebble+Pine+Games"},
        LinkCase{"NoAppIdStaysAsItIs", "market://details?id=", "market://details?id="},
        LinkCase{"AnIdNoAppHasStaysAsItIs", "market://details?id=a/../b", "market://details?id=a/../b"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RateStore, ADesktopBuildRatesInTheSoftwareCentre) {
    EXPECT_EQ(RateUrl(), "appstream:" + Settings::PACKAGE_ID);
    EXPECT_EQ(RateStoreName(), "your software centre");
}

}  // namespace
