// Fonts: the fixed-pitch grid the game lays text out on, where the ink of a
// glyph lands, weight, colours and the background modes of TextOut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text_font.h"
#include "tests/platform_text/text_test_util.h"
#include "tests/test_os.h"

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

TEST(FontMetrics, AdvancesFollowTheGridWhateverTheFaceSays) {
  struct Case {
    int height;
    int weight;
    const char* text;
    int width;
  };
  const std::vector<Case> cases = {
      {60, 700, "般", 60},   {60, 700, "A", 30},    {20, 400, "ソ", 20},   {20, 400, "ア", 20},
      {20, 400, "i", 10},    {20, 400, "W", 10},    {16, 400, "ｱ", 8},     {11, 400, "漢a", 16},
      {18, 400, "ab c", 36}, {30, 700, "６０", 60}, {16, 400, "a\nb", 24}, {16, 400, "", 0},
  };
  for (const Case& c : cases) {
    auto f = Mincho(c.height, c.weight);
    EXPECT_EQ(FontHeight(f.get()), c.height);
    EXPECT_EQ(TextWidth(f.get(), Sj(c.text).c_str()), c.width) << c.text << " @" << c.height;
  }
}

TEST(FontMetrics, ExplicitLengthCountsBytesAndKeepsPairsTogether) {
  auto f = Mincho(20);
  const std::string s = Sj("あいa");
  EXPECT_EQ(TextWidth(f.get(), s.c_str(), 2), 20);
  EXPECT_EQ(TextWidth(f.get(), s.c_str(), 5), 50);
  // A lead byte cut off by the length stands alone as a half-width cell.
  EXPECT_EQ(TextWidth(f.get(), s.c_str(), 3), 30);
}

TEST(FontMetrics, NoFontMeansTheDefaultSixteenPixelFont) {
  EXPECT_EQ(TextWidth(nullptr, Sj("あa").c_str()), 24);
  ASSERT_NE(DefaultFont(), nullptr);
  EXPECT_EQ(FontHeight(DefaultFont()), 16);
}

TEST(FontChoice, JapaneseMinchoIsAvailable) {
  // Needs fonts-ipafont-mincho (or another Japanese font) installed.
  EXPECT_TRUE(HaveJapaneseFont());
  auto f = Mincho(20);
  ASSERT_NE(f->face, nullptr);
  // An unknown face falls back to a Japanese face too.
  testing::FontPtr other(CreateFont(20, 400, "No Such Face 0xDEAD"));
  ASSERT_NE(other->face, nullptr);
  auto s = MakeSurface(40, 20);
  s->font = other.get();
  s->bkMode = kTransparent;
  TextOut(s.get(), 0, 0, Sj("般").c_str());
  EXPECT_GT(Ink(*s), 0);
}

// The program starts reading the font configuration before it makes its
// window (each test runs in a process of its own, so this one's first font
// comes after it): the first font waits for that reading, then is the same
// Japanese face, and a second call starts nothing more.
TEST(FontMetrics, FontsPreparedAtStartUpAreTheFontsMadeWithout) {
  PrepareFonts();
  PrepareFonts();
  auto f = Mincho(20);
  ASSERT_NE(f->face, nullptr);
  EXPECT_TRUE(HaveJapaneseFont());
  EXPECT_EQ(TextWidth(f.get(), Sj("般a").c_str()), 30);
  auto s = MakeSurface(40, 20);
  s->font = f.get();
  s->bkMode = kTransparent;
  TextOut(s.get(), 0, 0, Sj("般").c_str());
  EXPECT_GT(Ink(*s), 0);
}

