#pragma once
#include <string>
#include <vector>

#include "platform/core/Types.h"

namespace eng {

// A step of play without a pointer, from the keyboard (arrows, Enter or Space, Tab) or a game
// pad (the d-pad or the left stick, A). The back key (Escape, the pad's B) stays `backDown`.
enum class NavKey { Up, Down, Left, Right, Press, Next };

// The input of one frame, as the game sees it. The window adapter (or a test)
// fills it before the frame's logic runs. Positions are screen pixels with the
// origin at the bottom-left, y up.
struct InputState {
    bool pointerDown = false;      // the primary pointer went down in this frame
    bool pointerHeld = false;      // the primary pointer is down
    bool pointerUp = false;        // the primary pointer went up in this frame
    Vec2 pointerPosition{0, 0};
    // Lasting from a press to the next: a finger's press that has not yet moved beyond the tap
    // slop (released so, it is a tap), and how many pixels what a finger holds is raised above
    // it so the finger does not hide it. A mouse's press is never still and lifts nothing.
    bool pointerStill = false;
    float pointerLift = 0;
    float wheel = 0;               // "Mouse ScrollWheel" axis: positive when the wheel turns forward
    bool backDown = false;         // the back key (Escape on a desktop) went down in this frame
    bool quitRequested = false;    // the window was closed
    bool exposed = false;          // the window's content was lost (uncovered, resized): draw it whole
    bool windowHidden = false;     // lasting: the window is minimised or hidden
    bool inBackground = false;     // lasting: the app is in the background (a phone's home screen)
    bool backgrounded = false;     // the window lost the player's attention (its focus) in this frame
    std::vector<std::string> droppedFiles;  // files dropped onto the window in this frame
    std::vector<NavKey> nav;       // keys and pad buttons pressed in this frame, in order

    bool Unseen() const { return windowHidden || inBackground; }

    // Clears the per-frame edges and keeps what lasts (held, position).
    void BeginFrame() {
        pointerDown = pointerUp = backDown = exposed = backgrounded = false;
        wheel = 0;
        droppedFiles.clear();
        nav.clear();
    }
};

}  // namespace eng
