// Blits, fills, pixels, the pen and the device-context state of Surfaces,
// against the rules of GDI memory device contexts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "case_name.h"
#include "platform/platform.h"

namespace {

using plat::Color;
using plat::Rgb;

struct SurfaceDeleter {
  void operator()(plat::Surface* s) const { plat::DestroySurface(s); }
};
using SurfacePtr = std::unique_ptr<plat::Surface, SurfaceDeleter>;

SurfacePtr Make(int w, int h) { return SurfacePtr(plat::CreateSurface(w, h)); }

// A distinct colour for every pixel, different between the two patterns.
Color SrcPattern(int x, int y) { return Rgb(x * 9 + 1, y * 9 + 2, 0xA5); }
Color DstPattern(int x, int y) { return Rgb(0x3C, x * 7 + 3, y * 7 + 4); }

void FillWith(plat::Surface* s, Color (*pattern)(int, int)) {
  for (int y = 0; y < plat::SurfaceHeight(s); ++y) {
    for (int x = 0; x < plat::SurfaceWidth(s); ++x) plat::SetPixel(s, x, y, pattern(x, y));
  }
}

TEST(Surface, CreateFillsBlackAndRefusesBadSizes) {
  auto s = Make(3, 2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(plat::SurfaceWidth(s.get()), 3);
  EXPECT_EQ(plat::SurfaceHeight(s.get()), 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(plat::SurfacePixels(s.get())[i], Rgb(0, 0, 0));
  EXPECT_EQ(plat::CreateSurface(0, 5), nullptr);
  EXPECT_EQ(plat::CreateSurface(5, -1), nullptr);
  EXPECT_EQ(plat::CreateSurface(INT_MAX, INT_MAX), nullptr);
  plat::DestroySurface(nullptr);
}

TEST(Surface, NullSurfaceIsHarmless) {
  auto src = Make(2, 2);
  plat::BitBlt(nullptr, 0, 0, 2, 2, src.get(), 0, 0, plat::kSrcCopy);
  plat::PatBlt(nullptr, 0, 0, 2, 2, plat::kWhiteness);
  plat::SetPixel(nullptr, 0, 0, 1);
  plat::MoveTo(nullptr, 0, 0);
  plat::LineTo(nullptr, 5, 5);
  EXPECT_EQ(plat::GetPixel(nullptr, 0, 0), plat::kInvalidColor);
  EXPECT_EQ(plat::SurfacePixels(nullptr), nullptr);
  EXPECT_EQ(plat::SurfaceWidth(nullptr), 0);
  // Blitting from nothing leaves the destination alone.
  FillWith(src.get(), SrcPattern);
  plat::BitBlt(src.get(), 0, 0, 2, 2, nullptr, 0, 0, plat::kSrcCopy);
  EXPECT_EQ(plat::GetPixel(src.get(), 1, 1), SrcPattern(1, 1));
}

// ------------------------------------------------------------------ pixels

TEST(Pixels, SetAndGetInsideAndAtEveryEdge) {
  auto s = Make(4, 3);
  const std::pair<int, int> inside[] = {{0, 0}, {3, 0}, {0, 2}, {3, 2}, {1, 1}};
  for (auto [x, y] : inside) {
    plat::SetPixel(s.get(), x, y, Rgb(x, y, 200));
    EXPECT_EQ(plat::GetPixel(s.get(), x, y), Rgb(x, y, 200)) << x << "," << y;
  }
  const std::pair<int, int> outside[] = {{-1, 0}, {0, -1},  {4, 0},       {0, 3},
                                         {4, 3},  {-1, -1}, {INT_MIN, 0}, {0, INT_MAX}};
  const std::vector<Color> before(plat::SurfacePixels(s.get()), plat::SurfacePixels(s.get()) + 12);
  for (auto [x, y] : outside) {
    plat::SetPixel(s.get(), x, y, Rgb(9, 9, 9));
    EXPECT_EQ(plat::GetPixel(s.get(), x, y), plat::kInvalidColor) << x << "," << y;
  }
  EXPECT_EQ(std::vector<Color>(plat::SurfacePixels(s.get()), plat::SurfacePixels(s.get()) + 12),
            before);
}

TEST(Pixels, StoredColoursKeepTheTopByteClear) {
  auto s = Make(1, 1);
  plat::SetPixel(s.get(), 0, 0, 0xFF123456u);
  EXPECT_EQ(plat::GetPixel(s.get(), 0, 0), 0x00123456u);
}

TEST(Pixels, NearestColourIsTheColourItself) {
  auto s = Make(1, 1);
  for (Color c : {Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(1, 2, 3), Rgb(254, 127, 63)}) {
    EXPECT_EQ(plat::GetNearestColor(s.get(), c), c);
  }
  EXPECT_EQ(plat::GetNearestColor(s.get(), 0x02ABCDEFu), 0x00ABCDEFu);
}

// ------------------------------------------------------------------ blits

struct BlitCase {
  const char* what;
  int srcW, srcH, dstW, dstH;
  int x, y, w, h, sx, sy;
  plat::Rect touched;  // destination pixels the blit may change
};

const BlitCase kBlitCases[] = {
    {"whole surface", 4, 3, 4, 3, 0, 0, 4, 3, 0, 0, {0, 0, 4, 3}},
    {"inner block", 6, 6, 6, 6, 2, 1, 2, 3, 1, 2, {2, 1, 4, 4}},
    {"single pixel", 3, 3, 3, 3, 2, 2, 1, 1, 0, 0, {2, 2, 3, 3}},
    {"negative destination x", 6, 6, 6, 6, -2, 1, 4, 2, 0, 0, {0, 1, 2, 3}},
    {"negative destination y", 6, 6, 6, 6, 1, -3, 2, 5, 0, 0, {1, 0, 3, 2}},
    {"negative source x", 6, 6, 6, 6, 1, 1, 4, 2, -3, 0, {4, 1, 5, 3}},
    {"negative source y", 6, 6, 6, 6, 1, 1, 2, 4, 0, -1, {1, 2, 3, 5}},
    {"over destination right", 8, 8, 5, 5, 3, 0, 4, 2, 0, 0, {3, 0, 5, 2}},
    {"over destination bottom", 8, 8, 5, 5, 0, 4, 2, 3, 0, 0, {0, 4, 2, 5}},
    {"over source right", 3, 3, 8, 8, 1, 1, 5, 2, 1, 0, {1, 1, 3, 3}},
    {"over source bottom", 3, 3, 8, 8, 1, 1, 2, 5, 0, 2, {1, 1, 3, 2}},
    {"clipped by both on every side", 5, 5, 4, 4, -1, -1, 9, 9, -2, 0, {1, 0, 4, 4}},
    {"destination entirely left", 5, 5, 5, 5, -5, 0, 5, 5, 0, 0, {0, 0, 0, 0}},
    {"destination entirely below", 5, 5, 5, 5, 0, 5, 5, 5, 0, 0, {0, 0, 0, 0}},
    {"source entirely right", 5, 5, 5, 5, 0, 0, 5, 5, 5, 0, {0, 0, 0, 0}},
    {"source entirely above", 5, 5, 5, 5, 0, 0, 5, 5, 0, -5, {0, 0, 0, 0}},
    {"zero width", 5, 5, 5, 5, 0, 0, 0, 5, 0, 0, {0, 0, 0, 0}},
    {"zero height", 5, 5, 5, 5, 0, 0, 5, 0, 0, 0, {0, 0, 0, 0}},
    {"negative width", 5, 5, 5, 5, 3, 0, -2, 5, 0, 0, {0, 0, 0, 0}},
    {"negative height", 5, 5, 5, 5, 0, 3, 5, -2, 0, 0, {0, 0, 0, 0}},
    {"huge size from far away", 5, 5, 5, 5, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, {0, 0, 0, 0}},
    {"huge size clipped to both", 4, 4, 4, 4, 1, 0, INT_MAX, INT_MAX, 0, 1, {1, 0, 4, 3}},
    {"source far beyond the end", 4, 4, 4, 4, 0, 0, 4, 4, INT_MAX, INT_MAX, {0, 0, 0, 0}},
};

Color Combine(plat::Rop rop, Color dst, Color src) {
  switch (rop) {
    case plat::kSrcPaint:
      return dst | src;
    case plat::kSrcAnd:
      return dst & src;
    default:
      return src;
  }
}

class BlitTest : public testing::TestWithParam<std::tuple<BlitCase, plat::Rop>> {};

TEST_P(BlitTest, TouchesExactlyTheClippedRectangle) {
  const auto& [c, rop] = GetParam();
  auto src = Make(c.srcW, c.srcH);
  auto dst = Make(c.dstW, c.dstH);
  FillWith(src.get(), SrcPattern);
  FillWith(dst.get(), DstPattern);
  plat::BitBlt(dst.get(), c.x, c.y, c.w, c.h, src.get(), c.sx, c.sy, rop);
  for (int py = 0; py < c.dstH; ++py) {
    for (int px = 0; px < c.dstW; ++px) {
      const bool in = px >= c.touched.left && px < c.touched.right && py >= c.touched.top &&
                      py < c.touched.bottom;
      const Color want =
          in ? Combine(rop, DstPattern(px, py), SrcPattern(px - c.x + c.sx, py - c.y + c.sy))
             : DstPattern(px, py);
      ASSERT_EQ(plat::GetPixel(dst.get(), px, py), want) << c.what << " at " << px << "," << py;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlitTest,
                         testing::Combine(testing::ValuesIn(kBlitCases),
                                          testing::Values(plat::kSrcCopy, plat::kSrcPaint,
                                                          plat::kSrcAnd)),
                         [](const auto& testCase) {
                           const plat::Rop rop = std::get<1>(testCase.param);
                           return CaseName(std::get<0>(testCase.param).what) +
                                  (rop == plat::kSrcCopy    ? "_copy"
                                   : rop == plat::kSrcPaint ? "_paint"
                                                            : "_and");
                         });

TEST(Blit, RopsCombineBitwiseAndKeepTheTopByteClear) {
  auto src = Make(1, 1);
  auto dst = Make(1, 1);
  const struct {
    plat::Rop rop;
    Color want;
  } cases[] = {
      {plat::kSrcCopy, 0x00F0F00Fu}, {plat::kSrcPaint, 0x00FFF0FFu}, {plat::kSrcAnd, 0x00F0000Fu}};
  for (const auto& c : cases) {
    plat::SurfacePixelsMutable(src.get())[0] = 0xFFF0F00Fu;  // a stray top byte
    plat::SurfacePixelsMutable(dst.get())[0] = 0x00FF00FFu;
    plat::BitBlt(dst.get(), 0, 0, 1, 1, src.get(), 0, 0, c.rop);
    EXPECT_EQ(plat::GetPixel(dst.get(), 0, 0), c.want) << std::hex << c.rop;
  }
}

TEST(Blit, OverlappingBlitWithinOneSurfaceReadsTheOldPixels) {
  const std::pair<int, int> shifts[] = {{1, 1}, {-1, -1}, {2, 0}, {0, -2}, {-1, 2}};
  for (auto [ox, oy] : shifts) {
    auto s = Make(5, 5);
    FillWith(s.get(), SrcPattern);
    plat::BitBlt(s.get(), 1 + ox, 1 + oy, 3, 3, s.get(), 1, 1, plat::kSrcCopy);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        const int fx = x - ox, fy = y - oy;
        const bool moved = x >= 1 + ox && x < 4 + ox && y >= 1 + oy && y < 4 + oy;
        EXPECT_EQ(plat::GetPixel(s.get(), x, y), moved ? SrcPattern(fx, fy) : SrcPattern(x, y))
            << "shift " << ox << "," << oy << " at " << x << "," << y;
      }
    }
  }
}

TEST(Blit, FillRopsThroughBitBltIgnoreTheSource) {
  auto dst = Make(3, 1);
  FillWith(dst.get(), DstPattern);
  plat::BitBlt(dst.get(), 0, 0, 1, 1, nullptr, 0, 0, plat::kWhiteness);
  plat::BitBlt(dst.get(), 1, 0, 1, 1, nullptr, 50, 50, plat::kBlackness);
  EXPECT_EQ(plat::GetPixel(dst.get(), 0, 0), Rgb(255, 255, 255));
  EXPECT_EQ(plat::GetPixel(dst.get(), 1, 0), Rgb(0, 0, 0));
  EXPECT_EQ(plat::GetPixel(dst.get(), 2, 0), DstPattern(2, 0));
}

struct FillCase {
  const char* what;
  int x, y, w, h;
  plat::Rect touched;  // on a 5 x 4 surface
};

const FillCase kFillCases[] = {
    {"whole", 0, 0, 5, 4, {0, 0, 5, 4}},
    {"inner", 1, 1, 2, 2, {1, 1, 3, 3}},
    {"over the left and top", -2, -1, 4, 3, {0, 0, 2, 2}},
    {"over the right and bottom", 3, 2, 10, 10, {3, 2, 5, 4}},
    {"over every edge", -1, -1, 7, 6, {0, 0, 5, 4}},
    {"outside", 5, 0, 2, 2, {0, 0, 0, 0}},
    {"zero size", 1, 1, 0, 0, {0, 0, 0, 0}},
    {"negative size", 3, 3, -2, -2, {0, 0, 0, 0}},
    {"huge size", INT_MIN, INT_MIN, INT_MAX, INT_MAX, {0, 0, 0, 0}},
};

class FillTest : public testing::TestWithParam<std::tuple<FillCase, plat::Rop>> {};

TEST_P(FillTest, FillsExactlyTheClippedRectangle) {
  const auto& [c, rop] = GetParam();
  const Color colour = rop == plat::kWhiteness ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
  auto s = Make(5, 4);
  FillWith(s.get(), DstPattern);
  plat::PatBlt(s.get(), c.x, c.y, c.w, c.h, rop);
  for (int py = 0; py < 4; ++py) {
    for (int px = 0; px < 5; ++px) {
      const bool in = px >= c.touched.left && px < c.touched.right && py >= c.touched.top &&
                      py < c.touched.bottom;
      ASSERT_EQ(plat::GetPixel(s.get(), px, py), in ? colour : DstPattern(px, py))
          << c.what << " at " << px << "," << py;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FillTest,
                         testing::Combine(testing::ValuesIn(kFillCases),
                                          testing::Values(plat::kBlackness, plat::kWhiteness)),
                         [](const auto& testCase) {
                           return CaseName(std::get<0>(testCase.param).what) +
                                  (std::get<1>(testCase.param) == plat::kWhiteness ? "_white"
                                                                                   : "_black");
                         });

TEST(Blit, UnknownRopsChangeNothing) {
  auto src = Make(2, 2);
  auto dst = Make(2, 2);
  FillWith(src.get(), SrcPattern);
  FillWith(dst.get(), DstPattern);
  plat::BitBlt(dst.get(), 0, 0, 2, 2, src.get(), 0, 0, static_cast<plat::Rop>(0x00330008));
  plat::PatBlt(dst.get(), 0, 0, 2, 2, plat::kSrcCopy);  // not a fill
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(plat::GetPixel(dst.get(), i % 2, i / 2), DstPattern(i % 2, i / 2));
}

// ------------------------------------------------------------------ pen

using Points = std::set<std::pair<int, int>>;

Points BlackPixels(const plat::Surface* s) {
  Points p;
  for (int y = 0; y < plat::SurfaceHeight(s); ++y) {
    for (int x = 0; x < plat::SurfaceWidth(s); ++x) {
      if (plat::GetPixel(s, x, y) == Rgb(0, 0, 0)) p.insert({x, y});
    }
  }
  return p;
}

SurfacePtr White(int w, int h) {
  auto s = Make(w, h);
  plat::PatBlt(s.get(), 0, 0, w, h, plat::kWhiteness);
  return s;
}

struct LineCase {
  const char* what;
  int x0, y0, x1, y1;
  Points want;  // on a 6 x 6 surface
};

const LineCase kLineCases[] = {
    {"horizontal", 1, 2, 4, 2, {{1, 2}, {2, 2}, {3, 2}}},
    {"horizontal leftwards", 4, 2, 1, 2, {{4, 2}, {3, 2}, {2, 2}}},
    {"vertical", 3, 0, 3, 3, {{3, 0}, {3, 1}, {3, 2}}},
    {"vertical upwards", 3, 3, 3, 0, {{3, 3}, {3, 2}, {3, 1}}},
    {"diagonal", 0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"anti-diagonal", 4, 0, 0, 4, {{4, 0}, {3, 1}, {2, 2}, {1, 3}}},
    {"one step", 2, 2, 3, 2, {{2, 2}}},
    {"no length", 2, 2, 2, 2, {}},
    {"shallow", 0, 0, 5, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
    {"steep", 0, 0, 1, 5, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},
    {"starting outside", -3, 1, 3, 1, {{0, 1}, {1, 1}, {2, 1}}},
    {"ending outside", 3, 4, 3, 100, {{3, 4}, {3, 5}}},
    {"crossing a corner", -2, 3, 4, -3, {{0, 1}, {1, 0}}},
    {"wholly outside", -5, -5, -1, 10, {}},
    {"from the farthest left",
     INT_MIN,
     5,
     INT_MAX,
     5,
     {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
    {"far diagonal",
     -(1 << 30),
     -(1 << 30),
     1 << 30,
     1 << 30,
     {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
};

class LineTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineTest, DrawsBlackPixelsExcludingTheEndPoint) {
  const LineCase& c = GetParam();
  auto s = White(6, 6);
  plat::MoveTo(s.get(), c.x0, c.y0);
  plat::LineTo(s.get(), c.x1, c.y1);
  EXPECT_EQ(BlackPixels(s.get()), c.want) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, LineTest, testing::ValuesIn(kLineCases),
                         [](const auto& testCase) { return CaseName(testCase.param.what); });

// The pixels of the line from (x0, y0) to (x1, y1): one per step of the
// longer axis, the other coordinate the nearest to the true line (halves
// towards the start), the end point left out.
Points ReferenceLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  Points p;
  const std::int64_t dx = x1 - x0, dy = y1 - y0;
  const std::int64_t n = std::max(std::llabs(dx), std::llabs(dy));
  for (std::int64_t i = 0; i < n; ++i) {
    auto along = [&](std::int64_t d) {  // offset of the coordinate moving by d over n steps
      const std::int64_t ad = std::llabs(d);
      std::int64_t k = i * ad / n;
      if (2 * (i * ad % n) > n) ++k;
      return d < 0 ? -k : k;
    };
    p.insert({static_cast<int>(x0 + along(dx)), static_cast<int>(y0 + along(dy))});
  }
  return p;
}

TEST(Line, ClippedLinesKeepTheUnclippedPixels) {
  const int kSize = 8;
  const int ends[][4] = {{-7, -3, 20, 9},           {15, 2, -4, 6},  {3, -20, 5, 30},
                         {-1, 12, 9, -5},           {-30, 1, 40, 6}, {0, 7, 7, 0},
                         {-100, -37, 50, 20},       {6, 9, 1, -13},  {2, 3, 13, 4},
                         {-3000, 2999, 3000, -3001}};
  for (const auto& e : ends) {
    Points want;
    for (auto pt : ReferenceLine(e[0], e[1], e[2], e[3])) {
      if (pt.first >= 0 && pt.first < kSize && pt.second >= 0 && pt.second < kSize) want.insert(pt);
    }
    auto s = White(kSize, kSize);
    plat::MoveTo(s.get(), e[0], e[1]);
    plat::LineTo(s.get(), e[2], e[3]);
    EXPECT_EQ(BlackPixels(s.get()), want) << e[0] << "," << e[1] << " -> " << e[2] << "," << e[3];
  }
}

TEST(Line, LineToMovesThePenSoAClosedPathDrawsEachCornerOnce) {
  auto s = White(7, 6);
  plat::MoveTo(s.get(), 1, 1);
  plat::LineTo(s.get(), 5, 1);
  plat::LineTo(s.get(), 5, 4);
  plat::LineTo(s.get(), 1, 4);
  plat::LineTo(s.get(), 1, 1);
  Points border;
  for (int x = 1; x <= 5; ++x) border.insert({x, 1}), border.insert({x, 4});
  for (int y = 1; y <= 4; ++y) border.insert({1, y}), border.insert({5, y});
  EXPECT_EQ(BlackPixels(s.get()), border);
}

// ------------------------------------------------------------------ state

TEST(DeviceContextState, SettersReturnThePreviousValue) {
  auto s = Make(1, 1);
  EXPECT_EQ(plat::SetTextColor(s.get(), Rgb(1, 2, 3)), Rgb(0, 0, 0));  // black text
  EXPECT_EQ(plat::SetTextColor(s.get(), Rgb(4, 5, 6)), Rgb(1, 2, 3));
  EXPECT_EQ(plat::SetBkColor(s.get(), Rgb(7, 8, 9)), Rgb(255, 255, 255));  // white background
  EXPECT_EQ(plat::SetBkColor(s.get(), Rgb(0, 0, 0)), Rgb(7, 8, 9));
  EXPECT_EQ(plat::SetBkMode(s.get(), plat::kTransparent), plat::kOpaque);  // opaque at first
  EXPECT_EQ(plat::SetBkMode(s.get(), plat::kOpaque), plat::kTransparent);
}

TEST(DeviceContextState, UnknownBackgroundModeIsRefused) {
  auto s = Make(1, 1);
  plat::SetBkMode(s.get(), plat::kTransparent);
  EXPECT_EQ(plat::SetBkMode(s.get(), 0), 0);
  EXPECT_EQ(plat::SetBkMode(s.get(), 3), 0);
  EXPECT_EQ(plat::SetBkMode(s.get(), plat::kOpaque), plat::kTransparent);
}

TEST(DeviceContextState, SelectFontSwapsAndReportsTheOldOne) {
  auto s = Make(1, 1);
  // Fonts are opaque here; any distinct addresses do.
  static char fontA, fontB;
  auto* a = reinterpret_cast<plat::Font*>(&fontA);
  auto* b = reinterpret_cast<plat::Font*>(&fontB);
  EXPECT_EQ(plat::SelectedFont(s.get()), nullptr);
  EXPECT_EQ(plat::SelectFont(s.get(), a), nullptr);
  EXPECT_EQ(plat::SelectFont(s.get(), b), a);
  EXPECT_EQ(plat::SelectedFont(s.get()), b);
}

}  // namespace
