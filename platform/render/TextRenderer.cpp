/*
 * Turns tagged text into one SDL surface in stages: Render parses it into coloured runs, caps the
 * characters, breaks them into lines, trims the lines to the label's box, renders them segment by
 * segment and copies the pieces together. A Line, a list of coloured segments, passes between the
 * stages, and a flag for left-out text travels along until KeepLines turns it into an ellipsis.
 * KeepLines has to run before CutToWidth, because the ellipsis it adds can make a line too wide.
 * Opened fonts stay cached in the TextRenderer until its destructor closes them.
 */
#include "platform/render/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/render/ColorTags.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/Resources.h"

namespace eng {
namespace {

constexpr int kMaxPixelSize = 512;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// The name is pasted into a path under Fonts/, so separators and the dot names are refused: "../x"
// would lead out of that folder.
bool IsPlainFontName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

SDL_Color ToSdlColor(Color c) {
    // Clamping comes before the cast, as a value above 1 would wrap around in a Uint8. 0.5 gives
    // 127.5, rounded to 128.
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

struct Segment {
    std::string text;
    Color color;
};

using Line = std::vector<Segment>;

void AppendSegment(Line& line, std::string_view text, Color color) {
    if (text.empty()) return;
    // Neighbours of one colour are merged, so they are later rendered as one surface rather than
    // several.
    if (!line.empty() && line.back().color == color) {
        line.back().text.append(text);
    } else {
        line.push_back({std::string(text), color});
    }
}

int TextWidth(TTF_Font* font, std::string_view text) {
    if (text.empty()) return 0;
    int w = 0;
    int h = 0;
    // SDL_ttf wants a terminated string, which a view doesn't promise, hence the copy. Text that
    // can't be measured counts as 0 wide.
    if (TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h) != 0) return 0;
    return w;
}

int PiecesWidth(TTF_Font* font, const std::vector<Segment>& pieces) {
    int width = 0;
    for (const auto& piece : pieces) width += TextWidth(font, piece.text);
    return width;
}

// Greedy line breaking: words go on the current line while they fit; spaces
// between words are kept, spaces where a line breaks are dropped.
class LineBuilder {
  public:
    LineBuilder(TTF_Font* f, int wrap, size_t lineLimit) : font(f), wrapWidth(wrap), maxLines(lineLimit) {}

    // One line more than the box holds tells that something was left out; past it nothing is laid out.
    bool Full() const { return lines.size() > maxLines; }

    // Takes a whole word, in several pieces if its colour changes midway. With a wrap width of
    // 100, a line at 70, a space of 5 and a word of 30 make 105, so the word starts a new line and
    // the space is dropped.
    void AddWord(const std::vector<Segment>& pieces) {
        if (pieces.empty()) return;
        const int spaceWidth = PiecesWidth(font, pendingSpace);
        const int wordWidth = PiecesWidth(font, pieces);
        if (Wrapping() && !lines.back().empty() && lineWidth + spaceWidth + wordWidth > wrapWidth) {
            NewLine();
        } else {
            Commit(pendingSpace);
        }
        pendingSpace.clear();
        // Compares with the room left after the step above, so after a break the word is measured
        // against a full empty line.
        if (Wrapping() && wordWidth > wrapWidth - lineWidth) {
            SplitLongWord(pieces);
        } else {
            Commit(pieces);
        }
    }

    // Spaces are held back until the next word shows whether they stand inside a line or at a
    // break.
    void AddSpace(std::string_view space, Color color) {
        if (!pendingSpace.empty() && pendingSpace.back().color == color) {
            pendingSpace.back().text.append(space);
        } else {
            pendingSpace.push_back({std::string(space), color});
        }
    }

    void NewLine() {
        if (Full()) return;
        lines.emplace_back();
        lineWidth = 0;
        pendingSpace.clear();
    }

    std::vector<Line> TakeLines() { return std::move(lines); }

  private:
    bool Wrapping() const { return wrapWidth > 0; }

