// The floor for the real-window figures: a bare SDL2 window of the game's
// size that draws as the game does (straight into the window's own surface,
// no renderer, built with the game's flags), and nothing else. Its first
// frame is white; each Return paints the whole window a new colour, red and
// blue by turns.
#include <SDL.h>

#include <cstdlib>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 948,
                                   750, SDL_WINDOW_HIDDEN);
  if (!w) return 1;
  SDL_ShowWindow(w);
  SDL_Surface* s = SDL_GetWindowSurface(w);
  if (!s) return 1;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
  SDL_UpdateWindowSurface(w);
  bool red = true;
  SDL_Event ev;
  while (SDL_WaitEvent(&ev) && ev.type != SDL_QUIT) {
    if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_RETURN) {
      s = SDL_GetWindowSurface(w);
      SDL_FillRect(s, nullptr,
                   red ? SDL_MapRGB(s->format, 255, 0, 0) : SDL_MapRGB(s->format, 0, 0, 255));
      SDL_UpdateWindowSurface(w);
      red = !red;
    }
  }
  SDL_DestroyWindow(w);
  SDL_Quit();
  return EXIT_SUCCESS;
}
