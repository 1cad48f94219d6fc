// Surfaces and the GDI-style raster operations on them: block transfers,
// fills, single pixels, the pen, and the device-context state.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/bmp.h"
#include "platform/platform.h"
#include "platform/resource_pages.h"
#include "platform/surface_impl.h"

namespace plat {

namespace {

constexpr Color kColorMask = 0x00FFFFFF;

// The part of a w x h block at (x, y) that lies inside a W x H area, as
// offsets into the block: [first, last) on each axis. Empty when last <= first.
struct Span {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

Span ClipAxis(std::int64_t pos, std::int64_t len, std::int64_t limit) {
  Span s;
  s.first = std::max<std::int64_t>(0, -pos);
  s.last = std::min<std::int64_t>(len, limit - pos);
  return s;
}

Span Intersect(Span a, Span b) {
  return Span{std::max(a.first, b.first), std::min(a.last, b.last)};
}

void Fill(Surface* dst, int x, int y, int w, int h, Color c) {
  if (!dst || w <= 0 || h <= 0) return;
  const Span cx = ClipAxis(x, w, dst->width);
  const Span cy = ClipAxis(y, h, dst->height);
  if (cx.last <= cx.first || cy.last <= cy.first) return;
  Color* px = WritePixels(dst);
  for (std::int64_t j = cy.first; j < cy.last; ++j) {
    Color* row = px + (y + j) * dst->width + x;
    std::fill(row + cx.first, row + cx.last, c);
  }
}

bool Inside(const Surface* s, int x, int y) {
  return s && x >= 0 && y >= 0 && x < s->width && y < s->height;
}

}  // namespace

const Color* ReadPixels(const Surface* s) {
  if (s->pixels.empty() && s->bitmap) {
    // Drawing from a picture is reading it: its decoded pixels are a cache of
    // its bytes, so a const surface may fill them in.
    auto* m = const_cast<Surface*>(s);
    m->pixels.resize(static_cast<std::size_t>(s->width) * static_cast<std::size_t>(s->height));
    AwaitResourceBytes(s->bitmap, s->bitmapSize);
    DecodeBmpInto(s->bitmap, s->bitmapSize, m->pixels.data());
    GiveBackResourcePages(s->bitmap, s->bitmapSize);
  }
  return s->pixels.data();
}

Color* WritePixels(Surface* s) {
  ReadPixels(s);
  s->bitmap = nullptr;
  s->bitmapSize = 0;
  return s->pixels.data();
}

Surface* CreatePictureSurface(const unsigned char* bmp, std::size_t size) {
  int width = 0, height = 0;
  if (!CheckBmp(bmp, size, &width, &height)) return nullptr;
  auto* s = new Surface;
  s->width = width;
  s->height = height;
  s->bitmap = bmp;
  s->bitmapSize = size;
  return s;
}

void DiscardPixels(Surface* s) {
  if (s && s->bitmap) decltype(s->pixels)().swap(s->pixels);
}

Surface* CreateSurface(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  if (std::int64_t{width} * height > kMaxSurfacePixels) return nullptr;
  auto* s = new Surface;
  s->width = width;
  s->height = height;
  static_assert(Rgb(0, 0, 0) == 0, "a fresh surface is zeroed memory");
  s->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  return s;
}

void DestroySurface(Surface* s) { delete s; }

int SurfaceWidth(const Surface* s) { return s ? s->width : 0; }
int SurfaceHeight(const Surface* s) { return s ? s->height : 0; }
const Color* SurfacePixels(const Surface* s) { return s ? ReadPixels(s) : nullptr; }
Color* SurfacePixelsMutable(Surface* s) { return s ? WritePixels(s) : nullptr; }

namespace {

// One row of a blit: d[i] = op(d[i], s[i]). The rows never overlap (a blit
// within one surface reads a copy), and blocks of eight pixels let the
// compiler use vector instructions at the optimisation level of the build.
template <typename Op>
void BlitRow(Color* __restrict d, const Color* __restrict s, std::int64_t cols, Op op) {
  std::int64_t i = 0;
  for (; i + 8 <= cols; i += 8) {
    for (int k = 0; k < 8; ++k) d[i + k] = op(d[i + k], s[i + k]);
  }
  for (; i < cols; ++i) d[i] = op(d[i], s[i]);
}

}  // namespace

void BitBlt(Surface* dst, int x, int y, int w, int h, const Surface* src, int sx, int sy, Rop rop) {
  if (rop == kBlackness || rop == kWhiteness) {  // these ignore the source
    PatBlt(dst, x, y, w, h, rop);
    return;
  }
  if (rop != kSrcCopy && rop != kSrcPaint && rop != kSrcAnd) return;
  if (!dst || !src || w <= 0 || h <= 0) return;
  const Span cx = Intersect(ClipAxis(x, w, dst->width), ClipAxis(sx, w, src->width));
  const Span cy = Intersect(ClipAxis(y, h, dst->height), ClipAxis(sy, h, src->height));
  if (cx.last <= cx.first || cy.last <= cy.first) return;
  const std::int64_t cols = cx.last - cx.first;
  const std::int64_t rows = cy.last - cy.first;
  const Color* srcPixels = ReadPixels(src);
  Color* dstPixels = WritePixels(dst);

  // A blit within one surface reads the source as it was before the blit, as
  // GDI does for overlapping rectangles.
  std::vector<Color> copy;
  const Color* from = nullptr;
  std::int64_t fromStride = 0;
  if (src == dst) {
    copy.resize(static_cast<std::size_t>(cols * rows));
    for (std::int64_t j = 0; j < rows; ++j) {
      const Color* row = srcPixels + (sy + cy.first + j) * src->width + sx + cx.first;
      std::copy(row, row + cols, copy.begin() + j * cols);
    }
    from = copy.data();
    fromStride = cols;
  } else {
    from = srcPixels + (sy + cy.first) * src->width + sx + cx.first;
    fromStride = src->width;
  }

  for (std::int64_t j = 0; j < rows; ++j) {
    const Color* s = from + j * fromStride;
    Color* d = dstPixels + (y + cy.first + j) * dst->width + x + cx.first;
    switch (rop) {
      case kSrcCopy:
        BlitRow(d, s, cols, [](Color, Color in) { return in & kColorMask; });
        break;
      case kSrcPaint:
        BlitRow(d, s, cols, [](Color to, Color in) { return (to | in) & kColorMask; });
        break;
      default:  // kSrcAnd
        BlitRow(d, s, cols, [](Color to, Color in) { return (to & in) & kColorMask; });
        break;
    }
  }
}

void PatBlt(Surface* dst, int x, int y, int w, int h, Rop rop) {
  if (rop == kBlackness) {
    Fill(dst, x, y, w, h, Rgb(0, 0, 0));
  } else if (rop == kWhiteness) {
    Fill(dst, x, y, w, h, Rgb(255, 255, 255));
  }
}

Color GetPixel(const Surface* s, int x, int y) {
  if (!Inside(s, x, y)) return kInvalidColor;
  return ReadPixels(s)[static_cast<std::size_t>(y) * s->width + x];
}

void SetPixel(Surface* s, int x, int y, Color c) {
  if (!Inside(s, x, y)) return;
  WritePixels(s)[static_cast<std::size_t>(y) * s->width + x] = c & kColorMask;
}

// Every colour value is representable on a 32-bit surface.
Color GetNearestColor(const Surface* /*s*/, Color c) { return c & kColorMask; }

void MoveTo(Surface* s, int x, int y) {
  if (!s) return;
  s->penX = x;
  s->penY = y;
}

// Bresenham along the major axis: step i (0 <= i < n, n = major length) sits
// at major offset i and minor offset round(i * minor / n), halves rounded
// towards the start. The end point (step n) is not drawn. Only the steps that
// land on the surface are visited, so far-away end points cost nothing.
void LineTo(Surface* s, int x, int y) {
  if (!s) return;
  const std::int64_t x0 = s->penX, y0 = s->penY;
  s->penX = x;
  s->penY = y;
  const std::int64_t dx = x - x0, dy = y - y0;
  const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const std::int64_t n = xMajor ? adx : ady;
  if (n == 0) return;
  const std::int64_t m = xMajor ? ady : adx;
  const std::int64_t majorStart = xMajor ? x0 : y0, minorStart = xMajor ? y0 : x0;
  const std::int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const std::int64_t minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t majorLimit = xMajor ? s->width : s->height;
  const std::int64_t minorLimit = xMajor ? s->height : s->width;
  // round(i * m / n), halves down: (2im + n - 1) / 2n. Coordinates span up to
  // 2^32, so 2im may not fit in 64 bits; i * m does (i, m < 2^32), and with
  // i * m = qn + r the quotient is q + (2r + n - 1) / 2n.
  auto minorOffset = [&](std::int64_t i) {
    const auto un = static_cast<std::uint64_t>(n);
    const std::uint64_t p = static_cast<std::uint64_t>(i) * static_cast<std::uint64_t>(m);
    const std::uint64_t q = p / un, r = p % un;
    return static_cast<std::int64_t>(q + (2 * r + un - 1) / (2 * un));
  };

  // Steps whose major coordinate is on the surface.
  std::int64_t lo = 0, hi = n;  // [lo, hi)
  if (majorStep > 0) {
    lo = std::max(lo, -majorStart);
    hi = std::min(hi, majorLimit - majorStart);
  } else {
    lo = std::max(lo, majorStart - (majorLimit - 1));
    hi = std::min(hi, majorStart + 1);
  }
  if (lo >= hi) return;
  // The minor coordinate moves monotonically with i; keep the steps where it
  // is on the surface too (first step at or past the near edge, last step
  // before the far edge).
  auto minorAt = [&](std::int64_t i) { return minorStart + minorStep * minorOffset(i); };
  auto inMinor = [&](std::int64_t i) {
    const std::int64_t v = minorAt(i);
    return v >= 0 && v < minorLimit;
  };
  auto beforeNear = [&](std::int64_t i) {  // not yet reached the surface
    const std::int64_t v = minorAt(i);
    return minorStep > 0 ? v < 0 : v >= minorLimit;
  };
  // First i in [lo, hi) that is not beforeNear.
  std::int64_t a = lo, b = hi;
  while (a < b) {
    const std::int64_t mid = a + (b - a) / 2;
    if (beforeNear(mid)) {
      a = mid + 1;
    } else {
      b = mid;
    }
  }
  lo = a;
  // First i in [lo, hi) that is past the far edge.
  a = lo;
  b = hi;
  while (a < b) {
    const std::int64_t mid = a + (b - a) / 2;
    if (inMinor(mid)) {
      a = mid + 1;
    } else {
      b = mid;
    }
  }
  hi = a;
  Color* out = WritePixels(s);
  for (std::int64_t i = lo; i < hi; ++i) {
    const std::int64_t major = majorStart + majorStep * i;
    const std::int64_t minor = minorAt(i);
    const std::int64_t px = xMajor ? major : minor, py = xMajor ? minor : major;
    out[static_cast<std::size_t>(py * s->width + px)] = Rgb(0, 0, 0);
  }
}

Font* SelectFont(Surface* s, Font* f) {
  if (!s) return nullptr;
  Font* old = s->font;
  s->font = f;
  return old;
}

Font* SelectedFont(const Surface* s) { return s ? s->font : nullptr; }

Color SetTextColor(Surface* s, Color c) {
  if (!s) return kInvalidColor;
  const Color old = s->textColor;
  s->textColor = c & kColorMask;
  return old;
}

Color SetBkColor(Surface* s, Color c) {
  if (!s) return kInvalidColor;
  const Color old = s->bkColor;
  s->bkColor = c & kColorMask;
  return old;
}

// An unknown mode is refused and returns 0, as GDI does.
int SetBkMode(Surface* s, int mode) {
  if (!s || (mode != kTransparent && mode != kOpaque)) return 0;
  const int old = s->bkMode;
  s->bkMode = mode;
  return old;
}

}  // namespace plat
