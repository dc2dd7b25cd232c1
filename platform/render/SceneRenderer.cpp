#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Mesh.h"
#include "platform/render/MeshVertices.h"
#include "platform/render/Texture.h"

namespace eng {
namespace {

bool SameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

bool Overlap(const Rect& a, const Rect& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}

TextDraw TextOf(const DrawList& list, const UiDraw& d) {
    TextDraw t;
    t.text = list.Text(d.textStart, d.textLength);
    t.font = list.Text(d.fontStart, d.fontLength);
    t.pixelSize = d.pixelSize;
    t.color = d.color;
    t.rect = d.rect;
    t.hAlign = static_cast<HAlign>(d.hAlign);
    t.vAlign = static_cast<VAlign>(d.vAlign);
    t.wrap = d.wrap != 0;
    return t;
}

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
    if (d.sprite && sprites.CastShadow(d, clipped ? &spriteClip : nullptr, backend)) return;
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

// Plain shapes (panels, button faces) go out in one batch where they can: a later shape is drawn
// straight after an earlier one when nothing it is moved past overlaps it, so the picture is
// the same as drawn in order. Labels between them would otherwise end every batch.
void SceneRenderer::DrawUi(const DrawList& list, RenderBackend& backend) {
    uiClipping = false;
    uiClip = {};
    const size_t count = list.ui.size();
    uiDrawn.assign(count, 0);
    uiBounds.assign(count, std::nullopt);
    uiBoundsKnown.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (uiDrawn[i]) continue;
        PutUi(list, list.ui[i], backend);
        if (IsPlainShape(list.ui[i])) DrawPlainShapesAfter(list, i, backend);
    }
    if (uiClipping) backend.SetClip(Rect{});
}

void SceneRenderer::PutUi(const DrawList& list, const UiDraw& d, RenderBackend& backend) {
    if (static_cast<bool>(d.clipped) != uiClipping || (d.clipped && !SameRect(d.clip, uiClip))) {
        uiClipping = d.clipped;
        uiClip = d.clip;
        backend.SetClip(uiClipping ? uiClip : Rect{});
    }
    DrawUiItem(list, d, backend);
}

bool SceneRenderer::IsPlainShape(const UiDraw& d) {
    return d.texture == nullptr && (d.kind == UiDraw::Kind::Image || d.kind == UiDraw::Kind::Frame);
}

// The pixels an item may touch, a little wider than its shapes (a slider's knob shadow hangs
// below its rect); nullopt when not known (a label on a backend that cannot say).
std::optional<Rect> SceneRenderer::UiBounds(const DrawList& list, size_t index, RenderBackend& backend) {
    if (uiBoundsKnown[index]) return uiBounds[index];
    uiBoundsKnown[index] = 1;
    const UiDraw& d = list.ui[index];
    std::optional<Rect> bounds = d.rect;
    if (d.kind == UiDraw::Kind::Text) bounds = backend.TextBounds(TextOf(list, d));
    if (bounds && bounds->w > 0 && bounds->h > 0) {
        constexpr float margin = 3;
        bounds = Rect{bounds->x - margin, bounds->y - margin, bounds->w + 2 * margin, bounds->h + 2 * margin};
    }
    uiBounds[index] = bounds;
    return bounds;
}

void SceneRenderer::DrawPlainShapesAfter(const DrawList& list, size_t first, RenderBackend& backend) {
    constexpr size_t LOOK_AHEAD = 24;
    const UiDraw& d = list.ui[first];
    passed.clear();
    for (size_t j = first + 1; j < list.ui.size() && j <= first + LOOK_AHEAD; ++j) {
        if (uiDrawn[j]) continue;
        const UiDraw& e = list.ui[j];
        const std::optional<Rect> bounds = UiBounds(list, j, backend);
        if (!bounds) return;  // nothing may be moved past an item of unknown extent
        const bool sameClip = e.clipped == d.clipped && (!d.clipped || SameRect(e.clip, d.clip));
        const bool clear = std::none_of(passed.begin(), passed.end(), [&](const Rect& r) { return Overlap(r, *bounds); });
        if (IsPlainShape(e) && sameClip && clear) {
            PutUi(list, e, backend);
            uiDrawn[j] = 1;
            continue;
        }
        passed.push_back(*bounds);
    }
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
        case UiDraw::Kind::Text:
            backend.DrawText(TextOf(list, d));
            return;
    }
}

}  // namespace eng
