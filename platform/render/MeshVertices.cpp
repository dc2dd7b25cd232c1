#include "platform/render/MeshVertices.h"

#include <algorithm>
#include <array>

#include "platform/render/DrawList.h"
#include "platform/render/Mesh.h"
#include "platform/render/Outline.h"

namespace eng {

uint8_t ScaleByte(uint8_t byte, float factor) {
    // Clamping comes before the rounding half, so the largest value is 255.5, which truncates to
    // 255. Byte 255 times 0.5 gives 127.5 and ends as 128.
    return static_cast<uint8_t>(std::clamp(byte * factor, 0.0f, 255.0f) + 0.5f);
}

void ScreenVertices(const MeshDraw& d, const DrawView& view, Vec2 worldOffset, Color tint, std::vector<Vertex2D>& out) {
    const Mesh& mesh = *d.mesh;
    const Mat4& m = d.toWorld;
    out.resize(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3 w(m * Vec4(mesh.positions[i], 1));
        const Vec3 s = view.WorldToScreen(w + Vec3(worldOffset, 0));
        Vertex2D& v = out[i];
        v.x = s.x;
        v.y = s.y;
        const Vec2 uv = d.uvMin + mesh.uvs[i] * (d.uvMax - d.uvMin);
        v.u = uv.x;
        v.v = uv.y;
        // A raised mesh's relief is its sprite's: drawn as a mesh it shows the plain picture.
        const std::array<uint8_t, 4> vc =
            mesh.colors.empty() || d.raised ? std::array<uint8_t, 4>{255, 255, 255, 255} : mesh.colors[i];
        v.r = ScaleByte(vc[0], tint.r);
        v.g = ScaleByte(vc[1], tint.g);
        v.b = ScaleByte(vc[2], tint.b);
        v.a = ScaleByte(vc[3], tint.a);
    }
}

void ScreenOutline(const MeshDraw& d, const DrawView& view, float tolerance, std::vector<Vec2>& controls,
                   std::vector<Vec2>& out) {
    const Mesh& mesh = *d.mesh;
    const Mat4& m = d.toWorld;
    controls.resize(mesh.outline.size());
    // The view is affine, so the curves on the screen are the curves of the moved control points.
    for (size_t i = 0; i < mesh.outline.size(); ++i)
        controls[i] = Vec2(view.WorldToScreen(Vec3(m * Vec4(mesh.outline[i], 0, 1))));
    FlattenOutline(controls, tolerance, out);
}

}  // namespace eng
