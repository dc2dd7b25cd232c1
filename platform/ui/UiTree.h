#pragma once
#include <vector>

#include "platform/core/Types.h"

namespace eng {

class Canvas;
class Part;
class RectTransform;
class SceneObject;
class ScrollView;
class World;

// The world's UI in scene order, kept by the world as objects and parts come and go
// (World::Registered): each canvas with the objects under it in hierarchy order, and the parts
// that lay the UI out each frame.
struct UiRegistry {
    explicit UiRegistry(const World& world);

    struct Node {
        SceneObject* object = nullptr;
        RectTransform* rect = nullptr;  // null: not drawn, but its children may be
        uint32_t end = 0;               // the index just past its descendants
        bool gridCell = false;          // its parent lays it out in a grid
        bool scrollView = false;        // it clips its descendants
    };
    struct CanvasNodes {
        Canvas* canvas = nullptr;
        std::vector<Node> nodes;
    };
    std::vector<CanvasNodes> canvases;
    std::vector<Part*> layouts;  // canvases and grids, in scene order
    std::vector<ScrollView*> scrollViews;
};

// One UI object in drawing order with its rectangle on screen.
struct UiElement {
    SceneObject* object = nullptr;
    Canvas* canvas = nullptr;
    Rect screenRect;        // pixels, bottom-left origin
    float pixelsPerUnit = 1;  // screen pixels per local unit of the object
    bool clipped = false;     // inside a scroll view: only the part within `clip` shows and takes presses
    Rect clip;

    bool Hit(Vec2 p) const { return screenRect.Contains(p) && (!clipped || clip.Contains(p)); }
    bool Hidden() const { return clipped && (clip.w <= 0 || clip.h <= 0); }
};

// Every active UI object with a rectangle, canvases by sort order, each tree in hierarchy order.
std::vector<UiElement> CollectUi(const World& world);

// Whether a press on the object is the UI's: an interactable button, a slider, a scroll view, or
// an image that swallows presses (a dialog's background).
bool TakesPresses(const SceneObject& object);
// The topmost element under the point that takes presses, if any.
const UiElement* TopElementAt(const std::vector<UiElement>& elements, Vec2 p);

}  // namespace eng
