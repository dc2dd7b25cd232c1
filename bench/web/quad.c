// The yardstick of a drag frame: one textured quad moved and drawn every frame, as little as a
// frame that changes something can do with SDL's renderer.
#include <SDL.h>
#include <emscripten.h>
#include <stdio.h>

static SDL_Renderer* renderer;
static SDL_Texture* texture;
static int frame;

static void Frame(void) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const float x = (float)(frame++ % 600);
    const float y = h * 0.3f;
    const float s = h * 0.2f;
    const SDL_Vertex v[4] = {
        {{x, y}, {255, 255, 255, 255}, {0, 0}},
        {{x + s, y}, {255, 255, 255, 255}, {1, 0}},
        {{x + s, y + s}, {255, 255, 255, 255}, {1, 1}},
        {{x, y + s}, {255, 255, 255, 255}, {0, 1}},
    };
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawColor(renderer, 22, 60, 70, 255);
    SDL_RenderClear(renderer);
    SDL_RenderGeometry(renderer, texture, v, 4, indices, 6);
    SDL_RenderPresent(renderer);
}

int main(void) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    int w = EM_ASM_INT({ return window.innerWidth; });
    int h = EM_ASM_INT({ return window.innerHeight; });
    SDL_Window* window = SDL_CreateWindow("quad", 0, 0, w, h, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // A small checkered picture, so the quad samples a texture as a piece does.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    Uint32* pixels = (Uint32*)surface->pixels;
    for (int i = 0; i < 64 * 64; ++i) pixels[i] = ((i / 8 + i / 512) % 2) ? 0xFF5CC4FFu : 0xFF2A2A2Au;
    texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    printf("One-quad loop: started\n");
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
