#include "platform/render/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/ColorTags.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/Resources.h"

namespace eng {
namespace {

constexpr int kMaxPixelSize = 512;

bool IsPlainFontName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

SDL_Color ToSdlColor(Color c) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Byte length of the first `codepoints` UTF-8 characters of `text`.
size_t Utf8Prefix(std::string_view text, int codepoints) {
    size_t i = 0;
    for (int n = 0; n < codepoints && i < text.size(); ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

struct Segment {
    std::string text;
    Color color;
};

using Line = std::vector<Segment>;

void AppendSegment(Line& line, std::string_view text, Color color) {
    if (text.empty()) return;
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
    LineBuilder(TTF_Font* f, int wrap) : font(f), wrapWidth(wrap) {}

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
        if (Wrapping() && wordWidth > wrapWidth - lineWidth) {
            SplitLongWord(pieces);
        } else {
            Commit(pieces);
        }
    }

    void AddSpace(std::string_view space, Color color) {
        if (!pendingSpace.empty() && pendingSpace.back().color == color) {
            pendingSpace.back().text.append(space);
        } else {
            pendingSpace.push_back({std::string(space), color});
        }
    }

    void NewLine() {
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
                if (count <= 0 && !lines.back().empty()) {
                    NewLine();
                    continue;
                }
                const size_t bytes = std::max<size_t>(Utf8Prefix(rest, std::max(count, 1)), 1);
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
    std::vector<Line> lines{1};
    int lineWidth = 0;
    std::vector<Segment> pendingSpace;
};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::vector<Line> LayOutLines(TTF_Font* font, const std::vector<ColorRun>& runs, int wrapWidth) {
    LineBuilder builder(font, wrapWidth);
    std::vector<Segment> word;
    auto endWord = [&] {
        builder.AddWord(word);
        word.clear();
    };
    for (const auto& run : runs) {
        const std::string_view text = run.text;
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '\n') {
                endWord();
                builder.NewLine();
                ++i;
            } else if (c == '\r') {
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
    }
    endWord();
    return builder.TakeLines();
}

struct RenderedLine {
    std::vector<SDL_Surface*> parts;
    int width = 0;
};

RenderedLine RenderLine(TTF_Font* font, const Line& line) {
    RenderedLine rendered;
    for (const auto& segment : line) {
        SDL_Surface* part = TTF_RenderUTF8_Blended(font, segment.text.c_str(), ToSdlColor(segment.color));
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
    const int height = static_cast<int>(lines.size() - 1) * lineSkip + std::max(TTF_FontHeight(font), 1);
    SDL_Surface* out = nullptr;
    if (width > 0) out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) SDL_FillRect(out, nullptr, 0);
    for (size_t row = 0; row < lines.size(); ++row) {
        int x = AlignedX(align, width, lines[row].width);
        for (SDL_Surface* part : lines[row].parts) {
            if (out) {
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
    if (!ttfReady) LogError(fmt::format("Text: SDL_ttf failed to start: {}", TTF_GetError()));
}

TextRenderer::~TextRenderer() {
    for (auto& [key, font] : fonts) {
        if (font) TTF_CloseFont(font);
    }
    if (ttfReady) TTF_Quit();
}

int TextRenderer::PixelSizeFor(float pixelSize) {
    if (!(pixelSize >= 1)) return 1;  // also catches NaN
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
    if (!font && reportedMissing.insert(name).second) LogError(fmt::format("Text: font not found: {}", name));
    // A missing font is remembered too, so a bad name costs one look-up, not one per frame.
    fonts[key] = font;
    return font;
}

SDL_Surface* TextRenderer::Render(const TextDraw& text, int wrapWidthPx) {
    if (text.text.empty()) return nullptr;
    TTF_Font* font = Font(text.font, PixelSizeFor(text.pixelSize));
    if (!font) return nullptr;
    const int wrapWidth = text.wrap ? std::max(wrapWidthPx, 0) : 0;
    const auto lines = LayOutLines(font, ParseColorTags(text.text, text.color), wrapWidth);
    std::vector<RenderedLine> rendered;
    rendered.reserve(lines.size());
    for (const auto& line : lines) rendered.push_back(RenderLine(font, line));
    return Compose(font, rendered, text.hAlign);
}

}  // namespace eng
