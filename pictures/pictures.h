// The bitmap set (every picture of the game, loaded once at window creation
// into its own surface), the working surfaces, and the compositing of the body
// figure: the current part glowing red, finished parts tinted by their result.
#pragma once

#include <cstdint>

#include "content/content.h"
#include "game/state.h"
#include "platform/platform.h"

// The body figure's top edge on the screen, on the round screen and on the
// aftermath picture alike.
constexpr int kFigureTop = 60;

void LoadBitmapSet(plat::Surface* reference);
void ReleaseBitmapSet();

// A picture is decoded when it is first drawn. The scenes that draw theirs
// again and again keep them; every other decoded picture is given back, and
// decoded again if it is drawn again.
enum PictureGroup : unsigned {
  kNoPictures = 0,
  kTitlePictures = 1,  // the menus' cursor: the plectrum, its mask and the lute it erases from
  kRoundPictures = 2,  // the figure, its silhouette, the part masks, one background
};
void KeepOnlyPictures(unsigned groups, int roundBackground);

void TintPart(int part, int red, int green, int blue);
void RestorePart(int part);
// The round's figure with part 0..59 glowing as the current one and the part
// before it tinted by its result; part 0 starts from a fresh copy of the
// figure.
void DrawFigure(plat::Surface* bb, plat::Window* w, int part);
