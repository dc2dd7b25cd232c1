#pragma once
#include <cstdint>

#include "platform/core/Types.h"

union SDL_Event;

namespace eng {

struct InputState;

// A window point (points, top-left origin, y down) in output pixels (bottom-left
// origin, y up); the sizes differ on high-DPI screens.
Vec2 WindowPointToOutput(Vec2 point, Vec2 windowSize, Vec2 outputSize);
// A touch position (0..1 across the window, top-left origin) in output pixels.
Vec2 TouchPointToOutput(Vec2 normalised, Vec2 outputSize);

// How far a finger may wobble and still tap, and how high a piece it holds is raised so the
// finger does not hide it, in window points (about 1.6 mm and 9 mm on a phone).
constexpr float TAP_SLOP_POINTS = 10;
constexpr float FINGER_LIFT_POINTS = 56;

// SDL's input events turned into the game's InputState, coordinates converted here once:
// the mouse's first button or the first finger is the pointer, a second finger is ignored,
// the wheel, Escape or the back key, close, and the window's life-cycle events.
class SdlInput {
public:
    // `windowSize` in window points, `outputSize` in drawable pixels.
    void Apply(const SDL_Event& event, InputState& input, Vec2 windowSize, Vec2 outputSize);

private:
    void Press(InputState& input, Vec2 position, bool finger, float pixelsPerPoint);
    void Release(InputState& input, Vec2 position);
    void MoveFinger(InputState& input, Vec2 position);

    bool fingerActive = false;
    int64_t activeFinger = 0;
    Vec2 pressedAt{0, 0};
    float tapSlop = 0;  // output pixels
};

}  // namespace eng
