#pragma once
#include <utility>

namespace eng {
class SceneObject;
}

struct BoardScale {
    float board;
    float panel;
};

// Board scale and panel scale by piece count; any other count keeps the panel's initial scale.
BoardScale ScalesFor(int count, float initialPanelScale);

// The board's size in pixels on a screen `screenHeight` pixels high, as the puzzle scene lays it
// out (its hint's quad at the board's scale under its camera), known before the scene loads. The
// set-up measures the scene itself; this only says what a picture decoded ahead was decoded for.
std::pair<int, int> ExpectedBoardPixels(int count, float screenHeight);
// The size the set-up fits the board's picture to on that screen (the board's pixels, rounded).
std::pair<int, int> ExpectedPictureSize(int count, float screenHeight);

// The board's size on the screen in pixels, measured on its hint in the loaded scene: the
// picture is never drawn larger.
std::pair<int, int> BoardPixels(const eng::SceneObject& hint);
