/*
 * Turns SDL window and app events into two flags of the input state, windowHidden and
 * inBackground. The flags are separate, so coming back in one sense leaves the other as it was.
 */
#include "platform/app/LifecycleEvents.h"

#include <SDL.h>

#include "platform/input/Input.h"

namespace eng {
namespace {

void ApplyWindowEvent(const SDL_WindowEvent& window, InputState& input) {
    switch (window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            input.windowHidden = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // Tested before the flag is cleared: maximising a window that was not hidden requests
            // no redraw here.
            if (input.windowHidden) input.exposed = true;
            input.windowHidden = false;
            break;
        default:
            break;
    }
}

}  // namespace

void ApplyLifecycleEvent(const SDL_Event& event, InputState& input) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            ApplyWindowEvent(event.window, input);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            input.inBackground = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            // Only a return from the background asks for a redraw, so this too must precede the
            // reset.
            if (input.inBackground) input.exposed = true;
            input.inBackground = false;
            break;
        default:
            break;
    }
}

}  // namespace eng
