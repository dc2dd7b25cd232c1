#include <gtest/gtest.h>

#include <string>

#include "platform/app/AppServices.h"
#include "platform/core/Log.h"

namespace {

struct LanguageCase {
    std::string code;
    std::string name;
};

class LanguageNameTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageNameTest, MapsCodeToEnglishName) {
    EXPECT_EQ(eng::app::LanguageNameForCode(GetParam().code), GetParam().name) << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageNameTest,
                         ::testing::Values(LanguageCase{"en", "English"}, LanguageCase{"de", "German"},
                                           LanguageCase{"fr", "French"}, LanguageCase{"es", "Spanish"},
                                           LanguageCase{"it", "Italian"}, LanguageCase{"pt", "Portuguese"},
                                           LanguageCase{"ru", "Russian"}, LanguageCase{"zh", "Chinese"},
                                           LanguageCase{"ja", "Japanese"}, LanguageCase{"ko", "Korean"},
                                           LanguageCase{"nl", "Dutch"}, LanguageCase{"pl", "Polish"},
                                           LanguageCase{"tr", "Turkish"}, LanguageCase{"uk", "Ukrainian"},
                                           LanguageCase{"cs", "Czech"}, LanguageCase{"sv", "Swedish"},
                                           LanguageCase{"nb", "Norwegian"},
                                           LanguageCase{"iw", "Hebrew"},  // Android's old code
                                           LanguageCase{"DE", "German"}, LanguageCase{"pt_BR", "Portuguese"},
                                           LanguageCase{"zh-Hant", "Chinese"}, LanguageCase{"", "Unknown"},
                                           LanguageCase{"x", "Unknown"}, LanguageCase{"eng", "Unknown"},
                                           LanguageCase{"qq", "Unknown"}));

struct UrlCase {
    std::string url;
    bool openable;
};

class OpenableUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(OpenableUrlTest, OnlyWebAndStoreLinks) {
    EXPECT_EQ(eng::app::IsOpenableUrl(GetParam().url), GetParam().openable) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenableUrlTest,
                         ::testing::Values(UrlCase{"https://example.com/privacy", true},
                                           UrlCase{"http://example.com", true},
                                           UrlCase{"HTTPS://example.com", true},
                                           UrlCase{"market://details?id=com.example.puzzle", true},
                                           UrlCase{"itms-apps://itunes.apple.com/app/id1", true},
                                           UrlCase{"file:///etc/passwd", false},
                                           UrlCase{"javascript://alert(1)", false},
                                           UrlCase{"ftp://example.com", false}, UrlCase{"https://", false},
                                           UrlCase{"example.com", false}, UrlCase{"://example.com", false},
                                           UrlCase{"https://exa mple.com", false},
                                           UrlCase{"https://example.com/\n", false}, UrlCase{"", false}));

TEST(OpenUrl, RefusedSchemesAreLoggedAndNotOpened) {
    eng::LogCapture log;
    EXPECT_FALSE(eng::app::OpenUrl("file:///etc/passwd"));
    EXPECT_TRUE(log.Contains("App: refusing to open URL file:///etc/passwd"));
}

}  // namespace
