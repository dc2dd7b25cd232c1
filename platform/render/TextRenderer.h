#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/render/RenderBackend.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace eng {

// Turns a label into a picture with SDL2_ttf: colour tags, newlines, word
// wrapping and per-line alignment. Fonts are resources found by name
// ("Roboto-Regular" -> "Fonts/Roboto-Regular.ttf") and opened once per pixel size.
class TextRenderer {
  public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Labels show text from the network: no label lays out more characters than this.
    static constexpr size_t kMaxGlyphs = 2048;

    // An ARGB8888 surface holding the text (the caller frees it with SDL_FreeSurface),
    // or null when there is nothing to draw or the font is missing. `wrapWidthPx` > 0
    // breaks lines at word boundaries to fit that width (only when `text.wrap` is set).
    // The surface never outgrows the label's box (`text.rect`), whatever the text: lines
    // too wide are cut, lines below the box dropped, with an ellipsis where text was left
    // out. One line always fits, however low the box.
    SDL_Surface* Render(const TextDraw& text, int wrapWidthPx);

    // The whole pixel size a font is opened at for a requested size (clamped to 1..512).
    static int PixelSizeFor(float pixelSize);

    // The font for a name and pixel size, opened on first use; null if it can't be found.
    TTF_Font* Font(const std::string& name, int pixelSize);

  private:
    struct Box {
        int width;     // pixels
        size_t lines;  // whole lines of the font
    };
    static Box BoxFor(const TextDraw& text, TTF_Font* font);

    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    std::set<std::string> reportedMissing;
    bool ttfReady = false;
};

}  // namespace eng
