#pragma once
#include <memory>
#include <optional>
#include <functional>
#include <string>

#include "platform/core/Types.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Texture.h"
#include "platform/scene/Part.h"

namespace eng {

// A button's click or a slider's change, bound in the scene file to a named
// handler of a named logic class on a named object.
struct Binding {
    std::string target;     // scene object name
    std::string component;  // logic class name
    std::string handler;    // handler name
    std::optional<int> arg;
    bool Empty() const { return handler.empty(); }
    void Invoke() const;
};

// A rectangle filled with a colour or a picture, optionally with rounded corners.
class UiImage final : public Part {
public:
    std::shared_ptr<Texture> texture;  // null: plain colour
    Color color;
    float cornerRadius = 0;  // in the object's local units
    bool raycastTarget = false;  // swallows pointer presses (dialog backgrounds)
    bool preserveAspect = false;  // crop the picture to fill the rectangle without stretching
    float frame = 0;              // above 0: only a border of this width is drawn
    bool enabled = true;
};

// A text label; the text may hold colour tags.
class TextLabel final : public Part {
public:
    std::string text;
    std::string font = "Roboto-Regular";
    float fontSize = 24;  // in the object's local units
    Color color;
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;
    bool wrap = false;
    bool enabled = true;
};

class Button final : public Part {
public:
    Binding onClick;
    std::function<void()> listener;  // a click handler added by code (runs after the bound one)
    bool interactable = true;
    Color pressedTint{0.8f, 0.8f, 0.8f, 1};
    bool pressed = false;  // the pointer went down on it and is still held
};

// A horizontal slider with a value from minValue to maxValue, drawn as a track,
// a fill and a round knob.
class Slider final : public Part {
public:
    float minValue = 0;
    float maxValue = 1;
    Binding onValueChanged;
    Color trackColor{1, 1, 1, 0.25f};
    Color fillColor{1, 0.75f, 0.3f, 1};
    Color knobColor{1, 1, 1, 1};
    bool dragging = false;

    float Value() const { return value; }
    // Sets the value (clamped); notifies the change handler when it changes and `notify` is set.
    void SetValue(float v, bool notify = true);
    // Sets the value from a pointer x in the slider's local units.
    void SetFromLocalX(float x);

private:
    float value = 0;
};

}  // namespace eng
