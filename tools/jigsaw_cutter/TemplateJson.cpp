#include "TemplateJson.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace cutter {
namespace {

// Grid steps of a coordinate that already sits on the grid, so differences stay exact.
long long Steps(double v) {
    // llround gives no meaningful result for NaN or infinity, so these must be turned away before
    // it.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) throw std::logic_error("piece geometry went out of range");
    return std::llround(v * kGridPerUnit);
}

double FromSteps(long long steps) { return static_cast<double>(steps) / kGridPerUnit; }

double Rounded(double v) { return RoundToGrid(std::clamp(v, 0.0, 1.0)); }

// The outline's curves in local coordinates, counter-clockwise after the mirroring: the chain
// run backwards, each curve's start and its two handles (it ends where the next one starts).
Json CurvesJson(const PieceMesh& piece) {
    Json out = Json::array();
    const long long cx = Steps(piece.centre.x), cy = Steps(piece.centre.y);
    auto put = [&](const Point& p) {
        out.push_back(FromSteps(cx - Steps(p.x)));
        out.push_back(FromSteps(Steps(p.y) - cy));
    };
    for (auto c = piece.curves.rbegin(); c != piece.curves.rend(); ++c) {
        put(c->p3);
        put(c->p2);
        put(c->p1);
    }
    return out;
}

Json MeshJson(const BoardLayout& layout, const PieceMesh& piece) {
    Json positions = Json::array(), uvs = Json::array(), colors = Json::array(), indices = Json::array();
    const long long cx = Steps(piece.centre.x), cy = Steps(piece.centre.y);
    for (size_t i = 0; i < piece.positions.size(); ++i) {
        const Point& p = piece.positions[i];
        positions.push_back(FromSteps(cx - Steps(p.x)));  // mirrored
        positions.push_back(FromSteps(Steps(p.y) - cy));
        uvs.push_back(Rounded((p.x + layout.width / 2) / layout.width));
        uvs.push_back(Rounded(1 - (p.y + layout.height / 2) / layout.height));
        for (uint8_t c : piece.colors[i]) colors.push_back(c);
    }
    for (const auto& t : piece.triangles) {
        // Mirroring flips the winding; swap two corners to turn it back.
        indices.push_back(t[0]);
        indices.push_back(t[2]);
        indices.push_back(t[1]);
    }
    return Json{{"positions", positions}, {"uvs", uvs}, {"colors", colors}, {"indices", indices}, {"outline", CurvesJson(piece)}};
}

// The collider is the drawn outline: the same curves, flattened finely when loaded.
Json ColliderJson(const PieceMesh& piece) { return Json{{"type", "PolygonCollider"}, {"curves", CurvesJson(piece)}}; }

Json PieceJson(const BoardLayout& layout, const PieceMesh& piece) {
    const Json renderer{{"type", "MeshRenderer"}, {"mesh", MeshJson(layout, piece)}, {"color", {1, 1, 1, 1}}};
    return Json{{"name", PieceName(piece.col, piece.row)},
                {"tag", "Piece"},
                {"position", {FromSteps(-Steps(piece.centre.x)), FromSteps(Steps(piece.centre.y)), 0}},
                {"parts", {renderer, ColliderJson(piece)}}};
}

}  // namespace

std::string PieceName(int col, int row) { return "Piece_" + std::to_string(col) + "_" + std::to_string(row); }

Json BoardTemplate(const BoardLayout& layout, const std::string& rootName, const std::vector<PieceMesh>& pieces) {
    Json children = Json::array();
    for (const PieceMesh& piece : pieces) children.push_back(PieceJson(layout, piece));
    Json root{{"name", rootName},      {"tag", "Puzzle"},    {"position", {0, 0, 0}},
              {"rotation", {0, 0, 0}}, {"scale", {1, 1, 1}}, {"children", std::move(children)}};
    return Json{{"objects", Json::array({std::move(root)})}};
}

}  // namespace cutter
