#include "support/LayoutCheck.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/render/ColorTags.h"
#include "platform/render/TextRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFocus.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"

using namespace eng;

namespace {

constexpr float SLACK = 1;  // pixels of rounding allowed at every edge

std::optional<Rect> Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 - x0 <= SLACK || y1 - y0 <= SLACK) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

Rect Visible(const UiElement& e) {
    if (!e.clipped) return e.screenRect;
    return Intersect(e.screenRect, e.clip).value_or(Rect{e.screenRect.x, e.screenRect.y, 0, 0});
}

bool Within(const SceneObject* o, const SceneObject* ancestor) {
    for (; o; o = o->Parent())
        if (o == ancestor) return true;
    return false;
}

bool InRing(const SceneObject* o) {
    for (; o; o = o->Parent())
        if (o->Name() == kFocusRingName) return true;
    return false;
}

bool Draws(const SceneObject& o) {
    if (auto* image = o.Get<UiImage>(); image && image->enabled && image->color.a > 0) return true;
    if (auto* label = o.Get<TextLabel>(); label && label->enabled && !label->text.empty()) return true;
    return o.Get<Button>() || o.Get<Slider>();
}

bool Control(const SceneObject& o) {
    if (auto* b = o.Get<Button>()) return b->interactable;
    return o.Get<Slider>() != nullptr;
}

// Nothing that takes presses lies over the element's middle but itself, what it holds, what
// holds it, or the view it scrolls in.
bool Uncovered(const std::vector<UiElement>& elements, const UiElement& e) {
    const Rect r = Visible(e);
    const UiElement* top = TopElementAt(elements, {r.x + r.w / 2, r.y + r.h / 2});
    return !top || Within(top->object, e.object) || Within(e.object, top->object);
}

// The box the label's text takes within its rectangle, in screen pixels.
std::optional<Rect> TextBox(const UiElement& e, TextRenderer& fonts, float* width = nullptr) {
    const auto* label = e.object->Get<TextLabel>();
    TTF_Font* font = fonts.Font(label->font, TextRenderer::PixelSizeFor(label->fontSize * e.pixelsPerUnit));
    if (!font) return std::nullopt;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, StripColorTags(label->text).c_str(), &w, &h) != 0) return std::nullopt;
    if (width) *width = static_cast<float>(w);
    const Rect& r = e.screenRect;
    const float tw = std::min(static_cast<float>(w), r.w), th = std::min(static_cast<float>(h), r.h);
    float x = r.x + (r.w - tw) / 2;
    if (label->hAlign == HAlign::Left) x = r.x;
    if (label->hAlign == HAlign::Right) x = r.x + r.w - tw;
    return Rect{x, r.y + (r.h - th) / 2, tw, th};
}

const UiElement* ElementOf(const std::vector<UiElement>& elements, const SceneObject* o) {
    for (const UiElement& e : elements)
        if (e.object == o) return &e;
    return nullptr;
}

// Whether the element is off the screen because a whole panel hanging from its canvas is.
bool SlidAway(const std::vector<UiElement>& elements, const UiElement& e, const Rect& screen) {
    const SceneObject* top = e.object;
    while (const SceneObject* parent = top->Parent()) {
        if (parent->Get<Canvas>()) return true;
        const UiElement* pe = ElementOf(elements, parent);
        if (pe && Intersect(pe->screenRect, screen)) return false;
        top = parent;
    }
    return true;
}

// The panel a control lies on: the nearest image that swallows presses (a dialog's), or none.
// A dialog floats over what is under it; only controls on the same panel must keep apart.
const SceneObject* PanelOf(const SceneObject* o) {
    for (o = o ? o->Parent() : nullptr; o; o = o->Parent())
        if (auto* image = o->Get<UiImage>(); image && image->raycastTarget) return o;
    return nullptr;
}

// The control a label belongs to: a badge drawn over its control's icon is meant to be.
const SceneObject* ControlOf(const SceneObject* o) {
    for (; o; o = o->Parent())
        if (Control(*o)) return o;
    return nullptr;
}

std::string Named(const SceneObject& o) {
    std::string text = o.Name();
    if (auto* label = o.Get<TextLabel>(); label && !label->text.empty()) text += " \"" + label->text + "\"";
    return text;
}

}  // namespace

std::vector<std::string> LayoutFaults(const World& world, TextRenderer& fonts, float screenWidth, float screenHeight) {
    std::vector<std::string> faults;
    const Rect screen{0, 0, screenWidth, screenHeight};
    const auto elements = CollectUi(world);
    std::vector<const UiElement*> shown;  // on the screen, not scrolled away, not covered
    for (const UiElement& e : elements) {
        if (e.Hidden() || InRing(e.object) || !Draws(*e.object)) continue;
        const Rect r = Visible(e);
        if (r.w <= 0 || r.h <= 0) continue;  // scrolled out of its view
        if (!Intersect(r, screen)) {
            // Wholly off the screen is right for a dialog slid away with all it holds, wrong for
            // a control pushed off a bar or a dialog that is on the screen.
            if (!SlidAway(elements, e, screen)) faults.push_back("off screen: " + Named(*e.object));
            continue;
        }
        if (r.x < -SLACK || r.y < -SLACK || r.x + r.w > screenWidth + SLACK || r.y + r.h > screenHeight + SLACK)
            faults.push_back("off screen: " + Named(*e.object));
        if (Uncovered(elements, e)) shown.push_back(&e);
    }
    std::vector<std::pair<const UiElement*, Rect>> texts;
    for (const UiElement* e : shown) {
        const auto* label = e->object->Get<TextLabel>();
        if (!label || !label->enabled || label->text.empty()) continue;
        float width = 0;
        const auto box = TextBox(*e, fonts, &width);
        if (!box) continue;
        if (!label->wrap && width + 2 > e->screenRect.w)
            faults.push_back("cut: " + Named(*e->object) + ", " + std::to_string(static_cast<int>(width)) + " px in " +
                             std::to_string(static_cast<int>(e->screenRect.w)));
        if (!label->wrap) {
            if (const auto seen = e->clipped ? Intersect(*box, e->clip) : box) texts.emplace_back(e, *seen);
        }
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        const UiElement& a = *shown[i];
        if (!Control(*a.object)) continue;
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const UiElement& b = *shown[j];
            if (!Control(*b.object) || Within(a.object, b.object) || Within(b.object, a.object)) continue;
            if (PanelOf(a.object) != PanelOf(b.object)) continue;
            if (Intersect(Visible(a), Visible(b))) faults.push_back("overlap: " + Named(*a.object) + " and " + Named(*b.object));
        }
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (const SceneObject* control = ControlOf(texts[i].first->object);
                !(control && control == ControlOf(texts[j].first->object)) && Intersect(texts[i].second, texts[j].second))
                faults.push_back("text over text: " + Named(*texts[i].first->object) + " and " + Named(*texts[j].first->object));
    return faults;
}
