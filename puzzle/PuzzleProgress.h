#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"

// A puzzle in progress as it is stored: enough to lay the board out again
// exactly as the player left it. Positions are world units; the tray's x is
// left out, since it follows the window's width.
struct PuzzleProgress {
    struct Loose {
        std::string name;
        eng::Vec3 position{0, 0, 0};
    };
    struct Slot {
        std::string name;
        float y = 0;
    };
    std::string picture;
    int size = 0;
    float time = 0;
    float scroll = 0;        // the tray's scroll offset
    float scrollLength = 0;  // and its largest offset
    std::vector<std::string> order;  // every piece, in the shuffled order of the scene
    std::vector<std::string> home;
    std::vector<Loose> loose;
    std::vector<Slot> tray;  // top to bottom
};

std::string ProgressToJson(const PuzzleProgress& progress);
// nullopt, with the reason in `error`, for text that is no record of a game.
std::optional<PuzzleProgress> ParseProgress(std::string_view text, std::string& error);
// Why the record cannot be laid onto this board; empty when it can.
std::string ProgressMisfit(const PuzzleProgress& progress, const std::string& picture, int size,
                           const std::vector<std::string>& boardPieces);

// What the puzzle scene keeps while it plays, to store its progress.
struct ProgressKeeping {
    std::string picture;  // the game's picture key and piece count, as the menu chose them
    int size = 0;
    std::optional<PuzzleProgress> stored;  // the last record stored or resumed
    struct Target {
        eng::Vec3 position{0, 0, 0};
        double until = 0;  // game time by which the move is over
    };
    std::map<std::string, Target> targets;  // where the pieces that move are headed
};
