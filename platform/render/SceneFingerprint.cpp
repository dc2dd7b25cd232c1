/*
 * Boils what a frame shows down to one 64-bit number, so frames can be compared without drawing
 * them. One running state takes in the output size, the main camera, the meshes and then the UI;
 * each step mixes into the last result, so order counts as well as content. A flag goes in before
 * the fields that depend on it, and those are left out when it is off, so changing them alone is
 * no change. Addresses of meshes and UI objects go in too, so a number has meaning only within the
 * run that made it.
 */
#include "platform/render/SceneFingerprint.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"

namespace eng {
namespace {

// FNV-1a's step, 64 bits, taken a word at a time: each step is a bijection of the state, so
// content that differs in one word always hashes apart, and a missed change would take two
// frames differing in several places hashing alike.
class Hasher {
public:
    template <class T>
    void Add(const T& value) {
        // Raw bytes are hashed, so a type that owns memory elsewhere, such as a vector, is refused
        // at compile time; strings take the overload below instead.
        static_assert(std::is_trivially_copyable_v<T>);
        AddBytes(&value, sizeof value);
    }
    void Add(const std::string& text) {
        // The length marks where the text ends: "ab" then "c" would otherwise feed in the same
        // letters as "a" then "bc".
        Add(text.size());
        AddBytes(text.data(), text.size());
    }
    // A picture counts by identity and version: new pixels in the same texture draw anew.
    void AddPicture(const Texture* texture) {
        Add(texture ? texture->Id() : 0);
        Add(texture ? texture->Version() : 0);
    }
    uint64_t Value() const { return hash; }

private:
    void AddBytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + sizeof(uint64_t) <= size; i += sizeof(uint64_t)) {
            uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            Step(word);
        }
        // The tail goes in a byte at a time: 12 bytes take one word step and four byte steps.
        for (; i < size; ++i) Step(bytes[i]);
    }
    void Step(uint64_t value) { hash = (hash ^ value) * 0x100000001b3ULL; }
    uint64_t hash = 0xcbf29ce484222325ULL;
};

void AddMesh(Hasher& h, const MeshItem& item) {
    const MeshRenderer& r = *item.renderer;
    h.Add(r.mesh.get());
    h.AddPicture(r.material.mainTexture.get());
    h.Add(r.material.color);
    h.Add(r.material.uvMin);
    h.Add(r.material.uvMax);
    h.Add(r.shadow);
    if (r.shadow) {
        h.Add(r.shadowOffset);
        h.Add(r.shadowAlpha);
    }
    h.Add(r.raised);
    if (r.raised) {
        h.Add(r.relief);
        h.Add(r.seated);
    }
    h.Add(item.toWorld);
}

void AddMeshes(Hasher& h, std::span<const MeshItem> meshes) {
    h.Add(meshes.size());
    for (const MeshItem& item : meshes) AddMesh(h, item);
}

void AddButtonState(Hasher& h, const SceneObject& o) {
    if (auto* b = o.Get<Button>()) {
        h.Add(b->pressed);
        h.Add(b->pressedTint);
    }
}

void AddImage(Hasher& h, const UiImage& img) {
    h.Add(img.enabled);
    if (!img.enabled) return;
    h.AddPicture(img.texture.get());
    h.Add(img.color);
    h.Add(img.cornerRadius);
    h.Add(img.preserveAspect);
    h.Add(img.frame);
}

void AddSlider(Hasher& h, const Slider& s) {
    h.Add(s.Value());
    // The range counts as well as the value: 5 is halfway along 0 to 10 but a quarter of the way
    // along 0 to 20.
    h.Add(s.minValue);
    h.Add(s.maxValue);
    h.Add(s.trackColor);
    h.Add(s.fillColor);
    h.Add(s.knobColor);
}

void AddText(Hasher& h, const TextLabel& t) {
    h.Add(t.enabled);
    if (!t.enabled) return;
    h.Add(t.text);
    h.Add(t.font);
    h.Add(t.fontSize);
    h.Add(t.color);
    h.Add(t.hAlign);
    h.Add(t.vAlign);
    h.Add(t.wrap);
}

void AddUi(Hasher& h, const World& world) {
    for (const UiElement& e : CollectUi(world)) {
        const SceneObject& o = *e.object;
        // A skipped element leaves no trace, so nothing that changes on it counts until it shows
        // again.
        if (!o.ActiveInHierarchy() || e.Hidden()) continue;
        h.Add(&o);
        h.Add(e.screenRect);
        h.Add(e.pixelsPerUnit);
        h.Add(e.clipped);
        if (e.clipped) h.Add(e.clip);
        AddButtonState(h, o);
        if (auto* img = o.Get<UiImage>()) AddImage(h, *img);
        if (auto* s = o.Get<Slider>()) AddSlider(h, *s);
        if (auto* t = o.Get<TextLabel>()) AddText(h, *t);
    }
}

}  // namespace

uint64_t MeshesFingerprint(std::span<const MeshItem> meshes, int width, int height) {
    Hasher h;
    h.Add(width);
    h.Add(height);
    if (const Camera* cam = Camera::Main()) {
        h.Add(cam->background);
        h.Add(cam->orthographicSize);
        h.Add(cam->Owner().Position());
    }
    AddMeshes(h, meshes);
    return h.Value();
}

uint64_t SceneFingerprint(const World& world, int width, int height) {
    std::vector<MeshItem> meshes;
    CollectVisibleMeshes(world, meshes);
    Hasher h;
    // Size and camera are already in this number, which goes in as a single word.
    h.Add(MeshesFingerprint(meshes, width, height));
    AddUi(h, world);
    return h.Value();
}

}  // namespace eng