// Where the ink of single characters lands, for each size the game uses. A
// bold stroke may spill one pixel past the cell.
TEST(GlyphPlacement, InkStaysInsideItsCell) {
  struct Case {
    int height;
    int weight;
    const char* text;
  };
  const std::vector<Case> cases = {
      {60, 700, "般"}, {60, 400, "般"}, {60, 700, "口"}, {60, 400, "H"},  {20, 400, "ソ"},
      {20, 400, "若"}, {16, 400, "あ"}, {16, 400, "g"},  {11, 400, "国"}, {30, 700, "８"},
      {18, 400, "M"},  {16, 400, "ｱ"},  {20, 400, "。"}, {20, 400, "」"},
  };
  for (const Case& c : cases) {
    auto f = Mincho(c.height, c.weight);
    const std::string text = Sj(c.text);
    const int adv = TextWidth(f.get(), text.c_str());
    const int x = 7, y = 5, spill = c.weight >= 700 ? 1 : 0;
    auto s = MakeSurface(adv + 20, c.height + 15);
    s->font = f.get();
    s->bkMode = kTransparent;
    TextOut(s.get(), x, y, text.c_str());
    const Rect ink = InkBox(*s, kWhite);
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.height));
    ASSERT_LT(ink.left, ink.right);
    EXPECT_GE(ink.left, x - spill);
    EXPECT_LE(ink.right, x + adv + spill);
    EXPECT_GE(ink.top, y - spill);
    EXPECT_LE(ink.bottom, y + c.height + spill);
  }
}

TEST(GlyphPlacement, FullWidthGlyphsFillTheirCell) {
  for (int height : {11, 16, 20, 60}) {
    auto f = Mincho(height);
    auto s = MakeSurface(height, height);
    s->font = f.get();
    TextOut(s.get(), 0, 0, Sj("般").c_str());
    const Rect ink = InkBox(*s, kWhite);
    EXPECT_GE(ink.right - ink.left, height * 8 / 10) << height;
    EXPECT_GE(ink.bottom - ink.top, height * 8 / 10) << height;
  }
}

#ifdef _WIN32
// The system Mincho's em is its cell; so must any face's be, or a 60-pixel
// line would come out in 54-pixel glyphs and break the layout.
TEST(GdiText, TheEmIsTheCellHeight) {
  for (int height : {20, 30, 60}) {
    auto f = Mincho(height);
    const Glyph* g = FindGlyph(f.get(), U'般', true);
    ASSERT_NE(g, nullptr) << height;
    EXPECT_GE(g->rows, height * 9 / 10) << height;
    EXPECT_GE(g->width, height * 9 / 10) << height;
  }
}

// As Windows draws its Mincho: plain on and off pixels up to 20 pixels,
// grey levels above.
TEST(GdiText, BiLevelUpToTwentyPixelsGreyAbove) {
  for (int height : {11, 16, 18, 20, 30, 60}) {
    auto f = Mincho(height);
    const Glyph* g = FindGlyph(f.get(), U'若', true);
    ASSERT_NE(g, nullptr) << height;
    const bool grey = std::any_of(g->coverage.begin(), g->coverage.end(),
                                  [](std::uint8_t v) { return v != 0 && v != 255; });
    EXPECT_EQ(grey, height > 20) << height;
  }
}
#endif

// A proportional face still lands on the grid: each glyph is centred in its
// fixed advance box instead of starting at its left edge.
TEST(GlyphPlacement, ProportionalGlyphsAreCentredInTheirBox) {
  testing::FontPtr f(CreateFont(40, 400, "IPAPMincho"));
  ASSERT_NE(f->face, nullptr);
  for (const char* text : {"i", "l", "W", "m", "!"}) {
    auto s = MakeSurface(40, 40);
    s->font = f.get();
    TextOut(s.get(), 10, 0, text);
    const Rect ink = InkBox(*s, kWhite);
    ASSERT_LT(ink.left, ink.right) << text;
    // The box is x 10..30, its centre 20.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 20.0, 1.5) << text;
  }
}

TEST(GlyphPlacement, BaselineSitsAtTheAscenderBelowTheCellTop) {
  auto f = Mincho(60);
  auto s = MakeSurface(120, 80);
  s->font = f.get();
  s->bkMode = kTransparent;
  TextOut(s.get(), 0, 10, "H");
  const Rect h = InkBox(*s, kWhite);
  TextOut(s.get(), 30, 10, "g");
  const Rect hg = InkBox(*s, kWhite);
  // The ascender is 0.88 of the cell: capitals stand on a line 45-54 pixels
  // down, descenders go below it and stay in the cell.
  EXPECT_GE(h.bottom, 10 + 45);
  EXPECT_LE(h.bottom, 10 + 54);
  EXPECT_GT(hg.bottom, h.bottom + 3);
  EXPECT_LE(hg.bottom, 10 + 60);
}

