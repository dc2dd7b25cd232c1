#include "platform/render/SdlRenderBackend.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/image/Png.h"
#include "platform/render/Shapes.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/Texture.h"
#include "platform/storage/Files.h"

namespace eng {

struct SdlRenderBackend::Batch {
    SDL_Texture* texture = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // Reused for cutting large triangles, so a frame allocates nothing once warm.
    std::vector<Vertex2D> clamped;
    Geometry pieces;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

namespace {

Uint8 ColorByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

float PixelRound(float v) { return std::floor(v + 0.5f); }

// Keeps sampling half a texel inside the picture: SDL's software renderer reads one texel past
// the edge for a coordinate of exactly 1.
SDL_FPoint ClampedUv(const Vertex2D& v, Vec2 margin) {
    return {std::clamp(v.u, margin.x, 1.0f - margin.x), std::clamp(v.v, margin.y, 1.0f - margin.y)};
}

// The largest triangle, in pixels across or up, that SDL 2.26's software renderer samples right.
// It works out texels from (texel x area) in 32 bits, the area being eight times the triangle's in
// pixels: a 1920-texel picture goes wrong past about 530 x 530 pixels, a 4096-texel one past 360
// (and a test process crashed reading past the picture). This keeps the product under a quarter
// of the limit, rounded down to a power of two: 256 px for the game's 1920-texel pictures. Small
// pictures may take larger triangles, which matters: a cut costs a strongly magnified picture
// some accuracy. 2048 px at most, as the renderer's edge sums overflow too for huge triangles.
float SafeTriangleSize(const Texture& texture) {
    const auto texels = static_cast<double>(std::max({texture.Width(), texture.Height(), 1}));
    const auto limit =
        static_cast<unsigned>(std::min(2048.0, std::sqrt(static_cast<double>(1 << 27) / texels)));
    return static_cast<float>(std::bit_floor(limit));
}

// The same renderer takes each corner's texel as a whole number (rounded down) and pulls a
// triangle's farthest texels in by one. Pieces of one cut triangle would then disagree about the
// corners they share and show steps where they meet. So every corner gets its nearest texel, and
// the far ones one more, which the pull takes back.
void UndoTexelPull(std::span<Vertex2D> pieces, int width, int height) {
    auto axis = [](Vertex2D* corners[3], float Vertex2D::*uv, int texels) {
        int texel[3];
        for (int k = 0; k < 3; ++k) {
            const double exact = static_cast<double>(corners[k]->*uv) * texels;
            // NaN and out-of-range uvs land on the rim rather than past it.
            texel[k] = exact > 0 ? static_cast<int>(std::ceil(std::min(exact, 1.0 * texels) - 0.5)) : 0;
            texel[k] = std::clamp(texel[k], 0, texels - 1);
        }
        const int far = std::max({texel[0], texel[1], texel[2]});
        const bool pulled = far > std::min({texel[0], texel[1], texel[2]});
        for (int k = 0; k < 3; ++k) {
            const int asked = texel[k] + (pulled && texel[k] == far ? 1 : 0);
            // The middle of the texel survives rounding down; 1 is as far as SDL lets a uv go.
            corners[k]->*uv = std::min(1.0f, static_cast<float>((asked + 0.5) / texels));
        }
    };
    for (size_t i = 0; i + 2 < pieces.size(); i += 3) {
        Vertex2D* corners[3] = {&pieces[i], &pieces[i + 1], &pieces[i + 2]};
        axis(corners, &Vertex2D::u, width);
        axis(corners, &Vertex2D::v, height);
    }
}

bool IsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

bool IndicesInRange(std::span<const int> indices, size_t vertexCount) {
    return std::all_of(indices.begin(), indices.end(),
                       [&](int i) { return i >= 0 && static_cast<size_t>(i) < vertexCount; });
}

// Textured geometry blends by its texture's mode, untextured by the renderer's.
void SetGeometryBlendMode(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode mode) {
    if (texture) {
        SDL_SetTextureBlendMode(texture, mode);
    } else {
        SDL_SetRenderDrawBlendMode(renderer, mode);
    }
}

void MakeSmooth(SDL_Texture* texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);  // bilinear: pieces are drawn scaled and rotated
}

// What names a label's text in the cache: the text itself, or for a long one (more than is ever laid
// out) its head, length and hash, so a megabyte label is not held a second time by its key.
std::string TextIdentity(const std::string& text) {
    constexpr size_t kHeadBytes = TextRenderer::kMaxGlyphs * 4;
    if (text.size() <= kHeadBytes) return text;
    const std::string_view head(text.data(), kHeadBytes);
    return fmt::format("{}\x1e{}\x1e{:016x}", head, text.size(), std::hash<std::string>{}(text));
}

std::string TextKey(const TextDraw& text, int pixelSize, int wrapWidth) {
    // The box bounds the picture, so it is part of what the picture is.
    const auto side = [](float v) { return std::isfinite(v) ? static_cast<long>(std::ceil(std::clamp(v, 0.f, 1e6f))) : 0L; };
    return fmt::format("{}\x1f{}\x1f{}\x1f{:02x}{:02x}{:02x}{:02x}\x1f{}\x1f{}\x1f{}x{}", TextIdentity(text.text), text.font,
                       pixelSize, ColorByte(text.color.r), ColorByte(text.color.g), ColorByte(text.color.b),
                       ColorByte(text.color.a), wrapWidth, static_cast<int>(text.hAlign), side(text.rect.w),
                       side(text.rect.h));
}

float AlignedLeft(const Rect& rect, HAlign align, float width) {
    switch (align) {
        case HAlign::Left:
            return rect.x;
        case HAlign::Center:
            return rect.x + (rect.w - width) / 2;
        case HAlign::Right:
            return rect.x + rect.w - width;
    }
    return rect.x;
}

// Bottom edge in engine (y-up) coordinates.
float AlignedBottom(const Rect& rect, VAlign align, float height) {
    switch (align) {
        case VAlign::Top:
            return rect.y + rect.h - height;
        case VAlign::Middle:
            return rect.y + (rect.h - height) / 2;
        case VAlign::Bottom:
            return rect.y;
    }
    return rect.y;
}

template <typename Map>
void EvictOlderThan(Map& cache, uint64_t frame, uint64_t maxAge) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (frame - it->second.lastUsedFrame > maxAge && !it->second.soleCopy) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window) {
    const Uint32 attempts[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC, SDL_RENDERER_ACCELERATED,
                               SDL_RENDERER_SOFTWARE};
    for (Uint32 flags : attempts) {
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags)) return renderer;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::ForWindow(SDL_Window* window) {
    if (!window) {
        LogError("Render: no window to draw into");
        return nullptr;
    }
    SDL_Renderer* renderer = CreateWindowRenderer(window);
    if (!renderer) {
        LogError(fmt::format("Render: can't create a renderer: {}", SDL_GetError()));
        return nullptr;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        LogInfo(fmt::format("Render: using {} renderer{}", info.name ? info.name : "?",
                            (info.flags & SDL_RENDERER_PRESENTVSYNC) ? " with vsync" : ""));
    }
    return std::unique_ptr<SdlRenderBackend>(new SdlRenderBackend(renderer, nullptr, true));
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::Offscreen(int width, int height) {
    if (width <= 0 || height <= 0) {
        LogError(fmt::format("Render: bad offscreen size {}x{}", width, height));
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        LogError(fmt::format("Render: can't create a {}x{} surface: {}", width, height, SDL_GetError()));
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        LogError(fmt::format("Render: can't create a software renderer: {}", SDL_GetError()));
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderBackend>(new SdlRenderBackend(renderer, surface, false));
}

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* r, SDL_Surface* surface, bool present)
    : renderer(r),
      target(surface),
      presents(present),
      software(IsSoftware(r)),
      textRenderer(std::make_unique<TextRenderer>()),
      batch(std::make_unique<Batch>()) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    frameWidth = Width();
    frameHeight = OutputHeight();
}

SdlRenderBackend::~SdlRenderBackend() {
    for (auto& [id, entry] : textures) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    }
    for (auto& [key, entry] : texts) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    }
    if (layer) SDL_DestroyTexture(layer);
    if (atlas) SDL_DestroyTexture(atlas);
    SDL_DestroyRenderer(renderer);
    if (target) SDL_FreeSurface(target);
}

