#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Shapes.h"
#include "platform/render/SpriteCache.h"

namespace eng {

class World;

// Turns a frame's draw list into draw calls: the meshes back to front (the still ones at the back
// from a cached layer, the pieces from cached sprites), then the UI. It reads the list and
// nothing else, so what it draws is what the list's hash covers.
class SceneRenderer {
public:
    void Draw(const DrawList& list, RenderBackend& backend);
    // The world's list built and drawn at the backend's size.
    void Draw(const World& world, RenderBackend& backend);

private:
    void DrawMeshes(const DrawList& list, RenderBackend& backend);
    size_t DrawBackdrop(const DrawList& list, RenderBackend& backend);  // the number of meshes it drew
    void EmitItem(const MeshDraw& d, const DrawView& view, RenderBackend& backend);
    void EmitShadow(const MeshDraw& d, const DrawView& view, RenderBackend& backend);
    void EmitMesh(const MeshDraw& d, const DrawView& view, RenderBackend& backend, bool asShadow);
    void DrawUi(const DrawList& list, RenderBackend& backend);
    void DrawUiItem(const DrawList& list, const UiDraw& d, RenderBackend& backend);
    static bool IsPlainShape(const UiDraw& d);
    std::optional<Rect> UiBounds(const DrawList& list, size_t index, RenderBackend& backend);
    void DrawPlainShapesAfter(const DrawList& list, size_t first, RenderBackend& backend);
    void PutUi(const DrawList& list, const UiDraw& d, RenderBackend& backend);  // with its clip

    DrawList own;  // the list Draw(world, backend) builds
    Geometry scratch;
    SpriteCache sprites;
    // The UI pass's scratch: which items are drawn, their bounds once asked, the ones passed over.
    std::vector<uint8_t> uiDrawn, uiBoundsKnown;
    std::vector<std::optional<Rect>> uiBounds;
    std::vector<Rect> passed;
    bool uiClipping = false;
    Rect uiClip;
};

}  // namespace eng
