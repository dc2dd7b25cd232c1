#include "PieceMesh.h"

#include "Inset.h"
#include "Triangulate.h"

namespace cutter {
namespace {

void Append(PieceMesh& mesh, const Ring& ring, const Rgba& color) {
    mesh.positions.insert(mesh.positions.end(), ring.begin(), ring.end());
    mesh.colors.insert(mesh.colors.end(), ring.size(), color);
}

}  // namespace

PieceMesh BuildPieceMesh(const PieceOutline& outline, double knobScale, const BandLook& look) {
    PieceMesh mesh;
    mesh.col = outline.col;
    mesh.row = outline.row;
    mesh.centre = outline.centre;
    // Three rings of equal count, so every band quad has near-parallel sides and
    // the colour gradients show no creases.
    const Ring& contour = outline.contour;
    const Ring edgeInner = InsetRing(contour, look.edgeWidth * knobScale);
    const Ring bevelInner = InsetRing(edgeInner, look.bevelWidth * knobScale);
    const int n = static_cast<int>(contour.size());
    Append(mesh, contour, look.edgeColor);
    Append(mesh, edgeInner, look.bevelColor);
    Append(mesh, bevelInner, look.fillColor);
    for (const auto& t : EarClip(bevelInner))
        mesh.triangles.push_back({2 * n + t[0], 2 * n + t[1], 2 * n + t[2]});
    BandTriangles(contour, edgeInner, 0, n, mesh.triangles);
    BandTriangles(edgeInner, bevelInner, n, 2 * n, mesh.triangles);
    // A press picks what the player sees: the collider is the drawn outline itself.
    mesh.collider = contour;
    mesh.curves = outline.curves;
    return mesh;
}

}  // namespace cutter
