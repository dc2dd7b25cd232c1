#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/core/Types.h"
#include "platform/render/PixelBox.h"

namespace eng {

class Texture;

// One vertex of the draw list: screen pixels (origin bottom-left, y up),
// texture coordinates (v = 0 is the top row of the picture), colour modulation.
struct Vertex2D {
    float x = 0, y = 0;
    float u = 0, v = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// A part of the sprite atlas drawn pixel for pixel at whole screen pixels, its colour and alpha
// multiplied by the draw's.
struct SpriteDraw {
    PixelBox source;  // atlas pixels
    int x = 0, y = 0;  // the screen pixel of its bottom-left corner
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// A text label to draw. `text` may hold colour tags: <color=#RRGGBBAA>...</color>.
struct TextDraw {
    std::string text;
    std::string font = "Roboto-Regular";  // a font file name under resources/Fonts, without extension
    float pixelSize = 24;
    Color color;
    Rect rect;  // screen pixels, bottom-left origin
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;
    bool wrap = false;
};

// What the engine's renderer draws through. The SDL implementation draws into a
// window or an offscreen target; everything above it is backend-agnostic.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Begin(Color clear) = 0;
    // Textured triangles; `texture` null draws untextured (vertex colours only).
    virtual void DrawTriangles(const Texture* texture, std::span<const Vertex2D> vertices,
                               std::span<const int> indices) = 0;
    virtual void DrawText(const TextDraw& text) = 0;
    // The screen pixels (origin bottom-left) DrawText would cover for `text`, empty when it draws
    // nothing; nullopt where that is not known. Lets the UI batch shapes past labels they miss.
    virtual std::optional<Rect> TextBounds(const TextDraw& /*text*/) { return std::nullopt; }
    // Clips following draws to a rectangle in screen pixels; a rect of zero size clears the clip.
    virtual void SetClip(const Rect& rect) = 0;
    // A cached layer: a screen-sized picture of draws made once and copied whole each frame
    // (every pixel written once), kept while its key stays the same. DrawCachedLayer copies the
    // layer made for `key` and is true, or is false when there is none; then BeginLayer starts
    // a new one, cleared to the frame's colour, which takes the draws until EndLayer copies it
    // to the screen. False from BeginLayer: no layers here, draw straight to the screen.
    virtual bool DrawCachedLayer(uint64_t key) = 0;
    virtual bool BeginLayer(uint64_t key) = 0;
    virtual void EndLayer() = 0;
    // Sprites: pictures of meshes made once in an offscreen atlas and drawn from it as one quad
    // each. MakeSpriteAtlas makes an empty atlas of that size (the old one's sprites are gone) and
    // gives its id, or 0 where there can be none (draw the meshes then); SpriteAtlasId is the
    // current one's (ids are never reused, not even by another backend). Between BeginSprite and
    // EndSprite, DrawTriangles go into `region` of the atlas (atlas pixels, origin bottom-left),
    // cleared to transparent first and written unblended, so that colour and alpha are kept as
    // drawn and DrawSprite later blends them as the triangles would have been.
    virtual uint64_t MakeSpriteAtlas(int width, int height) = 0;
    virtual uint64_t SpriteAtlasId() const = 0;
    // The atlas given up (a scene without sprites): its memory goes, SpriteAtlasId is 0.
    virtual void ReleaseSpriteAtlas() {}
    virtual bool BeginSprite(const PixelBox& region) = 0;
    virtual void EndSprite() = 0;
    virtual void DrawSprite(const SpriteDraw& sprite) = 0;
    // A sprite made on the CPU: `rgba` (straight alpha, rows top to bottom, region.w x region.h)
    // goes into `region` of the atlas as it is. False where the atlas can take no pixels.
    virtual bool WriteSprite(const PixelBox& /*region*/, std::span<const uint8_t> /*rgba*/) { return false; }
    virtual void End() = 0;
    // Number of DrawTriangles calls that reached the GPU in the last frame (for batching checks).
    virtual int DrawCallsLastFrame() const = 0;
};

}  // namespace eng
