/*
 * Turns the parts of a parsed prototype into live parts on a scene object. Create looks the part's
 * type up in one shared table of makers, and the maker found there adds the part and fills it in.
 * Most settings come from the JSON in p.data, with a default for optional ones, while meshes and
 * collider points arrive ready-made in the prototype. Textures and clips are asked from Resources
 * at this point. Add extends the table, and has to run before a JSON file using the new type is
 * parsed.
 */
#include "platform/resources/PartFactory.h"

#include <map>

#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/JsonValues.h"
#include "platform/resources/Prototype.h"
#include "platform/resources/Resources.h"
#include "platform/scene/AudioSourcePart.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace eng {
namespace {

using json = nlohmann::json;

// Anything but an object gives a Binding with nothing filled in. arg keeps the Binding's own
// default unless the file names it, and a number beyond int's range throws from IntOf.
Binding ReadBinding(const json& j) {
    Binding b;
    if (!j.is_object()) return b;
    b.target = j.value("target", std::string());
    b.component = j.value("component", std::string());
    b.handler = j.value("handler", std::string());
    if (j.contains("arg")) b.arg = json_values::IntOf(j["arg"]);
    return b;
}

// The fallbacks are read from the part just added, so the defaults stay with the class: without
// "orthographicSize" the camera's own value is written back unchanged.
void MakeCamera(SceneObject& o, const PartPrototype& p) {
    auto* cam = o.Add<Camera>();
    cam->orthographicSize = p.data.value("orthographicSize", cam->orthographicSize);
    cam->background = json_values::ColorOr(p.data, "background", cam->background);
}

void MakeMeshRenderer(SceneObject& o, const PartPrototype& p) {
    auto* r = o.Add<MeshRenderer>();
    // The mesh was made during parsing and is left out of p.data; it is null when the file gives
    // none.
    r->mesh = p.mesh;
    r->material.color = json_values::ColorOr(p.data, "color", Color{});
    if (p.data.contains("texture")) r->material.mainTexture = Resources::LoadTexture(p.data["texture"].get<std::string>());
    r->enabled = p.data.value("enabled", true);
    r->staticLayer = p.data.value("static", false);
}

void MakeBoxCollider(SceneObject& o, const PartPrototype& p) {
    auto* c = o.Add<BoxCollider>();
    c->center = json_values::Vec3Or(p.data, "center", c->center);
    c->size = json_values::Vec3Or(p.data, "size", c->size);
}

// The parser has already flattened "curves" or paired up "points", and neither key reaches p.data.
void MakePolygonCollider(SceneObject& o, const PartPrototype& p) {
    auto* c = o.Add<PolygonCollider>();
    c->points = p.points;
}

void MakeCanvas(SceneObject& o, const PartPrototype& p) {
    auto* c = o.Add<Canvas>();
    // Any text other than "units" means pixels, a misspelt one included.
    c->space = p.data.value("space", std::string("pixels")) == "units" ? Canvas::Space::Units : Canvas::Space::Pixels;
    c->referenceHeight = p.data.value("referenceHeight", c->referenceHeight);
    c->sortOrder = json_values::IntOr(p.data, "sortOrder", 0);
    c->followsUiScale = p.data.value("uiScale", false);
}

void MakeRect(SceneObject& o, const PartPrototype& p) {
    auto* r = o.Add<RectTransform>();
    r->anchorMin = json_values::Vec2Or(p.data, "anchorMin", r->anchorMin);
    r->anchorMax = json_values::Vec2Or(p.data, "anchorMax", r->anchorMax);
    // A single "anchor" overrides both corners: with anchorMin [0, 0], anchorMax [1, 1] and anchor
    // [0.5, 1], both end at (0.5, 1). A malformed one falls back to anchorMin, which then replaces
    // anchorMax too.
    if (p.data.contains("anchor")) r->anchorMin = r->anchorMax = json_values::Vec2Or(p.data, "anchor", r->anchorMin);
    r->pivot = json_values::Vec2Or(p.data, "pivot", r->pivot);
    r->sizeDelta = json_values::Vec2Or(p.data, "size", r->sizeDelta);
}

void MakeImage(SceneObject& o, const PartPrototype& p) {
    auto* i = o.Add<UiImage>();
    i->color = json_values::ColorOr(p.data, "color", i->color);
    i->cornerRadius = p.data.value("radius", 0.0f);
    i->raycastTarget = p.data.value("raycastTarget", false);
    i->preserveAspect = p.data.value("preserveAspect", false);
    i->frame = p.data.value("frame", 0.0f);
    if (p.data.contains("texture")) i->texture = Resources::LoadTexture(p.data["texture"].get<std::string>());
}

// An unknown word centres the text instead of failing the load.
HAlign ReadHAlign(const std::string& s) {
    if (s == "left") return HAlign::Left;
    if (s == "right") return HAlign::Right;
    return HAlign::Center;
}
VAlign ReadVAlign(const std::string& s) {
    if (s == "top") return VAlign::Top;
    if (s == "bottom") return VAlign::Bottom;
    return VAlign::Middle;
}

void MakeText(SceneObject& o, const PartPrototype& p) {
    auto* t = o.Add<TextLabel>();
    t->text = p.data.value("text", std::string());
    t->font = p.data.value("font", t->font);
    t->fontSize = p.data.value("size", t->fontSize);
    t->color = json_values::ColorOr(p.data, "color", t->color);
    t->hAlign = ReadHAlign(p.data.value("align", std::string("center")));
    t->vAlign = ReadVAlign(p.data.value("valign", std::string("middle")));
    t->wrap = p.data.value("wrap", false);
}

void MakeButton(SceneObject& o, const PartPrototype& p) {
    auto* b = o.Add<Button>();
    b->onClick = ReadBinding(p.data.value("onClick", json::object()));
    b->interactable = p.data.value("interactable", true);
}

void MakeSlider(SceneObject& o, const PartPrototype& p) {
    auto* s = o.Add<Slider>();
    s->minValue = p.data.value("min", 0.0f);
    s->maxValue = p.data.value("max", 1.0f);
    // The range is set first, so SetValue runs with the file's limits in place. The handler is
    // bound afterwards, so the file's binding is not there yet while the starting value is set.
    s->SetValue(p.data.value("value", 0.0f), false);
    s->onValueChanged = ReadBinding(p.data.value("onValueChanged", json::object()));
    s->fillColor = json_values::ColorOr(p.data, "fillColor", s->fillColor);
    s->trackColor = json_values::ColorOr(p.data, "trackColor", s->trackColor);
}

void MakeBehaviour(SceneObject& o, const PartPrototype& p) {
    const std::string cls = p.data.value("class", std::string());
    auto behaviour = Registry::Create(cls);
    if (!behaviour) throw ResourceError("Unknown logic class \"" + cls + "\" on object " + o.Name());
    // Attached first: enabling or disabling asks the owner for its world.
    Behaviour& attached = *behaviour;
    // The pointer is given away here, so the steps below go through the reference taken before it.
    o.AddPart(std::move(behaviour));
    attached.SetEnabled(p.data.value("enabled", true));
    attached.Configure(p.data.value("fields", json::object()));
}

void MakeAudioSource(SceneObject& o, const PartPrototype& p) {
    auto* a = o.Add<AudioSourcePart>(json_values::IntOr(p.data, "voices", AudioSource::kDefaultVoices));
    a->loop = p.data.value("loop", false);
    if (p.data.contains("clip")) {
        const std::string clip = p.data["clip"].get<std::string>();
        if (p.data.value("stream", false)) {
            // A streamed clip is only looked up, and one that is not found leaves streamFile
            // empty. Without "stream" the clip is loaded now.
            a->streamFile = Resources::FindClipFile(clip).value_or(std::string());
        } else {
            a->clip = Resources::LoadClip(clip);
        }
    }
    a->playOnAwake = p.data.value("playOnAwake", false);
    a->source.SetVolume(p.data.value("volume", 1.0f));
}

void MakeGrid(SceneObject& o, const PartPrototype& p) {
    auto* g = o.Add<GridLayout>();
    g->cellSize = json_values::Vec2Or(p.data, "cellSize", g->cellSize);
    g->spacing = json_values::Vec2Or(p.data, "spacing", g->spacing);
    g->padding = json_values::Vec2Or(p.data, "padding", g->padding);
}

void MakeScrollView(SceneObject& o, const PartPrototype& p) {
    auto* v = o.Add<ScrollView>();
    v->wheelStep = p.data.value("wheelStep", v->wheelStep);
    v->contentName = p.data.value("content", v->contentName);
}

// Built on first use, so an Add that runs during another file's static initialisation already
// finds the built-in makers in the table.
std::map<std::string, PartFactory::Maker>& Makers() {
    static std::map<std::string, PartFactory::Maker> makers = {
        {"Camera", MakeCamera},   {"MeshRenderer", MakeMeshRenderer}, {"BoxCollider", MakeBoxCollider},
        {"PolygonCollider", MakePolygonCollider}, {"Canvas", MakeCanvas}, {"Rect", MakeRect},
        {"Image", MakeImage},     {"Text", MakeText},                 {"Button", MakeButton},
        {"Slider", MakeSlider},   {"Behaviour", MakeBehaviour},       {"AudioSource", MakeAudioSource},
        {"GridLayout", MakeGrid}, {"ScrollView", MakeScrollView},
    };
    return makers;
}

}  // namespace

// Registering a type again replaces its maker, a built-in one included.
void PartFactory::Add(const std::string& type, Maker maker) { Makers()[type] = std::move(maker); }

// ParsePart asks this for each part, so a misspelt type is reported with the file's name before
// anything is built.
bool PartFactory::Knows(const std::string& type) { return Makers().count(type) > 0; }

// A type without a maker adds nothing and raises no error here; for JSON files ParsePart has
// already refused it.
void PartFactory::Create(SceneObject& object, const PartPrototype& part) {
    auto it = Makers().find(part.type);
    if (it != Makers().end()) it->second(object, part);
}

}  // namespace eng
