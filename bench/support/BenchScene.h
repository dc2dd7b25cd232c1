#pragma once
#include <memory>

#include "support/GameHarness.h"

// The benchmark board folder (with the 1000-piece template) searched before the
// game's own resources. Call before the first harness is made: the harness
// picks up font folders from the roots once per process.
void UseBenchResources();

// A started puzzle scene at 1280x720 with a generated picture of the given size
// cached and `pieces` stored as the piece count. Throws when the board that
// came up has another number of pieces.
std::unique_ptr<GameHarness> StartPuzzle(int pieces, int pictureWidth = 1920, int pictureHeight = 1080);