int SdlRenderBackend::Width() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return w;
}

int SdlRenderBackend::Height() const { return OutputHeight(); }

int SdlRenderBackend::OutputHeight() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return h;
}

void SdlRenderBackend::Begin(Color clear) {
    ++frame;
    drawCalls = 0;
    batch->Clear();
    frameWidth = Width();
    frameHeight = OutputHeight();
    SDL_RenderSetClipRect(renderer, nullptr);
    clearColor = clear;
    clearPending = true;
}

void SdlRenderBackend::ClearIfPending() const {
    if (!clearPending) return;
    clearPending = false;
    SDL_SetRenderDrawColor(renderer, ColorByte(clearColor.r), ColorByte(clearColor.g), ColorByte(clearColor.b),
                           ColorByte(clearColor.a));
    SDL_RenderClear(renderer);
}

bool SdlRenderBackend::DrawCachedLayer(uint64_t key) {
    if (!layer || !layerReady || key != layerKey || layerWidth != frameWidth || layerHeight != frameHeight) return false;
    layerUsedFrame = frame;
    CopyLayer();
    return true;
}

bool SdlRenderBackend::BeginLayer(uint64_t key) {
    Flush();
    if (!SDL_RenderTargetSupported(renderer)) return false;
    if (layer && (layerWidth != frameWidth || layerHeight != frameHeight)) {
        SDL_DestroyTexture(layer);
        layer = nullptr;
    }
    if (!layer) {
        layer = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, frameWidth, frameHeight);
        if (!layer) {
            LogError(fmt::format("Render: can't make a {}x{} layer, drawing without: {}", frameWidth, frameHeight,
                                 SDL_GetError()));
            return false;
        }
        // Copied whole over the screen, alpha and all.
        SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_NONE);
        layerWidth = frameWidth;
        layerHeight = frameHeight;
    }
    layerReady = false;
    layerUsedFrame = frame;
    if (SDL_SetRenderTarget(renderer, layer) != 0) {
        LogError(fmt::format("Render: can't draw into the layer: {}", SDL_GetError()));
        return false;
    }
    layerKey = key;
    drawingLayer = true;
    clearPending = false;  // the layer goes over the whole screen
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, ColorByte(clearColor.r), ColorByte(clearColor.g), ColorByte(clearColor.b),
                           ColorByte(clearColor.a));
    SDL_RenderClear(renderer);
    return true;
}

