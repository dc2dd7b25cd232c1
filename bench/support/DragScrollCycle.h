#pragma once
#include <vector>

#include "platform/core/Types.h"
#include "support/GameHarness.h"
#include "support/PuzzlePlayer.h"

// One round of play on the panel, repeated by the frame benchmarks: press a
// panel piece, drag it out over the panel's left edge, hold it there while the
// column closes the gap, drag it back in (the panel takes it and it slides
// into a slot), release, let the column settle, then turn the wheel over the
// panel down and back up. Planning looks at the scene (ray casts for a
// pickable piece), so it is kept apart from running the frames.
class DragScrollCycle {
public:
    explicit DragScrollCycle(GameHarness& harness) : h(harness), player(harness) {}

    // Plans the next round from the scene as it is now. False when no panel
    // piece can be picked (the script no longer matches the scene).
    bool Plan();
    // Plays the planned frames; returns how many.
    int Run();
    // The longest single frame of the last Run, wall clock.
    double WorstFrameMicros() const { return worstFrameMicros; }
    // CPU time of this thread spent in the last Run.
    double CpuMicros() const { return cpuMicros; }
    int FramesPerCycle() const { return static_cast<int>(frames.size()); }

    // True when every piece is back in the panel's column, as after a full round.
    bool AllInPanel();
    // Tasks of the scene still running; after a full round every motion should have ended.
    size_t RunningTasks();
    // Ends the tasks still running after a round (motions that never end), so
    // the next round starts as it would with them fixed.
    void StopLeftoverTasks();

private:
    struct FrameInput {
        enum class Kind { Down, Move, Up, Wheel, Idle } kind;
        eng::Vec2 pointer{0, 0};
        float wheel = 0;
    };
    void AddMoves(eng::Vec2 from, eng::Vec2 to, int steps);

    GameHarness& h;
    PuzzlePlayer player;
    std::vector<FrameInput> frames;
    double worstFrameMicros = 0;
    double cpuMicros = 0;
};
