/* The yardstick for the real-window figures: a bare SDL2 window of the
 * game's size that opens, clears and presents once, as most SDL programs do
 * (with SDL's default renderer), then waits to be closed. */
#include <SDL.h>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w =
      SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 948, 750, 0);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : NULL;
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  SDL_Event ev;
  while (SDL_WaitEvent(&ev) && ev.type != SDL_QUIT) {
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