TEST(GlyphPlacement, BoldHasMoreInkThanNormal) {
  for (int height : {16, 30, 60}) {
    auto normal = Mincho(height, 400);
    auto bold = Mincho(height, 700);
    long ink[2];
    int i = 0;
    for (Font* f : {normal.get(), bold.get()}) {
      auto s = MakeSurface(height * 3, height);
      s->font = f;
      TextOut(s.get(), 0, 0, Sj("般若a").c_str());
      ink[i++] = Ink(*s);
    }
    EXPECT_GT(ink[1], ink[0] * 11 / 10) << height;
  }
}

TEST(GlyphPlacement, EdgesAreBlendedInTheTextColour) {
  auto f = Mincho(60);
  auto s = MakeSurface(60, 60, Rgb(0, 0, 255));
  s->font = f.get();
  s->textColor = Rgb(255, 0, 0);
  s->bkMode = kTransparent;
  TextOut(s.get(), 0, 0, Sj("若").c_str());
  int solid = 0, mixed = 0, other = 0;
  for (Color c : s->pixels) {
    if (c == Rgb(255, 0, 0)) {
      ++solid;
    } else if (c != Rgb(0, 0, 255)) {
      // A blend of red over blue: no green, red and blue summing to full.
      if (GreenOf(c) == 0 && std::abs(RedOf(c) + BlueOf(c) - 255) <= 1) {
        ++mixed;
      } else {
        ++other;
      }
    }
  }
  EXPECT_GT(solid, 100);
  EXPECT_GT(mixed, 50);
  EXPECT_EQ(other, 0);
}

// Up to 20 pixels text is bi-level, as the system Mincho's bitmaps are; the
// large line and count fonts keep their grey edges.
TEST(GlyphRendering, SmallSizesAreBiLevelLargeOnesSmooth) {
  struct Case {
    int height;
    int weight;
    bool bilevel;
  };
  const std::vector<Case> cases = {
      {11, 400, true},  {16, 400, true},  {18, 400, true},  {20, 400, true},
      {21, 400, false}, {30, 700, false}, {60, 700, false},
  };
  const std::string text = Sj("般若波羅蜜多ランキング0123456789l");
  for (const Case& c : cases) {
    auto f = Mincho(c.height, c.weight);
    auto s = MakeSurface(TextWidth(f.get(), text.c_str()), c.height, Rgb(0, 0, 0));
    s->font = f.get();
    s->textColor = kWhite;
    s->bkMode = kTransparent;
    TextOut(s.get(), 0, 0, text.c_str());
    int ink = 0, grey = 0;
    for (Color px : s->pixels) {
      if (px != Rgb(0, 0, 0)) ++ink;
      if (px != kWhite && px != Rgb(0, 0, 0)) ++grey;
    }
    EXPECT_GT(ink, 20 * c.height) << c.height;
    if (c.bilevel) {
      EXPECT_EQ(grey, 0) << c.height;
    } else {
      EXPECT_GT(grey, ink / 4) << c.height;
    }
  }
}

// The clock and the ranking's dates must be read at 16 pixels: no two
// digits share a bitmap, and "1" is no "l" (0:01 is not 0:0l).
TEST(GlyphRendering, DigitsAtSixteenPixelsAreToldApart) {
  auto f = Mincho(16);
  const auto bitmap = [&](char ch) {
    auto s = MakeSurface(8, 16);
    s->font = f.get();
    s->textColor = Rgb(0, 0, 0);
    s->bkMode = kTransparent;
    const char text[2] = {ch, 0};
    TextOut(s.get(), 0, 0, text);
    return s->pixels;
  };
  const std::string chars = "0123456789l";
  std::vector<decltype(Surface::pixels)> maps;
  for (char ch : chars) maps.push_back(bitmap(ch));
  for (std::size_t i = 0; i < maps.size(); ++i) {
    EXPECT_NE(maps[i], MakeSurface(8, 16)->pixels) << chars[i] << " draws nothing";
    for (std::size_t j = i + 1; j < maps.size(); ++j) {
      EXPECT_NE(maps[i], maps[j]) << chars[i] << " and " << chars[j] << " draw alike";
    }
  }
}

