// Reading the promotion answer on its own: which values each record gives,
// where a record stops, and which bodies are no promotion document at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "ads/PromoXml.h"

namespace {

using Values = PromoValues;

// All nine attributes, in the order in which a record is read. The &amp; in statsURL has to come
// out as a plain & in FullValues().
constexpr const char* kFull =
    R"(<record clickURL="market://details?id=a" imageURL="http://h/i.jpg" iconURL="http://h/c.png" title="A")"
    R"( statsURL="http://h/s?x=1&amp;y=2" description="About A" animateImage="true" animateButton="false")"
    R"( storeButton="true"/>)";

// Filled by position, so the order must stay that of the fields of PromoValues. The last three are
// kept as text, not turned into booleans.
Values FullValues() {
    return {"market://details?id=a",
            "http://h/i.jpg",
            "http://h/c.png",
            "A",
            "http://h/s?x=1&y=2",
            "About A",
            "true",
            "false",
            "true"};
}

// Ends in a space: each case adds the quoted name of the first attribute its record lacks.
const std::string kMissing = "PROMO xml .Attribute() exception: the record has no attribute ";

struct XmlCase {
    const char* name;
    // A string and not a char pointer, because one case has a NUL byte inside its body.
    std::string body;
    // Every field is compared, so one left empty here is expected to be empty.
    Values values;
    std::vector<std::string> lines;  // one ending in '*' matches as a prefix
};

// Lets the test framework print a case by its name; without it the parameter would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const XmlCase& c) { return out << c.name; }

// A record that lacks an attribute keeps what was read before it, but a body that is not well
// formed gives nothing. The cut at 40 characters falls just after the closing quote of clickURL,
// and even that complete value is not returned. In the NUL case the length 16 is given because the
// literal would otherwise end at the NUL: seven characters of the opening tag, the NUL at offset
// 7, eight of the closing tag.
std::vector<XmlCase> Cases() {
    // What remains of a record without a title: reading stops there, so a statsURL that is present
    // is not taken either.
    Values firstThree;
    firstThree.clickURL = "c";
    firstThree.imageURL = "i";
    firstThree.iconURL = "n";
    // The second record replaces two values and stops at the missing iconURL; the other seven stay
    // from the first.
    Values mixed = FullValues();
    mixed.clickURL = "market://details?id=b";
    mixed.imageURL = "http://h/b.jpg";
    return {
        {"one full record", "<promo>" + std::string(kFull) + "</promo>", FullValues(), {}},
        {"with a declaration, comments and other elements",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- today -->\n<promo>\n  <ad x=\"1\"/>\n  " +
             std::string(kFull) + "\n  <!-- done -->\n</promo>\n",
         FullValues(),
         {}},
        {"attribute order in the file does not matter",
         R"(<promo><record storeButton="true" animateButton="false" animateImage="true" description="About A")"
         R"( statsURL="http://h/s?x=1&amp;y=2" title="A" iconURL="http://h/c.png" imageURL="http://h/i.jpg")"
         R"( clickURL="market://details?id=a"/></promo>)",
         FullValues(),
         {}},
        {"a record lacking one stops there",
         R"(<promo><record clickURL="c" imageURL="i" iconURL="n" statsURL="s"/></promo>)",
         firstThree,
         {kMissing + "\"title\""}},
        {"a later record overwrites up to where it stops",
         "<promo>" + std::string(kFull) +
             R"(<record clickURL="market://details?id=b" imageURL="http://h/b.jpg"/>)" + "</promo>",
         mixed,
         {kMissing + "\"iconURL\""}},
        {"every record is read, each failure told",
         R"(<promo><record/><record clickURL="c" imageURL="i" iconURL="n"/></promo>)",
         firstThree,
         {kMissing + "\"clickURL\"", kMissing + "\"title\""}},
        {"records nested deeper or named otherwise are no records",
         R"(<promo><group>)" + std::string(kFull) + R"(</group><Record clickURL="x"/></promo>)",
         {},
         {}},
        {"values as the reader gives them: entities decoded, white space kept",
         R"(<promo><record clickURL="  a&#x20;&lt;b&gt; " imageURL="" iconURL="&quot;q&quot;" title="Ünïcödé — ✓"/></promo>)",
         {"  a <b> ", "", "\"q\"", "Ünïcödé — ✓", {}, {}, {}, {}, {}},
         {kMissing + "\"statsURL\""}},
        {"an empty promotion", "<promo/>", {}, {}},
        {"an empty body", "", {}, {"PROMO xml exception: *"}},
        {"not XML", "{\"promo\": []}", {}, {"PROMO xml exception: *"}},
        {"cut off", "<promo>" + std::string(kFull).substr(0, 40), {}, {"PROMO xml exception: *"}},
        {"tags that do not match", "<promo><record></promo>", {}, {"PROMO xml exception: *"}},
        {"another root",
         "<feed>" + std::string(kFull) + "</feed>",
         {},
         {"PROMO xml exception: no root element named promo"}},
        {"the root name is case-sensitive",
         "<Promo>" + std::string(kFull) + "</Promo>",
         {},
         {"PROMO xml exception: no root element named promo"}},
        {"two roots",
         "<promo>" + std::string(kFull) + "</promo><promo/>",
         {},
         {"PROMO xml exception: more than one root element"}},
        {"a NUL byte",
         std::string("<promo>\0</promo>", 16),
         {},
         {"PROMO xml exception: NUL character at offset 7"}},
    };
}

class PromoXmlTest : public ::testing::TestWithParam<XmlCase> {};

TEST_P(PromoXmlTest, ReadsTheValuesAndTellsWhereItStopped) {
    const XmlCase& c = GetParam();
    // Collected in the order they are told, which is the order of the records.
    std::vector<std::string> lines;
    const Values read = ReadPromoXml(c.body, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(read.clickURL, c.values.clickURL);
    EXPECT_EQ(read.imageURL, c.values.imageURL);
    EXPECT_EQ(read.iconURL, c.values.iconURL);
    EXPECT_EQ(read.title, c.values.title);
    EXPECT_EQ(read.statsURL, c.values.statsURL);
    EXPECT_EQ(read.description, c.values.description);
    EXPECT_EQ(read.animateImage, c.values.animateImage);
    EXPECT_EQ(read.animateButton, c.values.animateButton);
    EXPECT_EQ(read.storeButton, c.values.storeButton);
    // Has to stop the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(lines.size(), c.lines.size()) << ::testing::PrintToString(lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& want = c.lines[i];
        if (!want.empty() && want.back() == '*') {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test; the star itself is dropped.
            EXPECT_EQ(lines[i].rfind(want.substr(0, want.size() - 1), 0), 0u) << lines[i];
            // The size of want still counts the star, so at least two characters must follow the
            // prefix.
            EXPECT_GT(lines[i].size(), want.size()) << "says what is wrong";
        } else {
            EXPECT_EQ(lines[i], want);
        }
    }
}

// Each case becomes a test of its own, numbered by its place in the list.
INSTANTIATE_TEST_SUITE_P(Cases, PromoXmlTest, ::testing::ValuesIn(Cases()));

}  // namespace
