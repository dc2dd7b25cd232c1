#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/app/SdlInput.h"
#include "platform/core/Types.h"

struct SDL_Window;
union SDL_Event;

namespace eng {

struct InputState;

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

    SDL_Window* window = nullptr;
    bool ownsVideo = false;
    SdlInput translate;
};

}  // namespace eng
