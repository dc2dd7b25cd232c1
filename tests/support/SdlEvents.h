#pragma once
#include <SDL2/SDL.h>

// The window and app events SDL would hand the window, for GameHarness::SdlEvent.
inline SDL_Event WindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

inline SDL_Event AppEvent(SDL_EventType type) {
    SDL_Event e{};
    e.type = type;
    return e;
}