    void Commit(const std::vector<Segment>& pieces) {
        for (const auto& piece : pieces) {
            AppendSegment(lines.back(), piece.text, piece.color);
            // Pieces are measured one by one though AppendSegment may merge them, so kerning can
            // make the finished segment differ slightly from this sum. CutToWidth measures the
            // line afresh.
            lineWidth += TextWidth(font, piece.text);
        }
    }

    // A word wider than the wrap width is cut between characters.
    void SplitLongWord(const std::vector<Segment>& pieces) {
        for (const auto& piece : pieces) {
            std::string_view rest = piece.text;
            while (!rest.empty()) {
                int extent = 0;
                int count = 0;
                TTF_MeasureUTF8(font, std::string(rest).c_str(), std::max(0, wrapWidth - lineWidth), &extent,
                                &count);
                if (Full()) return;
                // Not even one character fits behind what the line already holds, so the same rest
                // is tried again on an empty line.
                if (count <= 0 && !lines.back().empty()) {
                    NewLine();
                    continue;
                }
                // On an empty line at least one character is taken even if it is wider than the
                // wrap width; otherwise the loop would never end. Utf8Prefix turns the character
                // count into bytes, so a multi-byte character isn't split.
                const size_t bytes = std::max<size_t>(Utf8Prefix(rest, static_cast<size_t>(std::max(count, 1))), 1);
                const std::string_view part = rest.substr(0, bytes);
                AppendSegment(lines.back(), part, piece.color);
                lineWidth += TextWidth(font, part);
                rest.remove_prefix(part.size());
                if (!rest.empty()) NewLine();
            }
        }
    }

