// The round figure tells the truth about every line: a part on the back of
// the body, written wrong after the front part it lies behind was written
// right, greys its own pixels and leaves the front part pale yellow.
#include <algorithm>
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
    ASSERT_EQ(PartOnTurn(), c.back + 1);
    const std::set<Px> front = InnerPixels(c.front), back = OwnPixels(c.back);
    EXPECT_GE(front.size() * 3, PartPixels(c.front).size()) << "part " << c.front;
    EXPECT_FALSE(back.empty()) << "part " << c.back;
    int yellow = 0, grey = 0;
    for (Px p : front) {
      const plat::Color plain = plat::GetPixel(DividedFigure.context, p.x, p.y);
      yellow += plat::GetPixel(FigureCanvas, p.x, p.y) == Blend(plain, 255, 255, 150);
    }
    for (Px p : back) {
      const plat::Color plain = plat::GetPixel(DividedFigure.context, p.x, p.y);
      grey += plat::GetPixel(FigureCanvas, p.x, p.y) == Blend(plain, 220, 220, 220);
    }
    EXPECT_EQ(yellow, static_cast<int>(front.size())) << "part " << c.front;
    EXPECT_EQ(grey, static_cast<int>(back.size())) << "part " << c.back;
  }
}

// The parts on the far side of the body show a sliver at most on the
// figure, which faces the viewer; while one is current a dashed red ring
// stands round it on the screen, wide enough to see at a glance, and only
// on the screen: the canvas keeps the tints alone, and the ring goes with
// the turn.
TEST_F(FigureFeedback, TheCurrentFarSidePartIsRingedOnTheScreenOnly) {
  const plat::Color ring = plat::Rgb(190, 20, 20);
  struct Seen {
    int pixels = 0, left = 480, right = -1, top = 400, bottom = -1;
  };
  const auto look = [&](plat::Surface* s, int ox, int oy, int w, int h) {
    Seen seen;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (plat::GetPixel(s, ox + x, oy + y) != ring) continue;
        ++seen.pixels;
        seen.left = std::min(seen.left, x), seen.right = std::max(seen.right, x);
        seen.top = std::min(seen.top, y), seen.bottom = std::max(seen.bottom, y);
      }
    }
    return seen;
  };
  StartRoundInMode(0);
  int ringed = 0;
  for (int k = 0; k < kParts; ++k) {
    SCOPED_TRACE(plat::Cp932ToUtf8(BodyPartTable[k].label));
    ASSERT_EQ(PartOnTurn(), k);
    const Seen screen = look(BackBuffer, 150, 60, 200, 261);
    EXPECT_EQ(look(FigureCanvas, 0, 0, 200, 261).pixels, 0) << "the ring is not on the canvas";
    if (OutlinePartTable[k].present == 1) {
      EXPECT_EQ(screen.pixels, 0) << "a part the figure shows needs no ring";
    } else {
      ++ringed;
      EXPECT_GE(screen.pixels, 80);
      EXPECT_GE(screen.right - screen.left, 28) << "as wide as a finger joint at least";
      EXPECT_GE(screen.bottom - screen.top, 28);
      // Round the part: its own pixels lie inside the ring's box.
      for (Px p : PartPixels(k)) {
        EXPECT_TRUE(p.x > screen.left && p.x < screen.right && p.y > screen.top &&
                    p.y < screen.bottom)
            << "part pixel " << p.x << "," << p.y << " outside the ring";
      }
    }
    k % 2 ? TypeRight() : TypeWrong();
  }
  EXPECT_EQ(ringed, 8) << "the back of the head, the back, the backs of the hands, the buttocks, "
                          "the soles";
}

}  // namespace
}  // namespace gametest
