// The body figure of the round: a working copy of BUNKATSU on which each part
// is tinted through its 1-bit mask, laid over the background through BUNMASK.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "content/content.h"
#include "pictures/pictures.h"

namespace {

constexpr int kFigureLeft = 150;

// Calls f(x, y) for every figure pixel of part k, columns outside, rows
// inside; nothing for a part that is not present or has no mask. A mask
// smaller than its table entry says counts as set beyond its edge.
template <typename F>
void ForEachPartPixel(int k, F f) {
  const PictureSurface& mask = PartMasks[k];
  if (BodyPartTable[k].present != 1 || !mask.context) return;
  const plat::Color white = plat::GetNearestColor(mask.context, plat::Rgb(255, 255, 255));
  const int ox = BodyPartTable[k].x;
  const int oy = BodyPartTable[k].y;
  const plat::Color* px = plat::SurfacePixels(mask.context);
  const int mw = plat::SurfaceWidth(mask.context), mh = plat::SurfaceHeight(mask.context);
  for (int i = 0; i < mask.width; ++i) {
    for (int j = 0; j < mask.height; ++j) {
      const bool inside = i < mw && j < mh;
      if (!inside || px[static_cast<std::size_t>(j) * mw + i] != white) f(ox + i, oy + j);
    }
  }
}

// The canvas's pixel at (x, y), or null off the canvas.
plat::Color* CanvasPixel(plat::Color* canvas, int x, int y) {
  const int w = plat::SurfaceWidth(FigureCanvas), h = plat::SurfaceHeight(FigureCanvas);
  if (!canvas || x < 0 || y < 0 || x >= w || y >= h) return nullptr;
  return canvas + static_cast<std::size_t>(y) * w + x;
}

int Blend(int o, int t) { return o > t ? t : (t + o) / 2; }

// A part on the far side of the body (the back, the buttocks, the soles)
// shows only a sliver of itself on the figure, which faces the viewer. While
// it is the current part a dashed ring, the draughtsman's mark for what lies
// hidden, stands round it on the screen: drawn on the BackBuffer over the
// laid figure, never on the canvas, so the tints stay as they are.
constexpr plat::Color kFarSideRing = plat::Rgb(190, 20, 20);
constexpr int kRingMargin = 5;      // between the part's mask and the ring
constexpr int kRingMinRadius = 14;  // a ring round a few pixels still shows
constexpr int kDash = 6, kDashGap = 4;

bool OnTheFarSide(int k) { return OutlinePartTable[k].present != 1; }

void DrawFarSideRing(plat::Surface* bb, int k) {
  const PictureSurface& mask = PartMasks[k];
  if (!mask.context) return;
  const double cx = kFigureLeft + BodyPartTable[k].x + mask.width / 2.0;
  const double cy = kFigureTop + BodyPartTable[k].y + mask.height / 2.0;
  const double rx = std::max<double>(kRingMinRadius, mask.width / 2.0 + kRingMargin);
  const double ry = std::max<double>(kRingMinRadius, mask.height / 2.0 + kRingMargin);
  const int steps = static_cast<int>(2 * std::numbers::pi * std::max(rx, ry)) * 2;
  double along = 0;  // length of the ring walked, for the dashes
  double px = cx + rx, py = cy;
  for (int i = 1; i <= steps; ++i) {
    const double a = 2 * std::numbers::pi * i / steps;
    const double x = cx + rx * std::cos(a), y = cy + ry * std::sin(a);
    along += std::hypot(x - px, y - py);
    px = x, py = y;
    if (std::fmod(along, kDash + kDashGap) >= kDash) continue;
    for (int t = 0; t < 2; ++t) {  // two pixels thick, outwards
      const int ix = static_cast<int>(std::lround(cx + (rx + t) * std::cos(a)));
      const int iy = static_cast<int>(std::lround(cy + (ry + t) * std::sin(a)));
      if (ix < kFigureLeft || ix >= kFigureLeft + FigureWidth || iy < kFigureTop ||
          iy >= kFigureTop + FigureHeight)
        continue;
      plat::SetPixel(bb, ix, iy, kFarSideRing);
    }
  }
}

}  // namespace

void TintPart(int part, int red, int green, int blue) {
  plat::Color* canvas = plat::SurfacePixelsMutable(FigureCanvas);
  ForEachPartPixel(part, [&](int x, int y) {
    plat::Color* c = CanvasPixel(canvas, x, y);
    if (!c) return;
    *c = plat::Rgb(Blend(plat::RedOf(*c), red), Blend(plat::GreenOf(*c), green),
                   Blend(plat::BlueOf(*c), blue));
    if (x >= 0 && x < FigureWidth && y >= 0 && y < FigureHeight) {
      CoverageMask[x * FigureHeight + y] = 1;
    }
  });
}

void RestorePart(int part) {
  plat::Color* canvas = plat::SurfacePixelsMutable(FigureCanvas);
  const plat::Color* original = plat::SurfacePixels(DividedFigure.context);
  const int ow = plat::SurfaceWidth(DividedFigure.context),
            oh = plat::SurfaceHeight(DividedFigure.context);
  ForEachPartPixel(part, [&](int x, int y) {
    plat::Color* c = CanvasPixel(canvas, x, y);
    if (c && original && x < ow && y < oh)
      *c = original[static_cast<std::size_t>(y) * ow + x] & 0x00FFFFFFu;
  });
}

void DrawFigure(plat::Surface* bb, plat::Window* w, int part) {
  if (part <= 0) {
    plat::BitBlt(FigureCanvas, 0, 0, FigureWidth, FigureHeight, DividedFigure.context, 0, 0,
                 plat::kSrcCopy);
  } else if (BodyPartTable[part - 1].present == 1) {
    // The part before it has been judged: its tint says how.
    RestorePart(part - 1);
    if (PartStatus[part - 1] == 1) {
      TintPart(part - 1, 255, 255, 150);
    } else {
      TintPart(part - 1, 220, 220, 220);
    }
  }
  if (BodyPartTable[part].present == 1) TintPart(part, 200, 100, 100);

  plat::BitBlt(bb, kFigureLeft, kFigureTop, FigureWidth, FigureHeight, FigureSilhouette.context, 0,
               0, plat::kSrcPaint);
  plat::BitBlt(bb, kFigureLeft, kFigureTop, FigureWidth, FigureHeight, FigureCanvas, 0, 0,
               plat::kSrcAnd);
  if (BodyPartTable[part].present == 1 && OnTheFarSide(part)) DrawFarSideRing(bb, part);
  const plat::Rect r{kFigureLeft, kFigureTop, kFigureLeft + FigureWidth, kFigureTop + FigureHeight};
  plat::InvalidateRect(w, &r);
}