    TTF_Font* font;
    int wrapWidth;
    size_t maxLines;
    // Starts with one empty line, so lines.back() is valid from the first word on and empty text
    // still gives one line.
    std::vector<Line> lines{1};
    int lineWidth = 0;
    std::vector<Segment> pendingSpace;
};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

bool HasInk(std::string_view text) { return text.find_first_not_of(" \t\r\n") != std::string_view::npos; }

// Lines of at most `wrapWidth` pixels (0: no wrapping), one more than `maxLines` at most;
// `more` tells whether visible text was left out beyond those.
std::vector<Line> LayOutLines(TTF_Font* font, const std::vector<ColorRun>& runs, int wrapWidth, size_t maxLines,
                              bool& more) {
    LineBuilder builder(font, wrapWidth, maxLines);
    // Lives outside the loop over runs, so a colour change inside a word doesn't create a place to
    // break it.
    std::vector<Segment> word;
    auto endWord = [&] {
        builder.AddWord(word);
        word.clear();
    };
    for (const auto& run : runs) {
        const std::string_view text = run.text;
        size_t i = 0;
        while (i < text.size() && !builder.Full()) {
            const char c = text[i];
            if (c == '\n') {
                endWord();
                builder.NewLine();
                ++i;
            } else if (c == '\r') {
                // A carriage return is skipped without ending the word; "\r\n" therefore acts as a
                // single line break.
                ++i;
            } else if (IsSpace(c)) {
                endWord();
                const size_t end = std::min(text.find_first_not_of(" \t", i), text.size());
                builder.AddSpace(text.substr(i, end - i), run.color);
                i = end;
            } else {
                const size_t end = std::min(text.find_first_of(" \t\r\n", i), text.size());
                if (!word.empty() && word.back().color == run.color) {
                    word.back().text.append(text.substr(i, end - i));
                } else {
                    word.push_back({std::string(text.substr(i, end - i)), run.color});
                }
                i = end;
            }
        }
        // Once the builder is full, the rest of this run and the later runs are just searched for
        // visible characters; trailing blanks don't count as left-out text.
        if (builder.Full()) more = more || HasInk(text.substr(i));
    }
    endWord();
    return builder.TakeLines();
}

// Keeps the first `maxGlyphs` characters of the runs; true when something was cut.
bool CapGlyphs(std::vector<ColorRun>& runs, size_t maxGlyphs) {
    size_t left = maxGlyphs;
    for (size_t r = 0; r < runs.size(); ++r) {
        const size_t bytes = Utf8Prefix(runs[r].text, left);
        left -= Utf8Length(std::string_view(runs[r].text).substr(0, bytes));
        // Using up the budget exactly at the end of a run also counts as a cut if more runs
        // follow. With a cap of 5, "abc" and "defg" become "abc" and "de".
        if (bytes < runs[r].text.size() || (left == 0 && r + 1 < runs.size())) {
            runs[r].text.resize(bytes);
            runs.resize(r + 1);
            return true;
        }
    }
    return false;
}

// Lines that fit a box `maxLines` high; the last one kept says with an ellipsis that more followed.
void KeepLines(std::vector<Line>& lines, size_t maxLines, bool cut) {
    for (size_t row = maxLines; row < lines.size(); ++row)
        for (const auto& segment : lines[row]) cut = cut || HasInk(segment.text);
    if (lines.size() > maxLines) lines.resize(maxLines);
    if (cut && !lines.empty()) {
        Line& last = lines.back();
        // The ellipsis needs a segment to go into, and a blank line has none.
        if (last.empty()) last.push_back({"", Color{}});
        last.back().text.append(kEllipsis);
    }
}

// Cuts a line to `maxWidth` pixels between characters, ending it with an ellipsis where it was cut.
void CutToWidth(TTF_Font* font, Line& line, int maxWidth) {
    if (PiecesWidth(font, line) <= maxWidth) return;
    // Room for the ellipsis is set aside first. With a width of 100 and an ellipsis of 10,
    // segments of 60 and 50 keep the first whole and measure the second against 30.
    const int room = std::max(0, maxWidth - TextWidth(font, kEllipsis));
    int used = 0;
    for (size_t s = 0; s < line.size(); ++s) {
        const int width = TextWidth(font, line[s].text);
        if (used + width <= room) {
            used += width;
            continue;
        }
        int extent = 0;
        int count = 0;
        TTF_MeasureUTF8(font, line[s].text.c_str(), room - used, &extent, &count);
        line[s].text.resize(Utf8Prefix(line[s].text, static_cast<size_t>(std::max(count, 0))));
        line[s].text.append(kEllipsis);
        line.resize(s + 1);
        return;
    }
}

struct RenderedLine {
    std::vector<SDL_Surface*> parts;
    int width = 0;
};

RenderedLine RenderLine(TTF_Font* font, const Line& line) {
    RenderedLine rendered;
    for (const auto& segment : line) {
        SDL_Surface* part = TTF_RenderUTF8_Blended(font, segment.text.c_str(), ToSdlColor(segment.color));
        // A segment that yields no surface is left out and adds no width; a blank line ends up
        // with no parts but still takes up its row.
        if (!part) continue;
        rendered.width += part->w;
        rendered.parts.push_back(part);
    }
    return rendered;
}

int AlignedX(HAlign align, int available, int width) {
    switch (align) {
        case HAlign::Left:
            return 0;
        case HAlign::Center:
            return (available - width) / 2;
        case HAlign::Right:
            return available - width;
    }
    return 0;
}

// Copies the rendered runs into one picture; runs never overlap, so a plain
// copy (no blending) keeps their alpha exact.
SDL_Surface* Compose(TTF_Font* font, std::vector<RenderedLine>& lines, HAlign align) {
    int width = 0;
    for (const auto& line : lines) width = std::max(width, line.width);
    const int lineSkip = std::max(TTF_FontLineSkip(font), 1);
    // Needs at least one line, since the size is unsigned; LineBuilder and BoxFor see to that.
    // Three lines with a skip of 24 and a font height of 20 make 68 pixels.
    const int height = static_cast<int>(lines.size() - 1) * lineSkip + std::max(TTF_FontHeight(font), 1);
    SDL_Surface* out = nullptr;
    if (width > 0) out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) SDL_FillRect(out, nullptr, 0);
    for (size_t row = 0; row < lines.size(); ++row) {
        int x = AlignedX(align, width, lines[row].width);
        for (SDL_Surface* part : lines[row].parts) {
            if (out) {
                // Blended text surfaces come with blending on, which would mix them with the
                // transparent background instead of copying their alpha.
                SDL_SetSurfaceBlendMode(part, SDL_BLENDMODE_NONE);
                SDL_Rect dst{x, static_cast<int>(row) * lineSkip, part->w, part->h};
                SDL_BlitSurface(part, nullptr, out, &dst);
            }
            x += part->w;
            SDL_FreeSurface(part);
        }
    }
    return out;
}

}  // namespace

