#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Mesh.h"
#include "platform/render/MeshVertices.h"
#include "platform/render/Texture.h"

namespace eng {
namespace {

bool SameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Pieces lying level side by side (at home) cast their shadows before any of them is drawn: a
// shadow then shows only where no neighbour lies, whichever of them is drawn first.
bool LevelAtHome(const MeshDraw& d) { return d.raised && d.seated; }
bool CastsShadowFirst(const MeshDraw& d) { return LevelAtHome(d) && d.shadow; }

}  // namespace

void SceneRenderer::Draw(const World& world, RenderBackend& backend) {
    BuildDrawList(world, static_cast<float>(backend.Width()), static_cast<float>(backend.Height()), own);
    Draw(own, backend);
}

void SceneRenderer::Draw(const DrawList& list, RenderBackend& backend) {
    backend.Begin(list.background);
    DrawMeshes(list, backend);
    DrawUi(list, backend);
    backend.End();
}

void SceneRenderer::DrawMeshes(const DrawList& list, RenderBackend& backend) {
    if (!list.hasCamera) return;
    sprites.Prepare(list.meshes, list.view, backend);
    const size_t backdrop = DrawBackdrop(list, backend);
    const auto& meshes = list.meshes;
    for (size_t i = backdrop; i < meshes.size(); ++i) {
        if (LevelAtHome(meshes[i]) && (i == backdrop || !LevelAtHome(meshes[i - 1])))
            for (size_t j = i; j < meshes.size() && LevelAtHome(meshes[j]); ++j)
                if (CastsShadowFirst(meshes[j])) EmitShadow(meshes[j], list.view, backend);
        EmitItem(meshes[i], list.view, backend);
    }
}

namespace {

Rect ScreenClip(const MeshDraw& d, const DrawView& view) {
    const Rect& clip = d.clip;
    if (!(clip.w > 0 && clip.h > 0)) return {};
    const Vec3 low = view.WorldToScreen({clip.x, clip.y, 0});
    const Vec3 high = view.WorldToScreen({clip.x + clip.w, clip.y + clip.h, 0});
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

}  // namespace

void SceneRenderer::EmitShadow(const MeshDraw& d, const DrawView& view, RenderBackend& backend) {
    const Rect screenClip = ScreenClip(d, view);
    const bool clipped = screenClip.w > 0 && screenClip.h > 0;
    const PixelBox spriteClip = RoundedPixels(screenClip);
    if (d.sprite && sprites.CastShadow(d, view, clipped ? &spriteClip : nullptr, backend)) return;
    if (clipped) backend.SetClip(screenClip);
    EmitMesh(d, view, backend, true);
    if (clipped) backend.SetClip({});
}

// The still meshes at the back go out as one cached layer: the background, the substrate and
// the tray would each cover much of the screen again every frame.
size_t SceneRenderer::DrawBackdrop(const DrawList& list, RenderBackend& backend) {
    size_t count = 0;
    while (count < list.meshes.size() && list.meshes[count].staticLayer) ++count;
    if (count == 0) return 0;
    const std::span<const MeshDraw> backdrop(list.meshes.data(), count);
    const uint64_t key = list.Hash(backdrop);
    if (backend.DrawCachedLayer(key)) return count;
    if (!backend.BeginLayer(key)) return 0;
    for (const MeshDraw& d : backdrop) EmitItem(d, list.view, backend);
    backend.EndLayer();
    return count;
}

void SceneRenderer::EmitItem(const MeshDraw& d, const DrawView& view, RenderBackend& backend) {
    const Rect& clip = d.clip;
    const bool clipped = clip.w > 0 && clip.h > 0;
    Rect screenClip;
    if (clipped) {
        const Vec3 low = view.WorldToScreen({clip.x, clip.y, 0});
        const Vec3 high = view.WorldToScreen({clip.x + clip.w, clip.y + clip.h, 0});
        screenClip = {low.x, low.y, high.x - low.x, high.y - low.y};
    }
    // A sprite is cut on its own, so the pieces in the tray go out in one batch.
    const PixelBox spriteClip = RoundedPixels(screenClip);
    if (d.sprite && sprites.Draw(d, clipped ? &spriteClip : nullptr, backend)) return;
    if (clipped) backend.SetClip(screenClip);
    if (d.shadow && !CastsShadowFirst(d)) EmitMesh(d, view, backend, true);
    EmitMesh(d, view, backend, false);
    if (clipped) backend.SetClip({});
}

void SceneRenderer::EmitMesh(const MeshDraw& d, const DrawView& view, RenderBackend& backend, bool asShadow) {
    const Texture* texture = d.texture ? d.texture : Texture::White().get();
    const Color c = d.color;
    if (asShadow) {
        ScreenVertices(d, view, d.shadowOffset, {0, 0, 0, c.a * d.shadowAlpha}, scratch.vertices);
    } else {
        ScreenVertices(d, view, {0, 0}, c, scratch.vertices);
    }
    backend.DrawTriangles(texture, scratch.vertices, d.mesh->indices);
}

void SceneRenderer::DrawUi(const DrawList& list, RenderBackend& backend) {
    bool clipping = false;
    Rect currentClip;
    for (const UiDraw& d : list.ui) {
        if (static_cast<bool>(d.clipped) != clipping || (d.clipped && !SameRect(d.clip, currentClip))) {
            clipping = d.clipped;
            currentClip = d.clip;
            backend.SetClip(clipping ? currentClip : Rect{});
        }
        DrawUiItem(list, d, backend);
    }
    if (clipping) backend.SetClip(Rect{});
}

void SceneRenderer::DrawUiItem(const DrawList& list, const UiDraw& d, RenderBackend& backend) {
    const Rect& r = d.rect;
    scratch.Clear();
    switch (d.kind) {
        case UiDraw::Kind::Frame:
            AddRoundedFrame(scratch, r, d.radius, d.frameWidth, d.color);
            backend.DrawTriangles(d.texture, scratch.vertices, scratch.indices);
            return;
        case UiDraw::Kind::Image:
            AddRoundedRect(scratch, r, d.radius, d.color, d.uvMin, d.uvMax);
            backend.DrawTriangles(d.texture, scratch.vertices, scratch.indices);
            return;
        case UiDraw::Kind::Slider: {
            const float knob = r.h * 0.5f;
            const float trackH = r.h * 0.28f;
            const Rect track{r.x + knob, r.y + (r.h - trackH) / 2, r.w - 2 * knob, trackH};
            const float f = d.fraction;
            AddRoundedRect(scratch, track, trackH / 2, d.track);
            AddRoundedRect(scratch, {track.x, track.y, track.w * f, track.h}, trackH / 2, d.fill);
            const Vec2 centre{track.x + track.w * f, r.y + r.h / 2};
            AddCircle(scratch, centre + Vec2(0, -2), knob * 0.9f, {0, 0, 0, 0.25f});
            AddCircle(scratch, centre, knob * 0.85f, d.knob);
            backend.DrawTriangles(nullptr, scratch.vertices, scratch.indices);
            return;
        }
        case UiDraw::Kind::Text: {
            TextDraw t;
            t.text = list.Text(d.textStart, d.textLength);
            t.font = list.Text(d.fontStart, d.fontLength);
            t.pixelSize = d.pixelSize;
            t.color = d.color;
            t.rect = r;
            t.hAlign = static_cast<HAlign>(d.hAlign);
            t.vAlign = static_cast<VAlign>(d.vAlign);
            t.wrap = d.wrap != 0;
            backend.DrawText(t);
            return;
        }
    }
}

}  // namespace eng
