/*
 * Flattens the world, as the main camera sees it, into one frame's DrawList and hashes that list.
 * BuildDrawList fills the view first, because the mesh pass and the UI pass both cull against it.
 * Label strings go into one shared buffer, and the UI draws refer to it by offset and length. The
 * hashes read the items as raw bytes, so a new field must leave no padding and has to be set the
 * same way each frame.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "common/Fnv1a.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"

namespace eng {
namespace {

// The hash reads the items' bytes: a byte of padding would hash whatever it held.
static_assert(std::is_trivially_copyable_v<MeshDraw> && sizeof(MeshDraw) == (sizeof(void*) == 8 ? 192 : 184),
              "MeshDraw: no padding");
static_assert(std::is_trivially_copyable_v<UiDraw> && sizeof(UiDraw) == 192, "UiDraw: no padding");
// AddHeader hashes these two as raw bytes, so they must hold their floats and nothing between
// them.
static_assert(sizeof(DrawView) == 6 * sizeof(float) && sizeof(Color) == 4 * sizeof(float));

// FNV-1a's step, 64 bits, taken a word at a time: each step is a bijection of the state, so
// content that differs in one word always hashes apart, and a missed change would take two
// frames differing in several places hashing alike.
class Hasher {
public:
    // Takes whole 8-byte words, then the rest a byte at a time: 20 bytes make two word steps and
    // four byte steps. The memcpy allows data that is not aligned for a 64-bit read.
    void AddBytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + sizeof(uint64_t) <= size; i += sizeof(uint64_t)) {
            uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            Step(word);
        }
        for (; i < size; ++i) Step(bytes[i]);
    }
    template <class T>
    void Add(std::span<const T> items) {
        // The count goes in before the bytes and marks where one list ends and the next begins. An
        // empty list still takes this step.
        Step(items.size());
        AddBytes(items.data(), items.size_bytes());
    }
    void Step(uint64_t value) { hash = common::fnv1a::Step(hash, value); }
    uint64_t Value() const { return hash; }

private:
    uint64_t hash = common::fnv1a::kOffsetBasis;
};

// Both hashes start with this, so a moved camera or a resized screen also changes the hash of a
// mesh run.
void AddHeader(Hasher& h, const DrawList& list) {
    h.AddBytes(&list.background, sizeof list.background);
    h.Step(list.hasCamera);
    h.AddBytes(&list.view, sizeof list.view);
}

// Multiplies in the tint of a pressed Button on the same object. Alpha is left alone, so pressing
// never changes how opaque the element is.
Color Tinted(Color c, const SceneObject& o) {
    if (auto* b = o.Get<Button>(); b && b->pressed) {
        c.r *= b->pressedTint.r;
        c.g *= b->pressedTint.g;
        c.b *= b->pressedTint.b;
    }
    return c;
}

void SetTexture(UiDraw& d, const Texture* texture) {
    d.texture = texture;
    d.textureId = texture ? texture->Id() : 0;
    d.textureVersion = texture ? texture->Version() : 0;
}

// Wholly outside the screen, with the element's own size to spare for text running over its edges.
bool FarOffScreen(const Rect& r, const DrawView& view) {
    // On an 800 pixel wide screen, an element 100 wide is dropped from x = 900 on the right and
    // from x = -200 on the left.
    return r.x >= view.width + r.w || r.y >= view.height + r.h || r.x + 2 * r.w <= 0 || r.y + 2 * r.h <= 0;
}

void AddMeshes(const World& world, DrawList& out) {
    const DrawView& view = out.view;
    const float halfW = view.ViewWidth() / 2, halfH = view.ViewHeight() / 2;
    const Vec3 c = view.eye;
    for (MeshRenderer* r : world.Registered<Drawables>().meshes) {
        const SceneObject& o = r->Owner();
        if (!r->enabled || !r->mesh || !o.ActiveInHierarchy() || o.PendingDestroy()) continue;
        const Mat4 toWorld = o.LocalToWorld();
        Bounds b = r->WorldBounds(toWorld);
        // The bounds grow by the shadow's reach, right and down, before the cull: a mesh ending
        // 0.1 left of the view with an x offset of 0.2 is kept.
        if (r->shadow) {
            b.max.x += std::abs(r->shadowOffset.x);
            b.min.y -= std::abs(r->shadowOffset.y);
        }
        // Tests x and y only, so depth never drops a mesh, and one that just touches the view's
        // edge is kept.
        if (b.max.x < c.x - halfW || b.min.x > c.x + halfW || b.max.y < c.y - halfH || b.min.y > c.y + halfH) continue;
        MeshDraw& d = out.meshes.emplace_back();
        // The list borrows bare pointers and keeps nothing alive, so it must not be read after the
        // renderer, mesh or texture is gone.
        d.renderer = r;
        d.mesh = r->mesh.get();
        if (const Texture* t = r->material.mainTexture.get()) {
            d.texture = t;
            d.textureId = t->Id();
            d.textureVersion = t->Version();
        }
        d.toWorld = toWorld;
        d.color = r->material.color;
        d.uvMin = r->material.uvMin;
        d.uvMax = r->material.uvMax;
        d.clip = r->clip;
        // Settings of a shadow or relief that is off stay at their defaults in the item. Changing
        // them on such a renderer therefore leaves the hash as it was.
        if (r->shadow) {
            d.shadow = 1;
            d.shadowOffset = r->shadowOffset;
            d.shadowAlpha = r->shadowAlpha;
        }
        d.staticLayer = r->staticLayer ? 1 : 0;
        d.sprite = r->sprite ? 1 : 0;
        if (r->raised) {
            d.raised = 1;
            d.relief = r->relief;
            d.seated = r->seated ? 1 : 0;
        }
    }
    // Farther first; equal depths keep scene order.
    std::stable_sort(out.meshes.begin(), out.meshes.end(), [](const MeshDraw& a, const MeshDraw& b) { return a.Z() > b.Z(); });
}

// Returns an offset and not a pointer, since a later append may move the buffer. With 10
// characters already stored, "Play" starts at 10 and whatever is added next starts at 14.
uint32_t AddText(DrawList& out, const std::string& text) {
    const auto start = static_cast<uint32_t>(out.text.size());
    out.text += text;
    return start;
}

void AddImage(const UiElement& e, const UiImage& img, UiDraw& d) {
    const Rect& r = e.screenRect;
    SetTexture(d, img.texture.get());
    d.color = Tinted(img.color, *e.object);
    d.radius = img.cornerRadius * e.pixelsPerUnit;
    // A frame width above 0 turns the element into an outline, which keeps the full uv range: the
    // crop below is for filled images.
    if (img.frame > 0) {
        d.kind = UiDraw::Kind::Frame;
        d.frameWidth = img.frame * e.pixelsPerUnit;
        return;
    }
    d.kind = UiDraw::Kind::Image;
    // A 200 by 100 picture in a 50 by 50 rectangle passes the aspects 2 and 1. The height checks
    // keep zero out of both divisions; the uv range then stays whole.
    if (img.preserveAspect && img.texture && img.texture->Height() > 0 && r.h > 0)
        CoverCrop(static_cast<float>(img.texture->Width()) / static_cast<float>(img.texture->Height()), r.w / r.h,
                  d.uvMin, d.uvMax);
}

void AddSlider(const Slider& s, UiDraw& d) {
    d.kind = UiDraw::Kind::Slider;
    const float span = s.maxValue - s.minValue;
    // With a range of 20 to 80, a value of 35 gives 15 / 60 = 0.25. An empty or reversed range
    // gives 0 instead of a division by zero.
    d.fraction = span > 0 ? (s.Value() - s.minValue) / span : 0;
    d.track = s.trackColor;
    d.fill = s.fillColor;
    d.knob = s.knobColor;
}

void AddLabel(const UiElement& e, const TextLabel& t, UiDraw& d, DrawList& out) {
    d.kind = UiDraw::Kind::Text;
    d.textStart = AddText(out, t.text);
    d.textLength = static_cast<uint32_t>(t.text.size());
    d.fontStart = AddText(out, t.font);
    d.fontLength = static_cast<uint32_t>(t.font.size());
    d.pixelSize = t.fontSize * e.pixelsPerUnit;
    d.color = Tinted(t.color, *e.object);
    d.hAlign = static_cast<uint32_t>(t.hAlign);
    d.vAlign = static_cast<uint32_t>(t.vAlign);
    d.wrap = t.wrap ? 1 : 0;
}

// The reference points into out.ui and holds only until the next draw is added, so each caller
// fills it in at once.
UiDraw& AddUiDraw(const UiElement& e, DrawList& out) {
    UiDraw& d = out.ui.emplace_back();
    d.rect = e.screenRect;
    if (e.clipped) {
        d.clipped = 1;
        d.clip = e.clip;
    }
    return d;
}

void AddUi(const World& world, DrawList& out) {
    for (const UiElement& e : CollectUi(world)) {
        const SceneObject& o = *e.object;
        if (!o.ActiveInHierarchy() || e.Hidden()) continue;
        if (FarOffScreen(e.screenRect, out.view)) continue;  // a dialog waiting out of view: nothing of it shows
        // One object can give up to three draws. They are added as image, slider, label, so the
        // label comes last and lies over its own background.
        if (auto* img = o.Get<UiImage>(); img && img->enabled) AddImage(e, *img, AddUiDraw(e, out));
        if (auto* s = o.Get<Slider>()) AddSlider(*s, AddUiDraw(e, out));
        if (auto* t = o.Get<TextLabel>(); t && t->enabled && !t->text.empty()) AddLabel(e, *t, AddUiDraw(e, out), out);
    }
}

}  // namespace

// No enabled or active test is made here. AddMeshes makes it for each frame, so switching a
// renderer on or off shows without gathering the list again.
Drawables::Drawables(const World& world) {
    world.Visit([this](SceneObject& o) {
        for (const auto& part : o.Parts()) {
            if (auto* cam = PartAs<Camera>(part.get())) cameras.push_back(cam);
            if (auto* r = PartAs<MeshRenderer>(part.get())) meshes.push_back(r);
        }
    });
}

void BuildDrawList(const World& world, float width, float height, DrawList& out) {
    out.meshes.clear();
    out.ui.clear();
    out.text.clear();
    // Starts from the defaults so that no eye or size of an earlier frame's camera remains. Width
    // and height are set even without a camera, as the UI is still drawn then.
    out.view = DrawView{};
    out.view.width = width;
    out.view.height = height;
    const Camera* cam = Camera::Main();
    out.hasCamera = cam ? 1 : 0;
    out.background = cam ? cam->background : Color{0, 0, 0, 1};
    if (cam) {
        out.view.eye = cam->Owner().Position();
        out.view.orthographicSize = cam->orthographicSize;
        AddMeshes(world, out);
    }
    AddUi(world, out);
}

uint64_t DrawList::Hash() const {
    Hasher h;
    AddHeader(h, *this);
    h.Add(std::span<const MeshDraw>(meshes));
    h.Add(std::span<const UiDraw>(ui));
    // The UI draws hold only offsets and lengths, so a label going from "On" to "No" shows up in
    // these bytes alone.
    h.Add(std::span<const char>(text));
    return h.Value();
}

// Neither the UI nor the text enters here, so a changed label leaves the hash of a mesh run as it
// was.
uint64_t DrawList::Hash(std::span<const MeshDraw> run) const {
    Hasher h;
    AddHeader(h, *this);
    h.Add(run);
    return h.Value();
}

}  // namespace eng
