// Drawing helpers of the layer's own widgets.
#include "platform/window/draw_util.h"

#include <algorithm>
#include <cmath>

namespace plat::wnd {

Rect Inset(const Rect& r, int d) { return Rect{r.left + d, r.top + d, r.right - d, r.bottom - d}; }

void FillRect(Surface* s, const Rect& r, Color c) {
  const int w = SurfaceWidth(s), h = SurfaceHeight(s);
  const int x0 = std::max(0, r.left), x1 = std::min(w, r.right);
  const int y0 = std::max(0, r.top), y1 = std::min(h, r.bottom);
  Color* px = SurfacePixelsMutable(s);
  for (int y = y0; y < y1; ++y) {
    std::fill(px + y * w + x0, px + y * w + std::max(x0, x1), c);
  }
}

void DrawEdgePair(Surface* s, const Rect& r, Color topLeft, Color bottomRight) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  FillRect(s, Rect{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  FillRect(s, Rect{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  FillRect(s, Rect{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  FillRect(s, Rect{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void FrameRect(Surface* s, const Rect& r, Color c) { DrawEdgePair(s, r, c, c); }

void FillDisc(Surface* s, double cx, double cy, double r, Color c) {
  const int y0 = static_cast<int>(std::floor(cy - r)), y1 = static_cast<int>(std::ceil(cy + r));
  const int x0 = static_cast<int>(std::floor(cx - r)), x1 = static_cast<int>(std::ceil(cx + r));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= r * r) SetPixel(s, x, y, c);
    }
  }
}

void ThickLine(Surface* s, double x0, double y0, double x1, double y1, double thickness, Color c) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double len2 = dx * dx + dy * dy;
  const double half = thickness / 2;
  const int bx0 = static_cast<int>(std::floor(std::min(x0, x1) - half));
  const int bx1 = static_cast<int>(std::ceil(std::max(x0, x1) + half));
  const int by0 = static_cast<int>(std::floor(std::min(y0, y1) - half));
  const int by1 = static_cast<int>(std::ceil(std::max(y0, y1) + half));
  for (int y = by0; y <= by1; ++y) {
    for (int x = bx0; x <= bx1; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
      if (ex * ex + ey * ey <= half * half) SetPixel(s, x, y, c);
    }
  }
}

}  // namespace plat::wnd
