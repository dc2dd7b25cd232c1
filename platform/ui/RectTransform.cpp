/*
 * Works out UI rectangles from anchors and converts between canvas and screen coordinates. Sizes
 * are not cached: Size climbs through the parents on each call until a canvas, a missing parent or
 * an object with neither part ends the climb. Pixel canvases apply the screen scale to the root in
 * Fit, while unit canvases leave the root at 1 and apply it in ToScreen and FromScreen.
 */
#include "platform/ui/RectTransform.h"

#include "platform/app/Screen.h"
#include "platform/scene/SceneObject.h"

namespace eng {
namespace {

struct ParentRect {
    Vec2 size{0, 0};
    Vec2 pivot{0, 0};
};

// A RectTransform on the parent wins over a Canvas there. A parent with neither counts as
// zero-sized, which leaves the child just its sizeDelta.
ParentRect ParentRectOf(const SceneObject& object) {
    const SceneObject* parent = object.Parent();
    if (!parent) return {Vec2(Screen::Width(), Screen::Height()), Vec2(0, 0)};
    if (auto* rect = parent->Get<RectTransform>()) return {rect->Size(), rect->pivot};
    if (auto* canvas = parent->Get<Canvas>()) return {canvas->RootSize(), canvas->RootPivot()};
    return {Vec2(0, 0), Vec2(0, 0)};
}

}  // namespace

Vec2 RectTransform::Size() const {
    const ParentRect parent = ParentRectOf(Owner());
    return (anchorMax - anchorMin) * parent.size + sizeDelta;
}

Rect RectTransform::LocalRect() const {
    const Vec2 size = Size();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec3 RectTransform::AnchorOffset() const {
    const ParentRect parent = ParentRectOf(Owner());
    const Vec2 parentMin = -parent.pivot * parent.size;
    // The reference point lies between the anchors at the pivot's fraction. With a centred parent
    // 400 wide, anchors 0 and 1 and pivot 0.5, x is -200 + 0.5 * 400 = 0.
    const Vec2 reference = anchorMin + (anchorMax - anchorMin) * pivot;
    const Vec2 offset = parentMin + reference * parent.size;
    return {offset.x, offset.y, 0};
}

void RectTransform::WorldCorners(Vec3 out[4]) const {
    const Rect r = LocalRect();
    const Mat4 m = Owner().LocalToWorld();
    const Vec2 corners[4] = {{r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}};
    for (int i = 0; i < 4; ++i) out[i] = Vec3(m * Vec4(corners[i], 0, 1));
}

Vec2 RectTransform::OffsetMin() const {
    const Vec3& p = Owner().LocalPosition();
    return Vec2(p.x, p.y) - sizeDelta * pivot;
}

Vec2 RectTransform::OffsetMax() const {
    const Vec3& p = Owner().LocalPosition();
    return Vec2(p.x, p.y) + sizeDelta * (Vec2(1, 1) - pivot);
}

void RectTransform::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
    // The size delta comes first because the position is derived from it: offsets of -6 and 6 with
    // pivot 0.5 give a delta of 12 and a position of 0.
    sizeDelta = offsetMax - offsetMin;
    const Vec2 anchored = offsetMin + sizeDelta * pivot;
    const Vec3& p = Owner().LocalPosition();
    Owner().SetLocalPosition({anchored.x, anchored.y, p.z});
}

float Canvas::UiScale() { return EngineContext::Current().uiScale; }

// ReferenceHeight divides by this factor, so zero and negative values become 1.
void Canvas::SetUiScale(float scale) { EngineContext::Current().uiScale = scale > 0 ? scale : 1.0f; }

float Canvas::ReferenceHeight() const { return followsUiScale ? referenceHeight / UiScale() : referenceHeight; }

float Canvas::PixelsPerUnit() const {
    return space == Space::Pixels ? 1.0f : Screen::Height() / ReferenceHeight();
}

Vec2 Canvas::ToScreen(const Vec3& world) const {
    if (space == Space::Pixels) return {world.x, world.y};
    const float k = PixelsPerUnit();
    return {Screen::Width() * 0.5f + world.x * k, world.y * k};
}

Vec3 Canvas::FromScreen(const Vec2& screen) const {
    if (space == Space::Pixels) return {screen.x, screen.y, 0};
    const float k = PixelsPerUnit();
    return {(screen.x - Screen::Width() * 0.5f) / k, screen.y / k, 0};
}

Vec2 Canvas::RootSize() const {
    const float aspect = Screen::Height() > 0 ? Screen::Width() / Screen::Height() : 1.0f;
    const float height = ReferenceHeight();
    return {height * aspect, height};
}

Vec2 Canvas::RootPivot() const { return space == Space::Pixels ? Vec2(0, 0) : Vec2(0.5f, 0); }

void Canvas::Fit() {
    SceneObject& root = Owner();
    root.SetLocalPosition({0, 0, 0});
    root.SetLocalRotation(Quat(1, 0, 0, 0));
    // On a screen 1080 high with a reference height of 720 the root is scaled by 1.5.
    const float s = space == Space::Pixels ? Screen::Height() / ReferenceHeight() : 1.0f;
    root.SetLocalScale({s, s, 1});
}

}  // namespace eng
