// The floor to compare against: an SDL2 program that shows a grey window, busy-polls for
// events and turns blue (then grey again) on each key. Software renderer.
#include <SDL.h>

int main() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // software all the way, no OpenGL
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w =
      SDL_CreateWindow("naive loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768, 0);
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  bool blue = false, redraw = true;
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) return 0;
      if (e.type == SDL_KEYDOWN) {
        blue = !blue;
        redraw = true;
      }
    }
    if (redraw) {
      SDL_SetRenderDrawColor(r, blue ? 0x00 : 0xAA, blue ? 0x00 : 0xAA, 0xAA, 255);
      SDL_RenderClear(r);
      SDL_RenderPresent(r);
      redraw = false;
    }
  }
}
