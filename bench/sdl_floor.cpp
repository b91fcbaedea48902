// The floors the window figures are set against: the least SDL2 does for the same work, in a
// window as large as ours (4:3, four fifths of the screen high, centred), software all the way.
//   sdl_floor window   shows one grey frame and sleeps until it is closed
//   sdl_floor cells    then draws one text cell 40 times a second, as the memo types
#include <SDL.h>

#include <algorithm>
#include <cstring>

int main(int argc, char** argv) {
  const bool cells = argc > 1 && std::strcmp(argv[1], "cells") == 0;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int h = std::max(480, std::min(usable.h * 4 / 5, usable.w * 4 / 5 * 3 / 4)), w = h * 4 / 3;
  SDL_Window* window =
      SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
  if (!window) return 1;
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s) return 1;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0xAA, 0xAA, 0xAA));
  SDL_UpdateWindowSurface(window);
  // One cell of an 80x25 text screen at this size.
  const int cw = s->w / 80, ch = s->h / 25;
  int cell = 0;
  Uint32 next = SDL_GetTicks() + 25;
  for (;;) {
    SDL_Event e;
    const int got =
        cells ? SDL_WaitEventTimeout(
                    &e, static_cast<int>(std::max<Sint64>(1, static_cast<Sint64>(next) - SDL_GetTicks())))
              : SDL_WaitEvent(&e);
    if (got && e.type == SDL_QUIT) return 0;
    if (!cells || SDL_TICKS_PASSED(SDL_GetTicks(), next) == SDL_FALSE) continue;
    next += 25;
    s = SDL_GetWindowSurface(window);
    if (!s) continue;
    const SDL_Rect r{(cell % 80) * cw, (cell / 80 % 25) * ch, cw, ch};
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, 0, 0, 0xAA));
    SDL_UpdateWindowSurfaceRects(window, &r, 1);
    ++cell;
  }
}
