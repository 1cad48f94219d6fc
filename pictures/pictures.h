// The bitmap set (every picture of the game, loaded once at window creation
// into its own surface), the working surfaces, and the compositing of the body
// figure: the current part glowing red, finished parts tinted by their result.
#pragma once

#include <cstdint>

#include "content/content.h"
#include "platform/platform.h"

struct PictureSurface {
  plat::Surface* context;  // the loaded bitmap, held for the surface's life
  int width;
  int height;
};

// Loaded pictures.
extern PictureSurface Bunkatsu;   // the divided figure
extern PictureSurface Bunmask;    // its silhouette, white on black
extern PictureSurface BunkatsuX;  // the figure as drawn for the aftermath
extern PictureSurface Bachi;
extern PictureSurface BachiMask;
extern PictureSurface Biwa;
extern PictureSurface Logo;
extern PictureSurface PartMasks[kParts];
extern PictureSurface OutlineMasks[kParts];
extern PictureSurface Haikei;
extern PictureSurface RoundBackgrounds[kModes];  // by mode, as the ModeTable names them
constexpr int kFinalePictures = 6;
extern PictureSurface FinalePictures[kFinalePictures];  // PERFECT1..PERFECT6

// The body figure's top edge on the screen, on the round screen and on the
// aftermath picture alike.
constexpr int kFigureTop = 60;

// Working surfaces.
extern int FigureWidth;  // BUNKATSU's size: 200 x 261
extern int FigureHeight;
extern std::int32_t* CoverageMask;  // FigureWidth * FigureHeight cells, x * H + y
extern plat::Surface* FigureCanvas;
extern plat::Surface* SavedScreen;  // 480 x 400 copy of the aftermath screen

extern int HighlightIndex;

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
void DrawFigure(plat::Surface* bb, plat::Window* w, bool startFlag);
