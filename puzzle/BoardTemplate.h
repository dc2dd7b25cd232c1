#pragma once
#include <string>
#include <vector>

#include "config/StoredKeys.h"
#include "platform/storage/Prefs.h"

// The board's template for a piece count, and the one a count without its own falls back to.
inline constexpr int FALLBACK_BOARD_PIECES = 12;
inline std::string BoardTemplatePath(int pieces) { return "Prefabs/Puzzle" + std::to_string(pieces); }

// What the puzzle's scene reads as it starts beyond its own file: the chosen board's template
// and the fallback's.
inline std::vector<std::string> PuzzleSceneResources() {
    return {BoardTemplatePath(eng::Prefs::GetInt(keys::SIZE, FALLBACK_BOARD_PIECES)),
            BoardTemplatePath(FALLBACK_BOARD_PIECES)};
}
