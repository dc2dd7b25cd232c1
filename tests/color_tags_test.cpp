#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/render/ColorTags.h"

namespace eng {
// Readable failure messages.
void PrintTo(const ColorRun& run, std::ostream* out) {
    *out << '"' << run.text << "\" rgba(" << run.color.r << ", " << run.color.g << ", " << run.color.b << ", "
         << run.color.a << ')';
}
}  // namespace eng

namespace {

using eng::Color;
using eng::ColorRun;

const Color kBase = Color::FromBytes(10, 20, 30, 255);
const Color kRed = Color::FromBytes(255, 0, 0, 255);
const Color kGreen = Color::FromBytes(0, 255, 0, 255);
const Color kHalfBlue = Color::FromBytes(0, 0, 255, 128);

struct ParseCase {
    const char* name;
    std::string text;
    std::vector<ColorRun> expected;
};

class ParseColorTagsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseColorTagsTest, SplitsIntoColouredRuns) {
    const auto& c = GetParam();
    EXPECT_EQ(eng::ParseColorTags(c.text, kBase), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseColorTagsTest,
    ::testing::Values(
        ParseCase{"Empty", "", {}}, ParseCase{"NoTags", "Puzzle solved!", {{"Puzzle solved!", kBase}}},
        ParseCase{"OneTag",
                  "Get <color=#ff0000ff>50</color> coins",
                  {{"Get ", kBase}, {"50", kRed}, {" coins", kBase}}},
        ParseCase{"TwoTags",
                  "<color=#ff0000ff>a</color>-<color=#00ff00ff>b</color>",
                  {{"a", kRed}, {"-", kBase}, {"b", kGreen}}},
        ParseCase{"NestedInnerWins",
                  "<color=#ff0000ff>a<color=#00ff00ff>b</color>c</color>d",
                  {{"a", kRed}, {"b", kGreen}, {"c", kRed}, {"d", kBase}}},
        ParseCase{"RgbWithoutAlphaIsOpaque", "<color=#FF0000>x</color>", {{"x", kRed}}},
        ParseCase{"AlphaIsKept", "<color=#0000ff80>x</color>", {{"x", kHalfBlue}}},
        ParseCase{"TagNameAnyCase", "<COLOR=#ff0000>x</Color>", {{"x", kRed}}},
        ParseCase{"UnterminatedStaysText", "x <color=#ff0000>y", {{"x <color=#ff0000>y", kBase}}},
        ParseCase{"UnterminatedInsideClosed",
                  "<color=#ff0000>a<color=#00ff00>b</color>",
                  {{"<color=#ff0000>a", kBase}, {"b", kGreen}}},
        ParseCase{"StrayCloseStaysText", "a</color>b", {{"a</color>b", kBase}}},
        ParseCase{"BadHexStaysText", "<color=#zz0000>t</color>", {{"<color=#zz0000>t</color>", kBase}}},
        ParseCase{"ShortHexStaysText", "<color=#f00>t</color>", {{"<color=#f00>t</color>", kBase}}},
        ParseCase{"NoHashStaysText", "<color=red>t</color>", {{"<color=red>t</color>", kBase}}},
        ParseCase{"UnclosedBracketStaysText", "<color=#ff0000 t", {{"<color=#ff0000 t", kBase}}},
        ParseCase{"OpenTagAtTheVeryEnd", "text<color=#ff0000>", {{"text<color=#ff0000>", kBase}}},
        ParseCase{"EmptySpanAtTheEndDrawsNothing", "text<color=#ff0000></color>", {{"text", kBase}}},
        ParseCase{"OtherTagsStayText", "<b>bold</b>", {{"<b>bold</b>", kBase}}},
        ParseCase{"LessThanSignIsText", "1 < 2 <color=#ff0000>x</color>", {{"1 < 2 ", kBase}, {"x", kRed}}},
        ParseCase{"SameColourRunsMerge", "<color=#ff0000>a</color><color=#ff0000>b</color>", {{"ab", kRed}}},
        ParseCase{"SpanInBaseColourMerges", "a<color=#0a141eff>b</color>c", {{"abc", kBase}}},
        ParseCase{"NewlinesStayInRuns", "a\n<color=#ff0000>b\nc</color>", {{"a\n", kBase}, {"b\nc", kRed}}},
        ParseCase{"Utf8Survives",
                  "\xee\x80\xb4 <color=#ff0000>\xc3\xa9</color>",
                  {{"\xee\x80\xb4 ", kBase}, {"\xc3\xa9", kRed}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct StripCase {
    std::string text;
    std::string plain;
};

class StripColorTagsTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripColorTagsTest, RemovesOnlyAppliedTags) {
    EXPECT_EQ(eng::StripColorTags(GetParam().text), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(Cases, StripColorTagsTest,
                         ::testing::Values(StripCase{"", ""}, StripCase{"plain", "plain"},
                                           StripCase{"a<color=#ff0000>b</color>c", "abc"},
                                           StripCase{"<color=#ff0000>a<color=#00ff00ff>b</color></color>",
                                                     "ab"},
                                           StripCase{"x<color=#ff0000>", "x<color=#ff0000>"},
                                           StripCase{"<color=#xyz>a</color>", "<color=#xyz>a</color>"}));

}  // namespace
