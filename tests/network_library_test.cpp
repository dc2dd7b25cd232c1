// The network library is opened at run time: every entry point found in the system's libcurl,
// a clear refusal of a file that is missing or is not curl, and without it the menu plays
// offline from its caches, saying why once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/net/CurlLibrary.h"
#include "support/MenuFixture.h"

using namespace eng;

namespace {

// Loads libcurl by file name into a table of function pointers and checks both results: a full
// table from the default library, and an error text with the table still empty when a file is
// refused. The menu test then names a file that cannot load before anything has used the network,
// so each request fails as offline and the grid has to come from the cached feed and pictures.
// That choice of file works only ahead of the first load in the process.
TEST(CurlLibrary, FindsEveryEntryPointInTheSystemsLibcurl) {
    CurlApi api;
    std::string error;
    ASSERT_TRUE(LoadCurlApi(DEFAULT_CURL_LIBRARY, api, error)) << error;
    const std::vector<const void*> entries = {
        reinterpret_cast<const void*>(api.globalInit),        reinterpret_cast<const void*>(api.easyInit),
        reinterpret_cast<const void*>(api.easySetopt),        reinterpret_cast<const void*>(api.easyGetinfo),
        reinterpret_cast<const void*>(api.easyCleanup),       reinterpret_cast<const void*>(api.easyStrerror),
        reinterpret_cast<const void*>(api.multiInit),         reinterpret_cast<const void*>(api.multiAddHandle),
        reinterpret_cast<const void*>(api.multiRemoveHandle), reinterpret_cast<const void*>(api.multiPerform),
        reinterpret_cast<const void*>(api.multiInfoRead),     reinterpret_cast<const void*>(api.multiCleanup),
        reinterpret_cast<const void*>(api.multiStrerror)};
    EXPECT_EQ(std::count(entries.begin(), entries.end(), nullptr), 0);
    EXPECT_STREQ(api.easyStrerror(CURLE_OK), "No error");
}

struct RefusedCase {
    std::string name;
    std::string file;
    // A part of the error text, not the whole: the loader's own words around it may differ between
    // systems.
    std::string errorHas;
};

class CurlLibraryRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CurlLibraryRefused, SaysWhyAndLeavesTheTableAsItWas) {
    const RefusedCase& c = GetParam();
    CurlApi api;
    std::string error;
    EXPECT_FALSE(LoadCurlApi(c.file, api, error));
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
    // These are the first and last entries of the list above, so a table filled partly before the
    // refusal shows up here.
    EXPECT_EQ(api.globalInit, nullptr);
    EXPECT_EQ(api.multiStrerror, nullptr);
}

// Missing fails when the file is opened; NotCurl opens well and fails at the lookup of a curl
// function, so both steps are covered.
INSTANTIATE_TEST_SUITE_P(
    Files, CurlLibraryRefused,
    ::testing::Values(RefusedCase{"Missing", "libjigsaw-missing.so.4", "libjigsaw-missing.so.4"},
                      RefusedCase{"NotCurl", "libz.so.1", "no curl_global_init in it"}),
    [](const auto& test) { return test.param.name; });

// Each test runs in a process of its own (as CTest runs them): the library loads once a process.
class WithoutNetworkLibrary : public MenuFixture {};

TEST_F(WithoutNetworkLibrary, TheMenuShowsItsCachedFeedAndSaysWhyOnce) {
    if (!SetCurlLibrary("libjigsaw-missing.so.4")) GTEST_SKIP() << "curl was loaded earlier in this process";
    const std::vector<std::string> urls = {AddPicture(1, "a.jpg"), AddPicture(1, "b.jpg")};
    CacheFeed(1, FeedText(urls));
    // The pictures need cached copies too: a cached feed alone gives addresses that cannot be
    // fetched offline.
    for (const std::string& url : urls) CachePicture(url);
    StartMenu();
    ASSERT_TRUE(Settle());

    // Counted rather than searched for, since a line repeated for each request would also be
    // found. The reason in the brackets is left unmatched.
    int why = 0;
    for (const auto& line : h.Log().Lines())
        if (line.starts_with("web: cannot load libjigsaw-missing.so.4 (") &&
            line.ends_with("); playing offline from the caches"))
            ++why;
    EXPECT_EQ(why, 1) << "one line, however many requests";
    EXPECT_TRUE(h.Log().Contains("Connection error: offline: the network library did not load"));
    EXPECT_EQ(ThumbNames(), (std::vector<std::string>{"Thumb 0", "Thumb 1"}));
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(PictureOf(i)) << "from the picture cache: " << i;
    EXPECT_TRUE(ContentLog().empty()) << "nothing reached the server";
    EXPECT_FALSE(Menu().ConnectionDialogVisible());
    // A failed load is final as well: even the default library is refused afterwards.
    EXPECT_FALSE(SetCurlLibrary(DEFAULT_CURL_LIBRARY)) << "the first load decides";
}

}  // namespace