void SdlRenderBackend::EndLayer() {
    Flush();
    SDL_SetRenderTarget(renderer, nullptr);
    drawingLayer = false;
    layerReady = true;
    CopyLayer();
}

void SdlRenderBackend::CopyLayer() {
    Flush();
    clearPending = false;
    SDL_RenderCopy(renderer, layer, nullptr, nullptr);
}

void SdlRenderBackend::DrawTriangles(const Texture* texture, std::span<const Vertex2D> vertices,
                                     std::span<const int> indices) {
    if (!drawingSprite) ClearIfPending();
    if (vertices.empty()) return;
    if (!IndicesInRange(indices, vertices.size())) {
        if (!reportedBadIndices) LogError("Render: triangle indices out of range, draw skipped");
        reportedBadIndices = true;
        return;
    }
    if (!texture) {
        AddToBatch(nullptr, vertices, indices);
        return;
    }
    SDL_Texture* sdlTexture = Upload(*texture);
    if (!sdlTexture) return;
    const Vec2 margin{0.5f / static_cast<float>(texture->Width()),
                      0.5f / static_cast<float>(texture->Height())};
    const float safeSize = SafeTriangleSize(*texture);
    if (software && HasTriangleLargerThan(vertices, indices, safeSize)) {
        AddCutToBatch(sdlTexture, *texture, vertices, indices, margin, safeSize);
        return;
    }
    AddToBatch(sdlTexture, vertices, indices, margin);
}

// Large textured triangles go out in pieces that SDL's software renderer samples right. The
// uvs are clamped before cutting, so the pieces keep the whole triangle's mapping.
void SdlRenderBackend::AddCutToBatch(SDL_Texture* texture, const Texture& picture,
                                     std::span<const Vertex2D> vertices, std::span<const int> indices,
                                     Vec2 margin, float cell) {
    batch->clamped.assign(vertices.begin(), vertices.end());
    for (Vertex2D& v : batch->clamped) {
        const SDL_FPoint uv = ClampedUv(v, margin);
        v.u = uv.x;
        v.v = uv.y;
    }
    batch->pieces.Clear();
    const Rect view{0, 0, static_cast<float>(frameWidth), static_cast<float>(frameHeight)};
    AddCutAlongGrid(batch->pieces, batch->clamped, indices, cell, view);
    UndoTexelPull(batch->pieces.vertices, picture.Width(), picture.Height());
    // The uvs are final: clamping them again would bring the pull back at the rim.
    AddToBatch(texture, batch->pieces.vertices, batch->pieces.indices);
}

