/*
 * Turns one frame of a world into backend calls: meshes first, then UI, so the interface lies over
 * the scene. The visible meshes are collected into a list whose order is the drawing order; its
 * leading static run goes through a cached layer, and each remaining mesh is tried as a sprite
 * before falling back to triangles. UI elements become shapes and text in output pixels. Both
 * passes build geometry in one shared scratch buffer, so each shape must be handed to the backend
 * before the next is built.
 */
#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Screen.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshVertices.h"
#include "platform/render/SceneFingerprint.h"
#include "platform/render/VisibleMeshes.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"

namespace eng {
namespace {

// Scales only red, green and blue while the button is pressed; alpha stays, so a see-through
// element keeps its opacity. A red of 0.8 under a tint of 0.5 becomes 0.4.
Color Tinted(Color c, const SceneObject& o) {
    if (auto* b = o.Get<Button>(); b && b->pressed) {
        c.r *= b->pressedTint.r;
        c.g *= b->pressedTint.g;
        c.b *= b->pressedTint.b;
    }
    return c;
}

// Wholly outside the output, with the element's own size to spare for text running over its edges.
bool FarOffScreen(const Rect& r, const RenderBackend& backend) {
    // With an output 1000 wide and an element 200 wide, it is skipped from x = 1200 rightwards and
    // from x = -400 leftwards. At x = -300 it is still drawn, though its own box ends at -100.
    const auto w = static_cast<float>(backend.Width()), h = static_cast<float>(backend.Height());
    return r.x >= w + r.w || r.y >= h + r.h || r.x + 2 * r.w <= 0 || r.y + 2 * r.h <= 0;
}

}  // namespace

void SceneRenderer::Draw(const World& world, RenderBackend& backend) {
    const Camera* cam = Camera::Main();
    // Without a main camera the frame is cleared to opaque black and no mesh is drawn, but the UI
    // still is.
    backend.Begin(cam ? cam->background : Color{0, 0, 0, 1});
    DrawMeshes(world, backend);
    DrawUi(world, backend);
    backend.End();
}

// The camera is looked up once: a look-up walks the whole scene.
void SceneRenderer::DrawMeshes(const World& world, RenderBackend& backend) {
    CollectVisibleMeshes(world, items);
    const Camera* cam = Camera::Main();
    if (!cam) return;
    sprites.Prepare(items, *cam, backend);
    const size_t backdrop = DrawBackdrop(*cam, backend);
    for (size_t i = backdrop; i < items.size(); ++i) EmitItem(items[i], *cam, backend);
}

// The still meshes at the back go out as one cached layer: the background, the substrate and
// the tray would each cover much of the screen again every frame.
size_t SceneRenderer::DrawBackdrop(const Camera& cam, RenderBackend& backend) {
    // Only the unbroken run at the front counts. For static, static, moving, static the count is
    // 2: the last one must stay out of the layer, or it would end up beneath the moving mesh.
    size_t count = 0;
    while (count < items.size() && items[count].renderer->staticLayer) ++count;
    if (count == 0) return 0;
    const std::span<const MeshItem> backdrop(items.data(), count);
    const uint64_t key = MeshesFingerprint(backdrop, static_cast<int>(Screen::Width()), static_cast<int>(Screen::Height()));
    if (backend.DrawCachedLayer(key)) return count;
    // Returning 0 makes DrawMeshes emit the backdrop meshes directly, so a backend without layers
    // still shows them.
    if (!backend.BeginLayer(key)) return 0;
    for (const MeshItem& item : backdrop) EmitItem(item, cam, backend);
    backend.EndLayer();
    return count;
}

void SceneRenderer::EmitItem(const MeshItem& item, const Camera& cam, RenderBackend& backend) {
    const Rect& clip = item.renderer->clip;
    const bool clipped = clip.w > 0 && clip.h > 0;
    Rect screenClip;
    if (clipped) {
        // The clip is in world units, so two opposite corners are projected. Corners landing at
        // (100, 50) and (300, 250) give a rectangle at (100, 50) sized 200 x 200.
        const Vec3 low = cam.WorldToScreen({clip.x, clip.y, 0});
        const Vec3 high = cam.WorldToScreen({clip.x + clip.w, clip.y + clip.h, 0});
        screenClip = {low.x, low.y, high.x - low.x, high.y - low.y};
    }
    // A sprite is cut on its own, so the pieces in the tray go out in one batch.
    const PixelBox spriteClip = RoundedPixels(screenClip);
    // A false result means no sprite was drawn, and the item continues as ordinary triangles.
    if (item.renderer->sprite && sprites.Draw(*item.renderer, clipped ? &spriteClip : nullptr, backend)) return;
    if (clipped) backend.SetClip(screenClip);
    if (item.renderer->shadow) EmitMesh(item, cam, backend, true);
    EmitMesh(item, cam, backend, false);
    // An empty rectangle lifts the clip, which would otherwise cut the next item too.
    if (clipped) backend.SetClip({});
}

void SceneRenderer::EmitMesh(const MeshItem& item, const Camera& cam, RenderBackend& backend, bool asShadow) {
    const MeshRenderer& r = *item.renderer;
    const Texture* texture = r.material.mainTexture ? r.material.mainTexture.get() : Texture::White().get();
    const Color c = r.material.color;
    if (asShadow) {
        // The shadow is the same mesh, shifted and black. Its alpha follows the mesh: 0.5 with a
        // shadowAlpha of 0.4 gives 0.2, so a fading mesh takes its shadow along.
        ScreenVertices(r, item.toWorld, cam, r.shadowOffset, {0, 0, 0, c.a * r.shadowAlpha}, scratch.vertices);
    } else {
        ScreenVertices(r, item.toWorld, cam, {0, 0}, c, scratch.vertices);
    }
    backend.DrawTriangles(texture, scratch.vertices, r.mesh->indices);
}

void SceneRenderer::DrawUi(const World& world, RenderBackend& backend) {
    bool clipping = false;
    Rect currentClip;
    for (const UiElement& e : CollectUi(world)) {
        SceneObject& o = *e.object;
        if (!o.ActiveInHierarchy() || e.Hidden()) continue;
        // Changing the clip flushes the backend's batch, so it is set only when it differs from
        // the previous element's. Neighbours sharing one clip cause no extra flush.
        if (e.clipped != clipping || (e.clipped && !(e.clip.x == currentClip.x && e.clip.y == currentClip.y &&
                                                       e.clip.w == currentClip.w && e.clip.h == currentClip.h))) {
            clipping = e.clipped;
            currentClip = e.clip;
            backend.SetClip(clipping ? currentClip : Rect{});
        }
        const Rect& r = e.screenRect;
        if (FarOffScreen(r, backend)) continue;  // a dialog waiting out of view: nothing of it to rasterise
        if (auto* img = o.Get<UiImage>(); img && img->enabled) {
            scratch.Clear();
            const float radius = img->cornerRadius * e.pixelsPerUnit;
            if (img->frame > 0) {
                AddRoundedFrame(scratch, r, radius, img->frame * e.pixelsPerUnit, Tinted(img->color, o));
            } else {
                Vec2 uvMin{0, 0}, uvMax{1, 1};
                // The height checks keep both ratios from dividing by zero. A 200 x 100 picture in
                // a square box passes 2 and 1; without preserveAspect the full 0 to 1 range
                // stretches the picture to the box.
                if (img->preserveAspect && img->texture && img->texture->Height() > 0 && r.h > 0)
                    CoverCrop(static_cast<float>(img->texture->Width()) / static_cast<float>(img->texture->Height()),
                              r.w / r.h, uvMin, uvMax);
                AddRoundedRect(scratch, r, radius, Tinted(img->color, o), uvMin, uvMax);
            }
            backend.DrawTriangles(img->texture ? img->texture.get() : nullptr, scratch.vertices, scratch.indices);
        }
        if (auto* s = o.Get<Slider>()) {
            scratch.Clear();
            const float knob = r.h * 0.5f;
            const float trackH = r.h * 0.28f;
            // The track is inset by half the height at both ends, leaving room for the knob at
            // either extreme. A 200 x 40 box gives a track 160 wide starting 20 in; at a quarter,
            // the knob's centre is 60 from the left edge.
            const Rect track{r.x + knob, r.y + (r.h - trackH) / 2, r.w - 2 * knob, trackH};
            const float span = s->maxValue - s->minValue;
            // An empty or reversed range puts the knob at the left end instead of dividing by
            // zero.
            const float f = span > 0 ? (s->Value() - s->minValue) / span : 0;
            AddRoundedRect(scratch, track, trackH / 2, s->trackColor);
            AddRoundedRect(scratch, {track.x, track.y, track.w * f, track.h}, trackH / 2, s->fillColor);
            const Vec2 centre{track.x + track.w * f, r.y + r.h / 2};
            // Y points up, so -2 drops this dark disc two pixels below the knob; being slightly
            // larger, it shows as a soft rim.
            AddCircle(scratch, centre + Vec2(0, -2), knob * 0.9f, {0, 0, 0, 0.25f});
            AddCircle(scratch, centre, knob * 0.85f, s->knobColor);
            backend.DrawTriangles(nullptr, scratch.vertices, scratch.indices);
        }
        if (auto* t = o.Get<TextLabel>(); t && t->enabled && !t->text.empty()) {
            TextDraw d;
            d.text = t->text;
            d.font = t->font;
            d.pixelSize = t->fontSize * e.pixelsPerUnit;
            d.color = Tinted(t->color, o);
            d.rect = r;
            d.hAlign = t->hAlign;
            d.vAlign = t->vAlign;
            d.wrap = t->wrap;
            backend.DrawText(d);
        }
    }
    if (clipping) backend.SetClip(Rect{});
}

}  // namespace eng
