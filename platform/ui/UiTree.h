#pragma once
#include <vector>

#include "platform/core/Types.h"

namespace eng {

class Canvas;
class SceneObject;
class World;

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
