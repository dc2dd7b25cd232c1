#pragma once
// For the plain SDL2 yardsticks (nothing of the game linked in): a renderer for the window
// chosen the way the game chooses its own, accelerated with vsync when the system offers it
// (SDL_RENDER_VSYNC and SDL_RENDER_DRIVER in the environment still decide), else software.
#include <SDL.h>

inline SDL_Renderer* CreateRendererLikeTheGame(SDL_Window* window) {
    const Uint32 attempts[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC, SDL_RENDERER_ACCELERATED,
                               SDL_RENDERER_SOFTWARE};
    for (Uint32 flags : attempts)
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags)) return renderer;
    return nullptr;
}
