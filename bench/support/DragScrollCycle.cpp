/*
 * Turns one round of play into a list of input frames, then plays the list with one engine step
 * per entry. Plan measures the scene and fills the list; Run only reads it, so the scene queries
 * stay out of the timed part. A Plan that fails leaves the list empty, and Run then plays nothing
 * and returns 0. The two timings are reset by each Run and keep their values until the next.
 */
#include "support/DragScrollCycle.h"

#include <algorithm>
#include <chrono>

#include "puzzle/GameScene.h"
#include "puzzle/rules/Tray.h"
#include "support/ThreadClock.h"

using namespace eng;

namespace {

constexpr int DRAG_STEPS = 4;
// The frames a motion of the tray takes, and three more for it to be found over.
constexpr int FramesToEnd(float seconds) { return static_cast<int>(seconds / GameHarness::FRAME + 0.5f) + 3; }
// Long enough for the gap-closing move to end before the piece comes back.
constexpr int HOLD_OUTSIDE_FRAMES = FramesToEnd(rules::CLOSE_GAP_DURATION);
// Long enough for the slot-opening move (longer than the scale change) to end.
constexpr int SETTLE_FRAMES = FramesToEnd(rules::OPEN_GAP_DURATION);
constexpr int WHEEL_FRAMES = 3;
constexpr float WHEEL_STEP = 0.5f;
constexpr float PAST_EDGE_PIXELS = 80;

}  // namespace

// Starts at 1 because the pointer is already at `from`: 4 steps give points at 1/4, 1/2, 3/4 and
// the full way.
void DragScrollCycle::AddMoves(Vec2 from, Vec2 to, int steps) {
    for (int i = 1; i <= steps; ++i)
        frames.push_back({FrameInput::Kind::Move, from + (to - from) * (static_cast<float>(i) / steps)});
}

bool DragScrollCycle::Plan() {
    frames.clear();
    const Handle piece = player.PickablePanelPiece();
    if (!piece) return false;
    GameScene& game = player.Game();
    const Vec2 start = h.ScreenOf(piece->Position());
    // Only the screen x matters here; the edge is converted so that the overshoot can be given in
    // pixels.
    const float edge = h.ScreenOf({game.PanelLeftEdge(), 0, 0}).x;
    const Vec2 outside{edge - PAST_EDGE_PIXELS, start.y};
    const Vec2 overPanel = h.ScreenOf({game.PanelColumnX(), 0, 0});

    frames.push_back({FrameInput::Kind::Down, start});
    AddMoves(start, outside, DRAG_STEPS);
    // The held pointer is sent again each frame at the same spot, so time passes without the piece
    // moving.
    for (int i = 0; i < HOLD_OUTSIDE_FRAMES; ++i) frames.push_back({FrameInput::Kind::Move, outside});
    AddMoves(outside, start, DRAG_STEPS);
    frames.push_back({FrameInput::Kind::Up, start});
    for (int i = 0; i < SETTLE_FRAMES; ++i) frames.push_back({FrameInput::Kind::Idle});
    // Down the column and back by the same amount, so the next round starts where this one did.
    for (int i = 0; i < WHEEL_FRAMES; ++i) frames.push_back({FrameInput::Kind::Wheel, overPanel, -WHEEL_STEP});
    // Three turns of -0.5 add up to -1.5, and these three bring the sum back to 0.
    for (int i = 0; i < WHEEL_FRAMES; ++i) frames.push_back({FrameInput::Kind::Wheel, overPanel, WHEEL_STEP});
    return true;
}

// The CPU figure spans the whole loop, input calls included, while the worst frame covers the
// engine step alone.
int DragScrollCycle::Run() {
    worstFrameMicros = 0;
    const double cpuStart = ThreadCpuMicros();
    for (const FrameInput& f : frames) {
        switch (f.kind) {
            case FrameInput::Kind::Down: h.PointerDown(f.pointer); break;
            case FrameInput::Kind::Move: h.PointerMove(f.pointer); break;
            case FrameInput::Kind::Up: h.PointerUp(f.pointer); break;
            case FrameInput::Kind::Wheel:
                // Wheel is given no position, so the pointer has to be over the panel first.
                h.PointerMove(f.pointer);
                h.Wheel(f.wheel);
                break;
            case FrameInput::Kind::Idle: break;
        }
        // Taken after the input has been delivered, so that its cost is not counted in the frame.
        const auto start = std::chrono::steady_clock::now();
        h.Step();
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        worstFrameMicros = std::max(worstFrameMicros, took.count());
    }
    cpuMicros = ThreadCpuMicros() - cpuStart;
    return static_cast<int>(frames.size());
}

bool DragScrollCycle::AllInPanel() {
    GameScene& game = player.Game();
    const float edge = game.PanelLeftEdge();
    // A piece exactly on the edge counts as outside; with no pieces the answer is true.
    for (const Handle& piece : game.Pieces())
        if (piece->Position().x <= edge) return false;
    return true;
}

size_t DragScrollCycle::RunningTasks() { return player.Game().RunningTaskCount(); }

void DragScrollCycle::StopLeftoverTasks() { player.Game().StopAllCoroutines(); }
