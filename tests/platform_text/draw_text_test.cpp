// DrawText: line breaks, word wrapping, simple kinsoku, alignment, clipping
// and the background of each line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_layout.h"
#include "tests/platform_text/text_test_util.h"

namespace plat {
namespace {

using testing::At;
using testing::Ink;
using testing::InkBox;
using testing::MakeSurface;
using testing::Mincho;
using testing::Sj;

constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kGreen = Rgb(0, 160, 0);

struct LayoutCase {
  const char* name;
  const char* text;  // UTF-8, drawn in a 20-pixel font (10 per ASCII)
  int width;
  unsigned flags;
  std::vector<std::string> lines;  // UTF-8
};

std::vector<std::string> LinesOf(const Font* f, const std::string& text, int width, unsigned flags,
                                 std::vector<int>* widths = nullptr) {
  std::vector<std::string> out;
  for (const TextLine& l :
       LayoutText(f, text.data(), static_cast<int>(text.size()), width, flags)) {
    out.push_back(Cp932ToUtf8(text.substr(l.begin, l.end - l.begin)));
    if (widths != nullptr) widths->push_back(l.width);
  }
  return out;
}

TEST(DrawTextLayout, LinesBreakWrapAndKeepClosingMarksOnTheirLine) {
  const unsigned wb = kDtWordBreak;
  const std::vector<LayoutCase> cases = {
      {"line feed", "あい\nう", 200, 0, {"あい", "う"}},
      {"CR LF is one break", "あ\r\nい", 200, 0, {"あ", "い"}},
      {"CR alone breaks", "あ\rい", 200, 0, {"あ", "い"}},
      {"LF CR is two breaks", "あ\n\rい", 200, 0, {"あ", "", "い"}},
      {"blank line", "あ\n\nい", 200, 0, {"あ", "", "い"}},
      {"final break opens no line", "あ\n", 200, 0, {"あ"}},
      {"empty", "", 200, 0, {}},
      {"no wrap without the flag", "あいうえお", 60, 0, {"あいうえお"}},
      {"single line keeps breaks", "あ\nい", 200, kDtSingleLine, {"あ\nい"}},
      {"single line ignores word break", "あいうえお", 60, kDtSingleLine | wb, {"あいうえお"}},
      {"Japanese between characters", "あいうえお", 60, wb, {"あいう", "えお"}},
      {"exact fit", "あいう", 60, wb, {"あいう"}},
      {"ASCII at spaces", "ab cd ef", 50, wb, {"ab cd", "ef"}},
      {"ASCII word moves down", "ab cd ef", 40, wb, {"ab", "cd", "ef"}},
      {"spaces of a wrap vanish", "ab   cd", 30, wb, {"ab", "cd"}},
      {"long word broken where it must", "abcdefgh", 30, wb, {"abc", "def", "gh"}},
      {"ASCII next to Japanese", "abあいcd", 40, wb, {"abあ", "いcd"}},
      {"wrap inside each paragraph", "あいう\nえおかき", 40, wb, {"あい", "う", "えお", "かき"}},
      {"narrower than a character", "あい", 10, wb, {"あ", "い"}},
      {"full stop hangs", "あいう。え", 60, wb, {"あいう。", "え"}},
      {"comma hangs", "あいう、え", 60, wb, {"あいう、", "え"}},
      {"closing marks hang together", "あいう」。え", 60, wb, {"あいう」。", "え"}},
      {"bracket and question", "あいう』？え", 60, wb, {"あいう』？", "え"}},
      {"parenthesis and exclamation", "あいう）！", 60, wb, {"あいう）！"}},
      {"small kana hangs", "あいうっえ", 60, wb, {"あいうっ", "え"}},
      {"opening bracket may start a line", "あいう「え」", 60, wb, {"あいう", "「え」"}},
      {"ASCII comma and its space stay behind", "あいう, え", 60, wb, {"あいう,", "え"}},
      {"full-width comma", "あいう，え", 60, wb, {"あいう，", "え"}},
      {"long vowel mark", "あいうーえ", 60, wb, {"あいうー", "え"}},
      {"other closing brackets", "あいう】〕え", 60, wb, {"あいう】〕", "え"}},
      {"ASCII stop after Japanese", "あいう.え", 60, wb, {"あいう.", "え"}},
  };
  auto f = Mincho(20);
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(LinesOf(f.get(), Sj(c.text), c.width, c.flags), c.lines) << c.name;
  }
}

TEST(DrawTextLayout, LineWidthsLeaveOutTheSpacesOfAWrapButCountHangingMarks) {
  auto f = Mincho(20);
  std::vector<int> widths;
  LinesOf(f.get(), Sj("ab  cd"), 30, kDtWordBreak, &widths);
  EXPECT_EQ(widths, (std::vector<int>{20, 20}));
  widths.clear();
  LinesOf(f.get(), Sj("あいう。え"), 60, kDtWordBreak, &widths);
  EXPECT_EQ(widths, (std::vector<int>{80, 20}));
}

// DrawText must put each line exactly where TextOut puts the same characters.
struct PlacedRun {
  const char* text;
  int x, y;
};

decltype(Surface::pixels) Expected(Font* f, int w, int h, const std::vector<PlacedRun>& runs) {
  auto s = MakeSurface(w, h);
  s->font = f;
  s->bkMode = kTransparent;
  for (const PlacedRun& r : runs) TextOut(s.get(), r.x, r.y, Sj(r.text).c_str());
  return s->pixels;
}

TEST(DrawTextPlacement, FlagsPlaceLinesAsTextOutWould) {
  struct Case {
    const char* name;
    const char* text;
    Rect rect;
    unsigned flags;
    std::vector<PlacedRun> runs;
    int height;
  };
  const std::vector<Case> cases = {
      {"top left", "あい", {10, 5, 110, 65}, 0, {{"あい", 10, 5}}, 20},
      {"centre", "あい", {10, 5, 110, 65}, kDtCenter, {{"あい", 40, 5}}, 20},
      {"centre, odd room", "あa", {0, 0, 101, 60}, kDtCenter, {{"あa", 35, 0}}, 20},
      {"vcenter needs single line", "あ", {0, 0, 100, 60}, kDtVCenter, {{"あ", 0, 0}}, 20},
      {"vcenter", "あ", {0, 0, 100, 60}, kDtVCenter | kDtSingleLine, {{"あ", 0, 20}}, 20},
      {"centre both ways",
       "あい",
       {10, 0, 110, 61},
       kDtCenter | kDtVCenter | kDtSingleLine,
       {{"あい", 40, 20}},
       20},
      {"line feed", "あ\nいう", {0, 0, 100, 60}, 0, {{"あ", 0, 0}, {"いう", 0, 20}}, 40},
      {"line feed centred",
       "あ\nいう",
       {0, 0, 100, 60},
       kDtCenter,
       {{"あ", 40, 0}, {"いう", 30, 20}},
       40},
      {"word break",
       "あいうえお",
       {0, 0, 60, 60},
       kDtWordBreak,
       {{"あいう", 0, 0}, {"えお", 0, 20}},
       40},
      {"word break centred",
       "ab cd ef",
       {0, 0, 50, 60},
       kDtWordBreak | kDtCenter,
       {{"ab cd", 0, 0}, {"ef", 15, 20}},
       40},
  };
  auto f = Mincho(20);
  for (const Case& c : cases) {
    auto s = MakeSurface(120, 70);
    s->font = f.get();
    s->bkMode = kTransparent;
    const std::string text = Sj(c.text);
    EXPECT_EQ(DrawText(s.get(), text.c_str(), -1, c.rect, c.flags), c.height) << c.name;
    EXPECT_TRUE(s->pixels == Expected(f.get(), 120, 70, c.runs)) << c.name;
    EXPECT_GT(Ink(*s), 0) << c.name;
  }
}

TEST(DrawTextPlacement, EverythingIsClippedToTheRectangle) {
  auto f = Mincho(20, 700);
  const Rect r{15, 12, 47, 38};
  for (unsigned flags : {0u, unsigned{kDtCenter}, unsigned{kDtWordBreak},
                         unsigned{kDtCenter | kDtVCenter | kDtSingleLine}}) {
    auto s = MakeSurface(70, 60);
    s->font = f.get();
    s->bkMode = kOpaque;
    s->bkColor = kGreen;
    DrawText(s.get(), Sj("般若波羅蜜多\n心経").c_str(), -1, r, flags);
    const Rect ink = InkBox(*s, kWhite);
    SCOPED_TRACE(flags);
    ASSERT_LT(ink.left, ink.right);
    EXPECT_GE(ink.left, r.left);
    EXPECT_GE(ink.top, r.top);
    EXPECT_LE(ink.right, r.right);
    EXPECT_LE(ink.bottom, r.bottom);
  }
}

// A comma kept at the end of its line may pass the right edge; cutting it
// off there would lose it, so it is drawn whole.
TEST(DrawTextPlacement, AHangingMarkIsDrawnPastTheRightEdge) {
  auto f = Mincho(20);
  auto s = MakeSurface(100, 40);
  s->font = f.get();
  s->bkMode = kTransparent;
  DrawText(s.get(), Sj("あいう、え").c_str(), -1, Rect{0, 0, 60, 40}, kDtWordBreak);
  auto comma = MakeSurface(20, 20);
  comma->font = f.get();
  comma->bkMode = kTransparent;
  TextOut(comma.get(), 0, 0, Sj("、").c_str());
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) EXPECT_EQ(At(*s, 60 + x, y), At(*comma, x, y)) << x << "," << y;
  }
}

