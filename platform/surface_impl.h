// Inside of a Surface, shared by the portable drawing files of the layer
// (blits, text, bitmaps). Not for the game.
#pragma once

#include <vector>

#include "platform/platform.h"

namespace plat {

struct Surface {
  int width = 0;
  int height = 0;
  std::vector<Color> pixels;  // row-major, 0x00BBGGRR
  // Drawing state of a device context.
  Font* font = nullptr;
  Color textColor = Rgb(0, 0, 0);
  Color bkColor = Rgb(255, 255, 255);
  int bkMode = kOpaque;
  int penX = 0;
  int penY = 0;
};

}  // namespace plat
