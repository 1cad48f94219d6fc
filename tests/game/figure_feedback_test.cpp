// The round figure tells the truth about every line: a part on the back of
// the body, written wrong after the front part it lies behind was written
// right, greys its own pixels and leaves the front part pale yellow.
#include <set>

#include "game_fixture.h"
#include "pictures/pictures.h"

namespace gametest {
namespace {

using FigureFeedback = GameTest;

struct Px {
  int x, y;
  bool operator<(const Px& o) const { return x != o.x ? x < o.x : y < o.y; }
};

std::set<Px> PartPixels(int k) {
  std::set<Px> out;
  const PictureSurface& m = PartMasks[k];
  for (int i = 0; i < m.width; ++i)
    for (int j = 0; j < m.height; ++j)
      if (plat::GetPixel(m.context, i, j) != plat::Rgb(255, 255, 255))
        out.insert({BodyPartTable[k].x + i, BodyPartTable[k].y + j});
  return out;
}

// Part k's pixels that no other part's mask holds.
std::set<Px> OwnPixels(int k) {
  std::set<Px> own = PartPixels(k);
  for (int j = 0; j < kParts; ++j) {
    if (j == k) continue;
    for (Px p : PartPixels(j)) own.erase(p);
  }
  return own;
}

// Part k's pixels off the edge of its mask: all four neighbours are the
// part's too. Another part may share an edge pixel, never one of these.
std::set<Px> InnerPixels(int k) {
  const std::set<Px> all = PartPixels(k);
  std::set<Px> inner;
  for (Px p : all) {
    if (all.contains({p.x - 1, p.y}) && all.contains({p.x + 1, p.y}) &&
        all.contains({p.x, p.y - 1}) && all.contains({p.x, p.y + 1})) {
      inner.insert(p);
    }
  }
  return inner;
}

plat::Color Blend(plat::Color o, int r, int g, int b) {
  auto f = [](int ov, int t) { return ov > t ? t : (t + ov) / 2; };
  return plat::Rgb(f(plat::RedOf(o), r), f(plat::GreenOf(o), g), f(plat::BlueOf(o), b));
}

TEST_F(FigureFeedback, BackPartWrongLeavesTheFrontPartItLiesBehindPaleYellow) {
  struct Case {
    int front, back;
  };
  // 額 / 後頭部, 右胸 / 背中, 右手の平 / 右手の甲, 右足の甲 / 右足の裏
  const Case cases[] = {{0, 5}, {7, 14}, {17, 18}, {42, 43}};
  StartRoundInMode(0);
  int turn = 0;
  for (const Case& c : cases) {
    ASSERT_LT(c.front, c.back);
    while (turn <= c.back) {
      turn == c.front ? TypeRight() : TypeWrong();
      ++turn;
    }
    // the back part's result is painted now; the next part is red
    ASSERT_EQ(HighlightIndex, c.back + 1);
    const std::set<Px> front = InnerPixels(c.front), back = OwnPixels(c.back);
    EXPECT_GE(front.size() * 3, PartPixels(c.front).size()) << "part " << c.front;
    EXPECT_FALSE(back.empty()) << "part " << c.back;
    int yellow = 0, grey = 0;
    for (Px p : front) {
      const plat::Color plain = plat::GetPixel(Bunkatsu.context, p.x, p.y);
      yellow += plat::GetPixel(FigureCanvas, p.x, p.y) == Blend(plain, 255, 255, 150);
    }
    for (Px p : back) {
      const plat::Color plain = plat::GetPixel(Bunkatsu.context, p.x, p.y);
      grey += plat::GetPixel(FigureCanvas, p.x, p.y) == Blend(plain, 220, 220, 220);
    }
    EXPECT_EQ(yellow, static_cast<int>(front.size())) << "part " << c.front;
    EXPECT_EQ(grey, static_cast<int>(back.size())) << "part " << c.back;
  }
}

}  // namespace
}  // namespace gametest
