#pragma once
#include "platform/core/Types.h"
#include "platform/scene/Part.h"

namespace eng {

// The usual UI rectangle model: anchors in the parent's rectangle, a pivot, a
// size delta. The object's local position is the pivot's offset from the
// anchor reference point; its world position is its pivot in canvas space.
class RectTransform final : public Part {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};

    // Size in local units: the anchors' span of the parent's size plus the size delta.
    Vec2 Size() const;
    // The rectangle in local units, relative to the pivot.
    Rect LocalRect() const;
    // Offset of the anchor reference point from the parent's pivot, in the parent's units.
    Vec3 AnchorOffset() const;
    // Four corners in canvas (world) space: bottom-left, top-left, top-right, bottom-right.
    void WorldCorners(Vec3 out[4]) const;

    // The corners' distances from their anchor corners, in the parent's units:
    // offsetMin = anchoredPosition - sizeDelta * pivot, offsetMax = anchoredPosition
    // + sizeDelta * (1 - pivot), where anchoredPosition is the local position's x and y.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    // Sets both at once through the size delta and the local position (z is kept).
    void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
};

// The root of a UI tree. Either a pixel canvas (world units are screen pixels,
// the root is scaled so that sizes follow `referenceHeight`) or a unit canvas
// (the screen is `referenceHeight` units tall with its origin at the bottom
// centre, so positions keep their meaning at any resolution). A canvas that
// follows the player's text size lays out on fewer units, so that everything on
// it is drawn larger: at 150 % a 720-unit pixel canvas is 480 units tall.
class Canvas final : public Part {
public:
    enum class Space { Pixels, Units };
    Space space = Space::Pixels;
    float referenceHeight = 720;
    int sortOrder = 0;
    bool followsUiScale = false;

    // The player's text size as a factor (1 is 100 %), for every canvas that follows it.
    static float UiScale();
    static void SetUiScale(float scale);
    // The reference height in force now: smaller while the text is larger.
    float ReferenceHeight() const;

    // Pixels per canvas world unit for the current screen.
    float PixelsPerUnit() const;
    // Screen pixels of a canvas world point, and back.
    Vec2 ToScreen(const Vec3& world) const;
    Vec3 FromScreen(const Vec2& screen) const;
    // Size of the screen in the root's local units, and where its origin sits (pivot).
    Vec2 RootSize() const;
    Vec2 RootPivot() const;
    // Keeps the root's transform in step with the screen (called every frame).
    void Fit();
};

}  // namespace eng