void SdlRenderBackend::AddToBatch(SDL_Texture* texture, std::span<const Vertex2D> vertices,
                                  std::span<const int> indices, Vec2 margin) {
    if (batch->texture != texture) {
        Flush();
        batch->texture = texture;
    }
    const int base = static_cast<int>(batch->vertices.size());
    for (const auto& v : vertices) {
        batch->vertices.push_back(SDL_Vertex{SDL_FPoint{v.x, static_cast<float>(frameHeight) - v.y},
                                             SDL_Color{v.r, v.g, v.b, v.a}, ClampedUv(v, margin)});
    }
    if (indices.empty()) {
        // No index list: the vertices are a plain triangle list.
        const int count = static_cast<int>(vertices.size() / 3 * 3);
        for (int i = 0; i < count; ++i) batch->indices.push_back(base + i);
        return;
    }
    const size_t count = indices.size() / 3 * 3;
    for (size_t i = 0; i < count; ++i) batch->indices.push_back(base + indices[i]);
}

void SdlRenderBackend::Flush() const {
    if (!batch->indices.empty()) {
        // Into a sprite the triangles go as they are: colour and alpha kept, blended later.
        if (drawingSprite) SetGeometryBlendMode(renderer, batch->texture, SDL_BLENDMODE_NONE);
        if (SDL_RenderGeometry(renderer, batch->texture, batch->vertices.data(),
                               static_cast<int>(batch->vertices.size()), batch->indices.data(),
                               static_cast<int>(batch->indices.size())) != 0) {
            LogError(fmt::format("Render: drawing triangles failed: {}", SDL_GetError()));
        }
        if (drawingSprite) SetGeometryBlendMode(renderer, batch->texture, SDL_BLENDMODE_BLEND);
        ++drawCalls;
    }
    batch->Clear();
}

SDL_Texture* SdlRenderBackend::Upload(const Texture& texture) {
    CachedTexture& entry = textures[texture.Id()];
    entry.lastUsedFrame = frame;
    entry.lastUseInLayer = drawingLayer;
    if (entry.version == texture.Version()) return entry.texture;
    // A picture whose copy went after it was drawn into the layer, wanted again.
    if (texture.Pixels().empty() && texture.Rereadable()) texture.RereadPixels();
    // The pending batch may still point at the old picture.
    if (entry.texture && batch->texture == entry.texture) Flush();
    entry.version = texture.Version();
    const int w = texture.Width();
    const int h = texture.Height();
    if (w <= 0 || h <= 0 || texture.Pixels().size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        LogError(fmt::format("Render: texture {} has no usable pixels ({}x{}, {} bytes), not drawn",
                             texture.Id(), w, h, texture.Pixels().size()));
        if (entry.texture) SDL_DestroyTexture(entry.texture);
        entry.texture = nullptr;
        return nullptr;
    }
    if (!entry.texture || entry.width != w || entry.height != h) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
        entry.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        entry.width = w;
        entry.height = h;
        if (!entry.texture) {
            LogError(fmt::format("Render: can't create a {}x{} texture: {}", w, h, SDL_GetError()));
            return nullptr;
        }
        MakeSmooth(entry.texture);
    }
    SDL_UpdateTexture(entry.texture, nullptr, texture.Pixels().data(), w * 4);
    texture.NoteUploaded();  // its end frees this copy at once
    if (texture.UploadOnly()) {
        texture.ReleasePixelsAfterUpload();
        entry.soleCopy = true;
        entry.rereadable = texture.Rereadable();
    }
    entry.remakeable = !entry.soleCopy || entry.rereadable;
    return entry.texture;
}

SdlRenderBackend::CachedTexture* SdlRenderBackend::TextTexture(const TextDraw& text, int wrapWidth) {
    const int pixelSize = TextRenderer::PixelSizeFor(text.pixelSize);
    const auto [it, added] = texts.try_emplace(TextKey(text, pixelSize, wrapWidth));
    CachedTexture& entry = it->second;
    entry.lastUsedFrame = frame;
    if (!added) return &entry;
    // A label that can't be drawn is cached empty, so it isn't retried every frame.
    SDL_Surface* surface = textRenderer->Render(text, wrapWidth);
    if (!surface) return &entry;
    entry.texture = SDL_CreateTextureFromSurface(renderer, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_FreeSurface(surface);
    if (entry.texture) {
        MakeSmooth(entry.texture);
    } else {
        LogError(fmt::format("Render: can't upload text texture: {}", SDL_GetError()));
    }
    return &entry;
}

const SdlRenderBackend::CachedTexture* SdlRenderBackend::PlaceText(const TextDraw& text, Rect& placed) {
    const Rect& r = text.rect;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h)) return nullptr;
    const int wrapWidth = text.wrap ? static_cast<int>(std::max(0.f, std::floor(text.rect.w))) : 0;
    const CachedTexture* entry = TextTexture(text, wrapWidth);
    if (!entry->texture) return nullptr;
    const auto w = static_cast<float>(entry->width);
    const auto h = static_cast<float>(entry->height);
    placed = {PixelRound(AlignedLeft(text.rect, text.hAlign, w)), PixelRound(AlignedBottom(text.rect, text.vAlign, h)),
              w, h};
    return entry;
}

