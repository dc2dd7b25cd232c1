#pragma once

namespace eng {

// When the app loop runs its next frame: as soon as input has come or the engine's next frame
// is due, but never sooner than one display refresh after the last frame began, so a burst of
// pointer motion, or a motion drawn without vsync, runs at the display's rate and not faster.
// Times are seconds on one steady clock.
class FramePacer {
public:
    explicit FramePacer(double minimumInterval) : minimumInterval(minimumInterval) {}
    void SetMinimumInterval(double seconds) { minimumInterval = seconds; }
    double MinimumInterval() const { return minimumInterval; }

    // How long the loop may still wait for input before it runs the next frame: 0 to run it
    // now, infinity to wait for input alone. `untilDue` counts from the last frame's start
    // (infinity when nothing is due).
    double WaitBefore(double now, double lastFrameStart, double untilDue, bool inputCame) const;

private:
    double minimumInterval;
};

}  // namespace eng
