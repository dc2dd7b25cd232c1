#pragma once
#include <memory>

#include "platform/core/Types.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/scene/Part.h"

namespace eng {

struct Material {
    std::shared_ptr<Texture> mainTexture;  // null: untextured (white)
    Color color;
    // The part of the texture that the mesh's 0..1 uvs span (a crop of a picture).
    Vec2 uvMin{0, 0};
    Vec2 uvMax{1, 1};
};

// Draws a mesh in the world, sorted back to front by z.
class MeshRenderer final : public Part {
public:
    std::shared_ptr<const Mesh> mesh;
    Material material;
    bool enabled = true;
    // A soft drop shadow under the mesh (a lifted piece), offset in world units.
    bool shadow = false;
    Vec2 shadowOffset{0.06f, -0.08f};
    float shadowAlpha = 0.35f;
    // Only the part inside this world rectangle is drawn (a piece in the tray stays under
    // the tray's arrow bars); zero size: no clip.
    Rect clip;
    // Part of the still backdrop (background, board substrate, tray): drawn behind everything
    // else, such meshes are composed once into a cached layer and the layer is drawn each frame.
    bool staticLayer = false;
    // Drawn as one quad from a cached picture of itself (see SpriteCache): for meshes of many
    // triangles that are drawn over and over at one scale, such as the pieces.
    bool sprite = false;
    // A sprite made on the CPU (see RaisedSprite): smooth edges, a bevel lit from the top left
    // of `relief` strength (0..1; the mesh's own vertex colours are not used) and, with
    // `shadow`, a soft shadow. `seated`: at home among its neighbours, its edge reaches a pixel
    // over theirs (the picture there is theirs too), so no seam of what lies below shows.
    bool raised = false;
    float relief = 1;
    bool seated = false;

    Bounds WorldBounds() const;
    Bounds WorldBounds(const Mat4& toWorld) const;  // with the owner's world matrix at hand
};

// The main camera: orthographic, looking along world +z.
class Camera final : public Part {
public:
    float orthographicSize = 5;
    Color background{0.1f, 0.1f, 0.12f, 1};

    static Camera* Main();  // the first camera of the world, tagged "MainCamera" preferred

    Vec3 ScreenToWorld(const Vec3& screen) const;  // (pixel x, pixel y, depth from the camera)
    Vec3 WorldToScreen(const Vec3& world) const;
    float ViewHeight() const { return 2 * orthographicSize; }
    float ViewWidth() const;
};

}  // namespace eng
