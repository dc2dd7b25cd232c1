#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderBackend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace eng {

class TextRenderer;

// The RenderBackend on SDL2's renderer: into a window, or offscreen into a
// software surface (tests, benchmarks, screenshots without a display).
// Consecutive DrawTriangles calls with the same texture go out as one
// SDL_RenderGeometry call.
// SDL's software renderer mis-samples large textured triangles (and reads past the picture), so
// there they go out cut into pieces small enough for it (AddCutAlongGrid).
class SdlRenderBackend final : public RenderBackend {
  public:
    // Accelerated with vsync when the system offers it, else software. The
    // window must outlive the backend. Null (with a log line) on failure.
    static std::unique_ptr<SdlRenderBackend> ForWindow(SDL_Window* window);
    // A software renderer drawing into a width x height RGBA surface; needs no window.
    static std::unique_ptr<SdlRenderBackend> Offscreen(int width, int height);

    ~SdlRenderBackend() override;
    SdlRenderBackend(const SdlRenderBackend&) = delete;
    SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

    int Width() const override;
    int Height() const override;
    void Begin(Color clear) override;
    void DrawTriangles(const Texture* texture, std::span<const Vertex2D> vertices,
                       std::span<const int> indices) override;
    void DrawText(const TextDraw& text) override;
    std::optional<Rect> TextBounds(const TextDraw& text) override;
    void SetClip(const Rect& rect) override;
    bool DrawCachedLayer(uint64_t key) override;
    bool BeginLayer(uint64_t key) override;
    void EndLayer() override;
    uint64_t MakeSpriteAtlas(int width, int height) override;
    uint64_t SpriteAtlasId() const override { return atlasId; }
    void ReleaseSpriteAtlas() override;
    bool BeginSprite(const PixelBox& region) override;
    void EndSprite() override;
    void DrawSprite(const SpriteDraw& sprite) override;
    bool WriteSprite(const PixelBox& region, std::span<const uint8_t> rgba) override;
    void End() override;
    int DrawCallsLastFrame() const override;

    // What has been drawn so far (pending batches included), RGBA8, top row
    // first. For a window, read before End: a presented frame is gone.
    std::vector<uint8_t> ReadPixels() const;
    // ReadPixels as a PNG file, written to a temporary name and renamed into place.
    bool SavePng(const std::string& path) const;

    // SDL's name for the renderer in use ("opengl", "software", ...).
    std::string RendererName() const;

    // Textures currently uploaded (pictures and text labels); lets tests see eviction.
    size_t CachedTextureCount() const { return textures.size() + texts.size(); }
    // Whether this renderer holds its own copy of the picture.
    bool HoldsCopyOf(const Texture& texture) const;
    // Bytes held by the uploaded text labels (four a pixel): what a long text costs.
    size_t CachedTextBytes() const;
    // Whether the cached layer is held (it goes a few frames after the last that drew it).
    bool HoldsLayer() const { return layer != nullptr; }

    // Cache entries not used for this many frames are destroyed.
    static constexpr uint64_t kEvictAfterFrames = 120;
    // A layer no frame drew for this many frames (the scene has none) is given up.
    static constexpr uint64_t kDropLayerAfterFrames = 3;

  private:
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        int width = 0;
        int height = 0;
        uint64_t lastUsedFrame = 0;
        bool soleCopy = false;  // the picture's pixels were freed: kept until the picture ends
        bool rereadable = false;  // ... but can be read again from the picture's file
        bool remakeable = false;  // the picture still has its pixels, or can read them again
        bool lastUseInLayer = false;  // last drawn into the cached layer, not onto the screen
    };
    struct Batch;  // geometry waiting for one SDL_RenderGeometry call

    SdlRenderBackend(SDL_Renderer* renderer, SDL_Surface* target, bool presents);

    // The uploaded texture for a picture, or null when it can't be drawn.
    SDL_Texture* Upload(const Texture& texture);
    CachedTexture* TextTexture(const TextDraw& text, int wrapWidth);
    // Where DrawText puts the label's picture (origin bottom-left); null when it draws nothing.
    const CachedTexture* PlaceText(const TextDraw& text, Rect& placed);
    void AddToBatch(SDL_Texture* texture, std::span<const Vertex2D> vertices, std::span<const int> indices,
                    Vec2 margin = {0, 0});
    // Cuts triangles larger than `cell` pixels first (see SafeTriangleSize).
    void AddCutToBatch(SDL_Texture* texture, const Texture& picture, std::span<const Vertex2D> vertices,
                       std::span<const int> indices, Vec2 margin, float cell);
    void Flush() const;
    void DrawSpriteCopy(const SpriteDraw& sprite);
    // The frame's clear waits for its first draw: a layer copied whole makes it needless.
    void ClearIfPending() const;
    void CopyLayer();
    void EvictUnused();
    void DropCopiesOnlyTheLayerUsed();
    int OutputHeight() const;

    SDL_Renderer* renderer = nullptr;
    SDL_Surface* target = nullptr;  // the offscreen surface, owned; null for a window
    bool presents = false;
    bool software = false;  // SDL's software renderer, which needs large triangles cut
    std::unique_ptr<TextRenderer> textRenderer;
    std::unordered_map<uint64_t, CachedTexture> textures;  // by Texture::Id()
    std::unordered_map<std::string, CachedTexture> texts;  // by text, font, size, colour, wrap
    uint64_t frame = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    int lastFrameDrawCalls = 0;
    bool reportedBadIndices = false;
    // Pending geometry is not visible state: reading pixels flushes it.
    std::unique_ptr<Batch> batch;
    mutable int drawCalls = 0;
    Color clearColor;
    mutable bool clearPending = false;
    // The cached layer (see RenderBackend::DrawCachedLayer).
    SDL_Texture* layer = nullptr;
    uint64_t layerKey = 0;
    bool layerReady = false;
    uint64_t layerUsedFrame = 0;
    bool drawingLayer = false;  // between BeginLayer and EndLayer
    int layerWidth = 0;
    int layerHeight = 0;
    // The sprite atlas (see RenderBackend::MakeSpriteAtlas).
    SDL_Texture* atlas = nullptr;
    uint64_t atlasId = 0;
    int atlasWidth = 0;
    int atlasHeight = 0;
    bool drawingSprite = false;  // between BeginSprite and EndSprite: draws go unblended into the atlas
    int screenWidth = 0;   // the frame's size while drawing into the atlas
    int screenHeight = 0;
};

}  // namespace eng
