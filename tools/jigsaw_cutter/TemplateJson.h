#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Board.h"
#include "PieceMesh.h"

namespace cutter {

using Json = nlohmann::ordered_json;

// The engine's template for a board: one root object tagged "Puzzle" whose
// children are the pieces. The scene turns the board 180 degrees about y, so
// every x is mirrored here (positions, mesh, collider) while the uvs keep the
// picture's own orientation; after the mirroring, triangles and collider run
// counter-clockwise in local coordinates.
Json BoardTemplate(const BoardLayout& layout, const std::string& rootName, const std::vector<PieceMesh>& pieces);

std::string PieceName(int col, int row);

}  // namespace cutter
