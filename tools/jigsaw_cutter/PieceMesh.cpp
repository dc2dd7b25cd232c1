#include "PieceMesh.h"

#include "Inset.h"
#include "Simplify.h"
#include "Triangulate.h"

namespace cutter {
namespace {

// How far the bevel's inner ring may stray from the full ring: it only bounds
// a soft gradient, so it is kept coarse to keep the templates small.
constexpr double kBevelSimplify = 0.003;
constexpr double kColliderSimplify = 0.004;

std::vector<int> AllIndices(const Ring& ring) {
    std::vector<int> all;
    for (int i = 0; i < static_cast<int>(ring.size()); ++i)
        if (all.empty() || ring[all.back()] != ring[i]) all.push_back(i);
    while (all.size() > 1 && ring[all.back()] == ring[all.front()]) all.pop_back();
    return all;
}

void Append(PieceMesh& mesh, const Ring& ring, const Rgba& color) {
    mesh.positions.insert(mesh.positions.end(), ring.begin(), ring.end());
    mesh.colors.insert(mesh.colors.end(), ring.size(), color);
}

// Fill of `inner` plus the band from `outer` to it, or false if that subset of the ring does not work.
bool FillAndBevel(const Ring& outer, const Ring& innerFull, const std::vector<int>& kept, int outerBase,
                  int innerBase, bool checked, std::vector<std::array<int, 3>>& out) {
    const Ring inner = Pick(innerFull, kept);
    if (checked && (inner.size() < 3 || !IsSimplePolygon(inner) || !RingsDisjoint(inner, outer))) return false;
    std::vector<std::array<int, 3>> triangles;
    for (const auto& t : EarClip(inner)) triangles.push_back({innerBase + t[0], innerBase + t[1], innerBase + t[2]});
    if (!FanBandTriangles(outer, innerFull, kept, outerBase, innerBase, triangles) && checked) return false;
    out.insert(out.end(), triangles.begin(), triangles.end());
    return true;
}

}  // namespace

PieceMesh BuildPieceMesh(const PieceOutline& outline, double knobScale, const BandLook& look) {
    PieceMesh mesh;
    mesh.col = outline.col;
    mesh.row = outline.row;
    mesh.centre = outline.centre;
    const Ring& contour = outline.contour;
    const Ring edgeInner = InsetRing(contour, look.edgeWidth * knobScale);

    const int n = static_cast<int>(contour.size());
    Ring bevel = InsetRing(edgeInner, look.bevelWidth * knobScale);
    std::vector<int> kept = SimplifyClosed(bevel, kBevelSimplify * knobScale);
    std::vector<std::array<int, 3>> fill;
    if (!FillAndBevel(edgeInner, bevel, kept, n, 2 * n, true, fill)) {
        kept = AllIndices(bevel);
        if (!FillAndBevel(edgeInner, bevel, kept, n, 2 * n, true, fill)) {
            // No room for a bevel: the fill takes the whole inside of the edge line.
            bevel = edgeInner;
            kept = AllIndices(bevel);
            FillAndBevel(edgeInner, bevel, kept, n, 2 * n, false, fill);
        }
    }
    Append(mesh, contour, look.edgeColor);
    Append(mesh, edgeInner, look.bevelColor);
    Append(mesh, Pick(bevel, kept), look.fillColor);
    mesh.triangles = std::move(fill);
    BandTriangles(contour, edgeInner, 0, n, mesh.triangles);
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
    return contour.size() <= maxPoints ? contour : Pick(contour, SimplifyClosed(contour, kColliderSimplify * knobScale));
}

}  // namespace cutter
