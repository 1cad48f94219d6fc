// Small drawing helpers for the layer's own widgets (input boxes, message
// boxes): flat fills, classic 3D edges, discs and thick lines.
#pragma once

#include "platform/platform.h"

namespace plat::wnd {

// Classic system colours.
constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kFaceGrey = Rgb(192, 192, 192);
constexpr Color kLightGrey = Rgb(223, 223, 223);
constexpr Color kShadowGrey = Rgb(128, 128, 128);
constexpr Color kDarkShadow = Rgb(64, 64, 64);
constexpr Color kBlack = Rgb(0, 0, 0);
constexpr Color kHighlight = Rgb(0, 0, 128);  // selected text
constexpr Color kHighlightText = kWhite;

Rect Inset(const Rect& r, int d);
// Fills r, clipped to the surface.
void FillRect(Surface* s, const Rect& r, Color c);
// One-pixel edge: topLeft on the top and left rows, bottomRight on the
// bottom and right rows.
void DrawEdgePair(Surface* s, const Rect& r, Color topLeft, Color bottomRight);
void FrameRect(Surface* s, const Rect& r, Color c);
// Disc of radius r (pixels whose centres lie within r of (cx, cy)).
void FillDisc(Surface* s, double cx, double cy, double r, Color c);
// Line from (x0, y0) to (x1, y1) with the given thickness.
void ThickLine(Surface* s, double x0, double y0, double x1, double y1, double thickness, Color c);

}  // namespace plat::wnd
