#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"

namespace eng {

class Camera;
class MeshRenderer;
class Texture;
class World;
struct Mesh;

// The world's cameras and mesh renderers in scene order, kept by the world as objects and parts
// come and go (World::Registered).
struct Drawables {
    explicit Drawables(const World& world);
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> meshes;
};

// The main camera's view as this frame draws it: world units to screen pixels.
struct DrawView {
    Vec3 eye{0, 0, 0};
    float orthographicSize = 5;
    float width = 0, height = 0;  // screen pixels

    float ViewHeight() const { return 2 * orthographicSize; }
    float ViewWidth() const { return height > 0 ? width / height * ViewHeight() : ViewHeight(); }
    Vec3 WorldToScreen(const Vec3& world) const {
        return {((world.x - eye.x) / ViewWidth() + 0.5f) * width, ((world.y - eye.y) / ViewHeight() + 0.5f) * height,
                world.z - eye.z};
    }
};

// The items of a draw list hold everything their draw reads, and nothing else: the list's hash
// reads their bytes whole, so that what is drawn and what decides a redraw can never differ.
// Every field is 4 or 8 bytes, the 8-byte ones first, and there is no padding to hash; the
// sizes are asserted in DrawList.cpp.

// One mesh the main camera sees (those wholly outside are left out).
struct MeshDraw {
    const MeshRenderer* renderer = nullptr;  // who it is: its sprite's key
    const Mesh* mesh = nullptr;
    const Texture* texture = nullptr;  // null: white
#if UINTPTR_MAX == 0xffffffffu
    uint32_t pointerPad = 0;  // 32-bit pointers (the browser build) leave a hole before the ids
#endif
    uint64_t textureId = 0, textureVersion = 0;  // new pixels in the same texture draw anew
    Mat4 toWorld{1.0f};
    Color color;
    Vec2 uvMin{0, 0}, uvMax{1, 1};
    Rect clip;  // world units; zero size: none
    Vec2 shadowOffset{0, 0};  // zero with no shadow, as the shadow's alpha
    float shadowAlpha = 0;
    uint32_t shadow = 0;
    uint32_t staticLayer = 0;
    uint32_t sprite = 0;
    uint32_t raised = 0;  // a sprite made on the CPU: its relief and whether it is seated
    float relief = 0;
    uint32_t seated = 0;
    uint32_t unused = 0;  // keeps the size a whole number of 8 bytes

    float Z() const { return toWorld[3].z; }
};

// One UI draw: a picture or colour in a rounded rectangle, its frame, a slider or a label, in
// screen pixels, with the scroll view's clip it lies in.
struct UiDraw {
    enum class Kind : uint32_t { Image, Frame, Slider, Text };
    const Texture* texture = nullptr;  // null: plain colour
#if UINTPTR_MAX == 0xffffffffu
    uint32_t pointerPad = 0;  // 32-bit pointers (the browser build) leave a hole before the ids
#endif
    uint64_t textureId = 0, textureVersion = 0;
    Kind kind = Kind::Image;
    uint32_t clipped = 0;
    Rect clip;
    Rect rect;
    Color color;  // an image's or a frame's (pressed buttons tinted), a label's
    float radius = 0;      // corners, pixels
    float frameWidth = 0;  // pixels
    Vec2 uvMin{0, 0}, uvMax{1, 1};  // the picture's crop
    float fraction = 0;  // how far the slider's knob is along its track
    Color track, fill, knob;
    // A label's text and font: a run of the list's text.
    uint32_t textStart = 0, textLength = 0, fontStart = 0, fontLength = 0;
    float pixelSize = 0;
    uint32_t hAlign = 0, vAlign = 0, wrap = 0;
    uint32_t unused = 0;  // keeps the size a whole number of 8 bytes
};

// What one frame draws, in order: the clear colour, the meshes back to front through the main
// camera, then the UI canvases in drawing order. The engine builds it once a frame; its hash
// decides whether the frame is presented, and the renderer draws it and nothing else.
struct DrawList {
    Color background{0, 0, 0, 1};
    uint32_t hasCamera = 0;
    DrawView view;
    std::vector<MeshDraw> meshes;
    std::vector<UiDraw> ui;
    std::string text;  // the labels' texts and fonts, one after the other

    std::string_view Text(uint32_t start, uint32_t length) const { return std::string_view(text).substr(start, length); }
    // Equal hashes draw the same picture.
    uint64_t Hash() const;
    // The same for a run of the meshes alone with the view (a cached layer's key).
    uint64_t Hash(std::span<const MeshDraw> run) const;
};

// The frame's draw list of the world for a screen of that size (reuses `out`'s storage).
void BuildDrawList(const World& world, float width, float height, DrawList& out);

}  // namespace eng
