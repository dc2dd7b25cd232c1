#include "PieceMesh.h"

#include "Inset.h"
#include "Simplify.h"
#include "Triangulate.h"

namespace cutter {
namespace {

// The collider only serves picking, so it may stray this far (share of the knob scale).
constexpr double kColliderSimplify = 0.02;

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
    mesh.collider = ColliderOutline(contour, knobScale);
    return mesh;
}

Ring ColliderOutline(const Ring& contour, double knobScale, size_t maxPoints) {
    double tolerance = kColliderSimplify * knobScale;
    for (int attempt = 0; attempt < 40; ++attempt) {
        const Ring simple = Pick(contour, SimplifyClosed(contour, tolerance));
        if (simple.size() <= maxPoints && IsSimplePolygon(simple)) return simple;
        tolerance *= simple.size() > maxPoints ? 1.25 : 0.8;
    }
    return contour.size() <= maxPoints
               ? contour
               : Pick(contour, SimplifyClosed(contour, kColliderSimplify * knobScale));
}

}  // namespace cutter
