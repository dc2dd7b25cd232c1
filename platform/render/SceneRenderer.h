#pragma once
#include <vector>

#include "platform/render/RenderBackend.h"
#include "platform/render/Shapes.h"
#include "platform/render/SpriteCache.h"
#include "platform/render/VisibleMeshes.h"

namespace eng {

class World;
class Camera;
class MeshRenderer;
class Texture;

// Turns the world into draw calls: meshes back to front by z through the main
// camera (the still ones at the back from a cached layer, the pieces from cached sprites), then
// the UI canvases in hierarchy order.
class SceneRenderer {
public:
    void Draw(const World& world, RenderBackend& backend);

private:
    void DrawMeshes(const World& world, RenderBackend& backend);
    size_t DrawBackdrop(const Camera& cam, RenderBackend& backend);  // the number of meshes it drew
    void EmitItem(const MeshItem& item, const Camera& cam, RenderBackend& backend);
    void DrawUi(const World& world, RenderBackend& backend);
    void EmitMesh(const MeshItem& item, const Camera& cam, RenderBackend& backend, bool asShadow);

    std::vector<MeshItem> items;
    Geometry scratch;
    SpriteCache sprites;
};

}  // namespace eng