TextRenderer::TextRenderer() {
    ttfReady = TTF_Init() == 0;
    // Failure isn't fatal: Font then returns null, and so does Render.
    if (!ttfReady) LogError(fmt::format("Text: SDL_ttf failed to start: {}", TTF_GetError()));
}

TextRenderer::~TextRenderer() {
    for (auto& [key, font] : fonts) {
        // Null entries stand for fonts that couldn't be found or opened. Open fonts must be closed
        // before TTF_Quit.
        if (font) TTF_CloseFont(font);
    }
    if (ttfReady) TTF_Quit();
}

int TextRenderer::PixelSizeFor(float pixelSize) {
    if (!(pixelSize >= 1)) return 1;  // also catches NaN
    // The cap comes before rounding, so infinity becomes the largest size and stays convertible to
    // an integer.
    return static_cast<int>(std::lround(std::min(pixelSize, static_cast<float>(kMaxPixelSize))));
}

TTF_Font* TextRenderer::Font(const std::string& name, int pixelSize) {
    if (!ttfReady) return nullptr;
    const auto key = std::make_pair(name, pixelSize);
    if (const auto it = fonts.find(key); it != fonts.end()) return it->second;
    TTF_Font* font = nullptr;
    const auto file = IsPlainFontName(name) ? Resources::FindFile("Fonts/" + name, {".ttf"}) : std::nullopt;
    if (file) {
        // SDL_ttf reads the font from the stream as it needs glyphs, and closes it with the font.
        font = TTF_OpenFontRW(OpenResourceFile(*file).release(), 1, pixelSize);
        if (!font) LogError(fmt::format("Text: can't open font {}: {}", *file, TTF_GetError()));
    }
    // Reported by name alone, so a bad name asked for at several sizes is logged here once.
    if (!font && reportedMissing.insert(name).second) LogError(fmt::format("Text: font not found: {}", name));
    // A missing font is remembered too, so a bad name costs one look-up, not one per frame.
    fonts[key] = font;
    return font;
}

// The last row needs just the font's height, the others a full line skip: a box 50 high with
// height 20 and skip 24 holds (50 - 20) / 24 + 1 = 2 rows. Infinite, NaN or negative sizes count
// as 0 and end up as one pixel or one row.
TextRenderer::Box TextRenderer::BoxFor(const TextDraw& text, TTF_Font* font) {
    const auto floorOf = [](float v) { return std::isfinite(v) && v > 0 ? static_cast<int>(std::min(v, 16384.f)) : 0; };
    const int lineSkip = std::max(TTF_FontLineSkip(font), 1);
    const int rows = (floorOf(text.rect.h) - std::max(TTF_FontHeight(font), 1)) / lineSkip + 1;
    return {std::max(floorOf(std::ceil(text.rect.w)), 1), static_cast<size_t>(std::max(rows, 1))};
}

SDL_Surface* TextRenderer::Render(const TextDraw& text, int wrapWidthPx) {
    if (text.text.empty()) return nullptr;
    TTF_Font* font = Font(text.font, PixelSizeFor(text.pixelSize));
    if (!font) return nullptr;
    const Box box = BoxFor(text, font);
    // Zero turns wrapping off, and a negative width lands there too. A wrap width beyond the box
    // is pulled in, so lines break before CutToWidth would have to shorten them.
    const int wrapWidth = text.wrap ? std::clamp(wrapWidthPx, 0, box.width) : 0;
    auto runs = ParseColorTags(text.text, text.color);
    bool cut = CapGlyphs(runs, kMaxGlyphs);
    auto lines = LayOutLines(font, runs, wrapWidth, box.lines, cut);
    KeepLines(lines, box.lines, cut);
    for (Line& line : lines) CutToWidth(font, line, box.width);
    std::vector<RenderedLine> rendered;
    rendered.reserve(lines.size());
    for (const auto& line : lines) rendered.push_back(RenderLine(font, line));
    return Compose(font, rendered, text.hAlign);
}

}  // namespace eng
