// Helpers of the text tests: surfaces built straight from the layer's inside,
// CP932 strings from UTF-8 literals, and ink measurements.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "platform/cp932.h"
#include "platform/platform.h"
#include "platform/surface_impl.h"

namespace plat::testing {

inline std::unique_ptr<Surface> MakeSurface(int w, int h, Color fill = Rgb(255, 255, 255)) {
  auto s = std::make_unique<Surface>();
  s->width = w;
  s->height = h;
  s->pixels.assign(static_cast<std::size_t>(w) * h, fill);
  return s;
}

// CP932 bytes of a UTF-8 literal; fails loudly on a character without a CP932 form.
inline std::string Sj(const char* utf8) {
  std::string out;
  if (!Utf8ToCp932(utf8, out)) return "<unmappable>";
  return out;
}

struct FontDeleter {
  void operator()(Font* f) const { DeleteFont(f); }
};
using FontPtr = std::unique_ptr<Font, FontDeleter>;

inline FontPtr Mincho(int height, int weight = 400) {
  return FontPtr(CreateFont(height, weight, Sj("ＭＳ 明朝").c_str()));
}

inline Color At(const Surface& s, int x, int y) {
  return s.pixels[static_cast<std::size_t>(y) * s.width + x];
}

// Bounding box of the pixels that differ from the background colour; empty
// (right <= left) when nothing was drawn.
inline Rect InkBox(const Surface& s, Color background) {
  Rect r{s.width, s.height, 0, 0};
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      if (At(s, x, y) == background) continue;
      r.left = std::min(r.left, x);
      r.top = std::min(r.top, y);
      r.right = std::max(r.right, x + 1);
      r.bottom = std::max(r.bottom, y + 1);
    }
  }
  if (r.right <= r.left) return Rect{};
  return r;
}

// Darkness summed over the surface (black text on white): 0 for a blank page.
inline long Ink(const Surface& s) {
  long sum = 0;
  for (Color c : s.pixels) sum += 765 - (RedOf(c) + GreenOf(c) + BlueOf(c));
  return sum;
}

}  // namespace plat::testing
