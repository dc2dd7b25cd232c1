// The yardstick page: SDL2 in the browser doing the least a game does. It opens a window with
// a renderer, draws one frame, says so on the console, then lets the browser call it every
// frame with nothing to do but read events.
#include <SDL.h>
#include <emscripten.h>
#include <stdio.h>

static SDL_Renderer* renderer;

static void Frame(void) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

int main(void) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    int w = EM_ASM_INT({ return window.innerWidth; });
    int h = EM_ASM_INT({ return window.innerHeight; });
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, w, h, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    SDL_SetRenderDrawColor(renderer, 22, 60, 70, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    printf("Bare page: first frame presented\n");
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