TEST(DrawTextPlacement, LinesBelowTheRectangleStillCountInTheHeight) {
  auto f = Mincho(16);
  auto s = MakeSurface(40, 40);
  s->font = f.get();
  EXPECT_EQ(
      DrawText(s.get(), Sj("あいうえおかきくけこ").c_str(), -1, Rect{0, 0, 32, 20}, kDtWordBreak),
      5 * 16);
}

TEST(DrawTextBackground, OpaqueFillsBehindEachLinesTextOnly) {
  auto f = Mincho(20);
  auto s = MakeSurface(100, 60, kGreen);
  s->font = f.get();
  s->bkMode = kOpaque;
  s->bkColor = kWhite;
  DrawText(s.get(), Sj("あ\nいう").c_str(), -1, Rect{0, 0, 100, 60}, kDtCenter);
  // Line 1 covers x 40..60 of rows 0..20, line 2 x 30..70 of rows 20..40.
  const auto inside = [](int x, int y) {
    return (y < 20 && x >= 40 && x < 60) || (y >= 20 && y < 40 && x >= 30 && x < 70);
  };
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 100; ++x) {
      if (inside(x, y)) {
        ASSERT_NE(At(*s, x, y), kGreen) << x << "," << y;
      } else {
        ASSERT_EQ(At(*s, x, y), kGreen) << x << "," << y;
      }
    }
  }
}

TEST(DrawTextBackground, TransparentKeepsThePictureBetweenStrokes) {
  auto f = Mincho(20);
  auto s = MakeSurface(100, 30, kGreen);
  s->font = f.get();
  s->bkMode = kTransparent;
  DrawText(s.get(), Sj("あ").c_str(), -1, Rect{0, 0, 100, 30}, 0);
  int white = 0, green = 0;
  for (Color c : s->pixels) {
    white += c == kWhite;
    green += c == kGreen;
  }
  EXPECT_EQ(white, 0);
  EXPECT_GT(green, 2500);
  EXPECT_LT(green, 3000);
}

}  // namespace
}  // namespace plat