std::optional<Rect> SdlRenderBackend::TextBounds(const TextDraw& text) {
    Rect placed;
    if (!PlaceText(text, placed)) return Rect{};
    return placed;
}

void SdlRenderBackend::DrawText(const TextDraw& text) {
    ClearIfPending();
    Flush();
    Rect placed;
    const CachedTexture* entry = PlaceText(text, placed);
    if (!entry) return;
    const SDL_FRect dst{placed.x, static_cast<float>(frameHeight) - placed.y - placed.h, placed.w, placed.h};
    SDL_RenderCopyF(renderer, entry->texture, nullptr, &dst);
}

void SdlRenderBackend::SetClip(const Rect& rect) {
    Flush();
    if (!(rect.w > 0) || !(rect.h > 0)) {
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    const PixelBox kept = RoundedPixels(rect);
    const SDL_Rect clip{kept.x, frameHeight - kept.y - kept.h, kept.w, kept.h};
    SDL_RenderSetClipRect(renderer, &clip);
}

void SdlRenderBackend::End() {
    ClearIfPending();
    Flush();
    lastFrameDrawCalls = drawCalls;
    DropCopiesOnlyTheLayerUsed();
    EvictUnused();
    // The scene drawing none (the menu after the puzzle) needs no screen-sized copy of another's.
    if (layer && frame - layerUsedFrame >= kDropLayerAfterFrames) {
        SDL_DestroyTexture(layer);
        layer = nullptr;
        layerReady = false;
    }
    if (presents) SDL_RenderPresent(renderer);
}

bool SdlRenderBackend::HoldsCopyOf(const Texture& texture) const { return textures.contains(texture.Id()); }

size_t SdlRenderBackend::CachedTextBytes() const {
    size_t bytes = 0;
    for (const auto& [key, entry] : texts) bytes += static_cast<size_t>(entry.width) * static_cast<size_t>(entry.height) * 4;
    return bytes;
}

int SdlRenderBackend::DrawCallsLastFrame() const { return lastFrameDrawCalls; }

std::string SdlRenderBackend::RendererName() const {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "?";
}

// The background and the rest of the backdrop live on in the cached layer: their own copies
// would only wait for the next time the layer is made, and are read (or uploaded) again then.
// So does the board's picture, which the hint draws there: the pieces' sprites are made from
// the picture's own pixels.
void SdlRenderBackend::DropCopiesOnlyTheLayerUsed() {
    for (auto it = textures.begin(); it != textures.end();) {
        const CachedTexture& entry = it->second;
        if (entry.remakeable && entry.lastUseInLayer && entry.lastUsedFrame == frame) {
            if (entry.texture) SDL_DestroyTexture(entry.texture);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderBackend::EvictUnused() {
    for (const uint64_t id : Texture::TakeReleasedIds()) {
        const auto it = textures.find(id);
        if (it == textures.end()) continue;
        if (batch->texture == it->second.texture) Flush();
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        textures.erase(it);
    }
    EvictOlderThan(textures, frame, kEvictAfterFrames);
    EvictOlderThan(texts, frame, kEvictAfterFrames);
}

std::vector<uint8_t> SdlRenderBackend::ReadPixels() const {
    ClearIfPending();
    Flush();
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (pixels.empty()) return pixels;
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0) {
        LogError(fmt::format("Render: reading pixels failed: {}", SDL_GetError()));
        return {};
    }
    return pixels;
}

bool SdlRenderBackend::SavePng(const std::string& path) const {
    auto pixels = ReadPixels();
    const int w = Width();
    const int h = Height();
    if (pixels.empty()) return false;
    std::string error;
    const auto png = png::Encode(pixels.data(), w, h, error);
    if (!png) {
        LogError(fmt::format("Render: can't encode screenshot {}: {}", path, error));
        return false;
    }
    return files::WriteAllAtomic(path, *png);
}

}  // namespace eng
