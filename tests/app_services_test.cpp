/*
 * Checks the helpers that turn a locale code into the English language name sent to the promotion
 * server and that decide which links may be opened. The language rules are tested three ways: by
 * single codes, by a sweep over all two-letter codes, and through the system locale. The link
 * rules are tested as a table on the predicate, then once through OpenUrl for a refused link. The
 * tests need no scene or harness, but the locale test changes LANG for the whole process and has
 * to put it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "platform/app/AppServices.h"
#include "platform/core/Log.h"

namespace {

// A locale code as a system may report it, with the name expected for it.
struct LanguageCase {
    std::string code;
    std::string name;
};

class LanguageNameTest : public ::testing::TestWithParam<LanguageCase> {};

// The code is added to the message because a failed comparison alone shows just the two names.
TEST_P(LanguageNameTest, MapsCodeToEnglishName) {
    EXPECT_EQ(eng::app::LanguageNameForCode(GetParam().code), GetParam().name) << GetParam().code;
}

// Case is ignored, and region, script or charset may follow a hyphen or an underscore. For Chinese
// a script tag outranks the region, so zh-Hant-CN is traditional; without a script the region
// decides, and one that settles nothing, as in zh-US, leaves plain Chinese. Codes that are not two
// letters long, such as eng, give Unknown instead of being cut to a known prefix.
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
                                           LanguageCase{"zh-Hans", "ChineseSimplified"},
                                           LanguageCase{"zh_CN", "ChineseSimplified"},
                                           LanguageCase{"zh-SG", "ChineseSimplified"},
                                           LanguageCase{"zh-Hans-HK", "ChineseSimplified"},  // the script decides
                                           LanguageCase{"zh-Hant", "ChineseTraditional"},
                                           LanguageCase{"zh_TW.UTF-8", "ChineseTraditional"},
                                           LanguageCase{"ZH-hk", "ChineseTraditional"},
                                           LanguageCase{"zh-MO", "ChineseTraditional"},
                                           LanguageCase{"zh-Hant-CN", "ChineseTraditional"},
                                           LanguageCase{"zh-US", "Chinese"},
                                           LanguageCase{"sh", "SerboCroatian"}, LanguageCase{"sr_RS@latin", "SerboCroatian"},
                                           LanguageCase{"hr-HR", "SerboCroatian"}, LanguageCase{"bs", "SerboCroatian"},
                                           LanguageCase{"hi", "Unknown"}, LanguageCase{"ms", "Unknown"},  // not on the server's list
                                           LanguageCase{"", "Unknown"},
                                           LanguageCase{"x", "Unknown"}, LanguageCase{"eng", "Unknown"},
                                           LanguageCase{"qq", "Unknown"}));

// The promotion server knows exactly these names; no code may give another.
TEST(LanguageNames, EveryCodeGivesANameOfTheServersList) {
    const std::set<std::string> names = {
        "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech", "Danish",
        "Dutch", "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek", "Hebrew", "Hungarian",
        "Icelandic", "Indonesian", "Italian", "Japanese", "Korean", "Latvian", "Lithuanian", "Norwegian", "Polish",
        "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak", "Slovenian", "Spanish", "Swedish", "Thai",
        "Turkish", "Ukrainian", "Vietnamese", "ChineseSimplified", "ChineseTraditional", "Unknown"};
    // A set, because thousands of codes collapse into a few names and just the distinct ones
    // matter.
    std::set<std::string> given;
    // Tries 26 times 26 letter pairs with five endings each, 3380 codes in all. The endings are
    // needed for the two Chinese variants, which a bare zh does not give.
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b)
            for (const char* region : {"", "-CN", "-TW", "_Hans", "_Hant"})
                given.insert(eng::app::LanguageNameForCode(std::string{a, b} + region));
    // Names each stray result by itself, which is easier to read than the difference between two
    // whole sets.
    for (const auto& name : given) EXPECT_TRUE(names.contains(name)) << name;
    // Works in the other direction too: a name on the list that no code produces, for instance
    // after a dropped table entry, fails here. A language added to the mapping must therefore be
    // added to this list as well.
    EXPECT_EQ(given, names) << "every name can come out";
}

// SDL reads the locale from the environment at each call; LANG comes first.
TEST(LanguageNames, SystemLanguageFollowsTheLocale) {
    const char* lang = std::getenv("LANG");
    // Copied at once, because the setenv calls below may invalidate the pointer that getenv
    // returned.
    const std::string saved = lang ? lang : "";
    const std::pair<const char*, const char*> cases[] = {
        {"de_AT.UTF-8", "German"}, {"zh_TW.UTF-8", "ChineseTraditional"}, {"zh_CN.UTF-8", "ChineseSimplified"},
        {"sr_RS@latin", "SerboCroatian"}, {"pt_BR", "Portuguese"}};
    // The checks in this loop are EXPECT and not ASSERT: a failing case must not leave the test
    // before LANG is restored.
    for (const auto& [locale, name] : cases) {
        setenv("LANG", locale, 1);
        EXPECT_EQ(eng::app::SystemLanguageName(), name) << locale;
    }
    // Decided by the pointer and not by the saved text, so a variable that was unset at the start
    // is removed again and later tests see the environment they would have had.
    if (lang) {
        setenv("LANG", saved.c_str(), 1);
    } else {
        unsetenv("LANG");
    }
}

// A link with the verdict expected for it.
struct UrlCase {
    std::string url;
    bool openable;
};

class OpenableUrlTest : public ::testing::TestWithParam<UrlCase> {};

// Asks the predicate alone, so the links that are accepted are not opened while the tests run.
TEST_P(OpenableUrlTest, OnlyWebAndStoreLinks) {
    EXPECT_EQ(eng::app::IsOpenableUrl(GetParam().url), GetParam().openable) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenableUrlTest,
                         ::testing::Values(UrlCase{"https://example.com/privacy", true},
                                           UrlCase{"http://example.com", true},
                                           UrlCase{"HTTPS://example.com", true},
                                           UrlCase{"market://details?id=com.example.puzzle", true},
                                           UrlCase{"itms-apps://itunes.apple.com/app/id1", true},
                                           UrlCase{"appstream:com.example.puzzle", true},
                                           UrlCase{"AppStream:com.example.puzzle", true},
                                           UrlCase{"appstream:", false}, UrlCase{"appstream:a/b", false},
                                           UrlCase{"appstream:com.example puzzle", false},
                                           UrlCase{"appstream://com.example.puzzle", false},
                                           UrlCase{"file:///etc/passwd", false},
                                           UrlCase{"javascript://alert(1)", false},
                                           UrlCase{"ftp://example.com", false}, UrlCase{"https://", false},
                                           UrlCase{"example.com", false}, UrlCase{"://example.com", false},
                                           UrlCase{"https://exa mple.com", false},
                                           UrlCase{"https://example.com/\n", false}, UrlCase{"", false}));

TEST(OpenUrl, RefusedSchemesAreLoggedAndNotOpened) {
    // Has to exist before the call, as it can only hold lines written during its lifetime.
    eng::LogCapture log;
    // The refusal must reach the caller as false as well as the log, so that a link which was not
    // opened is not taken for one that was.
    EXPECT_FALSE(eng::app::OpenUrl("file:///etc/passwd"));
    EXPECT_TRUE(log.Contains("App: refusing to open URL file:///etc/passwd"));
}

}  // namespace
