#pragma once
#include <string>

#include "TemplateJson.h"

namespace cutter {

// Debug pictures of a written template, as the turned board shows it (x
// mirrored back), textured with a test pattern whose "F" marks the picture's
// top-left. `spread` > 1 pulls the pieces apart to show their shapes.
void WriteBoardPreview(const Json& document, double boardWidth, double boardHeight, int pixelsHigh,
                       double spread, const std::string& ppmPath);

// One piece filling most of the picture; `name` like "Piece_1_1".
void WritePiecePreview(const Json& document, const std::string& name, int pixelsHigh,
                       const std::string& ppmPath);

}  // namespace cutter
