// The body figure of the round: a working copy of BUNKATSU on which each part
// is tinted through its 1-bit mask, laid over the background through BUNMASK.
#include "content/content.h"
#include "pictures/pictures.h"
#include "round/round.h"

namespace {

constexpr int kFigureLeft = 150;

// Calls f(x, y) for every figure pixel of part k, columns outside, rows
// inside; nothing for a part that is not present or has no mask.
template <typename F>
void ForEachPartPixel(int k, F f) {
  const PictureSurface& mask = PartMasks[k];
  if (BodyPartTable[k].present != 1 || !mask.context) return;
  const plat::Color white = plat::GetNearestColor(mask.context, plat::Rgb(255, 255, 255));
  const int ox = BodyPartTable[k].x;
  const int oy = BodyPartTable[k].y;
  for (int i = 0; i < mask.width; ++i) {
    for (int j = 0; j < mask.height; ++j) {
      if (plat::GetPixel(mask.context, i, j) != white) f(ox + i, oy + j);
    }
  }
}

int Blend(int o, int t) { return o > t ? t : (t + o) / 2; }

}  // namespace

void TintPart(int part, int red, int green, int blue) {
  ForEachPartPixel(part, [&](int x, int y) {
    const plat::Color c = plat::GetPixel(FigureCanvas, x, y);
    if (c == plat::kInvalidColor) return;
    plat::SetPixel(FigureCanvas, x, y,
                   plat::Rgb(Blend(plat::RedOf(c), red), Blend(plat::GreenOf(c), green),
                             Blend(plat::BlueOf(c), blue)));
    if (x >= 0 && x < FigureWidth && y >= 0 && y < FigureHeight) {
      CoverageMask[x * FigureHeight + y] = 1;
    }
  });
}

void RestorePart(int part) {
  ForEachPartPixel(part, [&](int x, int y) {
    plat::BitBlt(FigureCanvas, x, y, 1, 1, Bunkatsu.context, x, y, plat::kSrcCopy);
  });
}

void DrawFigure(plat::Surface* bb, plat::Window* w, bool startFlag) {
  if (startFlag) {
    HighlightIndex = 0;
    plat::BitBlt(FigureCanvas, 0, 0, FigureWidth, FigureHeight, Bunkatsu.context, 0, 0,
                 plat::kSrcCopy);
  } else {
    HighlightIndex += 1;
    if (HighlightIndex >= kParts) HighlightIndex = 0;
  }
  if (HighlightIndex > 0 && BodyPartTable[HighlightIndex - 1].present == 1) {
    RestorePart(HighlightIndex - 1);
    if (PartStatus[HighlightIndex - 1] == 1) {
      TintPart(HighlightIndex - 1, 255, 255, 150);
    } else {
      TintPart(HighlightIndex - 1, 220, 220, 220);
    }
  }
  if (BodyPartTable[HighlightIndex].present == 1) TintPart(HighlightIndex, 200, 100, 100);

  plat::BitBlt(bb, kFigureLeft, kFigureTop, FigureWidth, FigureHeight, Bunmask.context, 0, 0,
               plat::kSrcPaint);
  plat::BitBlt(bb, kFigureLeft, kFigureTop, FigureWidth, FigureHeight, FigureCanvas, 0, 0,
               plat::kSrcAnd);
  const plat::Rect r{kFigureLeft, kFigureTop, kFigureLeft + FigureWidth, kFigureTop + FigureHeight};
  plat::InvalidateRect(w, &r);
}
