// The round figure on real pixels: tints through the part masks, restores,
// the highlight, and the lay-over through BUNMASK.
#include <set>

#include "game_fixture.h"
#include "pictures/pictures.h"

namespace gametest {
namespace {

using Figure = GameTest;

struct Px {
  int x, y;
  bool operator<(const Px& o) const { return x != o.x ? x < o.x : y < o.y; }
};

std::vector<Px> PartPixels(int k) {
  std::vector<Px> out;
  const PictureSurface& m = PartMasks[k];
  for (int i = 0; i < m.width; ++i)
    for (int j = 0; j < m.height; ++j)
      if (plat::GetPixel(m.context, i, j) != plat::Rgb(255, 255, 255))
        out.push_back({BodyPartTable[k].x + i, BodyPartTable[k].y + j});
  return out;
}

plat::Color Blend(plat::Color o, int r, int g, int b) {
  auto f = [](int ov, int t) { return ov > t ? t : (t + ov) / 2; };
  return plat::Rgb(f(plat::RedOf(o), r), f(plat::GreenOf(o), g), f(plat::BlueOf(o), b));
}

plat::Color Canvas(Px p) { return plat::GetPixel(FigureCanvas, p.x, p.y); }
plat::Color Plain(Px p) { return plat::GetPixel(DividedFigure.context, p.x, p.y); }

TEST_F(Figure, WorkedTintValues) {
  struct Case {
    int r, g, b;
    plat::Color onLight, onDark;
  };
  const Case cases[] = {
      {200, 100, 100, plat::Rgb(200, 100, 100), plat::Rgb(147, 97, 97)},
      {255, 255, 150, plat::Rgb(253, 253, 150), plat::Rgb(175, 175, 122)},
      {220, 220, 220, plat::Rgb(220, 220, 220), plat::Rgb(157, 157, 157)},
      {253, 202, 138, plat::Rgb(252, 202, 138), plat::Rgb(174, 148, 116)},
  };
  const auto pixels = PartPixels(11);  // the belly: a large part
  ASSERT_GE(pixels.size(), 2u);
  const Px light = pixels.front(), dark = pixels.back();
  for (const Case& c : cases) {
    plat::SetPixel(FigureCanvas, light.x, light.y, plat::Rgb(252, 252, 252));
    plat::SetPixel(FigureCanvas, dark.x, dark.y, plat::Rgb(95, 95, 95));
    TintPart(11, c.r, c.g, c.b);
    EXPECT_EQ(Canvas(light), c.onLight) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(Canvas(dark), c.onDark) << c.r << "," << c.g << "," << c.b;
  }
}

TEST_F(Figure, CoverageMaskIsColumnMajor) {
  for (int i = 0; i < FigureWidth * FigureHeight; ++i) CoverageMask[i] = 0;
  TintPart(3, 200, 100, 100);
  std::set<Px> part;
  for (Px p : PartPixels(3)) part.insert(p);
  for (int x = 0; x < FigureWidth; ++x)
    for (int y = 0; y < FigureHeight; ++y)
      ASSERT_EQ(CoverageMask[x * FigureHeight + y], part.contains({x, y}) ? 1 : 0) << x << "," << y;
  EXPECT_EQ(FigureHeight, 261);
}

TEST_F(Figure, StartShowsPartZeroRedWhateverTheCanvasHeld) {
  plat::PatBlt(FigureCanvas, 0, 0, FigureWidth, FigureHeight, plat::kBlackness);
  StartRoundInMode(0);
  std::set<Px> red;
  for (Px p : PartPixels(0)) {
    red.insert(p);
    EXPECT_EQ(Canvas(p), Blend(Plain(p), 200, 100, 100));
  }
  for (int x = 0; x < FigureWidth; ++x)
    for (int y = 0; y < FigureHeight; ++y)
      if (!red.contains({x, y})) {
        ASSERT_EQ(Canvas({x, y}), Plain({x, y})) << x << "," << y;
      }
}

TEST_F(Figure, ResultColoursAfterTurns) {
  StartRoundInMode(0);
  TypeRight();  // part 0 written
  for (Px p : PartPixels(0)) {
    bool shared = false;
    for (Px q : PartPixels(1)) shared = shared || (q.x == p.x && q.y == p.y);
    if (!shared) {
      EXPECT_EQ(Canvas(p), Blend(Plain(p), 255, 255, 150));
    }
  }
  TypeWrong();  // part 1 not written
  TypeWrong();  // part 2 not written, part 3 red
  std::set<Px> later;
  for (int k = 2; k < 60; ++k)
    for (Px p : PartPixels(k)) later.insert(p);
  for (Px p : PartPixels(1))
    if (!later.contains(p)) {
      EXPECT_EQ(Canvas(p), Blend(Plain(p), 220, 220, 220));
    }
  EXPECT_EQ(PartOnTurn(), 3);
  std::set<Px> others;
  for (int k = 0; k < 60; ++k)
    if (k != 3)
      for (Px p : PartPixels(k)) others.insert(p);
  for (Px p : PartPixels(3))
    if (!others.contains(p)) {
      EXPECT_EQ(Canvas(p), Blend(Plain(p), 200, 100, 100));
    }
}

TEST_F(Figure, PixelsOutsideEveryMaskKeepTheDrawingForAWholeRound) {
  std::set<Px> any;
  for (int k = 0; k < 60; ++k)
    for (Px p : PartPixels(k)) any.insert(p);
  StartRoundInMode(0);
  for (int turn = 0; turn < 59; ++turn) turn % 3 ? TypeWrong() : TypeRight();
  for (int x = 0; x < FigureWidth; ++x)
    for (int y = 0; y < FigureHeight; ++y)
      if (!any.contains({x, y})) {
        ASSERT_EQ(Canvas({x, y}), Plain({x, y})) << x << "," << y;
      }
}

TEST_F(Figure, WhiteMaskPixelsNeverChangeTheCanvas) {
  StartRoundInMode(0);
  // Inside part 14's rectangle, the pixels that no mask claims.
  std::set<Px> any;
  for (int k = 0; k < 60; ++k)
    for (Px p : PartPixels(k)) any.insert(p);
  const plat::Surface* before = FigureCanvas;
  std::vector<plat::Color> saved(plat::SurfacePixels(before),
                                 plat::SurfacePixels(before) + FigureWidth * FigureHeight);
  TintPart(14, 0, 0, 0);
  const BodyPart& b = BodyPartTable[14];
  for (int i = 0; i < PartMasks[14].width; ++i)
    for (int j = 0; j < PartMasks[14].height; ++j) {
      if (plat::GetPixel(PartMasks[14].context, i, j) != plat::Rgb(255, 255, 255)) continue;
      const int x = b.x + i, y = b.y + j;
      ASSERT_EQ(Canvas({x, y}), saved[static_cast<std::size_t>(y * FigureWidth + x)]);
    }
}

TEST_F(Figure, LaidOverTheBackgroundThroughTheSilhouette) {
  StartRoundInMode(0);
  // Background and figure alone, without the line drawn over them.
  DrawRoundBackground(BackBuffer, window, 0);
  DrawFigure(BackBuffer, window, 0);
  const plat::Surface* bg = RoundBackgrounds[0].context;
  int inside = 0, outside = 0;
  for (int x = 0; x < FigureWidth; ++x)
    for (int y = 0; y < FigureHeight; ++y) {
      const plat::Color shown = BackPixel(150 + x, 60 + y);
      if (plat::GetPixel(FigureSilhouette.context, x, y) == plat::Rgb(255, 255, 255)) {
        ASSERT_EQ(shown, Canvas({x, y})) << x << "," << y;
        ++inside;
      } else {
        ASSERT_EQ(shown, plat::GetPixel(bg, 150 + x, 60 + y) & Canvas({x, y})) << x << "," << y;
        ++outside;
      }
    }
  EXPECT_GT(inside, 1000);
  EXPECT_GT(outside, 1000);
}

}  // namespace
}  // namespace gametest
