#pragma once
#include <string>

// What the game readies for its first scene on the start-up thread while the window is made
// (AppOptions::prepareFirstScene): on a first run the caches seeded with the starter pictures;
// the puzzle's picture, decoded for the board; for the menu, which asks for its feed at once,
// the network library.
void PrepareFirstScene(const std::string& scene, int width, int height);
