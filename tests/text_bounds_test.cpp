// Text from the network is bounded before anything lays it out: the word cut
// used for promotion texts, and the text renderer, which never makes a picture
// larger than the label's box whatever string it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/core/Utf8.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/render/TextRenderer.h"

namespace {

using eng::ShortenAtWord;
using eng::TextDraw;

struct CutCase {
    const char* name;
    std::string text;
    size_t maxChars;
    std::string expected;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class WordCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(WordCut, KeepsWholeWordsAndWholeCharacters) {
    const CutCase& c = GetParam();
    const std::string cut = ShortenAtWord(c.text, c.maxChars);
    EXPECT_EQ(cut, c.expected);
    EXPECT_LE(eng::Utf8Length(cut), c.maxChars);
}

INSTANTIATE_TEST_SUITE_P(
    Text, WordCut,
    ::testing::Values(CutCase{"ShortStaysAsItIs", "Lantern puzzles", 15, "Lantern puzzles"},
                      CutCase{"CutAtTheLastWholeWord", "Light the lanterns tonight", 20, "Light the lanterns…"},
                      CutCase{"SpacesBeforeTheCutGo", "Light   the   lanterns", 12, "Light   the…"},
                      CutCase{"OneLongWordIsCutBetweenCharacters", "abcdefghij", 5, "abcd…"},
                      // Each of these is two bytes: a cut inside one would leave half a character.
                      CutCase{"MultiByteCharactersStayWhole", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3,
                              "\xC3\xA9\xC3\xA9…"},
                      CutCase{"NothingAllowed", "abc", 0, ""}),
    [](const auto& test) { return std::string(test.param.name); });

struct BoxCase {
    const char* name;
    std::string text;
    bool wrap;
    float w, h;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class TextBox : public ::testing::TestWithParam<BoxCase> {
  protected:
    // The bytes of the one label's picture, drawn once.
    size_t Bytes(const TextDraw& text) {
        auto backend = eng::SdlRenderBackend::Offscreen(640, 360);
        backend->Begin(eng::Color{0, 0, 0, 1});
        backend->DrawText(text);
        backend->End();
        return backend->CachedTextBytes();
    }
};

std::string Words(size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "lantern ";
    return text;
}

TEST_P(TextBox, ThePictureNeverOutgrowsTheBox) {
    const BoxCase& c = GetParam();
    TextDraw text{c.text, "Roboto-Regular", 15, eng::Color{}, {0, 0, c.w, c.h}};
    text.wrap = c.wrap;
    const size_t bytes = Bytes(text);
    EXPECT_GT(bytes, 0u);
    // One line (18 pixels at this size) always fits, however low the box.
    EXPECT_LE(bytes, static_cast<size_t>(c.w) * static_cast<size_t>(std::max(c.h, 18.f)) * 4);
}

INSTANTIATE_TEST_SUITE_P(
    Text, TextBox,
    ::testing::Values(BoxCase{"MegabyteOnOneLine", Words(1 << 20), false, 420, 52},
                      BoxCase{"MegabyteWrapped", Words(1 << 20), true, 420, 52},
                      BoxCase{"MegabyteWithoutSpaces", std::string(1 << 20, 'W'), true, 420, 52},
                      BoxCase{"ThousandsOfLines", std::string(100000, '\n') + "x", false, 200, 40},
                      BoxCase{"ColourTagsEverywhere", [] {
                          std::string text;
                          while (text.size() < 200000) text += "<color=#ff0000>red</color> ";
                          return text;
                      }(), true, 300, 100},
                      BoxCase{"LowBox", Words(5000), true, 100, 4}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(TextBox, TextThatFitsIsUntouched) {
    TextDraw text{"Loading", "Roboto-Regular", 15, eng::Color{}, {0, 0, 420, 52}};
    const size_t whole = Bytes(text);
    text.text += "…";
    EXPECT_LT(whole, Bytes(text));  // it had no ellipsis of its own
}

// A long label is cached by its head, length and hash, not by a second copy of itself: the same
// text twice is one picture, and texts that differ only far past what is laid out stay apart.
TEST(TextCache, LongLabelsAreKeptApartByMoreThanTheirHead) {
    auto backend = eng::SdlRenderBackend::Offscreen(640, 360);
    const std::string head = Words(1 << 16);
    const auto draw = [&](const std::string& s) {
        TextDraw text{s, "Roboto-Regular", 15, eng::Color{}, {0, 0, 420, 52}};
        text.wrap = true;
        backend->Begin(eng::Color{0, 0, 0, 1});
        backend->DrawText(text);
        backend->End();
    };
    draw(head + "one");
    draw(head + "one");
    EXPECT_EQ(backend->CachedTextureCount(), 1u);
    draw(head + "two");
    EXPECT_EQ(backend->CachedTextureCount(), 2u);
    draw(head + "one!");
    EXPECT_EQ(backend->CachedTextureCount(), 3u);
}

}  // namespace
