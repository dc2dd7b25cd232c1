#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Types.h"

struct SDL_Window;
union SDL_Event;

namespace eng {

struct InputState;

// A window point (points, top-left origin, y down) in output pixels (bottom-left
// origin, y up); the sizes differ on high-DPI screens.
Vec2 WindowPointToOutput(Vec2 point, Vec2 windowSize, Vec2 outputSize);
// A touch position (0..1 across the window, top-left origin) in output pixels.
Vec2 TouchPointToOutput(Vec2 normalised, Vec2 outputSize);

// The desktop window and its input: mouse, the first touch finger, wheel,
// back key and close, turned into the game's InputState in output pixels
// (origin bottom-left, y up).
class SdlWindow {
  public:
    // Starts SDL's video and events if needed; null (with a log line) on failure.
    static std::unique_ptr<SdlWindow> Create(const std::string& title, int width, int height);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Destroy any renderer made for this window before the window itself.
    SDL_Window* Handle() const { return window; }

    // Starts the input's frame, then applies every pending SDL event to it.
    void PollInput(InputState& input);
    // Sleeps until an SDL event comes or `seconds` have passed (infinity: no limit), then
    // applies every pending event to the input, whose frame goes on. True if any came.
    bool WaitInput(InputState& input, double seconds);
    // The display's refresh interval in seconds (1/60 when the system does not say).
    double RefreshInterval() const;
    // Size of the drawable in pixels: the renderer's output when one is attached.
    Vec2 OutputSize() const;

  private:
    SdlWindow(SDL_Window* window, bool ownsVideo);
    void HandleEvent(const SDL_Event& event, InputState& input);
    void DrainEvents(InputState& input);
    Vec2 WindowToOutput(float x, float y) const;
    Vec2 TouchToOutput(float x, float y) const;
    void PressPointer(InputState& input, Vec2 position);
    void ReleasePointer(InputState& input, Vec2 position);

    SDL_Window* window = nullptr;
    bool ownsVideo = false;
    bool fingerActive = false;
    int64_t activeFinger = 0;
};

}  // namespace eng