TEST(TextOutBackground, OpaqueFillsTheCellsTransparentLeavesThem) {
  auto f = Mincho(20);
  const std::string text = Sj("あa");  // 30 px wide
  for (int mode : {kOpaque, kTransparent}) {
    auto s = MakeSurface(50, 30, kGreen);
    s->font = f.get();
    s->bkMode = mode;
    s->bkColor = kWhite;
    s->textColor = Rgb(0, 0, 0);
    TextOut(s.get(), 5, 4, text.c_str());
    SCOPED_TRACE(mode == kOpaque ? "opaque" : "transparent");
    int cellGreen = 0, cellWhite = 0;
    for (int y = 4; y < 24; ++y) {
      for (int x = 5; x < 35; ++x) {
        cellGreen += At(*s, x, y) == kGreen;
        cellWhite += At(*s, x, y) == kWhite;
      }
    }
    if (mode == kOpaque) {
      EXPECT_EQ(cellGreen, 0);
      EXPECT_GT(cellWhite, 300);
    } else {
      EXPECT_EQ(cellWhite, 0);
      EXPECT_GT(cellGreen, 300);
    }
    // Outside the cells nothing changes.
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 50; ++x) {
        if (x >= 5 && x < 35 && y >= 4 && y < 24) continue;
        ASSERT_EQ(At(*s, x, y), kGreen) << x << "," << y;
      }
    }
  }
}

TEST(TextOutLayout, LineFeedIsABlankCellNotABreak) {
  auto f = Mincho(20);
  auto s = MakeSurface(60, 45);
  s->font = f.get();
  s->bkMode = kTransparent;
  TextOut(s.get(), 0, 0, "H\nH");
  const Rect ink = InkBox(*s, kWhite);
  EXPECT_LT(ink.bottom, 21);  // one row only
  int inLfCell = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 10; x < 20; ++x) inLfCell += At(*s, x, y) != kWhite;
  }
  EXPECT_EQ(inLfCell, 0);
  EXPECT_GE(ink.right, 21);  // the second H sits in the third cell
}

TEST(TextOutLayout, TextPartlyOffTheSurfaceIsClipped) {
  auto f = Mincho(60, 700);
  auto s = MakeSurface(50, 40);
  s->font = f.get();
  const std::string text = Sj("般若波羅");
  for (int x : {-90, -30, 20, 49}) {
    for (int y : {-50, -10, 20}) TextOut(s.get(), x, y, text.c_str());
  }
  EXPECT_GT(Ink(*s), 0);
  // Entirely outside: nothing changes (and nothing is written out of bounds).
  const auto before = s->pixels;
  TextOut(s.get(), 50, 0, text.c_str());
  TextOut(s.get(), -240, 0, text.c_str());
  TextOut(s.get(), 0, 40, text.c_str());
  TextOut(s.get(), 0, -60, text.c_str());
  EXPECT_EQ(s->pixels, before);
}

TEST(TextOutLayout, ExplicitLengthDrawsOnlyThoseBytes) {
  auto f = Mincho(20);
  auto s = MakeSurface(80, 20);
  s->font = f.get();
  s->bkMode = kTransparent;
  TextOut(s.get(), 0, 0, Sj("般若").c_str(), 2);
  EXPECT_LE(InkBox(*s, kWhite).right, 20);
}

// Without any font file the layer still hands out fonts; they measure the
// grid and draw nothing. Run in a child so fontconfig starts without fonts.
TEST(FontChoice, WithoutAnyFontTextMeasuresButDrawsNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "GDI always has a font to give; there is no font configuration to empty";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // A folder of its own: other build trees run this test at once.
        const std::string conf = testos::MakeTempDir("no_fonts_") + "/no_fonts.conf";
        std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        testos::SetEnv("FONTCONFIG_FILE", conf);
        Font* f = CreateFont(20, 400, Sj("ＭＳ 明朝").c_str());
        auto s = MakeSurface(60, 20);
        s->font = f;
        s->bkMode = kTransparent;
        TextOut(s.get(), 0, 0, Sj("般若").c_str());
        const bool ok = f != nullptr && f->face == nullptr && FontHeight(f) == 20 &&
                        TextWidth(f, Sj("般a").c_str()) == 30 && Ink(*s) == 0 &&
                        !HaveJapaneseFont();
        DeleteFont(f);
        std::filesystem::remove_all(std::filesystem::path(conf).parent_path());
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace plat
