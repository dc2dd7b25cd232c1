// The sprite atlas of the SDL backend: an offscreen target the pieces' meshes are drawn into
// once, and drawn from as one quad each.
#include <SDL.h>
#include <fmt/format.h>

#include <atomic>

#include "platform/core/Log.h"
#include "platform/render/SdlRenderBackend.h"

namespace eng {
namespace {

uint64_t NextAtlasId() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

}  // namespace

uint64_t SdlRenderBackend::MakeSpriteAtlas(int width, int height) {
    Flush();
    if (atlas) SDL_DestroyTexture(atlas);
    atlas = nullptr;
    atlasId = 0;
    if (drawingLayer || drawingSprite || !SDL_RenderTargetSupported(renderer)) return 0;
    atlas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!atlas) {
        LogError(fmt::format("Render: can't make a {}x{} sprite atlas, drawing meshes: {}", width, height, SDL_GetError()));
        return 0;
    }
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    // Drawn pixel for pixel: the nearest texel is the exact one.
    SDL_SetTextureScaleMode(atlas, SDL_ScaleModeNearest);
    atlasWidth = width;
    atlasHeight = height;
    atlasId = NextAtlasId();
    return atlasId;
}

void SdlRenderBackend::ReleaseSpriteAtlas() {
    if (drawingSprite) return;
    Flush();
    if (atlas) SDL_DestroyTexture(atlas);
    atlas = nullptr;
    atlasId = 0;
}

bool SdlRenderBackend::BeginSprite(const PixelBox& region) {
    if (!atlas || drawingLayer || drawingSprite || region.Empty()) return false;
    Flush();
    if (SDL_SetRenderTarget(renderer, atlas) != 0) {
        LogError(fmt::format("Render: can't draw into the sprite atlas: {}", SDL_GetError()));
        return false;
    }
    drawingSprite = true;
    screenWidth = frameWidth;
    screenHeight = frameHeight;
    frameWidth = atlasWidth;
    frameHeight = atlasHeight;
    const SDL_Rect rect{region.x, atlasHeight - region.y - region.h, region.w, region.h};
    SDL_RenderSetClipRect(renderer, &rect);
    // A clear ignores the clip: the region alone is filled, transparent.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer, &rect);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return true;
}

void SdlRenderBackend::EndSprite() {
    if (!drawingSprite) return;
    Flush();
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    drawingSprite = false;
    frameWidth = screenWidth;
    frameHeight = screenHeight;
}

void SdlRenderBackend::DrawSprite(const SpriteDraw& sprite) {
    if (!atlas || drawingSprite || sprite.source.Empty()) return;
    ClearIfPending();
    if (software) {
        DrawSpriteCopy(sprite);
        return;
    }
    // Two triangles in the batch, so the frame's sprites go out in one call.
    const PixelBox& s = sprite.source;
    const auto aw = static_cast<float>(atlasWidth), ah = static_cast<float>(atlasHeight);
    const float u0 = static_cast<float>(s.x) / aw, u1 = static_cast<float>(s.x + s.w) / aw;
    const float vTop = static_cast<float>(atlasHeight - s.y - s.h) / ah, vBottom = static_cast<float>(atlasHeight - s.y) / ah;
    const auto x0 = static_cast<float>(sprite.x), x1 = static_cast<float>(sprite.x + s.w);
    const auto y0 = static_cast<float>(sprite.y), y1 = static_cast<float>(sprite.y + s.h);
    const Vertex2D corners[4] = {{x0, y0, u0, vBottom, sprite.r, sprite.g, sprite.b, sprite.a},
                                 {x1, y0, u1, vBottom, sprite.r, sprite.g, sprite.b, sprite.a},
                                 {x1, y1, u1, vTop, sprite.r, sprite.g, sprite.b, sprite.a},
                                 {x0, y1, u0, vTop, sprite.r, sprite.g, sprite.b, sprite.a}};
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    AddToBatch(atlas, corners, kQuad);
}

bool SdlRenderBackend::WriteSprite(const PixelBox& region, std::span<const uint8_t> rgba) {
    if (!atlas || drawingLayer || drawingSprite || region.Empty() ||
        rgba.size() != static_cast<size_t>(region.w) * static_cast<size_t>(region.h) * 4)
        return false;
    // Draws batched from the atlas before this must see its old pixels.
    Flush();
    const SDL_Rect rect{region.x, atlasHeight - region.y - region.h, region.w, region.h};
    if (SDL_UpdateTexture(atlas, &rect, rgba.data(), region.w * 4) != 0) {
        LogError(fmt::format("Render: can't write a sprite into the atlas: {}", SDL_GetError()));
        return false;
    }
    return true;
}

// SDL's software renderer copies a rectangle exactly and fast, where its textured triangles would
// sample a texel off at the far edges.
void SdlRenderBackend::DrawSpriteCopy(const SpriteDraw& sprite) {
    Flush();
    const PixelBox& s = sprite.source;
    const SDL_Rect from{s.x, atlasHeight - s.y - s.h, s.w, s.h};
    const SDL_Rect to{sprite.x, frameHeight - sprite.y - s.h, s.w, s.h};
    SDL_SetTextureColorMod(atlas, sprite.r, sprite.g, sprite.b);
    SDL_SetTextureAlphaMod(atlas, sprite.a);
    if (SDL_RenderCopy(renderer, atlas, &from, &to) != 0)
        LogError(fmt::format("Render: drawing a sprite failed: {}", SDL_GetError()));
    ++drawCalls;
}

}  // namespace eng
