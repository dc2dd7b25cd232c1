#pragma once
#include <string>

class GameHarness;

// With JIGSAW_SNAPSHOT_DIR set, draws one frame offscreen and saves it there as
// NAME.png, for a person to look at; otherwise does nothing.
void SnapshotIfAsked(GameHarness& h, const std::string& name);
